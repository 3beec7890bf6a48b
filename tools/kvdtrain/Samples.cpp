#include "Samples.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>

namespace kvdtrain {

namespace {

// Negatives come from these packaged photos; the held-out photos are others.
const char* const kNegativeFiles[] = {"brick.png", "grass.png", "gravel.png", "coins.png", "moon.png",
    "text.png", "hubble_deep_field.jpg", "ihc.png", "microaneurysms.png", "retina.jpg", "rocket.jpg",
    "motorcycle_right.png", "clock_motion.png", "color.png", "logo.png", "cell.png", "horse.png", "phantom.png",
    "chessboard_GRAY.png", "immunohistochemistry.png"};

constexpr double kPyramidStep = 1.2598;

GreyImage fromMat(const cv::Mat& grey)
{
    GreyImage image;
    image.width = grey.cols;
    image.height = grey.rows;
    image.pixels.resize(std::size_t(grey.cols) * grey.rows);
    for (int y = 0; y < grey.rows; ++y)
        std::copy_n(grey.ptr<std::uint8_t>(y), grey.cols, image.pixels.begin() + std::ptrdiff_t(y) * grey.cols);
    return image;
}

// Pages of text in several sizes and faces: scans are mostly documents.
cv::Mat renderPage(int index)
{
    std::mt19937 rng(7000u + unsigned(index));
    cv::Mat page(700, 540, CV_8UC1, cv::Scalar(235 + int(rng() % 20)));
    const int fonts[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_COMPLEX,
        cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_PLAIN};
    const char* words[] = {"invoice", "total", "Tessaro", "scan", "page", "2026", "date:", "amount", "name",
        "address", "QTY", "No.", "(c)", "ref", "mail", "office", "ABC", "meeting", "report", "figure"};
    int y = 30;
    while (y < page.rows - 20) {
        const double scale = 0.4 + (rng() % 100) / 100.0 * (index % 3 == 0 ? 1.6 : 0.6);
        const int font = fonts[rng() % 5];
        int x = 20;
        while (x < page.cols - 60) {
            const std::string word = words[rng() % 20];
            cv::putText(page, word, {x, y}, font, scale, cv::Scalar(int(rng() % 60)), 1 + int(rng() % 2), cv::LINE_AA);
            x += int(cv::getTextSize(word, font, scale, 1, nullptr).width + 8 + rng() % 10);
        }
        if (rng() % 9 == 0)
            cv::rectangle(page, {20, y + 6}, {page.cols - 20, y + 8 + int(rng() % 40)}, cv::Scalar(int(rng() % 200)), 1);
        y += int(18 + scale * 26 + rng() % 8);
    }
    return page;
}

std::vector<heldout::Box> teacherFaces(const cv::Mat& grey, cv::CascadeClassifier& frontal, cv::CascadeClassifier& profile)
{
    std::vector<cv::Rect> found;
    std::vector<heldout::Box> boxes;
    frontal.detectMultiScale(grey, found, 1.1, 2, 0, {20, 20});
    for (const cv::Rect& r : found)
        boxes.push_back({r.x, r.y, r.width, r.height});
    profile.detectMultiScale(grey, found, 1.1, 2, 0, {20, 20});
    for (const cv::Rect& r : found)
        boxes.push_back({r.x, r.y, r.width, r.height});
    cv::Mat mirrored;
    cv::flip(grey, mirrored, 1);
    profile.detectMultiScale(mirrored, found, 1.1, 2, 0, {20, 20});
    for (const cv::Rect& r : found)
        boxes.push_back({grey.cols - r.x - r.width, r.y, r.width, r.height});
    return boxes;
}

NegativeSource makeSource(const std::string& name, const cv::Mat& grey, cv::CascadeClassifier& frontal,
    cv::CascadeClassifier& profile)
{
    NegativeSource source;
    source.name = name;
    const std::vector<heldout::Box> faces = teacherFaces(grey, frontal, profile);
    double scale = 1.0;
    // A little larger than the photo too: small photos give large windows.
    cv::Mat level;
    cv::resize(grey, level, {}, 1.5, 1.5, cv::INTER_LINEAR);
    scale = 1.5;
    while (level.cols >= kWin && level.rows >= kWin) {
        source.layers.push_back(fromMat(level));
        std::vector<heldout::Box> scaled;
        for (const heldout::Box& b : faces)
            scaled.push_back({int(b.x * scale), int(b.y * scale), int(b.width * scale), int(b.height * scale)});
        source.teacherFaces.push_back(scaled);
        scale /= kPyramidStep;
        cv::resize(grey, level, {int(grey.cols * scale), int(grey.rows * scale)}, 0, 0, cv::INTER_AREA);
    }
    return source;
}

double bilinear(const std::array<float, 625>& crop, double x, double y)
{
    // Reflect beyond the crop: tilted windows reach past its corners.
    auto reflect = [](double v) {
        if (v < 0)
            v = -v;
        if (v > 24)
            v = 48 - v;
        return std::clamp(v, 0.0, 24.0);
    };
    x = reflect(x);
    y = reflect(y);
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, 24);
    const int y1 = std::min(y0 + 1, 24);
    const double fx = x - x0;
    const double fy = y - y0;
    return (crop[std::size_t(y0 * 25 + x0)] * (1 - fx) + crop[std::size_t(y0 * 25 + x1)] * fx) * (1 - fy)
        + (crop[std::size_t(y1 * 25 + x0)] * (1 - fx) + crop[std::size_t(y1 * 25 + x1)] * fx) * fy;
}

// Horizontal warp from a frontal face to a turned view, as control points in
// 100-wide template units: frontal x -> turned x. Eyes and mouth land where
// the view's template puts them.
struct Warp {
    double from[5];
    double to[5];
};
constexpr Warp kFrontal = {{0, 24.5, 50, 75.5, 100}, {0, 24.5, 50, 75.5, 100}};
constexpr Warp kHalfProfile = {{-20, 24.5, 50, 75.5, 130}, {-8, 21.5, 35.5, 50.5, 100}};
constexpr Warp kProfile = {{-20, 24.5, 50, 75.5, 140}, {-6, 23.5, 30, 35.5, 100}};

// Inverse of the warp: the frontal x a turned x comes from.
double unwarp(const Warp& warp, double x)
{
    for (int i = 0; i < 4; ++i) {
        if (x <= warp.to[i + 1] || i == 3) {
            const double t = (x - warp.to[i]) / (warp.to[i + 1] - warp.to[i]);
            return warp.from[i] + t * (warp.from[i + 1] - warp.from[i]);
        }
    }
    return x;
}

} // namespace

