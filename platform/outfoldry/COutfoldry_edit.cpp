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
#include "ShownFrame.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// Quiet unless asked for: one line a merge says which way it was made.
Q_LOGGING_CATEGORY(lcOutfoldryMerge, "tessaro.outfoldry.merge", QtInfoMsg)

namespace {

constexpr qint64 kMaxEditedJpegBytes = qint64(1) << 31;
// QImage and the file formats stay within 15-bit sides.
constexpr double kMaxMergedSide = 32767;

// A JPEG page turned in its blocks from how it is shown, its Exif told that
// the pixels are upright.
bool turnJpegLosslessly(const QString& path, int orientation, int turns)
{
    QByteArray data;
    QByteArray turned;
    if (readFileBytes(path, &data, kMaxEditedJpegBytes) != kNoErr)
        return false;
    JpegInfo info;
    if (!JpegCodec::probe(data, &info))
        return false;
    const QSize stored(info.width, info.height);
    const StoredEdit edit = ShownFrame::storedEdit(
        orientation, stored, QRect(QPoint(0, 0), ShownFrame::shownSize(stored, orientation)), false, false, turns);
    if (!LosslessJpeg::transform(data, edit.crop, edit.flipHorizontal, edit.flipVertical, edit.quarterTurns, &turned))
        return false;
    const bool across = edit.quarterTurns % 2 != 0;
    const QSize size = across ? stored.transposed() : stored;
    const QSizeF dpi = info.dpi.isEmpty() ? QSizeF(72, 72) : info.dpi;
    return ExifBlock::updateTransformedJpeg(&turned, size, across ? dpi.transposed() : dpi) == kNoErr
        && writeFileBytes(path, turned, OutputFile::Commit::Replace) == kNoErr;
}

bool validFraction(double value)
{
    return std::isfinite(value) && value >= 0 && value <= 1;
}


// One part of a merge read top to bottom: decoded row by row from its JPEG
// file, or taken from a picture read whole (a part that is turned first).
// Rows are asked for in rising order.
class PartRows {
public:
    // A JPEG part; null when it does not start to decode.
    static std::unique_ptr<PartRows> fromJpeg(const QString& path)
    {
        auto part = std::unique_ptr<PartRows>(new PartRows);
        if (readFileBytes(path, &part->data, kMaxEditedJpegBytes) != kNoErr)
            return nullptr;
        part->decoder = std::make_unique<JpegRowDecoder>(part->data);
        if (part->decoder->start() != kNoErr)
            return nullptr;
        part->size = QSize(part->decoder->width(), part->decoder->height());
        part->grey = part->decoder->isGrey();
        // The resolution as the decoded image would carry it.
        QImage carrier(1, 1, QImage::Format_Grayscale8);
        JpegCodec::setImageDpi(carrier, part->decoder->dpi());
        part->dpi = JpegCodec::imageDpi(carrier);
        part->row.resize(static_cast<size_t>(part->size.width()) * (part->grey ? 1 : 3));
        return part;
    }

    // A picture held whole, in one of the formats the JPEG decoder gives.
    static std::unique_ptr<PartRows> fromImage(QImage image)
    {
        if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_Grayscale8)
            return nullptr;
        auto part = std::unique_ptr<PartRows>(new PartRows);
        part->size = image.size();
        part->grey = image.format() == QImage::Format_Grayscale8;
        part->dpi = JpegCodec::imageDpi(image);
        part->image = std::move(image);
        return part;
    }

    // Row `y`; null when the file turns out damaged.
    const uchar* rowAt(int y)
    {
        if (!decoder)
            return image.constScanLine(y);
        for (; next <= y; ++next) {
            if (!decoder->readRow(row.data()))
                return nullptr;
        }
        return row.data();
    }

    // The rest of the file decoded as a whole read decodes it: false when
    // it is damaged where no row was needed.
    bool finish() { return !decoder || decoder->finish(); }

    QSize size;
    bool grey = false;
    QSizeF dpi;
    QPoint at; // top left in the merged picture

private:
    PartRows() = default;
    QByteArray data;
    std::unique_ptr<JpegRowDecoder> decoder;
    std::vector<uchar> row;
    int next = 0;
    QImage image;
};

std::unique_ptr<PartRows> openPart(const QString& path, bool turned)
{
    if (ImageFileReader::kindOf(path) != ImageFileKind::Jpeg)
        return nullptr;
    if (!turned)
        return PartRows::fromJpeg(path);
    StatusCode status = kNoErr;
    QImage image = ImageFileReader::read(path, &status);
    if (image.isNull())
        return nullptr;
    return PartRows::fromImage(turned ? PageCorrection::turned(image, 2) : image);
}

// The grey a white-filled colour canvas holding only grey pixels becomes
// when converted to Grayscale8, as Qt converts it.
std::vector<uchar> greyOfCanvas()
{
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        ramp.setPixel(v, 0, qRgb(v, v, v));
    const QImage grey = ramp.convertToFormat(QImage::Format_Grayscale8);
    return std::vector<uchar>(grey.constScanLine(0), grey.constScanLine(0) + 256);
}

