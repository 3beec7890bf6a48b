#pragma once

// A fast way to a small picture of a page that is one JPEG picture filling
// it, as our own PDFs and scanners' PDFs store their pages: the JPEG data is
// decoded straight at the smallest scale libjpeg offers that still covers
// the size asked, instead of rendering the whole page. Any other page is
// left to the renderer (null answer).

#include <QImage>
#include <QSize>
#include <QString>

namespace PdfPageJpeg {

// Page `pageIndex` (from 0) fitted so its longer side has `longerSide`
// pixels, turned as the page is shown; null when the page is not one plain
// JPEG picture filling it, or on any failure.
QImage fitted(const QString& path, int pageIndex, int longerSide);
// The same page at the largest size that fits `box`, its sides rounded.
QImage fittedInBox(const QString& path, int pageIndex, const QSize& box);

} // namespace PdfPageJpeg
