#pragma once

// The limits a picture must keep to be saved in some forms: its pixel size and
// its resolution, read from the file. Any thread (the reads are the
// importer's class-level ones).

#include <QUrl>

namespace OutputLimits {

// Resolution a detailed PDF and its text recognition accept, in dpi.
inline constexpr double kMinimumResolution = 75;
inline constexpr double kMaximumResolution = 600;
// Pixels on a side a highly compressed PDF accepts.
inline constexpr int kHighCompressionMaxSide = 10'500;
// Pixels on a side a scanned page may have.
inline constexpr int kMaxSide = 10'000;

// False for a 1-bit picture, a resolution outside the range above or a side
// over kHighCompressionMaxSide.
bool pdfHighCompressionAvailable(const QUrl& file);
// False when the resolution lies outside the range above.
bool resolutionAvailable(const QUrl& file);
// False when a side is over kMaxSide.
bool sizeAvailable(const QUrl& file);

} // namespace OutputLimits
