// Fuzz target of reading export sources of any kind: what the content says the
// file is, its facts, and the picture scaled into a thumbnail's box.

#include "FuzzScratch.h"
#include "ImageFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::writeInput(QStringLiteral("input"), data, size);
    ImageFileInfo info;
    if (!ImageFileReader::probe(path, &info))
        return 0;
    const QSize box(160, 160);
    StatusCode status = kIoErr;
    const QImage image = ImageFileReader::read(path, &status, box);
    if ((status == kNoErr) == image.isNull())
        __builtin_trap();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        __builtin_trap();
    return 0;
}
