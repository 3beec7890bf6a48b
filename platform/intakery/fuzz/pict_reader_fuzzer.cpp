// Fuzz target of the PICT reader: header facts and full reading. A small
// pixel budget keeps each run fast; the budget check itself is exercised.

#include "PictReader_p.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PictReader reader(bytes, qint64(1) << 20);
    PictHeader header;
    if (reader.readHeader(&header)) {
        QImage image;
        bool damaged = false;
        if (reader.read(&image, &damaged) && image.size() != header.pixelSize)
            __builtin_trap();
    }
    return 0;
}
