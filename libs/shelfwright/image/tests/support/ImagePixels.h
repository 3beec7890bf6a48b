#pragma once

#include "CIBException.h"
#include "CIBImageBase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Reading and writing the colour samples of a picture pixel of any image
// class, and buffers whose every byte starts as a sentinel.
namespace ImagePixels {

using Rgb = std::array<int, 3>;

template <class Image>
Rgb pixel(const Image& image, int x, int y)
{
    const auto* at = image.PictureRow(y) + static_cast<std::ptrdiff_t>(x) * Image::kChannels;
    return {static_cast<int>(at[Image::kRed]), static_cast<int>(at[Image::kGreen]),
            static_cast<int>(at[Image::kBlue])};
}

template <class Image>
void setPixel(Image& image, int x, int y, const Rgb& rgb)
{
    using Element = typename Image::Element;
    auto* at = image.PictureRow(y) + static_cast<std::ptrdiff_t>(x) * Image::kChannels;
    at[Image::kRed] = static_cast<Element>(rgb[0]);
    at[Image::kGreen] = static_cast<Element>(rgb[1]);
    at[Image::kBlue] = static_cast<Element>(rgb[2]);
}

// A distinct colour for every pixel of a small picture.
inline Rgb patternAt(int x, int y)
{
    return {(x * 37 + y * 11 + 5) % 256, (x * 13 + y * 71 + 90) % 256, (x * 101 + y * 7 + 200) % 256};
}

template <class Image>
void fillPattern(Image& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            setPixel(image, x, y, patternAt(x, y));
}

// Every pixel of the picture in one colour.
template <class Image>
void fillWith(Image& image, const Rgb& rgb)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            setPixel(image, x, y, rgb);
}

inline constexpr std::uint8_t kSentinel = 0xA5;

// A caller's buffer of rows x rowBytes bytes, all kSentinel at first.
struct SentinelBuffer {
    SentinelBuffer(int rows, int rowBytes)
        : rowBytes(rowBytes)
        , bytes(static_cast<std::size_t>(rows) * rowBytes, kSentinel)
    {
    }
    template <class Element = std::uint8_t>
    Element* data()
    {
        return reinterpret_cast<Element*>(bytes.data());
    }
    int rowBytes;
    std::vector<std::uint8_t> bytes;
};

// The kind an operation throws, 0 when it returns.
inline int kindOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CIBException& exception) {
        return exception.getKind();
    }
    return 0;
}

} // namespace ImagePixels
