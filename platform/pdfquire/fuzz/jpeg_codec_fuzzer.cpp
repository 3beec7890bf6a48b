// Fuzz target of the JPEG codec: the header probe and decoding at full size
// and at the codec's smallest scale. Pictures over the decoding budget must
// be refused before any pixel memory is taken.

#include "JpegCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    JpegInfo info;
    const bool probed = JpegCodec::probe(bytes, &info);
    for (const int scale : { 8, 1 }) {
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
