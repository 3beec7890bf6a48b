// One table application of the retouch tools as a whole process: a
// 16-bit R, G, B picture is read from a file of raw samples, passed through
// the tone table, the cyan-magenta-yellow-density adjustment or the fine
// tune (the settings of retouch_bench), and written raw. Exit status 0 when
// the picture was read, corrected and written.
//
//   tessaro-retouch-tables tone|cmyd|finetune WIDTH HEIGHT IN.raw OUT.raw

#include "CIBCorrectionRetouch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool readRows(const char* path, CIBImageRAW8_8& image)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bool ok = true;
    const std::size_t rowSamples = std::size_t(image.GetWidth()) * 3;
    for (int y = 0; ok && y < image.GetHeight(); ++y)
        ok = std::fread(image.PictureRow(y), sizeof(std::uint16_t), rowSamples, file) == rowSamples;
    std::fclose(file);
    return ok;
}

bool writeRows(const char* path, CIBImageRAW8_8& image)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = true;
    const std::size_t rowSamples = std::size_t(image.GetWidth()) * 3;
    for (int y = 0; ok && y < image.GetHeight(); ++y)
        ok = std::fwrite(image.PictureRow(y), sizeof(std::uint16_t), rowSamples, file) == rowSamples;
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s tone|cmyd|finetune WIDTH HEIGHT IN.raw OUT.raw\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (width <= 0 || height <= 0)
        return 2;
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    source.Create(width, height);
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceSRGB);
    destination.Create(width, height);
    if (!readRows(argv[4], source))
        return 1;
    try {
        if (kind == "tone") {
            CIBArray<unsigned short, 256> tone;
            CIBAdjustImage::MakeLookUpTable(30, 20, tone);
            CIBAdjustImage::AdjustImage(&source, &destination, tone);
        } else if (kind == "cmyd") {
            CIBManualCorrection correction;
            correction.ManualCMYDAdjust(&source, &destination, 100, -40, 20, 30, 0, false);
        } else if (kind == "finetune") {
            std::vector<double> curves[3];
            for (auto& curve : curves)
                curve.resize(CIBRGBFineTune::kEntries);
            RGBTuneParam tune {};
            for (int i = 0; i < 4; ++i) {
                tune.black[i] = 0;
                tune.mid[i] = 128;
                tune.white[i] = 255;
            }
            tune.contrast[3] = 30;
            CIBRGBFineTune::makeRGBToneTBL(curves[0].data(), curves[1].data(), curves[2].data(), &tune);
            CIBRGBFineTune::adjustRGBFineTune(&source, &destination, curves[0].data(), curves[1].data(),
                curves[2].data());
        } else {
            return 2;
        }
    } catch (const CIBException& error) {
        std::fprintf(stderr, "correction failed, kind %d\n", int(error.getKind()));
        return 1;
    }
    return writeRows(argv[5], destination) ? 0 : 1;
}
