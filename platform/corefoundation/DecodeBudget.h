#pragma once

// The one decoding budget of every picture reader (import, export sources,
// codecs): a picture whose header declares more pixels than this is refused
// before any pixel memory is taken, so a small hostile file cannot make us
// allocate gigabytes.

#include <QSize>

// 2^28 pixels: 1 GiB as 32-bit pixels; an A3 page at 1,100 dpi still fits.
inline constexpr qint64 kMaxDecodePixels = qint64(1) << 28;

// Bits per pixel over all samples no reader of ours converts beyond (32-bit
// samples of RGBA); a header stating more is not a picture we can show.
inline constexpr int kMaxPixelDepth = 128;

// Within the budget and not empty.
inline bool isDecodableSize(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxDecodePixels && height <= kMaxDecodePixels
        && width * height <= kMaxDecodePixels;
}

inline bool isDecodableSize(const QSize& size)
{
    return isDecodableSize(size.width(), size.height());
}
