#pragma once

// The export framework: writes pictures and PDFs for the save, mail, merge
// and hand-over jobs. Class operations; each takes what it writes besides
// the pictures (quality, Exif) as an argument, so no export sees another's
// settings. URLs are file
// URLs. Operations ending in NA return 0 or a 16-bit status: file system
// failures through the errno table, kParamErr for arguments or formats that
// cannot be handled, and the PDF layer's kPdfCantWriteErr and kPdfOcrErr.
//
// Every file is written under a temporary name in its destination's folder
// and renamed to the destination only when complete, so a failure leaves no
// partial file and the former destination untouched. The destination is the
// caller's name and is replaced, except where an operation says it must be
// free.
//
// The one-shot operations and CompensateImageSpinNA may run on
// any thread; the multi-page document (Open, Body, Close) is one per
// process and belongs to the thread of its job.

#include "MacTypes.h"

#include <QDateTime>
#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>

// A rectangle as the classic interfaces pass one: top, left, bottom, right.
struct OutfoldryRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};

// What an export writes besides the pictures, given to each operation, so
// concurrent or interleaved saves cannot see each other's quality or Exif.
struct ExportOptions {
    // JPEG quality code 0, 1 or 2 (high compression, standard, high quality).
    std::int32_t jpegMode = 1;
    // PDF pictures: 0 as they are, 1 reduced (high compression).
    std::int32_t pdfMode = 0;
    // Page corrections of PDFs: 2 tilt, 4 text direction, 96 (OCR hand-over)
    // both; 0 none.
    std::int32_t pdfExportOption = 0;
    // PDFs carry the creator mark the import side recognises.
    bool creator = true;
    // PDFs carry a /Thumb picture per page.
    bool thumbnail = false;
    // Exif items for JPEG and TIFF files, as MFPEXIFManager's createUserData
    // makes them; an empty map writes none.
    QVariantMap userData;
};

class COutfoldry {
public:
    // Writes the source in the format of the destination's extension (".jpg",
    // ".tif", ".pct", ".pdf"); a PDF source's pages are copied into a PDF.
    // A JPEG or TIFF is written as shown, turned by its Exif or TIFF
    // orientation.
    static StatusCode ConvertFileNA(const QUrl& source, const QUrl& destination, const ExportOptions& options = {});

    // One PDF of the first `count` sources in order. ocrHandOver 1: the PDF is
    // for an OCR application, so it carries neither mark nor thumbnails.
    static StatusCode ExportToPDFNA(const QList<QUrl>& sources, std::int32_t count, const QUrl& destination,
                                    bool searchable, std::int32_t regionCode, std::int32_t ocrHandOver,
                                    const ExportOptions& options = {});

    // A PDF built page by page. Open reserves the destination (it must not
    // exist, or be an empty file the caller reserved: else kDupFNErr); each
    // Body adds the page file as it is at that moment; Close writes the PDF
    // over the reservation. Opening again drops an unclosed document.
    static StatusCode ExportToMultiPDFOpenNA(const QUrl& destination, bool searchable, std::int32_t regionCode,
                                             std::int32_t ocrHandOver, const ExportOptions& options = {});
    static StatusCode ExportToMultiPDFBodyNA(const QUrl& page);
    // kParamErr without an open document or without pages; a failed write
    // removes the empty reservation.
    static StatusCode ExportToMultiPDFClose();
    // Drops the open document without writing anything (a save broken off).
    static void ExportToMultiPDFDiscard();

    // Appends the pages of `pages` to `target` (a complete new copy renamed
    // over it: `target` is unchanged after any failure).
    static StatusCode AddToPDFNA(const QUrl& target, const QUrl& pages);

    // A copy fitted within the rectangle's size in the picture's own
    // orientation (a portrait picture fits the box turned), never enlarged,
    // written by the destination's extension, as shown (a JPEG or TIFF turned
    // by its orientation). A PDF source is copied as it is: its pages have no
    // pixel size to reduce.
    static StatusCode ResizeFileNA(const QUrl& source, const QUrl& destination, const OutfoldryRect& bounds,
                                   const ExportOptions& options = {});

    // Corrects a scanned page file in place: options 4 turns it upright by
    // its text, 2 straightens its tilt. A pure turn of a JPEG is lossless
    // when its blocks allow. The URL stays the same. (The orientation data
    // is script-independent: the region code is not needed.)
    static StatusCode CompensateImageSpinNA(QUrl& page, std::int32_t regionCode, std::int32_t options);

    static StatusCode SetFileDateAtURL(const QUrl& file, const QDateTime& date);

    // Merges the two parts of a large document into part 1's file, in its
    // format, with the options' Exif. A rotated part is turned half way
    // first. Part 2 lies offset[0] of part 1's width from part 1's right
    // edge and offset[1] of its height higher; the part in front covers the
    // other where they overlap; trim (top, left, bottom, right) keeps that
    // part of the pair's bounding box, as fractions from its top-left corner.
    static StatusCode DoMergeFileNA(QUrl& part1, QUrl& part2, std::uint8_t part1Rotated, std::uint8_t part2Rotated,
                                    std::uint8_t part1Front, const double offset[2], const double trim[4],
                                    const ExportOptions& options);

    // Test seam: no open document.
    static void resetForTest();
};

// Copies `source` to `destination`, which must not exist (kDupFNErr, also
// when the name is taken while copying); keeps the modification time when
// `keepDate` is set.
StatusCode CopyFileAtURLforResult(const QUrl& source, const QUrl& destination, bool keepDate);
// The same, but a file at `destination` is replaced, and only once the copy
// is complete: when the copy fails the old file stays as it was.
StatusCode CopyFileAtURLReplacing(const QUrl& source, const QUrl& destination, bool keepDate);
