#pragma once

#include "CIBImage.h"
#include "CIBRect.h"

#include <cstdint>

// Tetrahedral interpolation through a 3-D table, in integer arithmetic: per
// channel a cell and a fraction (0..1024) from the index tables, one of six
// tetrahedra of the cell by the order of the fractions, four corners
// weighted to 1024. Nothing is rounded.
namespace CIBLutApply {

// The input index of one source sample.
template <class Src, class Table>
inline int inputIndex(unsigned sample)
{
    if constexpr (Src::kScale == CIBSampleScale::Bits8) {
        return static_cast<int>(sample << 8);
    } else if constexpr (Table::kPoints == 17) {
        // Working images hold 0..65280; a larger sample of a caller's buffer
        // is held at the last grid point instead of reading past the tables.
        return sample > 65280u ? 65280 : static_cast<int>(sample);
    } else {
        return static_cast<int>(sample / 4 + 8192);
    }
}

// The destination value of an interpolated sum.
template <class Dst, class Table>
inline typename Dst::Element outputValue(std::int32_t sum)
{
    if constexpr (Dst::kScale == CIBSampleScale::Bits8)
        return static_cast<typename Dst::Element>(sum >> 18);
    else if constexpr (Table::kPoints == 17)
        return static_cast<typename Dst::Element>(sum >> 10);
    else
        return static_cast<typename Dst::Element>((static_cast<std::uint32_t>(sum) >> 8) & 0xFFFCu);
}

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
    CIBRect area{0, 0, src->GetWidth(), src->GetHeight()};
    if (rectangle)
        area = *rectangle;
    if (area.top >= area.bottom || area.left >= area.right)
        return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (area.left < 0 || area.top < 0 || area.right > src->GetWidth() || area.bottom > src->GetHeight()
        || !src->GetImagePtr() || !dst->GetImagePtr() || dst->GetWidth() < width || dst->GetHeight() < height
        || !table || !table->GetTable() || !table->GetCellTable() || !table->GetFractionTable())
        throw CIBException(CIBException::kArgument);

    const auto* values = table->GetTable();
    const int* cells = table->GetCellTable();
    const int* fractions = table->GetFractionTable();
    const int* offsets = table->GetVertexOffsets();
    const int offsetB = offsets[0], offsetRB = offsets[1], offsetR = offsets[2];
    const int offsetGB = offsets[3], offsetG = offsets[4], offsetRG = offsets[5];
    const int farOffset = table->GetFarOffset();
    constexpr int points = Table::kPoints;

    for (int y = 0; y < height; ++y) {
        const auto* in = src->PictureRow(area.top + y) + static_cast<std::ptrdiff_t>(area.left) * Src::kChannels;
        auto* out = dst->PictureRow(y);
        for (int x = 0; x < width; ++x, in += Src::kChannels, out += Dst::kChannels) {
            const int indexR = inputIndex<Src, Table>(in[Src::kRed]);
            const int indexG = inputIndex<Src, Table>(in[Src::kGreen]);
            const int indexB = inputIndex<Src, Table>(in[Src::kBlue]);
            const int fR = fractions[indexR];
            const int fG = fractions[indexG];
            const int fB = fractions[indexB];
            const int v0 = ((cells[indexR] * points + cells[indexG]) * points + cells[indexB]) * 3;
            const int v3 = v0 + farOffset;
            int v1, v2, w0, w1, w2, w3;
            if (fR < fG) {
                if (fG < fB) {
                    v1 = v0 + offsetB; v2 = v0 + offsetGB;
                    w0 = 1024 - fB; w1 = fB - fG; w2 = fG - fR; w3 = fR;
                } else if (fB >= fR) {
                    v1 = v0 + offsetG; v2 = v0 + offsetGB;
                    w0 = 1024 - fG; w1 = fG - fB; w2 = fB - fR; w3 = fR;
                } else {
                    v1 = v0 + offsetG; v2 = v0 + offsetRG;
                    w0 = 1024 - fG; w1 = fG - fR; w2 = fR - fB; w3 = fB;
                }
            } else if (fG < fB) {
                if (fB < fR) {
                    v1 = v0 + offsetR; v2 = v0 + offsetRB;
                    w0 = 1024 - fR; w1 = fR - fB; w2 = fB - fG; w3 = fG;
                } else {
                    v1 = v0 + offsetB; v2 = v0 + offsetRB;
                    w0 = 1024 - fB; w1 = fB - fR; w2 = fR - fG; w3 = fG;
                }
            } else {
                v1 = v0 + offsetR; v2 = v0 + offsetRG;
                w0 = 1024 - fR; w1 = fR - fG; w2 = fG - fB; w3 = fB;
            }
            std::int32_t sums[3];
            for (int k = 0; k < 3; ++k)
                sums[k] = w0 * values[v0 + k] + w1 * values[v1 + k] + w2 * values[v2 + k] + w3 * values[v3 + k];
            out[Dst::kRed] = outputValue<Dst, Table>(sums[0]);
            out[Dst::kGreen] = outputValue<Dst, Table>(sums[1]);
            out[Dst::kBlue] = outputValue<Dst, Table>(sums[2]);
        }
        src->SetCursor(const_cast<typename Src::Element*>(in));
        dst->SetCursor(out);
    }
}
