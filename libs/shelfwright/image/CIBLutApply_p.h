#pragma once

#include "CIBImage.h"
#include "CIBRect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Tetrahedral interpolation through a 3-D table, in integer arithmetic: per
// channel a cell and a fraction (0..1024) from the index tables, one of six
// tetrahedra of the cell by the order of the fractions, four corners
// weighted to 1024. Nothing is rounded.
namespace CIBLutApply {

// The six tetrahedra of a cell, chosen by the order of the three fractions:
// the corners on the way from the cell's first corner to its far corner step
// along the axis of the largest fraction first. Indexed by
// (fR < fG) << 2 | (fG < fB) << 1 | (fR < fB); 1 and 6 cannot occur. Where
// two fractions are equal the corner between them has weight 0, so either
// order gives the same sums.
struct AxisOrder {
    int axes[3];   // 0 red, 1 green, 2 blue
};
inline constexpr AxisOrder kAxisOrders[8] = {
    {{0, 1, 2}},   // fR >= fG >= fB
    {{0, 1, 2}},
    {{0, 2, 1}},   // fR >= fB > fG
    {{2, 0, 1}},   // fB > fR >= fG
    {{1, 0, 2}},   // fG > fR >= fB
    {{1, 2, 0}},   // fG >= fB > fR
    {{2, 1, 0}},
    {{2, 1, 0}},   // fB > fG > fR
};

// What one application needs of its table, prepared once per call.
struct Walk {
    int corners[8][2];              // per tetrahedron, its second and third corner
    int farOffset;
};

template <class Table>
Walk walkOf(const Table& table)
{
    Walk walk{{}, table.GetFarOffset()};
    const int* offsets = table.GetVertexOffsets();
    // Steps along the red, green and blue axes: the corners +R, +G and +B.
    const int strides[3] = {offsets[2], offsets[4], offsets[0]};
    for (int code = 0; code < 8; ++code) {
        // One step along the axis of the largest fraction; the far corner
        // less a step along the axis of the smallest.
        walk.corners[code][0] = strides[kAxisOrders[code].axes[0]];
        walk.corners[code][1] = walk.farOffset - strides[kAxisOrders[code].axes[2]];
    }
    return walk;
}

// One pixel's tetrahedron: its first corner, the offsets of its second and
// third corners from the first, and the four weights (summing to 1024).
struct Tetrahedron {
    int first;
    const int* corners;
    int weights[4];
};

template <class Table>
[[gnu::always_inline]] inline Tetrahedron tetrahedronOf(const Walk& walk, int indexR, int indexG, int indexB)
{
    constexpr int Points = Table::kPoints;
    const std::uint32_t entryR = Table::indexEntry(indexR), entryG = Table::indexEntry(indexG),
                        entryB = Table::indexEntry(indexB);
    const int fR = static_cast<int>(entryR & 0xFFFFu), fG = static_cast<int>(entryG & 0xFFFFu),
              fB = static_cast<int>(entryB & 0xFFFFu);
    // Without branches: the corners from the order of the fractions, the
    // weights from their largest, middle and smallest value.
    const int largest = std::max(fR, std::max(fG, fB));
    const int smallest = std::min(fR, std::min(fG, fB));
    const int middle = fR + fG + fB - largest - smallest;
    return {((static_cast<int>(entryR >> 16) * Points + static_cast<int>(entryG >> 16)) * Points
             + static_cast<int>(entryB >> 16)) * 3,
            walk.corners[(fR < fG) << 2 | (fG < fB) << 1 | (fR < fB)],
            {1024 - largest, largest - middle, middle - smallest, smallest}};
}

// The input index of one source sample.
template <class Src, int Points>
[[gnu::always_inline]] inline int inputIndex(unsigned sample)
{
    if constexpr (Src::kScale == CIBSampleScale::Bits8) {
        return static_cast<int>(sample << 8);
    } else if constexpr (Points == 17) {
        // Working images hold 0..65280; a larger sample of a caller's buffer
        // is held at the last grid point instead of reading past the tables.
        return sample > 65280u ? 65280 : static_cast<int>(sample);
    } else {
        return static_cast<int>(sample / 4 + 8192);
    }
}

// The destination value of an interpolated sum.
template <class Dst, int Points>
[[gnu::always_inline]] inline typename Dst::Element outputValue(std::int32_t sum)
{
    if constexpr (Dst::kScale == CIBSampleScale::Bits8)
        return static_cast<typename Dst::Element>(sum >> 18);
    else if constexpr (Points == 17)
        return static_cast<typename Dst::Element>(sum >> 10);
    else
        return static_cast<typename Dst::Element>((static_cast<std::uint32_t>(sum) >> 8) & 0xFFFCu);
}

// One row of packed three-channel pixels; the working image's rows through
// either table have kernels of their own (CIBLutKernels.cpp).
template <class Src, class Dst, class Table>
[[gnu::always_inline]] inline void interpolateRow(const typename Src::Element* in, typename Dst::Element* out,
                                                  int count, const typename Table::Value* values, const Walk& walk)
{
    using T = typename Table::Value;
    constexpr int Points = Table::kPoints;
    for (int x = 0; x < count; ++x, in += 3, out += 3) {
        const Tetrahedron tetrahedron = tetrahedronOf<Table>(walk, inputIndex<Src, Points>(in[0]),
                                                              inputIndex<Src, Points>(in[1]),
                                                              inputIndex<Src, Points>(in[2]));
        const T* t0 = values + tetrahedron.first;
        const T* t1 = t0 + tetrahedron.corners[0];
        const T* t2 = t0 + tetrahedron.corners[1];
        const T* t3 = t0 + walk.farOffset;
        const int* w = tetrahedron.weights;
        for (int c = 0; c < 3; ++c)
            out[c] = outputValue<Dst, Points>(w[0] * t0[c] + w[1] * t1[c] + w[2] * t2[c] + w[3] * t3[c]);
    }
}

// Test hook: false makes the working image's rows take the plain path on
// every processor. Product code never calls it.
void useVectorKernelsForTest(bool allowed);

void workingRow17(const std::uint16_t* in, std::uint16_t* out, int count, const unsigned short* values,
                  const Walk& walk);
void workingRow33(const std::uint16_t* in, std::uint16_t* out, int count, const short* values, const Walk& walk);

} // namespace CIBLutApply