// The merge of two JPEG-sized parts into a JPEG file, a row at a time: the
// pixels the painted canvas below has, without any picture held whole. Each
// part lies at its painted position rounded as the raster painter rounds it;
// the front part covers the back one. nullopt when a part cannot be read this
// way (another format, damage): the caller then paints, and reports as
// painting does.
std::optional<StatusCode> mergeJpegInRows(const QString& firstPath, const QString& secondPath, bool firstTurned,
                                          bool secondTurned, bool firstFront, const double offset[2],
                                          const QRectF& keptFraction, const ExportOptions& options)
{
    if (!ImageFileWriter::isJpeg(firstPath))
        return std::nullopt;
    std::unique_ptr<PartRows> first = openPart(firstPath, firstTurned);
    if (!first)
        return std::nullopt;
    std::unique_ptr<PartRows> second = openPart(secondPath, secondTurned);
    if (!second)
        return std::nullopt;
    const double width = first->size.width();
    const double height = first->size.height();
    const QRectF firstRect(0, 0, width, height);
    const QRectF secondRect(width + offset[0] * width, -offset[1] * height, second->size.width(),
                            second->size.height());
    const QRectF bounds = firstRect.united(secondRect);
    if (bounds.width() > kMaxMergedSide || bounds.height() > kMaxMergedSide)
        return kParamErr;
    const QRect canvasRect(0, 0, static_cast<int>(std::ceil(bounds.width())),
                           static_cast<int>(std::ceil(bounds.height())));
    const QRect kept = QRectF(keptFraction.left() * bounds.width(), keptFraction.top() * bounds.height(),
                              keptFraction.width() * bounds.width(), keptFraction.height() * bounds.height())
                           .toAlignedRect()
                           .intersected(canvasRect);
    if (kept.isEmpty())
        return std::nullopt;
    const QPointF shift = -bounds.topLeft() - QPointF(kept.topLeft());
    for (auto [part, rect] : {std::pair {first.get(), firstRect}, std::pair {second.get(), secondRect}}) {
        const QPointF point = rect.topLeft();
        part->at = QPoint(qRound(point.x() + shift.x()), qRound(point.y() + shift.y()));
    }
    PartRows* back = firstFront ? second.get() : first.get();
    PartRows* front = firstFront ? first.get() : second.get();
    const bool grey = first->grey && second->grey;
    const std::vector<uchar> greyLevel = grey ? greyOfCanvas() : std::vector<uchar>();
    const int channels = grey ? 1 : 3;
    const JpegCodec::RowFill fill = [&](int y, uchar* row) {
        std::memset(row, 0xFF, static_cast<size_t>(kept.width()) * channels);
        for (PartRows* part : {back, front}) {
            const int sourceY = y - part->at.y();
            const int left = std::max(0, part->at.x());
            const int right = std::min(kept.width(), part->at.x() + part->size.width());
            if (sourceY < 0 || sourceY >= part->size.height() || left >= right)
                continue;
            const uchar* source = part->rowAt(sourceY);
            if (!source)
                return kIoErr;
            source += static_cast<size_t>(left - part->at.x()) * (part->grey ? 1 : 3);
            uchar* target = row + static_cast<size_t>(left) * channels;
            const int count = right - left;
            if (grey) {
                for (int x = 0; x < count; ++x)
                    target[x] = greyLevel[source[x]];
            } else if (part->grey) {
                for (int x = 0; x < count; ++x, target += 3)
                    target[0] = target[1] = target[2] = source[x];
            } else {
                std::memcpy(target, source, static_cast<size_t>(count) * 3);
            }
        }
        return kNoErr;
    };
    // Every part is read to its end before anything is written, so a part
    // damaged outside the kept area is refused as a whole read refuses it.
    const JpegCodec::RowFill checked = [&](int y, uchar* row) {
        StatusCode status = fill(y, row);
        if (status == kNoErr && y == kept.height() - 1 && !(first->finish() && second->finish()))
            status = kIoErr;
        return status;
    };
    const StatusCode status = ImageFileWriter::writeJpegRows(kept.size(), grey, first->dpi, checked, firstPath,
                                                             writeOptionsFrom(options));
    if (status == kIoErr)
        return std::nullopt;
    if (status == kNoErr)
        qCDebug(lcOutfoldryMerge) << "merged" << kept.size() << "a row at a time";
    return status;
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
    // The page is corrected as it is shown, and written so (orientation 1).
    const bool jpeg = ImageFileReader::kindOf(path) == ImageFileKind::Jpeg;
    const int orientation = jpeg ? ExifBlock::fromFile(path).orientation() : ImageFileReader::orientation(path);
    image = ShownFrame::upright(image, orientation);
    const int turns = (bits & PageCorrection::kCorrectOrientation) ? OcrEngine::uprightTurns(image) : 0;
    const double skew = (bits & PageCorrection::kCorrectSkew) ? PageCorrection::skewDegrees(image) : 0;
    if (turns == 0 && skew == 0)
        return kNoErr;
    if (skew == 0 && jpeg && turnJpegLosslessly(path, orientation, turns))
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
    // Large parts are merged a row at a time; what that cannot take is painted whole.
    if (const std::optional<StatusCode> merged = mergeJpegInRows(firstPath, secondPath, part1Rotated, part2Rotated,
            part1Front, offset, QRectF(QPointF(left, top), QPointF(right, bottom)), options))
        return *merged;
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
