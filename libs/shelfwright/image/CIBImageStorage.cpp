/*
 * Works out row sizes, rejects buffers that are too large or whose rows are too short, and sets
 * the first contents of new ones, for a layout described by a Geometry.
 */
#include "CIBImageStorage.h"

#include "CIBException.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace CIBImageStorage {

std::int64_t createdRowBytes(const Geometry& geometry, int width)
{
    const std::int64_t packed = static_cast<std::int64_t>(width) * geometry.pixelBytes;
    // Integer division does the rounding up: 5 pixels of 3 bytes pack to 15, and with an alignment
    // of 4, (15 + 3) / 4 * 4 gives 16.
    return (packed + geometry.rowAlign - 1) / geometry.rowAlign * geometry.rowAlign;
}

void checkCreateSize(const Geometry& geometry, int width, int height)
{
    // The sign tests come first because two negative sides could multiply to a positive size.
    if (width < 0 || height < 0 || createdRowBytes(geometry, width) * height > INT_MAX)
        throw CIBException(CIBException::kTooLarge);
}

void checkBorrowedSize(const Geometry& geometry, const void* buffer, int width, int height, int rowBytes)
{
    if (width < 0 || height < 0)
        throw CIBException(CIBException::kTooLarge);
    const std::int64_t packed = static_cast<std::int64_t>(width) * geometry.pixelBytes;
    if (std::max<std::int64_t>(packed, rowBytes) * height > INT_MAX)
        throw CIBException(CIBException::kTooLarge);
    // A caller's rows need not be aligned: 5 pixels of 3 bytes pass with 15 row bytes but not with
    // 14.
    if (buffer && width > 0 && height > 0 && rowBytes < packed)
        throw CIBException(CIBException::kArgument);
}

void fillCreated(const Geometry& geometry, void* buffer, std::size_t bytes)
{
    if (!buffer)
        return;
    if (geometry.fillerByte < 0) {
        std::memset(buffer, 0, bytes);
        return;
    }
    unsigned char pixel[4] = {0, 0, 0, 0};
    pixel[geometry.fillerByte] = 0xFF;
    std::uint32_t pattern;
    // Copying bytes keeps the filler at its place in memory on either byte order.
    std::memcpy(&pattern, pixel, sizeof pattern);
    auto* bytesOut = static_cast<unsigned char*>(buffer);
    for (std::size_t offset = 0; offset + 4 <= bytes; offset += 4)
        std::memcpy(bytesOut + offset, &pattern, 4);
}

} // namespace CIBImageStorage
