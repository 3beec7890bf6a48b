// The page edits of COutfoldry: correcting a scanned page in place and
// merging the two parts of a large document.

#include "COutfoldry.h"

#include "ExifBlock_p.h"
#include "ImageFileReader.h"
#include "JpegCodec.h"
#include "LosslessJpeg_p.h"
#include "OcrEngine.h"
#include "Outfoldry_p.h"
#include "PageCorrection.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

constexpr qint64 kMaxJpegBytes = qint64(1) << 31;
// QImage and the file formats stay within 15-bit sides.
constexpr double kMaxMergedSide = 32767;

// A JPEG page turned in its blocks, its Exif told that the pixels are upright.
bool turnJpegLosslessly(const QString& path, int turns)
{
    QByteArray data;
    QByteArray turned;
    if (readFileBytes(path, &data, kMaxJpegBytes) != kNoErr)
        return false;
    JpegInfo info;
    if (!JpegCodec::probe(data, &info)
        || !LosslessJpeg::transform(data, QRect(0, 0, info.width, info.height), false, false, turns, &turned))
        return false;
    const QSize size = turns % 2 ? QSize(info.height, info.width) : QSize(info.width, info.height);
    const QSizeF dpi = info.dpi.isEmpty() ? QSizeF(72, 72) : info.dpi;
    return ExifBlock::updateTransformedJpeg(&turned, size, turns % 2 ? dpi.transposed() : dpi) == kNoErr
        && writeFileBytes(path, turned, OutputFile::Commit::Replace) == kNoErr;
}

bool validFraction(double value)
{
    return std::isfinite(value) && value >= 0 && value <= 1;
}

} // namespace

StatusCode COutfoldry::CompensateImageSpinNA(QUrl& page, std::int32_t, std::int32_t options)
{
    const QString path = localPath(page);
    if (path.isEmpty())
        return kParamErr;
    if (!QFileInfo(path).isFile())
        return kFnfErr;
    const int bits = PageCorrection::correctionBits(options);
    if (bits == 0)
        return kNoErr;
    StatusCode status = kNoErr;
    QImage image = ImageFileReader::read(path, &status);
    if (image.isNull())
        return status == kNoErr ? kIoErr : status;
    const int turns = (bits & PageCorrection::kCorrectOrientation) ? OcrEngine::uprightTurns(image) : 0;
    const double skew = (bits & PageCorrection::kCorrectSkew) ? PageCorrection::skewDegrees(image) : 0;
    if (turns == 0 && skew == 0)
        return kNoErr;
    if (skew == 0 && ImageFileReader::kindOf(path) == ImageFileKind::Jpeg && turnJpegLosslessly(path, turns))
        return kNoErr;
    image = PageCorrection::turned(PageCorrection::deskewed(image, skew), turns);
    ImageWriteOptions writeOptions = writeOptionsFrom(ExportOptions());
    writeOptions.userData.clear();
    writeOptions.exifSource = path;
    return ImageFileWriter::write(image, path, writeOptions);
}

StatusCode COutfoldry::DoMergeFileNA(QUrl& part1, QUrl& part2, std::uint8_t part1Rotated, std::uint8_t part2Rotated,
                                     std::uint8_t part1Front, const double offset[2], const double trim[4],
                                     const ExportOptions& options)
{
    const QString firstPath = localPath(part1);
    const QString secondPath = localPath(part2);
    if (firstPath.isEmpty() || secondPath.isEmpty() || !offset || !trim)
        return kParamErr;
    const double top = trim[0], left = trim[1], bottom = trim[2], right = trim[3];
    if (!std::isfinite(offset[0]) || !std::isfinite(offset[1]) || std::abs(offset[0]) > 1 || std::abs(offset[1]) > 1
        || !validFraction(top) || !validFraction(left) || !validFraction(bottom) || !validFraction(right)
        || left >= right || top >= bottom)
        return kParamErr;
    StatusCode status = kNoErr;
    QImage first = ImageFileReader::read(firstPath, &status);
    if (first.isNull())
        return status == kNoErr ? kIoErr : status;
    QImage second = ImageFileReader::read(secondPath, &status);
    if (second.isNull())
        return status == kNoErr ? kIoErr : status;
    if (part1Rotated)
        first = PageCorrection::turned(first, 2);
    if (part2Rotated)
        second = PageCorrection::turned(second, 2);

    const double width = first.width();
    const double height = first.height();
    // offset[1] counts upwards, image rows downwards.
    const QRectF firstRect(0, 0, width, height);
    const QRectF secondRect(width + offset[0] * width, -offset[1] * height, second.width(), second.height());
    const QRectF bounds = firstRect.united(secondRect);
    if (bounds.width() > kMaxMergedSide || bounds.height() > kMaxMergedSide)
        return kParamErr;
    const bool grey = JpegCodec::isGreyPicture(first) && JpegCodec::isGreyPicture(second);
    const QSizeF dpi = JpegCodec::imageDpi(first);
    const QRect canvasRect(0, 0, static_cast<int>(std::ceil(bounds.width())),
                           static_cast<int>(std::ceil(bounds.height())));
    const QRect kept = QRectF(left * bounds.width(), top * bounds.height(), (right - left) * bounds.width(),
                              (bottom - top) * bounds.height())
                           .toAlignedRect()
                           .intersected(canvasRect);
    // Only the kept area is painted: a merged picture can be hundreds of
    // megabytes, so no full canvas is made and copied.
    QImage merged(kept.size(), QImage::Format_RGB32);
    if (merged.isNull())
        return kMemFullErr;
    merged.fill(Qt::white);
    {
        QPainter painter(&merged);
        painter.translate(-bounds.topLeft() - QPointF(kept.topLeft()));
        if (part1Front) {
            painter.drawImage(secondRect.topLeft(), second);
            painter.drawImage(firstRect.topLeft(), first);
        } else {
            painter.drawImage(firstRect.topLeft(), first);
            painter.drawImage(secondRect.topLeft(), second);
        }
    }
    first = QImage();
    second = QImage();
    if (grey)
        merged = merged.convertToFormat(QImage::Format_Grayscale8);
    JpegCodec::setImageDpi(merged, dpi);
    return ImageFileWriter::write(merged, firstPath, writeOptionsFrom(options));
}
