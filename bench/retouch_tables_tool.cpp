// One table application of the retouch tools as a whole process: a
// 16-bit R, G, B picture is read from a file of raw samples, passed through
// the tone table, the cyan-magenta-yellow-density adjustment or the fine
// tune (the settings of retouch_bench) a strip of rows at a time, and
// written raw. Exit status 0 when the picture was read, corrected and
// written.
//
//   tessaro-retouch-tables tone|cmyd|finetune WIDTH HEIGHT IN.raw OUT.raw

#include "BenchFineTune.h"
#include "CIBCorrectionRetouch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Rows read, corrected and written a strip at a time, as vips streams them.
// Sixteen rows (two buffers of 768 KB at 4,000 pixels) stay in the cache
// from the read to the write; strips of 256 rows spent a third of the run
// faulting in and clearing 24 MB of fresh buffers.
constexpr int kStripRows = 16;

// The whole of `size` bytes, in as few system calls as the kernel allows:
// read and written through stdio a row at a time, the 12,000 system calls of
// a 4,000 x 3,000 picture cost more than its correction.
bool readFully(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

bool writeFully(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= std::size_t(put);
    }
    return true;
}

// A strip's rows as one block when the image keeps them back to back,
// otherwise row by row.
template <typename Transfer>
bool eachBlock(CIBImageRAW8_8& image, Transfer transfer)
{
    const std::size_t rowBytes = std::size_t(image.GetWidth()) * 3 * sizeof(std::uint16_t);
    if (std::size_t(image.GetStride()) == rowBytes)
        return transfer(image.PictureRow(0), rowBytes * std::size_t(image.GetHeight()));
    for (int y = 0; y < image.GetHeight(); ++y)
        if (!transfer(image.PictureRow(y), rowBytes))
            return false;
    return true;
}

bool readRows(int fd, CIBImageRAW8_8& image)
{
    return eachBlock(image, [fd](void* data, std::size_t size) { return readFully(fd, data, size); });
}

bool writeRows(int fd, CIBImageRAW8_8& image)
{
    return eachBlock(image, [fd](const void* data, std::size_t size) { return writeFully(fd, data, size); });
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
    if (kind != "tone" && kind != "cmyd" && kind != "finetune")
        return 2;
    // Only the tables of the correction asked for: the fine tune's curves
    // take pow() over 65,536 levels.
    CIBArray<unsigned short, 256> tone;
    if (kind == "tone")
        CIBAdjustImage::MakeLookUpTable(30, 20, tone);
    std::vector<double> curves[3];
    if (kind == "finetune")
        makeBenchFineTuneCurves(curves);
    const int in = ::open(argv[4], O_RDONLY | O_CLOEXEC);
    const int out = ::open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = in >= 0 && out >= 0;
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
    if (in >= 0)
        ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    return ok ? 0 : 1;
}
