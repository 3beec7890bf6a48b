#pragma once

#include "CIBException.h"
#include "IBMemory.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// A 3-D colour lookup table of N x N x N grid points, three output values
// each, interpolated tetrahedrally. The grid points of an axis stand for
// min, min + step, ..., min + (N - 2) step and max; table values and input
// indexes carry `Shift` fraction bits. Two index tables give, per input
// index, the cell along an axis and the position inside it (0..1024), so
// applying the table needs no division.
//
// The table is read-only while it is applied and may serve several
// applications at once; the current point and colour mode make the
// current-point operations single-user.
template <typename T, int N, int Step, int Max, int Min, int Shift>
class CIB3DLUT {
public:
    using Value = T;
    static constexpr int kPoints = N;
    static constexpr int kValueCount = N * N * N * 3;
    // Input indexes 0..kLastIndex, index 0 standing for min.
    static constexpr int kLastIndex = (Max - Min) * (1 << Shift);
    static constexpr int kShift = Shift;

    CIB3DLUT() = default;
    virtual ~CIB3DLUT()
    {
        try {
            Delete();
        } catch (...) {
            // A destructor must not throw; freeing what is left cannot fail in a way a caller could act on.
        }
    }
    CIB3DLUT(const CIB3DLUT&) = delete;
    CIB3DLUT& operator=(const CIB3DLUT&) = delete;

    // Allocates the table (values not set) and fills the index tables. Kind 2
    // when an allocation fails, after freeing what was allocated.
    void SetUpLUT()
    {
        Delete();
        try {
            // One value more than the grid holds: interpolation reads the
            // three values of a corner as four, the last one unused.
            table = static_cast<T*>(IBAlloc(sizeof(T) * (kValueCount + 1)));
            table[kValueCount] = 0;
            fractions = static_cast<int*>(IBAlloc(sizeof(int) * (kLastIndex + 1)));
            cells = static_cast<int*>(IBAlloc(sizeof(int) * (kLastIndex + 1)));
        } catch (const CIBException&) {
            Delete();
            throw;
        }
        constexpr int offsets[6] = {3, 3 * N * N + 3, 3 * N * N, 3 * N + 3, 3 * N, 3 * N * N + 3 * N};
        for (int corner = 0; corner < 6; ++corner)
            vertexOffsets[corner] = offsets[corner];
        farOffset = 3 * N * N + 3 * N + 3;

        for (int index = 0; index <= kLastIndex; ++index) {
            const std::uint32_t entry = indexEntry(index);
            cells[index] = static_cast<int>(entry >> 16);
            fractions[index] = static_cast<int>(entry & 0xFFFFu);
        }
        setUp = 1;
    }

    // The cell (0..N - 2) and the position inside it (0..1024) of an input
    // index, as cell << 16 | fraction: full cells of `Step` values, then the
    // narrower last cell up to max, whose last index is the last grid point
    // itself. Written without branches, so applying a table can compute it
    // in place more cheaply than it reads the index tables.
    static constexpr std::uint32_t indexEntry(int index)
    {
        constexpr std::uint32_t cellWidth = Step * (1u << Shift);
        constexpr std::uint32_t lastCellStart = (N - 2) * cellWidth;
        constexpr std::uint32_t lastCellWidth = kLastIndex - lastCellStart;
        const auto u = static_cast<std::uint32_t>(index);
        const std::uint32_t full = u / cellWidth << 16 | u % cellWidth * 1024u / cellWidth;
        const std::uint32_t last = (N - 2u) << 16 | (u - lastCellStart) * 1024u / lastCellWidth;
        return u < lastCellStart ? full : last;
    }

    // Frees the three blocks.
    void Delete()
    {
        IBFree(table);
        IBFree(fractions);
        IBFree(cells);
        table = nullptr;
        fractions = nullptr;
        cells = nullptr;
    }

    // Exchanges the tables and every setting with another table.
    void Swap(CIB3DLUT& other) noexcept
    {
        std::swap(table, other.table);
        std::swap(vertexOffsets, other.vertexOffsets);
        std::swap(farOffset, other.farOffset);
        std::swap(fractions, other.fractions);
        std::swap(cells, other.cells);
        std::swap(setUp, other.setUp);
        std::swap(filled, other.filled);
        std::swap(currentPoint, other.currentPoint);
        std::swap(colorMode, other.colorMode);
        std::swap(scale, other.scale);
    }

    bool IsSetUp() const { return setUp != 0; }
    bool IsFilled() const { return filled != 0; }
    // For values written into GetTable() from elsewhere (a restored record).
    void MarkFilled() { filled = 1; }
    // For a table about to be refilled: not ready until the fill ends.
    void MarkEmpty() { filled = 0; }
    T* GetTable() const { return table; }
    const int* GetFractionTable() const { return fractions; }
    const int* GetCellTable() const { return cells; }
    const int* GetVertexOffsets() const { return vertexOffsets; }
    int GetFarOffset() const { return farOffset; }
    double GetScale() const { return scale; }

protected:
    T* table = nullptr;
    int vertexOffsets[6] = {};
    int farOffset = 0;
    int* fractions = nullptr;
    int* cells = nullptr;
    unsigned char setUp = 0;
    unsigned char filled = 0;
    int currentPoint[3] = {0, 0, 0};
    // Colour space of the values for the current-point operations:
    // 0 sRGB, 1 Adobe RGB, 2 not chosen yet.
    int colorMode = 2;
    double scale = static_cast<double>(1 << Shift);
};
