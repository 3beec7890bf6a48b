// The extended pipeline: the caller's option record as it stands, optional
// tone pre-processing of the working image, and search areas handed to the
// scan. Faces stay in the caller's array.

#include "fd_p.h"

#include <cmath>

#define FD_SOURCE_UNIT "fddetectext"

namespace {

// Type 1 is a gamma curve: the level, scaled to 0..1, is raised to the power ratio, so 0 and 255
// stay put and a ratio below 1 brightens. With ratio 0.5, level 64 becomes 128.
void buildToneTable(int type, float ratio, std::uint8_t* table)
{
    for (int i = 0; i < 256; ++i) {
        int v = 0;
        if (type == 1) {
            const float base = float(i) / 255.0f;
            v = int(std::pow(double(base), double(ratio)) * 255.0 + 0.5);
        } else {
            // Contrast pivots on level 128, which maps to itself. With ratio 2, 150 becomes 172,
            // while 200 reaches 272 and is cut to 255 below.
            const float stretched = float(i - 128) * ratio;
            v = int(double(stretched) + 0.5) + 128;
        }
        table[i] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void applyTable(FDImage* image, const std::uint8_t* table)
{
    for (int y = 0; y < image->height; ++y) {
        // Rows are located by step, not width, so any padding bytes between rows stay untouched.
        std::uint8_t* row = image->data + std::ptrdiff_t(y) * image->step;
        for (int x = 0; x < image->width; ++x)
            row[x] = table[row[x]];
    }
}

} // namespace

extern "C" {

void ifdPreProcess(FDImage* work, const FD_OPTION* option)
{
    // Other types, or a ratio part that is zero or negative, leave the image as it was; this also
    // keeps the division below defined.
    if ((option->preProcessType != 1 && option->preProcessType != 2) || option->preProcessDenominator <= 0
        || option->preProcessNumerator <= 0)
        return;
    std::uint8_t table[256];
    buildToneTable(option->preProcessType, float(option->preProcessNumerator) / float(option->preProcessDenominator), table);
    applyTable(work, table);
}

int fdDetectFaceExt(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces)
{
    return fdGuarded(FD_ERR_INTERNAL, [&]() -> int {
        if (!image || !option || !faces) {
            FD_REPORT(FD_ERR_ARGUMENT, "invalid argument.");
            return FD_ERR_ARGUMENT;
        }
        // The last argument switches on the tone step and the search areas, which fdDetectFace
        // leaves out.
        const int result = ifdDetectPipeline(image, option, faces, 1);
        if (result != 0)
            FD_REPORT(result, kFdInner);
        return result;
    });
}

} // extern "C"
