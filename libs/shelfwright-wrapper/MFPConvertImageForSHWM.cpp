#include "MFPConvertImageForSHWM.h"

#include "ImageExt.h"

#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcIndexImage, "tessaro.index.image")

bool MFPConvertImageForSHWM::loadImageForIDX(const QString& path, IDXDSDATA* data)
{
    if (!data)
        return false;
    QImageReader reader(path);
    reader.setAllocationLimit(kDecodeBudgetMiB);
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() * 4 > qint64(kDecodeBudgetMiB) << 20) {
        qCWarning(lcIndexImage) << path << "declares" << declared << "pixels: over the decoding budget";
        return false;
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;

    QSizeF resolution(72, 72);
    ImageExt::pixelSize(path, &resolution);
    float dpi = resolution.width() > 0 ? float(resolution.width()) : 72.0f;

    const int width = image.width();
    const int height = image.height();
    if (width > kMaxSide || height > kMaxSide) {
        // One factor for both sides, in single precision, so that the longer
        // side comes out at exactly 4,096 and the physical size stays.
        const float factor = std::max(float(width) / kMaxSide, float(height) / kMaxSide);
        const int newWidth = std::max(1, int(float(width) / factor));
        const int newHeight = std::max(1, int(float(height) / factor));
        dpi = float(newWidth) / (float(width) / dpi);
        image = image.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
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
