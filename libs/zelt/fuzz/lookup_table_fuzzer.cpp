// Lookup-table geometry from outside: element bits, node counts, position
// tables and the axis record are checked before any table is built, and the
// workers read nothing outside the caller's table, source and destination.

#include "FuzzBytes_p.h"
#include "ZeltManagerWrapper.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    IPLSPEC spec {};
    spec.inputBits = in.byte();
    spec.outputBits = in.byte();
    std::vector<std::uint64_t> positions[3];
    const std::uint8_t shape = in.byte();
    for (int a = 0; a < 3; ++a) {
        spec.nodes[a] = 1 + in.byte() % 40;
        if (shape & (1 << a)) {
            for (std::uint64_t i = 0; i < spec.nodes[a]; ++i)
                positions[a].push_back(in.word());
            spec.positions[a] = positions[a].data();
        }
    }
    if (shape & 8)
        spec.positions[1] = spec.positions[0];
    if (shape & 16)
        spec.positions[2] = spec.positions[shape & 32 ? 1 : 0];
    IPLAXISINFO axis {{in.byte(), in.byte(), in.byte()}, in.byte(), in.byte(), in.byte()};
    if (shape & 64) {
        if (spec.positions[1] == spec.positions[0] && !positions[1].empty())
            spec.nodes[1] = spec.nodes[0];
        spec.axis = &axis;
    }
    // Shared position tables must come with their owner's node count, or
    // the reads would run past the shorter table.
    for (int a = 1; a < 3; ++a)
        for (int b = 0; b < a; ++b)
            if (spec.positions[a] && spec.positions[a] == spec.positions[b] && spec.nodes[a] > spec.nodes[b])
                spec.nodes[a] = spec.nodes[b];
    tagPTRHDL control {};
    if (IPLAlloc(&control, &spec) == 0) {
        const std::uint8_t steps = in.byte();
        const std::int16_t sourceStep = std::int16_t(3 + (steps & 1)), destinationStep = std::int16_t(3 + ((steps >> 1) & 1));
        const std::size_t count = in.byte() % 40;
        const std::size_t nodes = spec.nodes[0] * spec.nodes[1] * spec.nodes[2];
        std::vector<std::uint16_t> table(nodes * 3 + 1);
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = std::uint16_t(i * 2654435761u >> 16);
        std::vector<std::uint16_t> source(count * 4 + 4);
        for (auto& v : source)
            v = in.word();
        std::vector<std::uint16_t> destination(count * 4 + 4);
        IPLCorrectionTetra(&control, table.data(), source.data(), destination.data(), count, sourceStep,
            destinationStep);
        IPLCorrectionCubic(&control, table.data(), source.data(), destination.data(), count, sourceStep,
            destinationStep);
    }
    if (!MyNullPHCheck(&control))
        IPLFree(&control);
    return 0;
}
