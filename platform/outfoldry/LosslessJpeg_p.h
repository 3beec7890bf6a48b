#pragma once

// Trimming, mirroring and turning JPEG data without decoding it (TurboJPEG's
// lossless transforms), when the picture's blocks allow it exactly.

#include <QByteArray>
#include <QRect>

namespace LosslessJpeg {

// Crops to `crop` (pixels of the source), then mirrors, then turns clockwise
// by quarter turns. False, with `out` untouched, when the crop does not lie
// on whole blocks or a partial edge block would move: the caller then
// decodes. Extra segments (Exif among them) are carried over unchanged.
bool transform(const QByteArray& jpeg, const QRect& crop, bool flipHorizontal, bool flipVertical,
               int quarterTurnsClockwise, QByteArray* out);

} // namespace LosslessJpeg
