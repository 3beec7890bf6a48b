#pragma once

// Pages of a PDF file through poppler. Poppler runs under one process-wide
// lock, so these may be called from any thread.
//
// Refused: what is not a regular file, a file poppler cannot open, an
// encrypted file we have no password for, a page number outside the document.

#include "MacTypes.h"

#include <QImage>
#include <QSizeF>
#include <QString>

namespace PdfPages {

// -1 when the file cannot be opened as a PDF.
int pageCount(const QString& path);
// Size of page `page` (1-based) in points.
StatusCode pageSize(const QString& path, int page, QSizeF* points);
// Renders page `page` (1-based) to fit `box`; with an empty box at `dpi`.
// The rendering stays within the decoding budget.
StatusCode renderPage(const QString& path, int page, const QSize& box, double dpi, QImage* image);

} // namespace PdfPages