Sample makeSample(const Window& window)
{
    Sample sample{};
    FDImage src{};
    fdImageInitHeader(&src, kWin, kWin, FD_IMAGE_TYPE_UCHAR, const_cast<std::uint8_t*>(window.data()), kWin);
    std::array<std::uint8_t, 21 * 21> lbp{};
    FDImage dst{};
    fdImageInitHeader(&dst, 21, 21, FD_IMAGE_TYPE_UCHAR, lbp.data(), 21);
    fdImageLBP(&src, &dst, 1);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            sample.bins1[std::size_t(y * 18 + x)] = g_uniformLbpTable0[lbp[std::size_t(y * 21 + x)]];
    fdImageLBP(&src, &dst, 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sample.bins2[std::size_t(y * 16 + x)] = g_uniformLbpTable0[lbp[std::size_t(y * 21 + x)]];
    FDImage integral{};
    fdImageInitHeader(&integral, 21, 21, FD_IMAGE_TYPE_INT, sample.integral.data(), 21 * 4);
    fdImageIntegral(&src, &integral);
    return sample;
}

bool passesEdgeTest(const Window& window)
{
    FDImage src{};
    fdImageInitHeader(&src, kWin, kWin, FD_IMAGE_TYPE_UCHAR, const_cast<std::uint8_t*>(window.data()), kWin);
    std::array<std::uint32_t, 21 * 21> sums{};
    FDImage dst{};
    fdImageInitHeader(&dst, 21, 21, FD_IMAGE_TYPE_INT, sums.data(), 21 * 4);
    fdImageEdgeIntegral(&src, &dst);
    const int count = int(sums[19 * 21 + 19] - sums[19 * 21 + 1] - sums[1 * 21 + 19] + sums[1 * 21 + 1]);
    return count >= 60;
}

bool Data::load(const std::string& imageFolder, const std::string& cascadeFolder, std::string& error)
{
    heldout::LfwSubset lfw;
    if (!heldout::readLfwSubset(imageFolder + "/lfw_subset.npy", lfw) || lfw.count < 200) {
        error = "cannot read " + imageFolder + "/lfw_subset.npy (python3-skimage)";
        return false;
    }
    for (int i = 0; i < heldout::kLfwFaces; ++i) {
        if (heldout::isHeldOutFace(i))
            continue;
        std::array<float, 625> crop{};
        std::copy_n(lfw.crop(i), 625, crop.begin());
        faces.push_back(crop);
    }
    cv::CascadeClassifier frontal(cascadeFolder + "/lbpcascades/lbpcascade_frontalface_improved.xml");
    cv::CascadeClassifier profile(cascadeFolder + "/haarcascades/haarcascade_profileface.xml");
    if (frontal.empty() || profile.empty()) {
        error = "cannot read the teacher cascades under " + cascadeFolder + " (opencv-data)";
        return false;
    }
    for (const char* file : kNegativeFiles) {
        const cv::Mat grey = cv::imread(imageFolder + "/" + file, cv::IMREAD_GRAYSCALE);
        if (grey.empty())
            continue;
        sources.push_back(makeSource(file, grey, frontal, profile));
    }
    for (int page = 0; page < 6; ++page)
        sources.push_back(makeSource("page-" + std::to_string(page), renderPage(page), frontal, profile));
    // The subset's own non-face crops, tiled into one picture.
    cv::Mat tiles(250, 250, CV_8UC1);
    for (int i = 0; i < 100; ++i) {
        const float* crop = lfw.crop(100 + i);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                tiles.at<std::uint8_t>((i / 10) * 25 + y, (i % 10) * 25 + x) = std::uint8_t(std::lround(crop[y * 25 + x] * 255));
    }
    sources.push_back(makeSource("lfw-nonfaces", tiles, frontal, profile));
    if (sources.size() < 10) {
        error = "too few negative photos under " + imageFolder;
        return false;
    }
    return true;
}

std::vector<Window> Data::positives(const ChannelLayout& layout, std::mt19937_64& rng, int count) const
{
    const Warp& warp = layout.group == 0 ? kFrontal : layout.group == 1 ? kHalfProfile : kProfile;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double low, double high) { return low + (high - low) * unit(rng); };
    std::vector<Window> out;
    out.reserve(std::size_t(count));
    int attempts = 0;
    while (int(out.size()) < count && attempts < count * 20) {
        ++attempts;
        const auto& crop = faces[std::size_t(rng() % faces.size())];
        // Frontal faces are mirrored freely; a turned view keeps its side.
        const bool mirror = layout.group == 0 && rng() % 2;
        const double angle = (layout.angle + between(-6.0, 6.0)) * M_PI / 180.0;
        const double scale = between(0.93, 1.07);
        const double shiftX = between(-0.7, 0.7);
        const double shiftY = between(-0.7, 0.7);
        const double gain = between(0.6, 1.3);
        const double offset = between(-40.0, 40.0);
        const double gamma = between(0.7, 1.4);
        const double light = between(0.0, 50.0);
        const double lightAngle = between(0.0, 2 * M_PI);
        const bool blur = rng() % 4 == 0;
        const double cosA = std::cos(angle);
        const double sinA = std::sin(angle);
        Window window{};
        std::array<double, kWin * kWin> values{};
        for (int v = 0; v < kWin; ++v) {
            for (int u = 0; u < kWin; ++u) {
                // Window pixel -> upright, unturned window position (template
                // units of 5 per pixel), -> frontal template, -> LFW crop.
                const double du = (u + 0.5 - 10.0 - shiftX) / scale;
                const double dv = (v + 0.5 - 10.0 - shiftY) / scale;
                const double ux = du * cosA + dv * sinA + 10.0;
                const double uy = -du * sinA + dv * cosA + 10.0;
                double tx = unwarp(warp, ux * 5.0) / 5.0;
                if (mirror)
                    tx = 20.0 - tx;
                const double cropX = 1.9 + tx * (20.6 / 20.0) - 0.5;
                const double cropY = 4.25 + uy * (20.6 / 20.0) - 0.5;
                double value = std::pow(std::clamp(bilinear(crop, cropX, cropY), 0.0, 1.0), gamma) * 255.0;
                value = value * gain + offset + light * ((u - 10) * std::cos(lightAngle) + (v - 10) * std::sin(lightAngle)) / 10.0;
                values[std::size_t(v * kWin + u)] = value;
            }
        }
        for (int v = 0; v < kWin; ++v) {
            for (int u = 0; u < kWin; ++u) {
                double value = values[std::size_t(v * kWin + u)];
                if (blur) {
                    double sum = 0;
                    int n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int x = u + dx;
                            const int y = v + dy;
                            if (x >= 0 && y >= 0 && x < kWin && y < kWin) {
                                sum += values[std::size_t(y * kWin + x)];
                                ++n;
                            }
                        }
                    value = (value + sum / n) / 2;
                }
                value += between(-3.0, 3.0);
                window[std::size_t(v * kWin + u)] = std::uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
            }
        }
        if (passesEdgeTest(window))
            out.push_back(window);
    }
    return out;
}

bool Data::randomNegative(std::mt19937_64& rng, Window& window) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const NegativeSource& source = sources[std::size_t(rng() % sources.size())];
        const std::size_t layerIndex = std::size_t(rng() % source.layers.size());
        const GreyImage& layer = source.layers[layerIndex];
        const int x = int(rng() % std::uint64_t(layer.width - kWin + 1));
        const int y = int(rng() % std::uint64_t(layer.height - kWin + 1));
        const bool mirror = rng() % 2;
        bool nearFace = false;
        for (const heldout::Box& face : source.teacherFaces[layerIndex])
            nearFace = nearFace || (x < face.x + face.width && face.x < x + kWin && y < face.y + face.height && face.y < y + kWin);
        if (nearFace)
            continue;
        for (int v = 0; v < kWin; ++v)
            for (int u = 0; u < kWin; ++u)
                window[std::size_t(v * kWin + u)]
                    = layer.pixels[std::size_t(y + v) * std::size_t(layer.width) + std::size_t(x + (mirror ? kWin - 1 - u : u))];
        if (passesEdgeTest(window))
            return true;
    }
    return false;
}

} // namespace kvdtrain
