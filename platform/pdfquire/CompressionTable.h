#pragma once

// The one table behind the export compression settings: the JPEG mode (0, 1,
// 2: high compression, standard, high quality) gives the JPEG quality, the
// PDF mode (0 standard, 1 high) how PDF pages store their pictures.

enum class PdfImageHandling {
    KeepOriginal,   // JPEG data embedded unchanged, other pictures lossless
    Reduce,         // colour and grey pictures down to kReducedPdfDpi, stored as JPEG
};

inline constexpr double kReducedPdfDpi = 200;
inline constexpr int kReducedPdfJpegQuality = 50;
// Quality for JPEG pictures that had to be decoded (for a tilt correction)
// on a page that keeps the original quality.
inline constexpr int kKeptPdfJpegQuality = 90;

namespace CompressionTable {

int jpegQuality(int jpegMode);
PdfImageHandling pdfImageHandling(int pdfMode);

} // namespace CompressionTable
