#pragma once

// Writes pictures as PICT version 2 files: the 512-byte preamble, an
// extended version 2 header carrying the resolution, and one DirectBitsRect
// of 32-bit RGB rows, each colour plane PackBits-compressed. The format
// holds at most kMaxPictWidth pixels across (its row byte count is 14 bits).

#include "MacTypes.h"

#include <QByteArray>
#include <QImage>

inline constexpr int kMaxPictWidth = 4095;
inline constexpr int kMaxPictHeight = 32767;

namespace PictWriter {

// kParamErr for an empty picture or one the format cannot hold.
StatusCode encode(const QImage& image, QByteArray* out);

// Standard PackBits: literal runs (count - 1), repeats (1 - count).
QByteArray packBits(const uchar* data, int length);

} // namespace PictWriter
