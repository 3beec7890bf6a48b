/*
 * Keeps one script, the last rectangle and a start count in file-level state, so what one test
 * sets stays until reset clears it. A start records its count and rectangle first and then runs
 * the script on the caller's callback table. The two conversions turn a QImage into a header with
 * raw rows and back, both with the top row first.
 */
#include "FakeMendpix.h"

#include <cstring>

namespace FakeMendpix {

namespace {
Script gScript;
std::array<std::int32_t, 4> gRectangle {};
int gStarts = 0;
} // namespace

void setScript(Script script)
{
    gScript = std::move(script);
}

std::int32_t startUp(void*, const std::int32_t* rectangle, const MXAPI_FUNCLIST* functions, std::int32_t)
{
    ++gStarts;
    if (rectangle)
        std::memcpy(gRectangle.data(), rectangle, sizeof gRectangle);
    // An empty std::function throws when called, so a start without a script answers failed
    // instead.
    if (!functions || !gScript)
        return kMXResultFailed;
    return gScript(*functions);
}

std::array<std::int32_t, 4> lastRectangle()
{
    return gRectangle;
}

int startCount()
{
    return gStarts;
}

void reset()
{
    gScript = nullptr;
    gRectangle = {};
    gStarts = 0;
}

Bitmap bitmapOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap;
    // Rounds each row up to a multiple of 4: a width of 5 needs 15 bytes and takes 16.
    const std::size_t rowBytes = (std::size_t(rgb.width()) * 3 + 3) & ~std::size_t(3);
    bitmap.pixels.assign(rowBytes * std::size_t(rgb.height()), 0);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap.pixels.data() + std::size_t(y) * rowBytes, rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    bitmap.header.size = sizeof(MXAPI_BMPINFOHEADER);
    bitmap.header.width = std::uint64_t(rgb.width());
    bitmap.header.height = std::uint64_t(rgb.height());
    bitmap.header.planes = 1;
    bitmap.header.bitsPerPixel = 24;
    bitmap.header.imageSize = std::uint32_t(bitmap.pixels.size());
    bitmap.info.bitsPerSample = 8;
    return bitmap;
}

QImage imageOf(const MXAPI_BMPINFOHEADER& header, const void* pixels)
{
    if (!pixels || header.height == 0)
        return {};
    const bool grey = header.bitsPerPixel == 8;
    QImage image(int(header.width), int(header.height), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // The row step includes the padding, so it comes from the header; the height check above keeps
    // this from dividing by zero.
    const std::size_t rowBytes = header.imageSize / header.height;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const char*>(pixels) + std::size_t(y) * rowBytes,
            std::size_t(image.width()) * (header.bitsPerPixel / 8));
    return image;
}

} // namespace FakeMendpix