// Maps the source pixels inside rectangle (whole source when null) through
// the table into the destination, source pixel (left + x, top + y) into
// destination pixel (x, y). The destination is not created: it must already
// hold the rectangle's pixels (kind 3 otherwise, as for a rectangle reaching
// outside the source or a table that is not set up). An empty rectangle
// writes nothing. The destination may be the source.
template <class Src, class Dst, class Table>
void CIB_TetraIPLRGB(Src* src, Dst* dst, const Table* table, const CIBRect* rectangle)
{
    using namespace CIBLutApply;
    static_assert(Src::kPixelBytes == 3 * sizeof(typename Src::Element) && Src::kRed == 0 && Dst::kRed == 0);
    CIBRect area{0, 0, src->GetWidth(), src->GetHeight()};
    if (rectangle)
        area = *rectangle;
    if (area.top >= area.bottom || area.left >= area.right)
        return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (area.left < 0 || area.top < 0 || area.right > src->GetWidth() || area.bottom > src->GetHeight()
        || !src->GetImagePtr() || !dst->GetImagePtr() || dst->GetWidth() < width || dst->GetHeight() < height
        || !table || !table->GetTable())
        throw CIBException(CIBException::kArgument);

    const Walk walk = walkOf(*table);
    constexpr int points = Table::kPoints;
    for (int y = 0; y < height; ++y) {
        const auto* in = src->PictureRow(area.top + y) + static_cast<std::ptrdiff_t>(area.left) * 3;
        auto* out = dst->PictureRow(y);
        if constexpr (Src::kScale == CIBSampleScale::Fixed8_8 && Dst::kScale == CIBSampleScale::Fixed8_8) {
            if constexpr (points == 17)
                workingRow17(in, out, width, table->GetTable(), walk);
            else
                workingRow33(in, out, width, table->GetTable(), walk);
        } else {
            interpolateRow<Src, Dst, Table>(in, out, width, table->GetTable(), walk);
        }
        src->SetCursor(const_cast<typename Src::Element*>(in + 3 * width));
        dst->SetCursor(out + 3 * width);
    }
}
