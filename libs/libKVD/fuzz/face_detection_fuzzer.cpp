// Feeds FdFaceDetection an image description, options and exactly
// rowBytes x height bytes of pixels taken from the input.

#include "libKVD.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Header: width, height (u16 each), row padding (u8), bottomUp,
    // bytesPerPixel, r, g, b indexes (u8 each), then the option fields
    // faceType .. edgeLevel (one byte each) after a flags byte, two resize
    // limits (u16) and a byte whose low bit shortens rowBytes by one.
    constexpr std::size_t kHeader = 4 + 6 + 8 + 4 + 1;
    if (size < kHeader)
        return 0;
    auto u16 = [&](std::size_t at) { return std::uint16_t(data[at] | data[at + 1] << 8); };
    FD_IMAGEINFO image{};
    image.width = std::uint16_t(u16(0) % 200);
    image.height = std::uint16_t(u16(2) % 200);
    const int padding = data[4] % 8;
    image.bottomUp = data[5] & 1;
    image.bytesPerPixel = data[6] % 6;
    image.rIndex = data[7] % 6;
    image.gIndex = data[8] % 6;
    image.bIndex = data[9] % 6;
    FD_OPTION option{};
    FdInitOption(&option);
    const bool useOptions = data[10] & 1;
    option.faceType = data[11] % 40;
    option.omniDirection = data[12] % 4;
    option.scaleFactor = data[13] % 3;
    option.minFaceWidth = 15 + data[14] % 40;
    option.falseAlarmLevel = data[15] % 13;
    option.wsLevel = data[16] % 4;
    option.edgeLevel = data[17] % 12;
    option.resizeLongSide = 10 + u16(18) % 400;
    option.resizeShortSide = 10 + u16(20) % 400;
    option.threads = data[10] >> 1 & 3;
    const std::uint32_t rowBytes = std::uint32_t(image.width) * (image.bytesPerPixel ? image.bytesPerPixel : 1) + padding;
    image.rowBytes = rowBytes - (data[22] & 1);
    // Exactly rowBytes x height bytes, so any read past the picture is caught.
    const std::size_t needed = std::size_t(image.rowBytes) * image.height;
    std::vector<std::uint8_t> pixels(needed);
    const std::size_t available = size - kHeader;
    for (std::size_t i = 0; i < needed && available; ++i)
        pixels[i] = data[kHeader + i % available];
    image.pixels = needed ? pixels.data() : nullptr;
    FD_DETECTRESULT* result = nullptr;
    const int count = FdFaceDetection(&image, useOptions ? &option : nullptr, &result);
    if (count >= 0) {
        if (!result || result->count != count)
            __builtin_trap();
        FdFreeDetectResult(&result);
    }
    return 0;
}
