/*
 * Reads, measures, turns, paints on and exports pictures. A file is probed before its pixels are
 * read, and its orientation tag is applied to the pixels and the reported size alike. A turned
 * picture gets its resolution set again through JpegCodec. Painters are kept in a per-thread map
 * by the picture's address, so a picture must be locked and unlocked on one thread and stay in
 * place between the two.
 */
#include "ImageExt.h"

#include "CompressionTable.h"
#include "ImageFileReader.h"
#include "ImageFileWriter.h"
#include "JpegCodec.h"
#include "ShownFrame.h"

#include <QFileInfo>
#include <QTransform>

#include <cmath>
#include <map>

namespace {

// The quality of the standard JPEG setting.
constexpr int kStandardJpegMode = 1;

// Painters by picture, per thread: a picture is drawn into by one thread.
thread_local std::map<const QImage*, std::unique_ptr<QPainter>> focusedImages;

// Looks at the last suffix only, in any case: "a.b.JPG" counts as JPEG.
bool matchesType(const QString& path, ImageExt::ExportFileType type)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (type == ImageExt::ExportFileType::JPEG)
        return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
    return extension == QLatin1String("tif") || extension == QLatin1String("tiff");
}

} // namespace

namespace ImageExt {

QImage imageAtPath(const QString& path, int limitSize, QSize* pixelSize)
{
    ImageFileInfo info;
    if (!ImageFileReader::probe(path, &info))
        return {};
    const int orientation = ImageFileReader::orientation(path);
    if (pixelSize)
        *pixelSize = ShownFrame::shownSize(info.pixelSize, orientation);
    // An empty box asks for the full size. The box is square, so the limit holds whichever way the
    // picture is turned afterwards: 1200 x 600 with limit 120 is read as 120 x 60 and may end up
    // as 60 x 120.
    const QSize box = limitSize > 0 ? QSize(limitSize, limitSize) : QSize();
    return ShownFrame::upright(ImageFileReader::read(path, nullptr, box), orientation);
}

QSize pixelSize(const QImage& image)
{
    return image.size();
}

QSize pixelSize(const QImage& image, QSizeF* resolution)
{
    if (resolution) {
        // The two axes fall back to 72 separately.
        const QSizeF dpi = JpegCodec::imageDpi(image);
        *resolution = QSizeF(dpi.width() > 0 ? dpi.width() : 72, dpi.height() > 0 ? dpi.height() : 72);
    }
    return image.size();
}

QSize pixelSize(const QString& path)
{
    return pixelSize(path, nullptr);
}

QSize pixelSize(const QString& path, QSizeF* resolution)
{
    ImageFileInfo info;
    if (!ImageFileReader::probe(path, &info))
        return {};
    if (resolution)
        *resolution = info.dpi;
    return info.pixelSize;
}

QSize shownPixelSize(const QString& path, QSizeF* resolution)
{
    const QSize stored = pixelSize(path, resolution);
    // Exif orientations 5 to 8 swap width and height, 1 to 4 keep them. An unreadable file also
    // leaves here, before the resolution, which was not filled in, could be swapped.
    if (stored.isEmpty() || ImageFileReader::orientation(path) < 5)
        return stored;
    if (resolution)
        resolution->transpose();
    return stored.transposed();
}

QImage rotateImage(const QImage& image, double angle)
{
    if (image.isNull())
        return image;
    const double quarters = angle / 90.0;
    const QSizeF dpi = JpegCodec::imageDpi(image);
    if (std::abs(quarters - std::round(quarters)) < 1e-9) {
        // Quarter turns move pixels exactly. QTransform turns clockwise for
        // positive angles (rows run downwards).
        const int turns = ((static_cast<int>(std::lround(quarters)) % 4) + 4) % 4;
        QImage turned = image.transformed(QTransform().rotate(-90.0 * turns));
        // After an odd number of turns the old vertical resolution is the horizontal one: 300 x
        // 600 dpi becomes 600 x 300.
        JpegCodec::setImageDpi(turned, turns % 2 ? dpi.transposed() : dpi);
        return turned;
    }
    const QTransform rotation = QTransform().rotate(-angle);
    const QRect bounds = rotation.mapRect(QRectF(image.rect())).toAlignedRect();
    QImage turned(bounds.size(), image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    turned.fill(Qt::white);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rotation is about the origin, so the bounds can begin at negative coordinates. With the
    // combining setTransform below, points are rotated first and then shifted to begin at 0, 0;
    // the order of the two calls matters.
    painter.translate(-bounds.topLeft());
    painter.setTransform(rotation, true);
    painter.drawImage(0, 0, image);
    painter.end();
    JpegCodec::setImageDpi(turned, dpi);
    return turned;
}

QPainter* lockFocusImage(QImage& image)
{
    // The first lock inserts an empty entry and fills it; a further lock of the same picture gets
    // the same painter.
    auto& painter = focusedImages[&image];
    if (!painter)
        painter = std::make_unique<QPainter>(&image);
    return painter.get();
}

void unlockFocusImage(QImage& image)
{
    const auto found = focusedImages.find(&image);
    if (found == focusedImages.end())
        return;
    // The painter still refers to the picture, so this must run while the picture exists.
    found->second->end();
    focusedImages.erase(found);
}

bool imageExportToPath(const QImage& image, const QString& path, ExportFileType fileType, bool autoCorrect,
                       const QString& srcPath, StatusCode* status)
{
    // Stays so for a null picture or an extension of the other type; the writer is then not
    // called.
    StatusCode written = kParamErr;
    if (!image.isNull() && matchesType(path, fileType)) {
        ImageWriteOptions options;
        options.jpegQuality = CompressionTable::jpegQuality(kStandardJpegMode);
        options.customRendered = autoCorrect;
        // A source path that names no file is no error: the export goes on without an Exif source.
        if (!srcPath.isEmpty() && QFileInfo(srcPath).isFile())
            options.exifSource = srcPath;
        written = ImageFileWriter::write(image, path, options);
    }
    if (status)
        *status = written;
    return written == kNoErr;
}

} // namespace ImageExt
