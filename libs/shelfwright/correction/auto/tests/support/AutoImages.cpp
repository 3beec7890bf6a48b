/*
 * Builds, addresses and compares the synthetic 16-bit RGB and 8-bit grey images of the tests.
 * Pixel access to the RGB images goes through autoPixel, which keeps the row stride in one place.
 */
#include "AutoImages.h"

#include <cstring>

std::unique_ptr<CIBImageRAW8_8> autoImage(int width, int height,
    const std::function<std::uint16_t(int, int, int)>& value)
{
    auto image = std::make_unique<CIBImageRAW8_8>(CIBImageBase::kSpaceSRGB);
    image->Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                autoPixel(*image, x, y)[c] = value(x, y, c);
    return image;
}

std::uint16_t* autoPixel(CIBImageRAW8_8& image, int x, int y)
{
    // The stride counts bytes, so the row is found on a byte pointer before stepping three samples
    // per pixel.
    return reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(image.GetImagePtr())
               + static_cast<std::ptrdiff_t>(y) * image.GetStride())
        + 3 * x;
}

bool autoSamePixels(CIBImageRAW8_8& a, CIBImageRAW8_8& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    // Rows are compared one by one, six bytes per pixel, so padding cannot affect the result.
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(autoPixel(a, 0, y), autoPixel(b, 0, y), std::size_t(a.GetWidth()) * 6) != 0)
            return false;
    return true;
}

void autoFillGrey(CIBImageY8& image, int width, int height, const std::function<std::uint8_t(int, int)>& value)
{
    image.Create(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(image.GetImagePtr()) + static_cast<std::ptrdiff_t>(y) * image.GetStride();
        for (int x = 0; x < width; ++x)
            row[x] = value(x, y);
    }
}

std::uint32_t autoRandom(std::uint32_t& state)
{
    // The state wraps modulo 2^32; the weak low bits are dropped, leaving 24.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}
