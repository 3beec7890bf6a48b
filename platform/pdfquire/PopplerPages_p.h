#pragma once

// Page counts and page pictures of PDF files through poppler. Any thread: each
// call opens its own document.

#include <QImage>
#include <QSizeF>
#include <QString>

namespace PopplerPages {

// -1 when the file cannot be opened as a PDF or is locked.
int pageCount(const QString& path);
// Size of a page (from 0) in points as shown, rotation applied; empty on failure.
QSizeF pageSize(const QString& path, int pageIndex);
// A page (from 0) rendered as shown, rotation applied, at `dpi`, its
// resolution set on the image. Null on failure.
QImage render(const QString& path, int pageIndex, double dpi);
// The same page rendered so that its longer side has `longerSide` pixels.
QImage renderToFit(const QString& path, int pageIndex, int longerSide);

} // namespace PopplerPages
