// Fuzz target of the Exif manager reading the Exif of a picture file.

#include "FuzzScratch.h"
#include "MFPEXIFManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::writeInput(QStringLiteral("input"), data, size);
    MFPEXIFManager exif;
    if (exif.getExifInfoForPath(path)) {
        exif.fileSource();
        exif.sceneType();
        exif.createUserData();
    }
    return 0;
}
