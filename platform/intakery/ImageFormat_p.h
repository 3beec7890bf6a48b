#pragma once

// The picture kinds the importer reads, one row each; a kind's functions
// live in its own file (JpegFormat.cpp, TiffFormat.cpp, ...).

#include "FileOps.h"
#include "ImageFacts_p.h"

#include <span>

using FileOps::InputFile;

struct ImageFormat {
    FourCharCode type;
    const char* mimeType; // the shared-mime-info name content sniffing answers
    const char* extensions; // lower case, blank separated
    // Both read the file through `file`, a regular file opened by the caller.
    StatusCode (*readFacts)(const InputFile& file, ImageFacts* facts);
    // `facts` come from readFacts and passed the budget check.
    StatusCode (*decode)(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
};

std::span<const ImageFormat> imageFormats();
const ImageFormat* imageFormat(FourCharCode type);

// JPEG: facts from our marker walker (size and precision from the frame
// header, density from JFIF, else from Exif; the Exif orientation), decoding
// through libjpeg-turbo with DCT scaling, the file read as the decoder goes
// (Qt's reader for what it does not take: CMYK, 12-bit), and the Exif
// thumbnail as the quick thumbnail.
// Salvaged: a file cut inside its picture data gives its facts and the rows
// decoded before the cut (the rest grey). Refused: a stream without SOI or
// without a frame header in its first 16 MiB.
namespace JpegFormat {
StatusCode readFacts(const InputFile& file, ImageFacts* facts);
StatusCode decode(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}

// TIFF through libtiff (TIFF 6.0), first directory only; every photometric
// TIFFRGBAImage converts, CCITT G4 included.
// Salvaged: the rows of every strip or tile decoded before the first damaged
// or missing one; the rest of the picture stays white. Refused: a file
// libtiff cannot open, a kind it cannot convert, and a picture whose first
// strip already fails. libtiff's allocation cap and the pixel budget bound
// what a header can make us allocate.
namespace TiffFormat {
StatusCode readFacts(const InputFile& file, ImageFacts* facts);
StatusCode decode(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}

// PNG facts through libpng (PNG 1.2: IHDR, then pHYs, which comes before the
// image data); refused when the header does not pass libpng's checks.
namespace PngFormat {
StatusCode readFacts(const InputFile& file, ImageFacts* facts);
}

// BMP facts through Qt's reader; a BMP states no resolution we use (72).
namespace BmpFormat {
StatusCode readFacts(const InputFile& file, ImageFacts* facts);
}

// PICT through our reader; PictReader_p.h states what it salvages and refuses.
namespace PictFormat {
StatusCode readFacts(const InputFile& file, ImageFacts* facts);
StatusCode decode(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}

// PDF through poppler (PdfPages_p.h): facts of the first page in points,
// decoding renders the first page.
namespace PdfFormat {
StatusCode readFacts(const InputFile& file, ImageFacts* facts);
StatusCode decode(const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image);
}

// Decoding through Qt's own readers (JPEG, PNG, BMP): DCT-scaled for JPEG
// when a box is given; a truncated file gives the rows read before the cut
// (Qt fills the rest), a file Qt cannot start reading is refused.
StatusCode decodeWithQt(const InputFile& file, const QByteArray& qtFormat, const ImageFacts& facts,
    const DecodeRequest& request, QImage* image);
// The rule every decoder ends with: fit the box and convert to the format
// the request asks for (32-bit with alpha).
QImage finishDecodedImage(QImage image, const DecodeRequest& request);
// detectFileType for a file already open, so a caller that reads more of
// the file opens it once.
FourCharCode detectOpenedFileType(const InputFile& file);
