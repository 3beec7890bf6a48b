/*
 * Exports a picture trimmed, mirrored and turned, or as a small thumbnail. The trim arrives as
 * fractions of the picture as shown and becomes pixels in pixelsOf; ShownFrame then translates it,
 * with the flips and turns, into an edit of the stored pixels. JPEG to JPEG first tries to move
 * compressed blocks, and if that is refused the picture is decoded, edited and written by
 * ImageFileWriter. Both roads use the same crop and edit calculation.
 */
#include "Outfoldry.h"

#include "ExifBlock_p.h"
#include "ImageFileReader.h"
#include "JpegCodec.h"
#include "LosslessJpeg_p.h"
#include "Outfoldry_p.h"
#include "ShownFrame.h"

#include <QFileInfo>

#include <cmath>

namespace {

constexpr int kThumbnailSide = 240;
// Widened before the shift, because 1 << 31 does not fit a 32-bit int.
constexpr qint64 kMaxJpegBytes = qint64(1) << 31;

bool isJpegName(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
}

// A default QRectF means no trim. validTrim would refuse it for its zero width, so callers ask
// this first.
bool wholePicture(const QRectF& trim)
{
    return trim == QRectF() || trim == QRectF(0, 0, 1, 1);
}

// NaN and infinity are refused. The small allowance takes up rounding in x + width, which can land
// a hair above 1.
bool validTrim(const QRectF& trim)
{
    return std::isfinite(trim.x()) && std::isfinite(trim.y()) && std::isfinite(trim.width())
        && std::isfinite(trim.height()) && trim.x() >= 0 && trim.y() >= 0 && trim.width() > 0 && trim.height() > 0
        && trim.right() <= 1.0 + 1e-9 && trim.bottom() <= 1.0 + 1e-9;
}

QRect pixelsOf(const QRectF& trim, const QSize& size)
{
    if (wholePicture(trim))
        return QRect(QPoint(0, 0), size);
    // Edges are rounded, not widths, so neighbouring trims meet without gap or overlap: at width
    // 1001, halves give pixels 0..500 and 501..1000. QRect's corners are inclusive, hence the -1.
    // A trim thinner than a pixel can come out empty, which callers must check.
    const int left = static_cast<int>(std::lround(trim.x() * size.width()));
    const int top = static_cast<int>(std::lround(trim.y() * size.height()));
    const int right = static_cast<int>(std::lround(trim.right() * size.width()));
    const int bottom = static_cast<int>(std::lround(trim.bottom() * size.height()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), size));
}

// The lossless road: JPEG in, JPEG out, whole blocks. False to decode instead.
// The trim and turn are of the picture as shown; the blocks are stored under
// the Exif orientation, so both are folded into one edit of the blocks.
bool exportJpegLosslessly(const QString& from, const QString& to, const QRectF& trim, int orientation, int turns,
                          bool flipH, bool flipV, StatusCode* status)
{
    QByteArray data;
    JpegInfo info;
    // A read failure is not reported here; the decoding road meets the file again and gives its
    // own status.
    if (readFileBytes(from, &data, kMaxJpegBytes) != kNoErr || !JpegCodec::probe(data, &info))
        return false;
    const QSize stored(info.width, info.height);
    const QRect crop = pixelsOf(trim, ShownFrame::shownSize(stored, orientation));
    if (crop.isEmpty())
        return false;
    const StoredEdit edit = ShownFrame::storedEdit(orientation, stored, crop, flipH, flipV, turns);
    QByteArray result;
    if (!LosslessJpeg::transform(data, edit.crop, edit.flipHorizontal, edit.flipVertical, edit.quarterTurns, &result))
        return false;
    const QSizeF dpi = info.dpi.isEmpty() ? QSizeF(72, 72) : info.dpi;
    // An odd number of quarter turns swaps the axes: a 4000x3000 crop at 300x600 dpi becomes
    // 3000x4000 at 600x300.
    const bool across = edit.quarterTurns % 2 != 0;
    const QSize size = across ? edit.crop.size().transposed() : edit.crop.size();
    if (ExifBlock::updateTransformedJpeg(&result, size, across ? dpi.transposed() : dpi) != kNoErr)
        return false;
    *status = writeFileBytes(to, result, OutputFile::Commit::Replace);
    // True means the outcome is settled, even if the write failed; the caller returns the status
    // and does not decode.
    return true;
}

} // namespace

StatusCode Outfoldry::exportRetouchedFileFromURL(const QUrl& source, const QRectF& inTrimRatioR, bool bThumbnail,
                                                 std::int32_t rotateKind, bool reverseH, bool reverseV,
                                                 QUrl& outFileURL, const ExportOptions& exportOptions)
{
    if (!wholePicture(inTrimRatioR) && !validTrim(inTrimRatioR))
        return kParamErr;
    QString from;
    QString to;
    if (const StatusCode status = sourceAndDestination(source, outFileURL, &from, &to); status != kNoErr)
        return status;
    // Brings any turn count into 0..3: -1 becomes 3 and 5 becomes 1.
    const int turns = ((rotateKind % 4) + 4) % 4;
    const bool jpeg = ImageFileReader::kindOf(from) == ImageFileKind::Jpeg;
    // The written file says orientation 1, so the pixels are written as shown.
    const int orientation = jpeg ? ExifBlock::fromFile(from).orientation() : ImageFileReader::orientation(from);
    StatusCode status = kNoErr;
    // A thumbnail has to be scaled, which needs decoded pixels, so it skips the lossless road.
    if (!bThumbnail && isJpegName(to) && jpeg
        && exportJpegLosslessly(from, to, inTrimRatioR, orientation, turns, reverseH, reverseV, &status))
        return status;

    QImage image = ImageFileReader::read(from, &status);
    // A null picture without an error code still has to fail, or the caller would take a missing
    // file for success.
    if (image.isNull())
        return status == kNoErr ? kIoErr : status;
    const QRect crop = pixelsOf(inTrimRatioR, ShownFrame::shownSize(image.size(), orientation));
    if (crop.isEmpty())
        return kParamErr;
    image = ShownFrame::edited(
        image, ShownFrame::storedEdit(orientation, image.size(), crop, reverseH, reverseV, turns));
    if (bThumbnail) {
        const QSizeF turnedDpi = JpegCodec::imageDpi(image);
        const QSize small = ImageFileReader::fittedSize(image.size(), QSize(kThumbnailSide, kThumbnailSide));
        // Resolution shrinks with the pixels to keep the printed size: 4000 pixels at 300 dpi
        // reduced to 240 give a factor of 0.06 and 18 dpi.
        const double factor = double(small.width()) / image.width();
        image = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        JpegCodec::setImageDpi(image, turnedDpi * factor);
    }
    ImageWriteOptions options = writeOptionsFrom(exportOptions);
    // The Exif comes from the source picture alone; user data from the settings would otherwise
    // overwrite its items.
    options.userData.clear();
    options.exifSource = from;
    return ImageFileWriter::write(image, to, options);
}
