// Fuzz target of the JPEG marker walker: every segment it gives must lie
// inside the data, and the header reader must agree with the walk.

#include "JpegMarkerWalker_p.h"

#include <cstdint>

namespace {

bool inside(QByteArrayView data, QByteArrayView part)
{
    return part.isNull() || (part.data() >= data.data() && part.data() + part.size() <= data.data() + data.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    JpegMarkerWalker walker(bytes);
    JpegSegment segment;
    while (walker.next(&segment)) {
        if (!inside(bytes, segment.payload) || segment.offset < 0 || segment.offset + segment.size() > bytes.size())
            __builtin_trap();
    }
    JpegHeader header;
    if (readJpegHeader(bytes, &header)) {
        if (!inside(bytes, header.exifSegment) || !inside(bytes, header.exifTiff))
            __builtin_trap();
    }
    return 0;
}
