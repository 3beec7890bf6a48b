/*
 * Sorts a picture file by its content and hands it to the decoder for that kind. orientation(),
 * probe() and read() all start from kindOf(), so they share one notion of what a file is. JPEG and
 * Qt pictures are shrunk in their own helpers, TIFF and PDF pictures in read(); all of them pass
 * through scaledToFit(), which takes its target from fittedSize() and lowers the resolution along
 * with the pixels. No state is kept between calls.
 */
#include "ImageFileReader.h"

#include "DecodeBudget.h"
#include "FileOps.h"
#include "JpegCodec.h"
#include "PopplerPages_p.h"
#include "TiffCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// A rendered PDF page stands for the picture at a scanner's usual resolution.
constexpr double kPdfRenderDpi = 300;
constexpr int kPdfRenderMaxSide = 10000;
constexpr qint64 kMaxSourceFileBytes = qint64(1) << 31;

QByteArray head(const QString& path, qint64 bytes)
{
    return FileOps::InputFile(path).read(bytes);
}

// The physical size a PNG states in its pHYs chunk; empty when it has none.
QSizeF pngDpi(const QByteArray& data)
{
    // Chunks start after the 8-byte signature. Each takes 12 bytes besides its body: length, type
    // and checksum, four bytes apiece.
    qsizetype offset = 8;
    while (offset + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + offset);
        const QByteArray type = data.mid(offset + 4, 4);
        // A pHYs chunk has to precede the pixel data, so the search ends there. A length larger
        // than the data at hand ends it too, before it can move the offset.
        if (type == "IDAT" || type == "IEND" || length > quint32(data.size()))
            break;
        if (type == "pHYs" && length == 9 && offset + 8 + 9 <= data.size()) {
            const char* body = data.constData() + offset + 8;
            const quint32 x = qFromBigEndian<quint32>(body);
            const quint32 y = qFromBigEndian<quint32>(body + 4);
            // Unit 1 means dots per metre, so 11811 both ways gives 300 dpi. With unit 0 the
            // numbers state only a pixel's shape, and no resolution is returned.
            if (body[8] == 1 && x > 0 && y > 0)
                return QSizeF(JpegCodec::dpiFromDotsPerMetre(x), JpegCodec::dpiFromDotsPerMetre(y));
            return {};
        }
        offset += 12 + qsizetype(length);
    }
    return {};
}

QSizeF orDefault(const QSizeF& dpi)
{
    return dpi.isEmpty() ? QSizeF(72, 72) : dpi;
}

QImage scaledToFit(const QImage& image, const QSize& box)
{
    // A null picture passes straight through, so read() can hand over a failed TIFF decode and
    // keep the decoder's status.
    if (box.isEmpty() || image.isNull())
        return image;
    const QSize target = ImageFileReader::fittedSize(image.size(), box);
    if (target == image.size())
        return image;
    const QSizeF dpi = JpegCodec::imageDpi(image);
    // Area-averaging quality: smooth scaling of a picture first brought near
    // the target size.
    QImage scaled = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB
        ? image.convertToFormat(QImage::Format_Grayscale8)
        : image;
    scaled = scaled.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Scaling the resolution with the pixels keeps the physical size: 3000 pixels at 300 dpi
    // shrunk to 1000 become 100 dpi, still 10 inches.
    const double factor = double(target.width()) / image.width();
    JpegCodec::setImageDpi(scaled, QSizeF(dpi.width() * factor, dpi.height() * factor));
    return scaled;
}

QImage readJpeg(const QString& path, const QSize& box, StatusCode* status)
{
    const FileOps::InputFile file(path);
    if (!file.isOpen() || file.size() > kMaxSourceFileBytes) {
        *status = file.status() == kFnfErr ? kFnfErr : kIoErr;
        return {};
    }
    const QByteArray data = file.read(kMaxSourceFileBytes);
    int denominator = 1;
    JpegInfo info;
    if (!box.isEmpty() && JpegCodec::probe(data, &info)) {
        const QSize target = ImageFileReader::fittedSize(QSize(info.width, info.height), box);
        // Takes the strongest reduction that still leaves at least the target size, so the final
        // scaling never enlarges. For 4000x3000 in a 1000x1000 box the target is 1000x750: 2 and 4
        // pass, 8 would leave 500 columns, so 4 is used.
        while (denominator < 8 && info.width / (denominator * 2) >= target.width()
               && info.height / (denominator * 2) >= target.height())
            denominator *= 2;
    }
    QImage image = JpegCodec::decode(data, denominator, status);
    if (image.isNull())
        return {};
    // The decoder sets the resolution stated for the full picture, so 300 dpi decoded at a quarter
    // of the size must become 75.
    if (denominator > 1) {
        const QSizeF dpi = JpegCodec::imageDpi(image);
        JpegCodec::setImageDpi(image, QSizeF(dpi.width() / denominator, dpi.height() / denominator));
    }
    return scaledToFit(image, box);
}

QImage readWithQt(const QString& path, const QSize& box, StatusCode* status)
{
    // Declared before the reader, so it is destroyed after it and the path it hands out stays
    // usable throughout.
    const FileOps::InputFile file(path);
    QImageReader reader(file.descriptorPath());
    // Qt takes this limit in megabytes; the pixel budget is converted at four bytes a pixel.
    reader.setAllocationLimit(int(kMaxDecodePixels * 4 / (1024 * 1024)));
    // Pixels stay as stored; orientation() reports separately how they are to be shown.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        *status = kIoErr;
        return {};
    }
    // A QImage carries a default resolution even when the file states none, so for PNG the chunk
    // itself is asked.
    const QSizeF stated = reader.format() == "png" ? pngDpi(head(path, 64 * 1024)) : JpegCodec::imageDpi(image);
    JpegCodec::setImageDpi(image, orDefault(stated));
    return scaledToFit(image, box);
}

} // namespace

