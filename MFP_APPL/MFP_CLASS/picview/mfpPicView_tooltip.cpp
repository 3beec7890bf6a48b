// Tool tips of the grid's pictures: name, date, size in pixels and bytes, a
// note on high bit depth and the category for memory-card and computer
// grids; the shown size after trimming and turning for scanned pages.

#include "mfpPicView.h"

#include "CIntakery.h"
#include "GridGeometry_p.h"
#include "IntakeryImageExt.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "ShelfwrightWrapper.h"
#include "ThumbnailReader.h"
#include "mfpStr.h"
#include "mfpUtil.h"

#include <QFileInfo>
#include <QLocale>

namespace {

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// Short date and time in the user's locale, the year always in full.
QString dateText(const QDateTime& date)
{
    const QLocale locale;
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

QString sizeLine(const QString& width, const QString& height)
{
    return text("IDS_SCAN2_MSG_8").arg(width, height);
}

// The category's name for the tool tip.
QString categoryName(const QString& path)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    IndexCode code = kUnclassifiedIndex;
    index.easySearchImage(path, &code);
    if (code <= 0)
        return text("IDS_CATEGORY_MSG_4");
    if (code == 1090000 || code == 2090000)
        return index.categoryIndexName(code);
    QString name;
    index.easySearchIndex(code, &name);
    return name;
}

bool isHighDepth(std::int32_t depth)
{
    return depth == 16 || depth == 48;
}

QString nameLine(const PicData& record)
{
    return text("IDS_SCAN2_MSG_16").arg(record.name) + QLatin1Char('\n');
}

// Pixel size and data size of a card or folder picture; a PDF shows no pixel size.
QString fileLines(const QRect& bounds, qint64 bytes, bool isPdf)
{
    const QString size = text("IDS_SCAN2_MSG_9").arg(mfp_Str_DataSizeStr(bytes, 2));
    if (isPdf)
        return size;
    return sizeLine(QString::number(bounds.width()), QString::number(bounds.height())) + QLatin1Char('\n') + size;
}

QString categoryLine(const QString& path)
{
    return QLatin1Char('\n') + text("IDS_CATEGORY_MSG_46") + QLatin1Char(' ') + categoryName(path);
}

// A picture that cannot be read shows dashes.
QString unreadableLines(bool fromCache)
{
    const QString pixels = sizeLine(QStringLiteral("-"), QStringLiteral("-"));
    return fromCache ? pixels + QLatin1Char('\n') + text("IDS_SCAN2_MSG_9").arg(QStringLiteral("-")) : pixels;
}

// The size a scanned page shows: trimmed, and turned a quarter turn or not.
QString scanPageLine(const PicData& record)
{
    QRect bounds;
    const bool read = CIntakery::GetFileInfoFromURL(record.url, &bounds, nullptr) == kNoErr;
    const bool scanMode = gMFPGlobal.mediaMode == MediaMode::Document || gMFPGlobal.mediaMode == MediaMode::Film;
    if (read && scanMode && record.isTrimmed())
        CIntakery::GetTrimmingRect(record.url, record.trimRect, &bounds);
    const QString width = read ? QString::number(bounds.width()) : QStringLiteral("-");
    const QString height = read ? QString::number(bounds.height()) : QStringLiteral("-");
    return record.rotateKind % 2 == 0 ? sizeLine(width, height) : sizeLine(height, width);
}

} // namespace

void mfpPicView::forgetToolTip(PicData& record)
{
    if (record.toolTipTag != 0)
        removeToolTip(record.toolTipTag);
    record.toolTipTag = 0;
    record.toolTip = QString();
}

void mfpPicView::mSetToolTipToData(PicData& record, qint64)
{
    if (mMode == kModeMemCard || mMode == kModeDisk) {
        setCachedToolTip(record, ThumbnailReader::readFacts(mStorageCache, GridGeometry::cacheEntry(record)));
        return;
    }
    record.toolTip = record.isValid() ? scanPageLine(record) : unreadableLines(false);
}

void mfpPicView::setCachedToolTip(PicData& record, const PictureFacts& facts)
{
    QString tip = QLatin1String("");
    if (!record.name.isEmpty()) {
        if (record.date == 0 && facts.date.isValid())
            record.date = quint64(std::max<qint64>(facts.date.toSecsSinceEpoch(), 0));
        tip += nameLine(record)
            + text("IDS_SCAN2_MSG_7").arg(dateText(QDateTime::fromSecsSinceEpoch(qint64(record.date))))
            + QLatin1Char('\n');
    }
    if (record.isValid()) {
        tip += fileLines(facts.bounds, facts.bytes, facts.type == fourcc("PDF "));
        if (facts.type == fourcc("TIFF")) {
            if (record.depth == 0)
                record.depth = facts.depth;
            if (isHighDepth(record.depth))
                tip += QLatin1Char('\n') + text("IDS_TESRX_MSG_108");
        }
        tip += categoryLine(record.path);
    } else {
        tip += unreadableLines(true);
    }
    record.toolTip = tip;
}

void mfpPicView::mGetToolTip(PicData& record)
{
    const bool fromCache = mMode == kModeMemCard || mMode == kModeDisk;
    QString tip = QLatin1String("");
    if (fromCache && !record.name.isEmpty()) {
        // The day only, from the Exif shooting date when the record has none.
        const QDate day = (record.date != 0 ? QDateTime::fromSecsSinceEpoch(qint64(record.date))
                                            : ImageExt::dateInExif(record.path))
                              .date();
        const QString dayText = day.isValid()
            ? mfp_Util_MakeDateString(QString::number(day.year()), QString::number(day.month()), QString::number(day.day()))
            : QString();
        tip += nameLine(record) + text("IDS_SCAN2_MSG_7").arg(dayText) + QLatin1Char('\n');
    }
    if (fromCache && record.isValid()) {
        QRect bounds;
        qint64 bytes = 0;
        CIntakery::GetFileInfoFromURL(record.url, &bounds, &bytes);
        FourCharCode type = 0;
        CIntakery::GetFileTypeFromURL(record.url, &type);
        tip += fileLines(bounds, bytes, type == fourcc("PDF ")) + categoryLine(record.path);
    } else if (fromCache || !record.isValid()) {
        tip += unreadableLines(fromCache);
    } else {
        tip += scanPageLine(record);
    }
    record.toolTip = tip;
}
