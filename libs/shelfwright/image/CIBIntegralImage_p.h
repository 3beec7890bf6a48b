#pragma once

#include "CIBImageBase.h"

#include <cstdint>

// Summed-area tables of a grey image, of the image's own size: entry (x, y)
// is the sum of the values in rows 0..y-1 and columns 0..x-1, so row 0 and
// column 0 are 0 and the last row and column of the image enter no entry.
// Entries wrap modulo 2^32.

template <class Src, class Sums>
void CreateIntegralImage(Src* source, Sums* sums, Sums* squares)
{
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    sums->Create(width, height);
    sums->Clear();
    if (squares) {
        squares->Create(width, height);
        squares->Clear();
    }
    if (width < 2 || height < 2)
        return;
    for (int y = 0; y + 1 < height; ++y) {
        const auto* in = source->PictureRow(y);
        const std::uint32_t* above = sums->PictureRow(y);
        std::uint32_t* below = sums->PictureRow(y + 1);
        std::uint32_t run = 0;
        for (int x = 1; x < width; ++x) {
            run += in[x - 1];
            below[x] = (y == 0 ? 0u : above[x]) + run;
        }
        if (squares) {
            const std::uint32_t* squareAbove = squares->PictureRow(y);
            std::uint32_t* squareBelow = squares->PictureRow(y + 1);
            std::uint32_t squareRun = 0;
            for (int x = 1; x < width; ++x) {
                squareRun += static_cast<std::uint32_t>(in[x - 1]) * in[x - 1];
                squareBelow[x] = (y == 0 ? 0u : squareAbove[x]) + squareRun;
            }
        }
        source->SetCursor(const_cast<typename Src::Element*>(in + width - 1));
    }
}

template <class Src, class Sums>
void CreateIntegralImage(Src* source, Sums* sums)
{
    CreateIntegralImage<Src, Sums>(source, sums, static_cast<Sums*>(nullptr));
}
