// 3-D lookup-table interpolation: table edges, refused geometries, and the
// workers (plain and AVX2) against a plain transcription that searches the
// grid positions for every pixel and applies the tetrahedral case table as
// written.

#include "CIB3DRGB.h"
#include "CIBImageYCC24.h"
#include "SanitizedBuild.h"
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {


using Positions = std::vector<std::uint64_t>;

// Nodes are spread over maximum + 1 values and the last is then set to the maximum itself: 17
// nodes up to 255 give 0, 16, 32 ... 240, 255. The last cell is therefore one value narrower than
// the others. At least one node is required.
Positions evenGrid(std::uint64_t nodes, std::uint64_t maximum)
{
    Positions p(nodes);
    for (std::uint64_t i = 0; i + 1 < nodes; ++i)
        p[i] = i * (maximum + 1) / (nodes - 1);
    p[nodes - 1] = maximum;
    return p;
}

// The reference: weight and lower node of v, found by searching the positions.
void locate(const Positions& p, std::uint64_t v, std::uint32_t& weight, std::uint64_t& cell)
{
    const std::uint64_t maximum = p.back();
    // The maximum, and everything above it, is given the full weight 1024 in the last cell instead
    // of weight 0 in a cell of its own, so that node cell + 1 exists for every input.
    if (v >= maximum) {
        weight = 1024;
        cell = p.size() - 2;
        return;
    }
    // upper_bound finds the first position above v, and the node before it begins the cell. This
    // needs positions that start at 0 and strictly rise: a first position above v would make the
    // subtraction wrap, and equal neighbours would divide by zero. With 33 even nodes, 252 lies
    // between 248 and 255, so the weight is 4 * 1024 / 7 = 585.
    const auto upper = std::upper_bound(p.begin(), p.end(), v);
    cell = std::uint64_t(upper - p.begin()) - 1;
    weight = std::uint32_t((v - p[cell]) * 1024 / (p[cell + 1] - p[cell]));
}

// Node positions for the three input axes. A table that belongs to a geometry holds count() * 3
// values, three outputs for each node, with the first axis varying slowest.
struct Geometry {
    Positions axes[3];
    std::uint64_t nodes(int axis) const { return axes[axis].size(); }
    std::uint64_t count() const { return nodes(0) * nodes(1) * nodes(2); }
};

// Splits the cell around the input into six tetrahedra by the order of the three weights, and
// blends the four corners of the one that contains the point. The input must be widened to 32 bits
// by the caller; results have the table's element type.
template <class Value>
void referenceTetra(const Geometry& g, const Value* table, const std::uint32_t in[3], Value out[3])
{
    std::uint32_t w[3];
    std::uint64_t c[3];
    for (int a = 0; a < 3; ++a)
        locate(g.axes[a], in[a], w[a], c[a]);
    const std::uint64_t n1 = g.nodes(1), n2 = g.nodes(2);
    // Reads output k at a corner of the cell, where a, b and d are 0 for the lower node and 1 for
    // the upper node of each axis. With 17 nodes per axis, cell (1, 2, 3) starts at (289 + 34 + 3)
    // * 3 = 978.
    const auto P = [&](int a, int b, int d, int k) {
        return std::uint32_t(table[((c[0] + a) * n1 * n2 + (c[1] + b) * n2 + (c[2] + d)) * 3 + k]);
    };
    const std::uint32_t x = w[0], y = w[1], z = w[2];
    // Each branch walks from corner 000 to 111, stepping along the axis with the largest weight
    // first. For x = 100, y = 300, z = 600 the factors are 424, 300, 200 and 100, which add up to
    // 1024. Where two weights are equal the corner between them gets factor 0, so it does not
    // matter which neighbouring branch takes the tie.
    for (int k = 0; k < 3; ++k) {
        std::uint32_t v;
        if (x < y && y < z)
            v = (1024 - z) * P(0, 0, 0, k) + (z - y) * P(0, 0, 1, k) + (y - x) * P(0, 1, 1, k) + x * P(1, 1, 1, k);
        else if (x < y && y >= z && z >= x)
            v = (1024 - y) * P(0, 0, 0, k) + (y - z) * P(0, 1, 0, k) + (z - x) * P(0, 1, 1, k) + x * P(1, 1, 1, k);
        else if (x < y && y >= z && z < x)
            v = (1024 - y) * P(0, 0, 0, k) + (y - x) * P(0, 1, 0, k) + (x - z) * P(1, 1, 0, k) + z * P(1, 1, 1, k);
        else if (x >= y && y < z && z >= x)
            v = (1024 - z) * P(0, 0, 0, k) + (z - x) * P(0, 0, 1, k) + (x - y) * P(1, 0, 1, k) + y * P(1, 1, 1, k);
        else if (x >= y && y < z && z < x)
            v = (1024 - x) * P(0, 0, 0, k) + (x - z) * P(1, 0, 0, k) + (z - y) * P(1, 0, 1, k) + y * P(1, 1, 1, k);
        else
            v = (1024 - x) * P(0, 0, 0, k) + (x - y) * P(1, 0, 0, k) + (y - z) * P(1, 1, 0, k) + z * P(1, 1, 1, k);
        // The factors add up to 1024, so the shift truncates back into the table's range. The
        // largest sum for 16-bit values, 1024 * 65535, fits in 32 bits.
        out[k] = Value(v >> 10);
    }
}

// Trilinear blend of up to eight corners. An axis with weight 0 drops out altogether, so the
// number of corners read is 1, 2, 4 or 8.
template <class Value>
void referenceCubic(const Geometry& g, const Value* table, const std::uint32_t in[3], Value out[3])
{
    std::uint32_t w[3];
    std::uint64_t c[3];
    for (int a = 0; a < 3; ++a)
        locate(g.axes[a], in[a], w[a], c[a]);
    // A product of n weights is scaled by 1024 to the power n. The shift brings each product back
    // to a scale of 1024: 20 bits for three axes, 10 for two, none for one.
    const int used = (w[0] != 0) + (w[1] != 0) + (w[2] != 0);
    const int shift = used == 3 ? 20 : used == 2 ? 10 : 0;
    const std::uint64_t n1 = g.nodes(1), n2 = g.nodes(2);
    for (int k = 0; k < 3; ++k) {
        std::uint64_t sum = 0;
        for (int a = 0; a <= (w[0] != 0); ++a)
            for (int b = 0; b <= (w[1] != 0); ++b)
                for (int d = 0; d <= (w[2] != 0); ++d) {
                    std::uint64_t weight = 1;
                    if (w[0])
                        weight *= a ? w[0] : 1024 - w[0];
                    if (w[1])
                        weight *= b ? w[1] : 1024 - w[1];
                    if (w[2])
                        weight *= d ? w[2] : 1024 - w[2];
                    // Each corner's weight is truncated on its own before the sum, which loses a
                    // little. With weights 1, 1, 1 the lower corner keeps 1021 and the seven
                    // others become 0, so a cell filled with 200 gives 200 * 1021 >> 10 = 199.
                    // Shifting only the final sum would give other results.
                    weight >>= shift;
                    sum += weight * table[((c[0] + a) * n1 * n2 + (c[1] + b) * n2 + (c[2] + d)) * 3 + k];
                }
        // On a node in all three axes the sum is the bare table value with no weight in it, so
        // shifting it by 10 would destroy it; the value is copied instead.
        out[k] = used == 0 ? table[(c[0] * n1 * n2 + c[1] * n2 + c[2]) * 3 + k] : Value(sum >> 10);
    }
}

// The same geometry, element type and seed give the same table each time, which keeps failures
// repeatable.
template <class Value>
std::vector<Value> randomTable(const Geometry& g, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Value> table(g.count() * 3);
    for (auto& v : table)
        v = Value(random() % (sizeof(Value) == 1 ? 256 : 65536));
    return table;
}

// A control block made from a geometry, freed at the end of the scope.
struct Control {
    tagPTRHDL record {};
    // What IPLAlloc answered. It is stored rather than checked here, because some tests build a
    // control that is meant to fail.
    long made;
    Control(const Geometry& g, std::uint8_t inBits, std::uint8_t outBits, bool evenAxes,
            const IPLAXISINFO* axis = nullptr)
    {
        IPLSPEC spec {};
        spec.inputBits = inBits;
        spec.outputBits = outBits;
        for (int a = 0; a < 3; ++a) {
            spec.nodes[a] = g.nodes(a);
            // A null list asks IPLAlloc to lay out an even grid by itself, so with evenAxes the
            // geometry must come from evenGrid or the reference would use other positions than the
            // workers do.
            spec.positions[a] = evenAxes ? nullptr : g.axes[a].data();
        }
        spec.axis = axis;
        made = IPLAlloc(&record, &spec);
    }
    ~Control()
    {
        // A refused or failed build leaves the handle empty, and IPLFree reports an error for an
        // empty handle.
        if (!MyNullPHCheck(&record))
            IPLFree(&record);
    }
};

struct VectorPath {
    const char* name;
    bool vector;
};

// The plain path is always listed. The AVX2 path is added only where it can run, so on other
// machines the tests still pass through the plain workers.
std::vector<VectorPath> paths()
{
    std::vector<VectorPath> all {{"plain", false}};
    if (ZeltTest::vectorInterpolationAvailable())
        all.push_back({"avx2", true});
    return all;
}

class ZeltInterpolation : public ::testing::Test {
protected:
    // Undoes both global switches, even after an ASSERT has ended the body early. The body's
    // locals are already destroyed at this point, so a Control has freed its blocks and a
    // differing count means a leak.
    void TearDown() override
    {
        ZeltTest::useVectorInterpolation(true);
        ZeltTest::failAllocation(-1);
        EXPECT_EQ(ZeltTest::liveBlocks(), start);
    }
    // Taken when the fixture is constructed, before the test body allocates its first block.
    long start = ZeltTest::liveBlocks();
};

TEST_F(ZeltInterpolation, WeightTableEdges)
{
    const Positions grid = evenGrid(33, 255);
    tagPTRHDL weights {}, cells {};
    // The two tables answer by direct lookup what locate() finds by searching: for each input
    // value, its weight and its lower node.
    ASSERT_EQ(MakeFLINormTable(&weights, grid.data(), 255), 0);
    ASSERT_EQ(MakeFLIGridTable(&cells, grid.data(), 33, 255), 0);
    auto* w = static_cast<const std::uint16_t*>(MyLockPH(&weights));
    auto* c = static_cast<const std::uint16_t*>(MyLockPH(&cells));
    // The last of the 32 cells runs from 248 to 255 and is 7 wide, not 8, hence 4 * 1024 / 7 =
    // 585; a width of 8 would give 512.
    EXPECT_EQ(w[252], 585);
    EXPECT_EQ(c[252], 31);
    EXPECT_EQ(w[248], 0) << "a position begins the next cell";
    EXPECT_EQ(c[248], 31);
    // The maximum stays in cell 31 with the full weight. A cell number of 32 would make the
    // workers read a node past the end of the axis.
    EXPECT_EQ(w[255], 1024);
    EXPECT_EQ(c[255], 31);
    EXPECT_EQ(grid[32], 255u);
    EXPECT_EQ(grid[31], 248u);
    DeleteFLINormTable(&weights);
    DeleteFLIGridTable(&cells);
}

struct TableCase {
    const char* name;
    Positions positions;
    // The count handed to the grid table. It can be smaller than the list, as in LastBelowMaximum,
    // where one more value follows the counted ones.
    std::uint64_t nodes;
    std::uint32_t maximum;
    long norm;
    long grid;
};

class ZeltTableChecks : public ::testing::TestWithParam<TableCase> {};

TEST_P(ZeltTableChecks, RefusesUnsoundPositions)
{
    const TableCase& c = GetParam();
    const long live = ZeltTest::liveBlocks();
    tagPTRHDL weights {}, cells {};
    EXPECT_EQ(MakeFLINormTable(&weights, c.positions.data(), c.maximum), c.norm);
    EXPECT_EQ(MakeFLIGridTable(&cells, c.positions.data(), c.nodes, c.maximum), c.grid);
    // The deletes run whether or not the tables were made, and the count of live blocks then shows
    // that a refusal left nothing allocated.
    DeleteFLINormTable(&weights);
    DeleteFLIGridTable(&cells);
    EXPECT_EQ(ZeltTest::liveBlocks(), live);
}

// Each unsound list breaks one condition the weights depend on. Equal neighbours give a cell of
// width 0 to divide by, a falling list has no single cell for a value, and a first position above
// 0 leaves the smallest inputs without a cell.
INSTANTIATE_TEST_SUITE_P(Positions, ZeltTableChecks,
    ::testing::Values(TableCase {"Sound", {0, 100, 255}, 3, 255, 0, 0},
        TableCase {"EqualNeighbours", {0, 100, 100, 255}, 4, 255, -1, -1},
        // The norm table's list has no count: what follows the last position
        // (here a 0) is what ends a list that stops short of the maximum.
        TableCase {"LastBelowMaximum", {0, 100, 200, 0}, 3, 255, -1, -1},
        TableCase {"FirstAboveZero", {5, 100, 255}, 3, 255, -1, -1},
        TableCase {"Falling", {0, 200, 100, 255}, 4, 255, -1, -1},
        TableCase {"MaximumZero", {0, 0}, 2, 0, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZeltInterpolation, UniformGridCounts)
{
    tagPTRHDL grid {};
    // One node spans no cell, and the spacing formula would divide by nodes - 1 = 0. With 257
    // nodes for 256 values, two nodes would have to share a position.
    EXPECT_EQ(MakeUniformGridData(&grid, 1, 255), -1);
    EXPECT_EQ(MakeUniformGridData(&grid, 257, 255), -1) << "more nodes than values";
    ASSERT_EQ(MakeUniformGridData(&grid, 17, 255), 0);
    auto* p = static_cast<const std::uint64_t*>(MyLockPH(&grid));
    // The spacing is 256 / 16 = 16, so node 15 sits at 240, while node 16 is held at 255 instead
    // of 256. This is the same layout as evenGrid.
    EXPECT_EQ(p[1], 16u);
    EXPECT_EQ(p[15], 240u);
    EXPECT_EQ(p[16], 255u);
    DeleteUniformGridData(&grid);
    EXPECT_EQ(GetMaxValueForElementBits(8), 255u);
    EXPECT_EQ(GetMaxValueForElementBits(12), 4095u);
    // Widths that are not accepted answer 0, which cannot be mistaken for a real maximum.
    EXPECT_EQ(GetMaxValueForElementBits(7), 0u);
    EXPECT_EQ(GetMaxValueForElementBits(17), 0u);
}

struct AllocCase {
    const char* name;
    std::uint8_t inBits, outBits;
    std::uint64_t nodes[3];
    // Replaces the first axis by a three-node list that starts at 3, so a case that sets this must
    // also give 3 as its first node count.
    bool firstAboveZero;
    long expected;
};

class ZeltAllocChecks : public ::testing::TestWithParam<AllocCase> {};

TEST_P(ZeltAllocChecks, Answers)
{
    const AllocCase& c = GetParam();
    const long live = ZeltTest::liveBlocks();
    Positions shifted {3, 128, 255};
    IPLSPEC spec {};
    spec.inputBits = c.inBits;
    spec.outputBits = c.outBits;
    for (int a = 0; a < 3; ++a)
        spec.nodes[a] = c.nodes[a];
    if (c.firstAboveZero)
        spec.positions[0] = shifted.data();
    tagPTRHDL record {};
    EXPECT_EQ(IPLAlloc(&record, &spec), c.expected);
    // Only a successful call leaves something to free. The block count afterwards covers both
    // outcomes: a full release after success and nothing left behind after a refusal.
    if (!MyNullPHCheck(&record))
        EXPECT_EQ(IPLFree(&record), 0);
    EXPECT_EQ(ZeltTest::liveBlocks(), live);
}

// Apart from the two accepted specs, each row changes one property to an unacceptable value, so a
// wrong answer points at the check concerned.
INSTANTIATE_TEST_SUITE_P(Specs, ZeltAllocChecks,
    ::testing::Values(AllocCase {"Even33", 8, 8, {33, 33, 33}, false, 0},
        AllocCase {"SixteenBitOut", 8, 16, {17, 17, 17}, false, 0},
        AllocCase {"OneNode", 8, 8, {1, 33, 33}, false, -1},
        AllocCase {"MoreNodesThanValues", 8, 8, {257, 2, 2}, false, -1},
        AllocCase {"OutputBitsZero", 8, 0, {17, 17, 17}, false, -1},
        AllocCase {"OutputBitsAbove32", 8, 33, {17, 17, 17}, false, -1},
        AllocCase {"InputBitsSeven", 7, 8, {17, 17, 17}, false, -1},
        AllocCase {"FirstPositionAboveZero", 8, 8, {3, 17, 17}, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZeltInterpolation, NonEmptyHandleIsRefusedUntouched)
{
    Geometry g {{evenGrid(17, 255), evenGrid(17, 255), evenGrid(17, 255)}};
    Control control(g, 8, 8, true);
    ASSERT_EQ(control.made, 0);
    // A byte copy of the handle. Had IPLAlloc overwritten it, the first block could no longer be
    // reached or freed, so the bytes are compared after the refused call.
    const tagPTRHDL before = control.record;
    IPLSPEC spec {};
    spec.inputBits = 8;
    spec.outputBits = 8;
    spec.nodes[0] = spec.nodes[1] = spec.nodes[2] = 17;
    EXPECT_EQ(IPLAlloc(&control.record, &spec), -1);
    EXPECT_EQ(std::memcmp(&before, &control.record, sizeof before), 0);
    tagPTRHDL empty {};
    EXPECT_EQ(IPLFree(&empty), -1);
}

// An output width of 24 bits is accepted when the control is built, but neither correction has a
// worker for it, so the refusal has to come from the correction calls.
TEST_F(ZeltInterpolation, ThirtyTwoBitOutputIsRefusedNotReportedDone)
{
    Geometry g {{evenGrid(17, 255), evenGrid(17, 255), evenGrid(17, 255)}};
    Control control(g, 8, 24, true);
    ASSERT_EQ(control.made, 0);
    // The table is all zeros, so any pixel actually written would turn the 7 in the destination
    // into 0.
    std::vector<std::uint32_t> table(g.count() * 3);
    std::uint8_t source[3] = {1, 2, 3};
    std::uint32_t destination[3] = {7, 7, 7};
    EXPECT_EQ(IPLCorrectionTetra(&control.record, table.data(), source, destination, 1, 3, 3), -1);
    EXPECT_EQ(IPLCorrectionCubic(&control.record, table.data(), source, destination, 1, 3, 3), -1);
    EXPECT_EQ(destination[0], 7u);
}

TEST_F(ZeltInterpolation, EveryAllocationFailureIsOutOfMemoryAndFreesWhole)
{
    const Positions uneven {0, 40, 41, 200, 255};
    Geometry g {{uneven, evenGrid(9, 255), evenGrid(5, 255)}};
    // Lets 0, 1, 2 ... allocations succeed before one fails, until the build needs no more than
    // allowed and succeeds. Every allocation inside IPLAlloc is thereby made to fail once, without
    // the test knowing how many there are. Blocks left behind by a partial build show up in the
    // fixture's TearDown.
    for (int successes = 0;; ++successes) {
        ZeltTest::failAllocation(successes);
        Control control(g, 8, 8, false);
        // Switched off straight after the build, so that neither the assertions nor the release of
        // the control run with failures armed.
        ZeltTest::failAllocation(-1);
        if (control.made == 0)
            break;
        // Running out of memory answers -2, which keeps it apart from the -1 for unacceptable
        // arguments.
        EXPECT_EQ(control.made, -2) << "failing allocation " << successes;
        // Ends the loop if the build should never succeed.
        ASSERT_LT(successes, 20);
    }
}

TEST_F(ZeltInterpolation, GridPositionsAndMaximumReproduceTheirNodes)
{
    Geometry g {{evenGrid(33, 255), evenGrid(33, 255), evenGrid(33, 255)}};
    const auto table = randomTable<std::uint8_t>(g, 11);
    Control control(g, 8, 8, true);
    ASSERT_EQ(control.made, 0);
    // A position that begins a cell has weight 0, and index 32 is the maximum with weight 1024 in
    // the cell below. Both must select exactly one node, so the result equals the table entry
    // without any rounding.
    for (std::uint64_t i : {0, 5, 31, 32})
        for (std::uint64_t j : {0, 17, 32})
            for (std::uint64_t k : {0, 1, 32}) {
                const std::uint8_t source[3] = {std::uint8_t(g.axes[0][i]), std::uint8_t(g.axes[1][j]),
                    std::uint8_t(g.axes[2][k])};
                const std::uint8_t* node = &table[(i * 33 * 33 + j * 33 + k) * 3];
                // The tetrahedral and trilinear corrections share one signature and must agree
                // here, although they differ between nodes.
                for (auto correct : {IPLCorrectionTetra, IPLCorrectionCubic}) {
                    std::uint8_t out[3] = {};
                    ASSERT_EQ(correct(&control.record, table.data(), source, out, 1, 3, 3), 0);
                    EXPECT_EQ(std::memcmp(out, node, 3), 0) << i << " " << j << " " << k;
                }
            }
}

TEST_F(ZeltInterpolation, CountZeroAndPaddedPixels)
{
    Geometry g {{evenGrid(17, 255), evenGrid(17, 255), evenGrid(17, 255)}};
    const auto table = randomTable<std::uint8_t>(g, 3);
    Control control(g, 8, 8, true);
    std::vector<std::uint8_t> source(4 * 40), destination(4 * 40, 0xEE);
    // Multiplying by 37 modulo 256 spreads the samples over the whole range, the unused fourth
    // byte of each pixel included.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint8_t(i * 37);
    // A count of zero is a success that writes nothing, not an error.
    EXPECT_EQ(IPLCorrectionTetra(&control.record, table.data(), source.data(), destination.data(), 0, 4, 4), 0);
    EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](auto v) { return v == 0xEE; }));
    for (const VectorPath& path : paths()) {
        ZeltTest::useVectorInterpolation(path.vector);
        std::fill(destination.begin(), destination.end(), 0xEE);
        ASSERT_EQ(IPLCorrectionTetra(&control.record, table.data(), source.data(), destination.data(), 40, 4, 4), 0);
        for (int i = 0; i < 40; ++i) {
            // The fourth byte belongs to the caller. A vector store that writes whole four-byte
            // pixels would overwrite the marker.
            EXPECT_EQ(destination[i * 4 + 3], 0xEE) << path.name << " pixel " << i;
            const std::uint32_t in[3] = {source[i * 4], source[i * 4 + 1], source[i * 4 + 2]};
            std::uint8_t expected[3];
            referenceTetra(g, table.data(), in, expected);
            EXPECT_EQ(std::memcmp(&destination[i * 4], expected, 3), 0) << path.name << " pixel " << i;
        }
    }
}

// 16-bit elements through 12-bit axes: samples above 4095 are held there.
TEST_F(ZeltInterpolation, WideSamplesAboveTheAxisMaximumAreHeldThere)
{
    Geometry g {{evenGrid(17, 4095), evenGrid(17, 4095), evenGrid(17, 4095)}};
    const auto table = randomTable<std::uint16_t>(g, 5);
    const IPLAXISINFO axis {{12, 12, 12}, 3, 1, 0};
    Control control(g, 16, 16, true, &axis);
    ASSERT_EQ(control.made, 0);
    // The first pixel lies above 4095 in all three channels and the second is exactly 4095. If the
    // values are held, both pixels give the same output, so the test needs no reference.
    const std::uint16_t source[6] = {65535, 4096, 5000, 4095, 4095, 4095};
    for (const VectorPath& path : paths()) {
        ZeltTest::useVectorInterpolation(path.vector);
        for (auto correct : {IPLCorrectionTetra, IPLCorrectionCubic}) {
            std::uint16_t out[6] = {};
            ASSERT_EQ(correct(&control.record, table.data(), source, out, 2, 3, 3), 0);
            // Six bytes are the three 16-bit elements of one pixel.
            EXPECT_EQ(std::memcmp(out, out + 3, 6), 0) << path.name;
        }
    }
}

// Every 8-bit triple through even and uneven grids, packed and padded,
// 8-bit and 16-bit tables, against the transcription.
struct ExhaustiveCase {
    const char* name;
    Geometry geometry;
    // When set, the control receives no positions and builds its own grid, which also checks that
    // grid against evenGrid.
    bool even;
};

class ZeltExhaustive : public ::testing::TestWithParam<ExhaustiveCase> {
protected:
    void TearDown() override { ZeltTest::useVectorInterpolation(true); }
};

TEST_P(ZeltExhaustive, EveryEightBitTripleMatchesTheTranscription)
{
    const Geometry& g = GetParam().geometry;
    const auto table8 = randomTable<std::uint8_t>(g, 21);
    const auto table16 = randomTable<std::uint16_t>(g, 22);
    Control to8(g, 8, 8, GetParam().even), to16(g, 8, 16, GetParam().even);
    ASSERT_EQ(to8.made, 0);
    ASSERT_EQ(to16.made, 0);
    // Under the sanitizers every 15th red value (18 of 256) keeps the run short.
    const int redStep = kSanitizedBuild ? 15 : 1;
    // One row holds every pair of second and third channel for a fixed first channel, so 256 rows
    // make up all 16,777,216 triples.
    constexpr int kRow = 65536;
    // The output buffers are sized for the wider step of 4 and serve both steps.
    std::vector<std::uint8_t> packed(kRow * 3), padded(kRow * 4), expected8(kRow * 3), out8(kRow * 4);
    std::vector<std::uint16_t> expected16(kRow * 3), out16(kRow * 4);
    const auto paths_ = paths();
    for (int r = 0; r < 256; r += redStep) {
        for (int i = 0; i < kRow; ++i) {
            const std::uint8_t px[3] = {std::uint8_t(r), std::uint8_t(i >> 8), std::uint8_t(i)};
            std::memcpy(&packed[i * 3], px, 3);
            std::memcpy(&padded[i * 4], px, 3);
            // The filler in the fourth byte must not influence the result, since packed and padded
            // sources are held to the same expected values.
            padded[i * 4 + 3] = 0x55;
            const std::uint32_t in[3] = {px[0], px[1], px[2]};
            referenceTetra(g, table8.data(), in, &expected8[i * 3]);
            referenceTetra(g, table16.data(), in, &expected16[i * 3]);
        }
        for (const VectorPath& path : paths_) {
            ZeltTest::useVectorInterpolation(path.vector);
            for (int step : {3, 4}) {
                const std::uint8_t* source = step == 3 ? packed.data() : padded.data();
                ASSERT_EQ(IPLCorrectionTetra(&to8.record, table8.data(), source, out8.data(), kRow, step, step), 0);
                ASSERT_EQ(IPLCorrectionTetra(&to16.record, table16.data(), source, out16.data(), kRow, step, step), 0);
                for (int i = 0; i < kRow; ++i)
                    for (int k = 0; k < 3; ++k) {
                        // A plain comparison, with FAIL only on a difference, avoids an assertion
                        // for each of the millions of components; FAIL also ends the test at the
                        // first wrong one.
                        if (out8[i * step + k] != expected8[i * 3 + k] || out16[i * step + k] != expected16[i * 3 + k])
                            FAIL() << path.name << " step " << step << " pixel " << r << "," << (i >> 8) << ","
                                   << (i & 255) << " component " << k;
                    }
            }
        }
    }
}

// Mixes cells one value wide, such as 40 to 41 and 254 to 255, with cells up to 128 wide. The axes
// have 8, 17 and 4 nodes, so mixing up two axes or their strides cannot go unnoticed.
Geometry unevenGeometry()
{
    return Geometry {{{0, 3, 40, 41, 100, 180, 254, 255}, evenGrid(17, 255), {0, 128, 129, 255}}};
}

INSTANTIATE_TEST_SUITE_P(Grids, ZeltExhaustive,
    ::testing::Values(ExhaustiveCase {"Even17", {{evenGrid(17, 255), evenGrid(17, 255), evenGrid(17, 255)}}, true},
        ExhaustiveCase {"Even33", {{evenGrid(33, 255), evenGrid(33, 255), evenGrid(33, 255)}}, true},
        ExhaustiveCase {"Uneven", unevenGeometry(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// 16-bit sources: every grid position and its neighbours, then seeded samples.
TEST_F(ZeltInterpolation, SixteenBitSourcesMatchTheTranscription)
{
    const Geometry g {{evenGrid(33, 65535), {0, 1, 2, 1000, 30000, 65000, 65535}, evenGrid(17, 65535)}};
    const auto table8 = randomTable<std::uint8_t>(g, 31);
    const auto table16 = randomTable<std::uint16_t>(g, 32);
    Control to8(g, 16, 8, false), to16(g, 16, 16, false);
    ASSERT_EQ(to8.made, 0);
    ASSERT_EQ(to16.made, 0);
    std::vector<std::uint16_t> source;
    // Varies one channel at a time around each node while the other two keep fixed values.
    // Neighbours outside 0 to 65535 are left out, which gives 97 + 19 + 49 = 165 pixels for axes
    // of 33, 7 and 17 nodes.
    for (int a = 0; a < 3; ++a)
        for (std::uint64_t p : g.axes[a])
            for (int d : {-1, 0, 1}) {
                const std::int64_t v = std::int64_t(p) + d;
                if (v < 0 || v > 65535)
                    continue;
                std::uint16_t px[3] = {1234, 40000, 65535};
                px[a] = std::uint16_t(v);
                source.insert(source.end(), px, px + 3);
            }
    std::mt19937 random(7);
    // Counted in pixels; the loop below draws three elements for each.
    const int samples = kSanitizedBuild ? 200000 : 10000000;
    for (int i = 0; i < samples * 3; ++i)
        source.push_back(std::uint16_t(random()));
    const std::size_t count = source.size() / 3;
    std::vector<std::uint8_t> expected8(source.size()), out8(source.size());
    std::vector<std::uint16_t> expected16(source.size()), out16(source.size());
    // The reference is computed once, outside the loop over the paths, because its search for
    // every pixel is the slow part.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t in[3] = {source[i * 3], source[i * 3 + 1], source[i * 3 + 2]};
        referenceTetra(g, table8.data(), in, &expected8[i * 3]);
        referenceTetra(g, table16.data(), in, &expected16[i * 3]);
    }
    for (const VectorPath& path : paths()) {
        ZeltTest::useVectorInterpolation(path.vector);
        ASSERT_EQ(IPLCorrectionTetra(&to8.record, table8.data(), source.data(), out8.data(), count, 3, 3), 0);
        ASSERT_EQ(IPLCorrectionTetra(&to16.record, table16.data(), source.data(), out16.data(), count, 3, 3), 0);
        // mismatch finds the first wrong element, which says more than a bare inequality. Dividing
        // its number by 3 gives the pixel.
        const auto wrong8 = std::mismatch(out8.begin(), out8.end(), expected8.begin());
        EXPECT_EQ(wrong8.first, out8.end()) << path.name << " 8-bit output, element " << (wrong8.first - out8.begin());
        const auto wrong16 = std::mismatch(out16.begin(), out16.end(), expected16.begin());
        EXPECT_EQ(wrong16.first, out16.end()) << path.name << " 16-bit output, element " << (wrong16.first - out16.begin());
    }
}

// Every pairing of pixel steps, element sizes and run lengths around the
// eight-pixel blocks: the source holds exactly up to the last pixel's third
// element (the sanitizers see any read past it), and the elements between
// and after the destination pixels keep their marker.
struct StepCase {
    const char* name;
    bool wideIn;
    bool wideOut;
    // Steps count elements, not bytes, so a step of 4 on 16-bit data is 8 bytes.
    std::int16_t sourceStep;
    std::int16_t destinationStep;
};

class ZeltSteps : public ::testing::TestWithParam<StepCase> {
protected:
    void TearDown() override { ZeltTest::useVectorInterpolation(true); }
};

// In and Value are the source and table element types. inBits must match In, since it sets the
// range of the axes, and inMask keeps the samples within that range. The ASSERTs return from this
// helper only; the calling test is still marked as failed.
template <class In, class Value>
void checkSteps(const StepCase& c, const Geometry& g, std::uint8_t inBits, std::uint32_t inMask)
{
    const auto table = randomTable<Value>(g, 51);
    Control control(g, inBits, sizeof(Value) * 8, false);
    ASSERT_EQ(control.made, 0);
    std::mt19937 random(53);
    constexpr Value kMarker = Value(0xA5);
    for (const VectorPath& path : paths()) {
        ZeltTest::useVectorInterpolation(path.vector);
        // Lengths just below, at and just above multiples of eight exercise whole blocks, the
        // leftover pixels, and runs too short for a block.
        for (std::size_t count : {1, 7, 8, 9, 15, 16, 17, 24, 37, 64}) {
            std::vector<In> source((count - 1) * c.sourceStep + 3);
            for (auto& v : source)
                v = In(random() & inMask);
            // The eight extra elements stand behind the last pixel, so a store that runs past the
            // end changes a marker instead of foreign memory.
            std::vector<Value> destination(count * c.destinationStep + 8, kMarker);
            ASSERT_EQ(IPLCorrectionTetra(&control.record, table.data(), source.data(), destination.data(), count,
                                         c.sourceStep, c.destinationStep),
                      0);
            // Goes through the destination element by element rather than pixel by pixel, so that
            // gaps and tail are checked as well. With a step of 4, element 7 is the fourth element
            // of pixel 1 and must still be the marker.
            for (std::size_t i = 0; i < destination.size(); ++i) {
                const std::size_t pixel = i / c.destinationStep, element = i % c.destinationStep;
                Value expected[3] = {kMarker, kMarker, kMarker};
                if (pixel < count) {
                    const In* px = &source[pixel * c.sourceStep];
                    const std::uint32_t in[3] = {px[0], px[1], px[2]};
                    referenceTetra(g, table.data(), in, expected);
                }
                const Value want = pixel < count && element < 3 ? expected[element] : kMarker;
                ASSERT_EQ(destination[i], want) << path.name << " count " << count << " element " << i;
            }
        }
    }
}

TEST_P(ZeltSteps, EveryStepPairMatchesTheTranscription)
{
    const StepCase& c = GetParam();
    // The element types are template arguments while the case is known only at run time, so each
    // of the four combinations is spelled out.
    if (c.wideIn) {
        const Geometry g {{evenGrid(33, 65535), {0, 1, 2, 1000, 30000, 65000, 65535}, evenGrid(17, 65535)}};
        if (c.wideOut)
            checkSteps<std::uint16_t, std::uint16_t>(c, g, 16, 0xFFFF);
        else
            checkSteps<std::uint16_t, std::uint8_t>(c, g, 16, 0xFFFF);
    } else {
        const Geometry g {{evenGrid(33, 255), unevenGeometry().axes[0], evenGrid(17, 255)}};
        if (c.wideOut)
            checkSteps<std::uint8_t, std::uint16_t>(c, g, 8, 0xFF);
        else
            checkSteps<std::uint8_t, std::uint8_t>(c, g, 8, 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ZeltSteps,
    ::testing::Values(StepCase {"Bytes3to3", false, false, 3, 3}, StepCase {"Bytes3to4", false, false, 3, 4},
        StepCase {"Bytes4to3", false, false, 4, 3}, StepCase {"Bytes4to4", false, false, 4, 4},
        StepCase {"Bytes5to6", false, false, 5, 6}, StepCase {"BytesToWords3to3", false, true, 3, 3},
        StepCase {"BytesToWords4to5", false, true, 4, 5}, StepCase {"Words3to3", true, true, 3, 3},
        StepCase {"Words4to3", true, true, 4, 3}, StepCase {"Words3to4", true, true, 3, 4},
        StepCase {"WordsToBytes3to3", true, false, 3, 3}, StepCase {"WordsToBytes6to4", true, false, 6, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The trilinear family against its transcription, on seeded samples of
// both element sizes (it has no vector path).
TEST_F(ZeltInterpolation, TrilinearMatchesTheTranscription)
{
    // Uneven axes of different lengths, so that the weights, the strides and the dropping of axes
    // with weight 0 are all exercised.
    const Geometry g8 = unevenGeometry();
    const auto table8 = randomTable<std::uint8_t>(g8, 41);
    const auto table16 = randomTable<std::uint16_t>(g8, 42);
    Control to8(g8, 8, 8, false), to16(g8, 8, 16, false);
    ASSERT_EQ(to8.made, 0);
    ASSERT_EQ(to16.made, 0);
    std::mt19937 random(9);
    std::vector<std::uint8_t> source(3 * 200000);
    for (auto& v : source)
        v = std::uint8_t(random());
    // Grid positions on one, two and all three axes.
    for (int i = 0; i < 30; ++i)
        source[i * 3 + i % 3] = std::uint8_t(g8.axes[i % 3][i % 4]);
    const std::size_t count = source.size() / 3;
    std::vector<std::uint8_t> out8(source.size());
    std::vector<std::uint16_t> out16(source.size());
    ASSERT_EQ(IPLCorrectionCubic(&to8.record, table8.data(), source.data(), out8.data(), count, 3, 3), 0);
    ASSERT_EQ(IPLCorrectionCubic(&to16.record, table16.data(), source.data(), out16.data(), count, 3, 3), 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t in[3] = {source[i * 3], source[i * 3 + 1], source[i * 3 + 2]};
        std::uint8_t e8[3];
        std::uint16_t e16[3];
        referenceCubic(g8, table8.data(), in, e8);
        referenceCubic(g8, table16.data(), in, e16);
        // Both element sizes are compared for each pixel: three bytes for the 8-bit output and six
        // for the 16-bit one.
        if (std::memcmp(e8, &out8[i * 3], 3) != 0 || std::memcmp(e16, &out16[i * 3], 6) != 0)
            FAIL() << "pixel " << i;
    }
}

TEST_F(ZeltInterpolation, WorkersRefuseMissingPointers)
{
    Geometry g {{evenGrid(17, 255), evenGrid(17, 255), evenGrid(17, 255)}};
    Control control(g, 8, 8, true);
    // The workers take the locked control block itself instead of the handle, so the lock is held
    // until the last call is done.
    auto* block = static_cast<IPLCTRL*>(MyLockPH(&control.record));
    std::uint8_t pixel[3] = {};
    const auto table = randomTable<std::uint8_t>(g, 1);
    EXPECT_EQ(TetraInterpolationStandard(block, nullptr, pixel, table.data(), 1, 3, 3), -1);
    EXPECT_EQ(TetraInterpolationStandard(block, pixel, pixel, nullptr, 1, 3, 3), -1);
    // The trilinear worker takes the table as its second argument, the tetrahedral one as its
    // fourth.
    EXPECT_EQ(CubicInterpolationStandard(nullptr, table.data(), pixel, pixel, 1, 3, 3), -1);
    // The same call with all pointers present succeeds, which shows that the refusals above came
    // from the null arguments. It also corrects the pixel in place.
    EXPECT_EQ(TetraInterpolationStandard(block, pixel, pixel, table.data(), 1, 3, 3), 0);
    MyUnLockPH(&control.record);
}

} // namespace

// The image model applies its 17-point tables with the same tetrahedra and
// truncation: the same table, its values in 8.8, gives the same bytes on
// every triple.
namespace {

// Fills one smooth table into both implementations and sends all 256 rows of triples through each.
// It checks agreement between the two, independently of the reference functions used above.
TEST(ZeltInterpolationAgainstImageModel, SameBytesAsApply3DLUTOnEveryTriple)
{
    constexpr int kNodes = 17, kRow = 65536;
    std::vector<std::uint8_t> table(kNodes * kNodes * kNodes * 3);
    CIB3DRGB model;
    model.SetUpLUT();
    unsigned short* values = model.GetTable();
    for (int i = 0; i < kNodes; ++i)
        for (int j = 0; j < kNodes; ++j)
            for (int k = 0; k < kNodes; ++k)
                for (int c = 0; c < 3; ++c) {
                    const double v[3] {i / 16.0, j / 16.0, k / 16.0};
                    // Every output depends on all three inputs with different shares, so swapped
                    // axes or channels change the result: the node (16, 0, 0) gives 0.7, 0.1 and
                    // 0.2. The shares add up to 1, which keeps the value within 0 to 255.
                    const double mixed = 0.7 * v[c] + 0.2 * v[(c + 1) % 3] + 0.1 * v[(c + 2) % 3];
                    const auto value = std::uint8_t(std::lround(255 * std::pow(mixed, 0.8)));
                    const int at = ((i * kNodes + j) * kNodes + k) * 3 + c;
                    table[at] = value;
                    // The model's entries carry eight fractional bits; the largest, 255 * 256 =
                    // 65280, still fits in 16 bits.
                    values[at] = static_cast<unsigned short>(value * 256);
                }
    // No positions are given, so the control uses the even grid 0, 16 ... 240, 255.
    IPLSPEC spec {};
    spec.inputBits = 8;
    spec.outputBits = 8;
    spec.nodes[0] = spec.nodes[1] = spec.nodes[2] = kNodes;
    tagPTRHDL control {};
    ASSERT_EQ(IPLAlloc(&control, &spec), 0);
    std::vector<std::uint8_t> row(kRow * 3), ours(kRow * 3);
    CIBImageYCC24 source, destination;
    source.Create(kRow, 1);
    destination.Create(kRow, 1);
    std::size_t wrong = 0;
    for (int r = 0; r < 256; ++r) {
        for (int i = 0; i < kRow; ++i) {
            row[i * 3] = std::uint8_t(r);
            row[i * 3 + 1] = std::uint8_t(i >> 8);
            row[i * 3 + 2] = std::uint8_t(i);
        }
        ASSERT_EQ(IPLCorrectionTetra(&control, table.data(), row.data(), ours.data(), kRow, 3, 3), 0);
        std::memcpy(source.PictureRow(0), row.data(), row.size());
        source.Apply3DLUT(&destination, &model, nullptr);
        // Counts rows that differ, not bytes, and checks the total only at the end, so one run
        // shows how widespread a difference is.
        wrong += std::memcmp(ours.data(), destination.PictureRow(0), ours.size()) != 0;
    }
    EXPECT_EQ(wrong, 0u);
    IPLFree(&control);
}

} // namespace
