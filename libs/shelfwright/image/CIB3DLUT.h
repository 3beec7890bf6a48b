#pragma once

#include "CIBException.h"
#include "IBMemory.h"

#include <cstddef>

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
            table = static_cast<T*>(IBAlloc(sizeof(T) * kValueCount));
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

        constexpr int cellWidth = Step * (1 << Shift);
        constexpr int lastCellStart = (N - 2) * cellWidth;
        constexpr int lastCellWidth = kLastIndex - lastCellStart;
        for (int index = 0; index < lastCellStart; ++index) {
            cells[index] = index / cellWidth;
            fractions[index] = index % cellWidth * 1024 / cellWidth;
        }
        for (int index = lastCellStart; index <= kLastIndex; ++index) {
            cells[index] = N - 2;
            fractions[index] = (index - lastCellStart) * 1024 / lastCellWidth;
        }
        setUp = 1;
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

    bool IsSetUp() const { return setUp != 0; }
    bool IsFilled() const { return filled != 0; }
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
