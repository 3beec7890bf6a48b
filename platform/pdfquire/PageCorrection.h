#pragma once

// Tilt and text-direction correction of scanned pages: leptonica measures the
// tilt, tesseract's orientation data the text direction. Pure functions on
// QImage; any thread.

#include <QImage>

namespace PageCorrection {

inline constexpr int kCorrectSkew = 2;
inline constexpr int kCorrectOrientation = 4;

// The correction bits an export option asks for: 2 and 4 as given; the OCR
// hand-over value 96 asks for both.
int correctionBits(int exportOption);

// Degrees to turn the picture clockwise to straighten its lines; 0 when no
// tilt is found with confidence or it is too small to matter.
double skewDegrees(const QImage& image);

// The picture turned clockwise by `degrees` about its centre, same size,
// white brought in at the corners. 1-bit pictures stay 1-bit.
QImage deskewed(const QImage& image, double degrees);

// The picture turned by quarter turns clockwise; the resolution follows.
QImage turned(const QImage& image, int quarterTurnsClockwise);

} // namespace PageCorrection
