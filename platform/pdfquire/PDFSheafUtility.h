#pragma once

// The PDF services the page editor, the save job and the index use: writing a
// PDF from a list of pages, making a PDF searchable, page counts and page
// pictures. Class operations, callable from any thread; each call works on
// its own documents.
//
// Results are 0 for success, kPdfCantWriteErr (-1010) when a PDF cannot be
// made, kPdfCantReadErr when a source (picture or PDF) is damaged, kPdfOcrErr when
// text recognition is unavailable, or a file error code (kDskFulErr for a
// full disk). A PDF is written under a temporary name in its folder and
// moved to its name only when complete and only while that name is free.

#include "MacTypes.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

// One page to write: a picture file (page -1) or page `page` (from 1) of a
// PDF file, turned by `rotate` degrees, a multiple of 90, positive
// counter-clockwise.
struct PDFSheafPage {
    QString path;
    std::int32_t page = -1;
    double rotate = 0;
};

class PDFSheafUtility {
public:
    // complessionMode: 0 standard, 1 high; correction: 2 tilt, 4 text
    // direction; regCode: the OCR language's region code. `unreadable`, when
    // given, names the page's file after kPdfCantReadErr (a damaged source).
    static std::int32_t SavePDF(const QString& path, const QList<PDFSheafPage>& inImgList, std::int32_t complessionMode,
                                std::int32_t correction, bool searchable, std::int32_t regCode,
                                QString* unreadable = nullptr);

    // Writes `srcPath`'s pages to `path`, with a text layer when searchable.
    static std::int32_t SavePDFtoSearchablePDF(const QString& path, const QString& srcPath,
                                               std::int32_t complessionMode, std::int32_t correction, bool searchable,
                                               std::int32_t regCode);

    // -1 when the file cannot be read as a PDF.
    static std::int32_t numOfPagesFromPDFFile(const QString& path);

    // Page `page` (from 1) as shown; a thumbnail is at most 240 pixels a
    // side, a full picture at 150 dpi. Null on failure.
    static QImage loadImage(const QString& path, std::int32_t page, bool isThumbnail);
    // Page `page` (from 1) as shown, rendered straight at the size whose
    // longer side is `longerSide` pixels (or less, within the decoding
    // budget). Null on failure.
    static QImage loadImageToFit(const QString& path, std::int32_t page, std::int32_t longerSide);
    // Page `page` (from 1) at the largest size that fits `box`, when the page
    // is one JPEG picture over the whole page, as our own PDFs and scanners'
    // are: the picture is decoded straight at a scale near that size. Null
    // for any other page, which is left to the renderer, or on failure.
    static QImage loadPictureOnlyPageInBox(const QString& path, std::int32_t page, const QSize& box);
};
