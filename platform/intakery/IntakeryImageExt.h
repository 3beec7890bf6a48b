#pragma once

// The importer's additions to the image helpers. Any thread.

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace ImageExt {

// The Exif shooting date (DateTimeOriginal, else DateTimeDigitized) of the
// picture at `path`, as local time; invalid when it has none.
QDateTime dateInExif(const QString& path);
// Bits per pixel of the picture at `path` (1, 8, 16, 24, 48, ...); false
// when the file cannot be read or states no depth.
bool imageDepthAtPath(const QString& path, std::int32_t* outDepth);

} // namespace ImageExt
