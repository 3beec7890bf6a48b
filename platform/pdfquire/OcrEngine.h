#pragma once

// Text recognition and text direction through tesseract. The language comes
// from the OCR region code the settings carry; its data file must be
// installed (tesseract-ocr-<lang>), else recognition fails with kPdfOcrErr
// and nothing is written. Any thread: every call uses its own engine.

#include "MacTypes.h"

#include <QImage>
#include <QString>

namespace OcrEngine {

// TESSDATA_PREFIX when set, else the Debian data folder.
QString dataDirectory();
bool hasLanguage(const QString& language);
// The tesseract language for an OCR region code; codes the language list
// does not hold read as English, as the list preselects English for them.
QString languageForRegion(int regionCode);

// Clockwise quarter turns (0-3) that make the picture's text upright; 0 when
// the orientation data is not installed or the direction is unclear.
int uprightTurns(const QImage& image);

// Writes a one-page PDF holding only the recognised text, invisible, laid
// out on a page of the picture's size at its resolution.
StatusCode writeTextLayer(const QImage& image, int regionCode, const QString& pdfPath);

} // namespace OcrEngine
