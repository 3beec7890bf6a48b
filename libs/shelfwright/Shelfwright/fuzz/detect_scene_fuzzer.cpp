// Fuzz target of scene detection: the first 40 bytes give the record's
// fields, the rest fills pixels of exactly the size the record states
// (height x row bytes, when that is positive and at most 4 MiB), so every
// read the detector makes past them is a fault. The shipped recogniser data
// and the face detector run as in the program.

#include "Shelfwright.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size)
{
    T value {};
    const std::size_t n = std::min(sizeof(T), size);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    IDXInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IDXDSDATA record {};
    // Sides mostly small enough to reach the engine, sometimes anything.
    const std::int32_t width = take<std::int32_t>(data, size);
    const std::int32_t height = take<std::int32_t>(data, size);
    const std::uint8_t shape = take<std::uint8_t>(data, size);
    record.width = shape & 1 ? width : width % 700;
    record.height = shape & 1 ? height : height % 700;
    const std::int32_t rowBytes = take<std::int32_t>(data, size);
    record.rowBytes = shape & 2 ? rowBytes : (record.width * 3 + 3) / 4 * 4 + rowBytes % 8;
    record.bitsPerPixel = shape & 4 ? take<std::int32_t>(data, size) : 24;
    record.dpi = take<std::int16_t>(data, size);
    record.isPDF = take<std::uint8_t>(data, size) % 3;
    record.imageType = take<std::uint8_t>(data, size) % 40;
    record.exifFileSource = take<std::uint8_t>(data, size) % 5;
    record.exifSceneType = take<std::uint8_t>(data, size) % 5;

    std::vector<std::uint8_t> pixels;
    const std::int64_t stated = std::int64_t(record.height) * record.rowBytes;
    if (!(shape & 8) && stated > 0 && stated <= (4 << 20)) {
        pixels.resize(std::size_t(stated));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = size ? data[i % size] : std::uint8_t(i * 31);
        record.pixels = pixels.data();
    }
    IDXDetectScene(&record);
    return 0;
}
