#pragma once

// Text recognition and tilt measurement (tesseract, leptonica) live in a
// module of their own (ocr/), loaded on first use: with the engine come
// dozens of shared libraries that a program which only writes PDFs or reads
// pictures should not load at start. The module lies beside the layer's
// library; its entry points are looked up by name.

#include "MacTypes.h"

#include <QImage>
#include <QSizeF>
#include <QString>

inline constexpr char kOcrModule[] = "libPDFQuireOcr.so";

extern "C" {
// `dpi` is the picture's resolution (JpegCodec::imageDpi).
int tsrOcrUprightTurns(const QImage& image, const QSizeF& dpi);
StatusCode tsrOcrWriteTextLayer(const QImage& image, const QSizeF& dpi, const QString& language,
                                const QString& pdfPath);
double tsrOcrSkewDegrees(const QImage& image, const QSizeF& dpi);
}

namespace OcrModule {

// The module's entry points; all null when it could not be loaded, which is
// logged once.
struct EntryPoints {
    decltype(&tsrOcrUprightTurns) uprightTurns = nullptr;
    decltype(&tsrOcrWriteTextLayer) writeTextLayer = nullptr;
    decltype(&tsrOcrSkewDegrees) skewDegrees = nullptr;
};
const EntryPoints& entryPoints();

} // namespace OcrModule
