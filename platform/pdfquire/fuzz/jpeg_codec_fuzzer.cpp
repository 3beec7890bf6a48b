// Fuzz target of the JPEG codec: the header probe and decoding at the codec's
// smallest scale and, for pictures up to kFullDecodePixels, at full size.
// Pictures over the decoding budget must be refused at every scale before any
// pixel memory is taken. A few hundred bytes can claim a picture at the
// budget's size, whose full-size rows alone take seconds to fill: that is the
// budget's price, not a fault, and would only slow the search down.

#include "JpegCodec.h"

#include <cstdint>

namespace {

constexpr qint64 kFullDecodePixels = qint64(1) << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    JpegInfo info;
    const bool probed = JpegCodec::probe(bytes, &info);
    for (const int scale : { 8, 1 }) {
        if (scale == 1 && (!probed || qint64(info.width) * info.height > kFullDecodePixels))
            break;
        const QImage image = JpegCodec::decode(bytes, scale);
        if (image.isNull())
            continue;
        if (!probed)
            __builtin_trap(); // decoded what the probe refused
        if (scale == 1 && (image.width() != info.width || image.height() != info.height))
            __builtin_trap();
    }
    return 0;
}
