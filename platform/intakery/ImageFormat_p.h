#pragma once

// The picture kinds the importer reads, one row each; a kind's functions
// live in its own file (JpegFormat.cpp, TiffFormat.cpp, ...).

#include "ImageFacts_p.h"

#include <span>

struct ImageFormat {
    FourCharCode type;
    const char* mimeType;     // the shared-mime-info name content sniffing answers
    const char* extensions;   // lower case, blank separated
    StatusCode (*readFacts)(const QString& path, ImageFacts* facts);
    // `facts` come from readFacts and passed the budget check.
    StatusCode (*decode)(const QString& path, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
};

std::span<const ImageFormat> imageFormats();
const ImageFormat* imageFormat(FourCharCode type);

namespace JpegFormat {
StatusCode readFacts(const QString& path, ImageFacts* facts);
StatusCode decode(const QString& path, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}
namespace TiffFormat {
StatusCode readFacts(const QString& path, ImageFacts* facts);
StatusCode decode(const QString& path, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}
namespace PngFormat {
StatusCode readFacts(const QString& path, ImageFacts* facts);
}
namespace BmpFormat {
StatusCode readFacts(const QString& path, ImageFacts* facts);
}
namespace PictFormat {
StatusCode readFacts(const QString& path, ImageFacts* facts);
StatusCode decode(const QString& path, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}
namespace PdfFormat {
StatusCode readFacts(const QString& path, ImageFacts* facts);
StatusCode decode(const QString& path, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}

// Decoding through Qt's own readers (JPEG, PNG, BMP): DCT-scaled for JPEG
// when a box is given; a truncated file gives the rows read before the cut
// (Qt fills the rest), a file Qt cannot start reading is refused.
StatusCode decodeWithQt(const QString& path, const QByteArray& qtFormat, const ImageFacts& facts,
                        const DecodeRequest& request, QImage* image);
// The rule every decoder ends with: convert to a 32-bit format and fit the box.
QImage finishDecodedImage(QImage image, const DecodeRequest& request);
