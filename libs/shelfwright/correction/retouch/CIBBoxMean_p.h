#pragma once

#include "CIBImageRAW8_8.h"

#include <cstdint>
#include <vector>

namespace CIBRetouch {

// Box sums of the working image over squares of side 2r + 1 cut to the
// picture, for the columns [firstColumn, endColumn) of rows asked in
// increasing order. Column sums are carried from row to row and a window sum
// is the difference of two running sums along the row, so each pixel costs a
// few additions whatever the radius, and the integers equal fresh sums over
// the cut squares. Radius at most 90: every window sum stays below 2^31.
class BoxSums {
public:
    BoxSums(const CIBImageRAW8_8& image, int radius, int firstColumn, int endColumn);

    // Per asked column: three channel sums and the number of pixels summed.
    void sumsOfRow(int y, std::uint32_t* sums, std::uint32_t* counts);
    // Per asked column and channel: the sum divided by the count.
    void meansOfRow(int y, std::uint16_t* means);
    // Per asked column and channel: 2 x in - mean held within 0..65280;
    // in and out hold the asked columns only.
    void sharpenedRow(int y, const std::uint16_t* in, std::uint16_t* out);

private:
    void addRow(int y, bool subtract);
    // Brings the column sums to the rows of y's window and builds their
    // running sums along the row (wrapping modulo 2^32; a difference of two
    // is a window sum, far below 2^32); the number of rows.
    std::uint32_t prepareRow(int y);
    void buildPrefix();
    template <bool sharpen>
    void finishRow(int y, const std::uint16_t* in, std::uint16_t* out);

    const CIBImageRAW8_8& image;
    int radius;
    int firstColumn;
    int endColumn;
    int sumFirst;   // the columns whose sums are kept: [sumFirst, sumEnd)
    int sumEnd;
    int top = 0;    // the rows inside the column sums: [top, bottom]
    int bottom = -1;
    std::vector<std::uint32_t> columnSums;
    std::vector<std::uint32_t> prefix;
};

// A quotient of unsigned values below 2^31 by a multiply in double and a
// correction of the last unit: the same as the integer division.
inline std::uint32_t quotient(std::uint32_t sum, std::uint32_t count, double inverse)
{
    std::uint32_t q = static_cast<std::uint32_t>(sum * inverse);
    if (static_cast<std::uint64_t>(q) * count > sum)
        --q;
    else if (static_cast<std::uint64_t>(q + 1) * count <= sum)
        ++q;
    return q;
}

} // namespace CIBRetouch
