#pragma once

// The packaged photos the picture benchmarks run on, read with OpenCV (B, G,
// R bytes). Only benchmarks that link OpenCV include this.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstdio>

inline constexpr const char* kBenchElephants = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";

// The photo, or an empty matrix after a message naming the package when it
// cannot be read or is smaller than width x height.
inline cv::Mat readBenchPhoto(const char* path, int width = 0, int height = 0)
{
    cv::Mat photo = cv::imread(path, cv::IMREAD_COLOR);
    if (photo.empty() || photo.cols < width || photo.rows < height) {
        std::fprintf(stderr, "cannot read %s (Debian package mate-backgrounds)\n", path);
        return {};
    }
    return photo;
}

// A copy of `area` of the photo, empty when it cannot be read.
inline cv::Mat readBenchCrop(const char* path, const cv::Rect& area)
{
    const cv::Mat photo = readBenchPhoto(path, area.x + area.width, area.y + area.height);
    return photo.empty() ? photo : photo(area).clone();
}

// B, G, R bytes into a 16-bit R, G, B working image of the same size, each
// level v as v << 8.
template <class Image>
void fillWorkingImage(const cv::Mat& bgr, Image* image)
{
    image->Create(bgr.cols, bgr.rows);
    for (int y = 0; y < bgr.rows; ++y) {
        const std::uint8_t* in = bgr.ptr<std::uint8_t>(y);
        std::uint16_t* out = image->PictureRow(y);
        for (int x = 0; x < bgr.cols; ++x)
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = static_cast<std::uint16_t>(in[x * 3 + 2 - c] << 8);
    }
}
