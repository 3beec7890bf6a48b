// One table application of the retouch tools as a whole process: a
// 16-bit R, G, B picture is read from a file of raw samples, passed through
// the tone table, the cyan-magenta-yellow-density adjustment or the fine
// tune (the settings of retouch_bench) a strip of rows at a time, and
// written raw. Exit status 0 when the picture was read, corrected and
// written.
//
//   tessaro-retouch-tables tone|cmyd|finetune WIDTH HEIGHT IN.raw OUT.raw

#include "CIBCorrectionRetouch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Rows read, corrected and written a strip at a time, as vips streams them.
// Sixteen rows (two buffers of 768 KB at 4,000 pixels) stay in the cache
// from the read to the write; strips of 256 rows spent a third of the run
// faulting in and clearing 24 MB of fresh buffers.
constexpr int kStripRows = 16;

bool readRows(std::FILE* file, CIBImageRAW8_8& image)
{
    const std::size_t rowSamples = std::size_t(image.GetWidth()) * 3;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (std::fread(image.PictureRow(y), sizeof(std::uint16_t), rowSamples, file) != rowSamples)
            return false;
    return true;
}

bool writeRows(std::FILE* file, CIBImageRAW8_8& image)
{
    const std::size_t rowSamples = std::size_t(image.GetWidth()) * 3;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (std::fwrite(image.PictureRow(y), sizeof(std::uint16_t), rowSamples, file) != rowSamples)
            return false;
    return true;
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
    CIBArray<unsigned short, 256> tone;
    CIBAdjustImage::MakeLookUpTable(30, 20, tone);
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
    if (kind != "tone" && kind != "cmyd" && kind != "finetune")
        return 2;
    std::FILE* in = std::fopen(argv[4], "rb");
    std::FILE* out = std::fopen(argv[5], "wb");
    bool ok = in && out;
    // The settings of ManualCMYDAdjust(100, -40, 20, 30, method 0) in the bench.
    CIBManualCorrection cmyd;
    if (kind == "cmyd")
        cmyd.MakeTbl2(100, -40, 20, 30, false);
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceSRGB);
    try {
        for (int top = 0; ok && top < height; top += kStripRows) {
            const int rows = std::min(kStripRows, height - top);
            if (rows != source.GetHeight()) {
                source.Create(width, rows);
                destination.Create(width, rows);
            }
            ok = readRows(in, source);
            if (!ok)
                break;
            if (kind == "tone")
                CIBAdjustImage::AdjustImage(&source, &destination, tone);
            else if (kind == "cmyd")
                // Tables made once, as maplut is given its table once; each
                // strip is only their application.
                cmyd.CorrectImg(&source, &destination);
            else
                CIBRGBFineTune::adjustRGBFineTune(&source, &destination, curves[0].data(), curves[1].data(),
                    curves[2].data());
            ok = writeRows(out, destination);
        }
    } catch (const CIBException& error) {
        std::fprintf(stderr, "correction failed, kind %d\n", int(error.getKind()));
        ok = false;
    }
    if (in)
        std::fclose(in);
    if (out && std::fclose(out) != 0)
        ok = false;
    return ok ? 0 : 1;
}
