#pragma once

// Loads a picture file into the pixel fields of a scene-detection record:
// 24-bit rows, blue-green-red, bottom row first, each row padded with zeros
// to a multiple of 4 bytes, the longer side at most 4,096 pixels (the
// largest scene detection takes) and the resolution kept physical.
//
// Damaged or hostile input: a file whose header declares more pixels than
// the decoding budget (256 MiB at 4 bytes a pixel) is refused before
// anything is decoded, and the decoder works under the same allocation
// limit; a file that does not decode is refused. Nothing survives a refusal.
// Any thread (QImage only).

#include "Shelfwright.h"

#include <QImage>
#include <QString>

class MFPConvertImageForSHWM {
public:
    static constexpr int kMaxSide = 4096;
    static constexpr int kDecodeBudgetMiB = 256;

    // True when the record was filled: pixels (a new block the caller frees
    // with std::free), width, height, row bytes, 24 bits per pixel and the
    // horizontal resolution in dpi (72 when the file states none). False
    // leaves the record unchanged.
    static bool loadImageForIDX(const QString& path, IDXDSDATA* data);
    // The same for a picture already decoded, `dpi` its horizontal
    // resolution; false (the record unchanged) only when memory runs out.
    static bool fillRecord(QImage image, float dpi, IDXDSDATA* data);
};
