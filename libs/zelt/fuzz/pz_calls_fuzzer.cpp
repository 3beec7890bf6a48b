// The photo-correction calls fed from outside: the Exif record, the
// parameter record, both colour informations, a grid and a destination profile
// (with a table of the size its own fields give) run through the whole call
// sequence on a small picture. Nothing may be read or written outside the
// picture, the destination or the tables, and every block is freed.

#include "FuzzBytes_p.h"
#include "ZeltManagerWrapper.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kWidth = 7, kHeight = 5;

// Fields are drawn a little past sensible ranges so that refusals are reached too. Width is 5 to 7
// and rows 3 to 5, never above the real picture, and rowBytes starts from four 16-bit channels
// less 0 to 23 bytes, so it may be too short for the format.
PZCPINFO colourInformation(FuzzBytes& in)
{
    PZCPINFO info {};
    info.form.channels = std::uint8_t(in.byte() % 4 + 1);
    info.form.bits = in.byte() % 18;
    info.form.colorSpace = in.byte() % 8;
    info.form.order = in.byte() % 12;
    info.form.step = std::int16_t(in.byte() % 6);
    info.width = kWidth - in.byte() % 3;
    info.rows = kHeight - in.byte() % 3;
    info.rowBytes = info.width * 4 * 2 - in.byte() % 24;
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    ZeltInfo info {};
    // The record is filled byte by byte, so its valid bits and values can contradict each other.
    std::uint8_t* raw = reinterpret_cast<std::uint8_t*>(&info);
    for (std::size_t i = 0; i < sizeof info; ++i)
        raw[i] = in.byte();
    // Random bytes seldom form the size 248, so one input bit sets it and lets the later Exif
    // handling run.
    if (in.byte() & 1)
        info.size = 248;
    PZCPINFO source = colourInformation(in);
    PZCPINFO destination = colourInformation(in);
    // One byte carries eight choices: the low three bits give the grid its position tables, and
    // the higher ones set the options in spec below.
    const std::uint8_t shape = in.byte();
    PZGRID grid {};
    // The grid keeps bare pointers into these vectors, so they must outlive the calls.
    std::vector<std::uint64_t> positions[3];
    for (int a = 0; a < 3; ++a) {
        grid.counts[a] = std::uint16_t(in.byte() % 12);
        if (shape & (1 << a)) {
            for (int i = 0; i < grid.counts[a]; ++i)
                positions[a].push_back(in.word() % 300);
            grid.positions[a] = positions[a].data();
        }
    }
    PZDSTPROFILE profile {};
    profile.kind = std::uint8_t((const std::uint8_t[]) {1, 10, 20, 3}[in.byte() % 4]);
    profile.inputBits = std::uint8_t(8 + in.byte() % 9);
    profile.outputBits = std::uint8_t(1 + in.byte() % 16);
    profile.inputCode = std::uint8_t((const std::uint8_t[]) {1, 2, 10, 0}[in.byte() % 4]);
    profile.inputChannels = 3;
    profile.outputChannels = std::uint8_t(3 + in.byte() % 2);
    for (int a = 0; a < 3; ++a)
        profile.gridPoints[a] = 2 + in.byte() % 5;
    std::vector<std::uint64_t> profilePositions;
    const std::uint64_t maximum = (std::uint64_t(1) << profile.inputBits) - 1;
    // Spreads the points evenly from 0 to the largest input code: 3 points at 8 bits give 0, 127
    // and 255. There are at least 2 points, so the divisor is never 0.
    for (std::int64_t i = 0; i < profile.gridPoints[0]; ++i)
        profilePositions.push_back(i * maximum / std::uint64_t(profile.gridPoints[0] - 1));
    profile.positions[0] = profilePositions.data();
    std::size_t nodes = 1;
    // Kind 20 is given 23 nodes an axis whatever gridPoints says, 12167 in all; the other kinds
    // use the product of their own counts.
    for (int a = 0; a < 3; ++a)
        nodes *= profile.kind == 20 ? 23 : std::size_t(profile.gridPoints[a]);
    std::vector<std::uint16_t> profileTable(nodes * 3);
    for (std::size_t i = 0; i < profileTable.size(); ++i)
        profileTable[i] = std::uint16_t(i * 40503u);
    profile.table = profileTable.data();

    PZSPEC spec {};
    spec.noConversion = shape & 8 ? 1 : 0;
    spec.vividMode = shape & 16 ? 10 : 0;
    spec.toneSet = 1 + (shape >> 5 & 1);
    spec.source = &source;
    // One bit makes source and destination the same object, so that aliasing is tried as well.
    spec.destination = shape & 64 ? &source : &destination;
    spec.info = &info;
    spec.grid = shape & 128 ? &grid : nullptr;
    const PZDSTPROFILE* withProfile = in.byte() & 1 ? &profile : nullptr;

    std::vector<std::uint8_t> pixels(kWidth * kHeight * 4 * 2);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(in.byte() ^ (i * 37));
    std::vector<std::uint8_t> out(kWidth * kHeight * 4 * 2);

    tagPTRHDL work {};
    if (PZAlloc(&work) != 0)
        return 0;
    // The analysis is optional, so conversion also runs on a work block that has no histogram
    // results.
    if (in.byte() & 1) {
        PZHistogram(&work, &spec, pixels.data());
        PZCalculate(&work);
    }
    if (PZInitImageConversion(&work, &spec, withProfile) == 0)
        PZCorrection(&work, pixels.data(), out.data(), 0, withProfile);
    // Terminate and free run even when the initialisation was refused, and in this order.
    PZTerminateImageConversion(&work);
    PZFree(&work);
    return 0;
}
