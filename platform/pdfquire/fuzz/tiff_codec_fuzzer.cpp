// Fuzz target of the TIFF codec: the header probe and reading the first page.

#include "FuzzScratch.h"
#include "TiffCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::writeInput(QStringLiteral("input.tif"), data, size);
    TiffCodec::Info info;
    const bool probed = TiffCodec::probe(path, &info);
    StatusCode status = kIoErr;
    const QImage image = TiffCodec::read(path, &status);
    if ((status == kNoErr) == image.isNull())
        __builtin_trap(); // a picture must come with success, and only then
    if (!image.isNull() && (!probed || image.size() != info.pixelSize))
        __builtin_trap();
    return 0;
}
