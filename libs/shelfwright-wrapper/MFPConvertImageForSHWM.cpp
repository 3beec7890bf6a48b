#include "MFPConvertImageForSHWM.h"

#include "ImageExt.h"
#include "MacTypes.h"
#include "NSImageImporter.h"

#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcIndexImage, "tessaro.index.image")

namespace {

// The picture through Qt's readers where they know its kind, else as the
// importer reads it (TIFF of any depth and compression, PICT), so every kind
// the importer lists is read. Null, with the reason, when neither can.
QImage decodePicture(const QString& path, QString* why)
{
    QImageReader reader(path);
    reader.setAllocationLimit(MFPConvertImageForSHWM::kDecodeBudgetMiB);
    const QSize declared = reader.size();
    if (declared.isValid()
        && qint64(declared.width()) * declared.height() * 4 > qint64(MFPConvertImageForSHWM::kDecodeBudgetMiB) << 20) {
        *why = QStringLiteral("%1 x %2 pixels, over the decoding budget").arg(declared.width()).arg(declared.height());
        return {};
    }
    QImage image;
    if (reader.canRead()) {
        image = reader.read();
        if (!image.isNull())
            return image;
        *why = reader.errorString();
    }
    const StatusCode status = NSImageImporter::getNSImagePhotoFromURL(QUrl::fromLocalFile(path), &image);
    if (status == kNoErr && !image.isNull())
        return image;
    if (why->isEmpty())
        *why = status == kParamErr ? QStringLiteral("not a picture kind that is read")
                                   : QStringLiteral("the importer's status %1").arg(status);
    return {};
}

} // namespace

bool MFPConvertImageForSHWM::loadImageForIDX(const QString& path, IDXDSDATA* data)
{
    if (!data)
        return false;
    QString why;
    const QImage image = decodePicture(path, &why);
    if (image.isNull()) {
        qCWarning(lcIndexImage) << path << "cannot be read for filing by content:" << why;
        return false;
    }
    QSizeF resolution(72, 72);
    ImageExt::pixelSize(path, &resolution);
    if (!fillRecord(image, resolution.width() > 0 ? float(resolution.width()) : 72.0f, data)) {
        qCWarning(lcIndexImage) << path << "cannot be read for filing by content: no memory for its rows";
        return false;
    }
    return true;
}

bool MFPConvertImageForSHWM::fillRecord(QImage image, float dpi, IDXDSDATA* data)
{
    const int width = image.width();
    const int height = image.height();
    if (width > kMaxSide || height > kMaxSide) {
        // One factor for both sides, in single precision, so that the longer
        // side comes out at exactly 4,096 and the physical size stays. Area
        // averaging, as a smaller scan would have seen the page: a picked
        // pixel of every second or third would alias text and textures.
        const float factor = std::max(float(width) / kMaxSide, float(height) / kMaxSide);
        const int newWidth = std::max(1, int(float(width) / factor));
        const int newHeight = std::max(1, int(float(height) / factor));
        dpi = float(newWidth) / (float(width) / dpi);
        image = image.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = image.convertToFormat(QImage::Format_BGR888);
    if (image.isNull())
        return false;

    const int rowBytes = (image.width() * 3 + 3) & ~3;
    auto* pixels = static_cast<std::uint8_t*>(std::calloc(std::size_t(rowBytes) * std::size_t(image.height()), 1));
    if (!pixels)
        return false;
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(pixels + std::size_t(row) * std::size_t(rowBytes), image.constScanLine(image.height() - 1 - row),
                    std::size_t(image.width()) * 3);
    data->pixels = pixels;
    data->width = image.width();
    data->height = image.height();
    data->rowBytes = rowBytes;
    data->bitsPerPixel = 24;
    data->dpi = int(dpi);
    return true;
}