namespace ImageFileReader {

QSize fittedSize(const QSize& size, const QSize& box)
{
    if (size.isEmpty() || box.isEmpty() || (size.width() <= box.width() && size.height() <= box.height()))
        return size;
    const double factor = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    // The smaller factor makes both sides fit. Rounding down could reach zero for a thin picture:
    // 5000x10 in 100x100 gives 100 by 0.2, which is raised to 1.
    return QSize(std::max(1, int(std::floor(size.width() * factor))), std::max(1, int(std::floor(size.height() * factor))));
}

ImageFileKind kindOf(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return ImageFileKind::Missing;
    const QByteArray bytes = head(path, 1024);
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return ImageFileKind::Jpeg;
    // The explicit length keeps the zero byte inside each signature, where a plain C string would
    // end.
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return ImageFileKind::Tiff;
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return ImageFileKind::Png;
    if (bytes.left(1024).contains("%PDF-"))
        return ImageFileKind::Pdf;
    // PICT: a 512-byte preamble, the size and frame, then the version opcode.
    if (bytes.size() >= 526 && bytes.mid(522, 4) == QByteArray("\x00\x11\x02\xFF", 4))
        return ImageFileKind::Pict;
    // Qt is asked last, since it can also recognise kinds named above, which need their own answer
    // here.
    const FileOps::InputFile file(path);
    if (file.isOpen() && !QImageReader::imageFormat(file.descriptorPath()).isEmpty())
        return ImageFileKind::OtherImage;
    return ImageFileKind::Unknown;
}

int orientation(const QString& path)
{
    const ImageFileKind kind = kindOf(path);
    if (kind == ImageFileKind::Tiff) {
        TiffCodec::Info tiff;
        return TiffCodec::probe(path, &tiff) ? tiff.orientation : 1;
    }
    if (kind != ImageFileKind::Jpeg)
        return 1;
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return 1;
    QImageReader reader(file.descriptorPath());
    // Qt's reader parses the Exif record; its transformation, indexed by its
    // flags (mirror 1, flip 2, quarter turn 4), names one Exif orientation.
    static constexpr int kExifForTransformation[] = {1, 2, 4, 3, 6, 7, 5, 8};
    const int flags = int(reader.transformation()) & 7;
    // Flags 3, mirror plus flip, are a half turn and give Exif 3; flags 7 add a quarter turn and
    // give 8.
    return kExifForTransformation[flags];
}

bool probe(const QString& path, ImageFileInfo* info)
{
    info->kind = kindOf(path);
    info->bilevel = false;
    switch (info->kind) {
    case ImageFileKind::Jpeg: {
        JpegInfo jpeg;
        if (!JpegCodec::probeFile(path, &jpeg))
            return false;
        info->pixelSize = QSize(jpeg.width, jpeg.height);
        info->dpi = orDefault(jpeg.dpi);
        return true;
    }
    case ImageFileKind::Tiff: {
        TiffCodec::Info tiff;
        if (!TiffCodec::probe(path, &tiff))
            return false;
        info->pixelSize = tiff.pixelSize;
        info->dpi = orDefault(tiff.dpi);
        info->bilevel = tiff.bilevel;
        return true;
    }
    case ImageFileKind::Pdf: {
        // Points are 1/72 inch, so taking them as pixels at 72 dpi describes the page's true size.
        // A page without area counts as failure.
        const QSizeF points = PopplerPages::pageSize(path, 0);
        info->pixelSize = points.toSize();
        info->dpi = QSizeF(72, 72);
        return !points.isEmpty();
    }
    case ImageFileKind::Png:
    case ImageFileKind::OtherImage: {
        const FileOps::InputFile file(path);
        QImageReader reader(file.descriptorPath());
        info->pixelSize = reader.size();
        info->dpi = QSizeF(72, 72);
        if (info->kind == ImageFileKind::Png)
            info->dpi = orDefault(pngDpi(head(path, 64 * 1024)));
        // The size comes from the header; a format that cannot tell it without decoding yields an
        // invalid size and so false.
        return info->pixelSize.isValid();
    }
    default:
        return false;
    }
}

QImage read(const QString& path, StatusCode* status, const QSize& fitWithin)
{
    StatusCode ignored = kNoErr;
    StatusCode* result = status ? status : &ignored;
    *result = kNoErr;
    QImage image;
    switch (kindOf(path)) {
    case ImageFileKind::Missing:
        *result = kFnfErr;
        return {};
    case ImageFileKind::Jpeg:
        return readJpeg(path, fitWithin, result);
    case ImageFileKind::Tiff:
        image = TiffCodec::read(path, result);
        return scaledToFit(image, fitWithin);
    case ImageFileKind::Pdf: {
        const PopplerPages::Document document(path);
        const QSizeF points = document.pageSize(0);
        const double longer = std::max(points.width(), points.height());
        // The cap limits the longer side to 10000 pixels: a page 3600 points long is rendered at
        // 200 dpi, while one of up to 2400 points gets the full 300.
        const double dpi = longer > 0 ? std::min(kPdfRenderDpi, 72.0 * kPdfRenderMaxSide / longer) : kPdfRenderDpi;
        image = document.render(0, dpi);
        if (image.isNull())
            *result = kIoErr;
        return scaledToFit(image, fitWithin);
    }
    case ImageFileKind::Png:
    case ImageFileKind::OtherImage:
        return readWithQt(path, fitWithin, result);
    case ImageFileKind::Pict:
    case ImageFileKind::Unknown:
        break;
    }
    *result = kParamErr;
    return {};
}

} // namespace ImageFileReader
