// Picture heads from outside: every tag text, the user comment's decoding
// and the shooting date must stay within the values the reader gives.

#include "ExifAnalysis.h"
#include "FuzzScratch.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzScratch::folder() + QStringLiteral("/input.jpg");
    FuzzScratch::writeFile(path, data, size);
    if (auto analysis = ExifAnalysis::startExifAnalysisAtPath(path)) {
        for (std::uint16_t tag : { 270, 271, 272, 36867, 37510 })
            analysis->getExifInfo(tag);
        parseShotDate(analysis->getExifInfo(36867));
        analysis->endExifAnalysis();
    }
    return 0;
}
