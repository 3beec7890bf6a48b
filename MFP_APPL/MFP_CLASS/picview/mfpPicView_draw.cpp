// Drawing the grid: separator bars, pictures (from complete row images, or
// composed from the pictures in memory), frames, badges, labels, check boxes
// and tool-tip areas. Drawing reads and writes no picture file: a missing
// thumbnail or page shows the prepare icon and is handed to the request
// timer, which reads it, writes the row file and draws the grid again.

#include "mfpPicView.h"

#include "CIntakery.h"
#include "GridGeometry_p.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "NSImageImporter.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "mfpStr.h"
#include "mfpUtil.h"
#include "SelectedImageList.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <limits>

namespace {

using GridGeometry::cacheEntry;
using GridGeometry::rectsMeet;

bool isCardOrDisk(std::int32_t mode)
{
    return mode == mfpPicView::kModeMemCard || mode == mfpPicView::kModeDisk;
}

// Copies band `band` (view coordinates) of `image`, laid over `frame`, 1:1.
void copyBand(QPainter& painter, const QImage& image, const QRectF& frame, const QRectF& band)
{
    if (band.width() <= 0 || band.height() <= 0)
        return;
    painter.drawImage(band, image, band.translated(-frame.topLeft()));
}

} // namespace

void mfpPicView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF dirty = event->rect();
    drawRect(painter, QRectF(dirty.x(), height() - dirty.y() - dirty.height(), dirty.width(), dirty.height()));
}

void mfpPicView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    painter.fillRect(viewRect(dirtyRect), Qt::white);
    refreshVisibleBounds();
    if (mGetPicDataH(nullptr) && mMode >= kModeBook && mMode <= kModeDisk)
        mDraw_DISK(painter, dirtyRect);
    if (_trackingRect.width() != 0 && _trackingRect.height() != 0) {
        const QRectF band = viewRect(_trackingRect);
        painter.fillRect(band, QColor::fromRgbF(1, 1, 1, 0.2f));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band);
    }
}

void mfpPicView::mDraw_DISK(QPainter& painter, const QRectF& dirtyRect)
{
    if (mThreadCallBackBusy || !rows())
        return;
    mThreadCallBackBusy = true;
    bool wanted = false;
    mDrawBars(painter, dirtyRect);
    mDrawImages(painter, &wanted, dirtyRect);
    mDrawFramesAndSetTooltip(painter, dirtyRect);
    mThreadCallBackBusy = false;
    if (wanted)
        mOrganizeThread();
}

QString mfpPicView::barText(const ViewKeepRow& row) const
{
    if (row.separatorKind == ViewKeepRow::kSearchResultLabel) {
        return LocalizedString(QStringLiteral("IDS_SUB_MSG_31"))
            + LocalizedCount(QStringLiteral("IDS_SUB_MSG_32"), mGetNumOfItem());
    }
    Str255 shortDate;
    mfp_Str_DateTimeRecToShortStr(row.separatorDate, &shortDate);
    const QString shortText = shortDate.toString();
    const QStringList parts = shortText.split(QLatin1Char('/'));
    const auto part = [&parts](int i) { return i < parts.size() ? QString::number(parts[i].toLong()) : QString(); };
    const QString year = part(0);
    const QString month = part(1);
    const QString day = part(2);
    if (row.separatorKind == 0) {
        switch (mSeparateMode) {
        case 3:
            return mfp_Util_MakeDateString(year, month, day);
        case 2:
            return mfp_Util_MakeDateString(year, month, QString());
        case 1:
            return mfp_Util_MakeDateString(year, QString(), QString());
        default:
            return shortText;
        }
    }
    const QString date = mfp_Util_MakeDateString(year, month, day);
    const std::int32_t kind = row.separatorKind;
    if (kind < 1 || kind > 4)
        return date;
    switch (mSeparateMode) {
    case 6: {
        static const char* const keys[] = { "IDS_SUBRECENT_MSG_6", "IDS_SUBRECENT_MSG_7", "IDS_SUBRECENT_MSG_8",
            "IDS_SUBRECENT_MSG_9" };
        return LocalizedString(QString::fromLatin1(keys[kind - 1])).arg(date);
    }
    case 5: {
        static const char* const keys[] = { "IDS_SUBRECENT_MSG_4", "IDS_SUBRECENT_MSG_5", "IDS_SUBRECENT_MSG_2",
            "IDS_SUBRECENT_MSG_3" };
        return LocalizedString(QString::fromLatin1(keys[kind - 1]));
    }
    case 4: {
        static const char* const keys[] = { "IDS_SUBRECENT_MSG_1", "IDS_SUBRECENT_MSG_1", "IDS_SUBRECENT_MSG_2",
            "IDS_SUBRECENT_MSG_3" };
        return LocalizedString(QString::fromLatin1(keys[kind - 1]));
    }
    default:
        return date;
    }
}

void mfpPicView::mDrawBars(QPainter& painter, const QRectF&)
{
    Handle<ViewKeepRow>* block = rows();
    if (!block)
        return;
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const qreal textHeight = QFontMetricsF(font).height();
    QRectF source;
    mGet1LineSrcRect(&source);
    qreal top = height();
    for (const ViewKeepRow& row : block->values()) {
        const qreal bottom = top - rowHeight(row);
        if (row.isSeparator) {
            const qreal y = bottom + _labelHeight / 2.0 - textHeight / 2;
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(viewRect(QRectF(source.x() + 4, y, source.width() - 8, textHeight)),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, barText(row));
            mDrawSeparateLineFromPoint(painter, QPointF(source.x(), bottom + 2),
                QPointF(source.x() + source.width() - 4, bottom + 2));
        }
        top = bottom;
    }
}

void mfpPicView::mDrawSeparateLineFromPoint(QPainter& painter, const QPointF& from, const QPointF& to)
{
    painter.save();
    painter.setPen(QPen(Qt::darkGray, 0.5));
    painter.drawLine(QPointF(from.x(), height() - from.y()), QPointF(to.x(), height() - to.y()));
    painter.restore();
}

QImage mfpPicView::rowImage(const ViewKeepRow& row)
{
    if (row.rowImagePath.isEmpty())
        return {};
    if (const auto cached = mRowImageCache.constFind(row.rowImagePath); cached != mRowImageCache.constEnd())
        return *cached;
    QImage image;
    if (NSImageImporter::getNSImagePhotoFromURL(QUrl::fromLocalFile(row.rowImagePath), &image) != kNoErr)
        return {};
    mRowImageCache.insert(row.rowImagePath, image);
    return image;
}

// What a grid cell shows for `record`: its picture, its thumbnail or an icon
// (`icon` false for a picture). A record not yet loaded is marked wanted for
// the thumbnail thread (`setThread`) or, outside the card and disk views,
// for the request timer (`renderWanted`).
QImage mfpPicView::cellPicture(PicData& record, ViewKeepRow& row, int column, bool cardOrDisk, bool* setThread,
    bool* renderWanted, bool* icon)
{
    QImage picture = mPreparePicIcon;
    const auto showPicture = [&](const QImage& image) {
        picture = image;
        *icon = false;
    };
    if (!record.isValid()) {
        picture = mInvalidPicIcon;
        record.selected = false;
        record.checked = false;
        record.loadState = PicData::kLoaded;
        ++row.drawnCount;
        row.itemDrawn[std::size_t(column)] = 1;
    } else if (!record.image.isNull()) {
        showPicture(record.image);
    } else if (!cardOrDisk) {
        // Decoded by the request timer, which draws the grid again.
        record.loadState = PicData::kWanted;
        *renderWanted = true;
    } else if (record.loadState == PicData::kQueued && record.requestTicket != 0) {
        if (!record.thumbnail.isNull())
            showPicture(record.thumbnail);   // a sharper one is on its way
    } else if (record.loadState == PicData::kLoaded && !record.thumbnail.isNull()) {
        showPicture(record.thumbnail);
        const bool sharper = gMFPGlobal.thumbnailSizeLevel == 4
            && (record.qualityFlags & PicData::kQualityWanted) && !(record.qualityFlags & PicData::kQualityRead);
        if (sharper) {
            record.loadState = PicData::kWanted;
            *setThread = true;
        }
    } else {
        // Not asked for yet, or loaded once and let go since.
        record.loadState = PicData::kWanted;
        *setThread = true;
    }
    return picture;
}

void mfpPicView::mDrawImages(QPainter& painter, bool* setThread, const QRectF& dirtyRect)
{
    // Drawing only shows what is in memory: thumbnail reads, page decoding,
    // row files and the selected-image list are left to the request timer.
    Handle<PicData>* block = mGetPicDataH(nullptr);
    Handle<ViewKeepRow>* rowBlock = rows();
    if (!block || !rowBlock)
        return;
    HandleLock<PicData> records(*block);
    HandleLock<ViewKeepRow> lines(*rowBlock);
    QRectF source;
    mGet1LineSrcRect(&source);
    const bool cardOrDisk = isCardOrDisk(mMode);
    const qreal itemWidth = mSplit1Size.width();
    const qreal itemHeight = mSplit1Size.height();
    bool renderWanted = false;
    qreal top = height();
    bool passEnds = false;
    for (ViewKeepRow& row : lines.records()) {
        if (passEnds)
            break;
        const qreal bottom = top - rowHeight(row);
        top = bottom;
        if (row.isSeparator)
            continue;
        const float offset = mGetOffsetXInPicArea(&row);
        const QRectF dest(offset, bottom, source.width(), source.height());
        const auto cachedRow = row.rowImagePath.isEmpty() ? mRowImageCache.constEnd()
                                                          : mRowImageCache.constFind(row.rowImagePath);

        if (row.rowImageReady && cachedRow != mRowImageCache.constEnd()) {
            bool met = false;
            for (int column = 0; column < mNumOfListHori; ++column) {
                const qint64 index = row.itemIndex[std::size_t(column)];
                if (index < 0 || index >= qint64(records.size()))
                    continue;
                PicData& record = records[std::size_t(index)];
                const QRectF item(column * itemWidth + offset, bottom, itemWidth, itemHeight);
                met = met || rectsMeet(item, dirtyRect);
                if (cardOrDisk && rectsMeet(item, mVisibleBounds)
                    && (record.loadState == PicData::kNotRequested || record.loadState == PicData::kWanted)) {
                    record.loadState = PicData::kWanted;
                    *setThread = true;
                }
            }
            if (met) {
                row.destRect = dest;
                painter.drawImage(viewRect(dest), *cachedRow);
            }
            continue;
        }

        QImage line;
        for (int column = 0; column < mNumOfListHori; ++column) {
            const qint64 index = row.itemIndex[std::size_t(column)];
            if (index < 0 || index >= qint64(records.size()))
                continue;
            const QRectF item(column * itemWidth + offset, bottom, itemWidth, itemHeight);
            if (!rectsMeet(item, dirtyRect)) {
                if (item.top() + item.height() < dirtyRect.top()) {
                    passEnds = true;
                    break;
                }
                continue;
            }
            if (line.isNull()) {
                if (cachedRow != mRowImageCache.constEnd() && cachedRow->size() == source.size().toSize()) {
                    line = *cachedRow;
                } else {
                    line = QImage(source.size().toSize(), QImage::Format_RGB32);
                    line.fill(Qt::white);
                }
            }
            PicData& record = records[std::size_t(index)];
            if (record.isValid() && record.image.isNull())
                mResolvePathAndName(record);

            bool icon = true;
            const QImage picture = cellPicture(record, row, column, cardOrDisk, setThread, &renderWanted, &icon);

            record.pixelSize = picture.size();
            record.sizeKnown = true;
            const QRectF cell(item.x() - offset, 0, itemWidth, itemHeight);
            {
                QPainter onLine(&line);
                onLine.fillRect(QRectF(cell.x(), line.height() - cell.height(), cell.width(), cell.height()), Qt::white);
            }
            QRectF target;
            mGetPicDestRect(picture.size(), icon, cell, &target, nullptr);
            drawIntoRowImage(line, picture, target);
        }
        if (line.isNull())
            continue;
        row.destRect = dest;
        painter.drawImage(viewRect(dest), line);
    }
    if (renderWanted)
        startThumbnailTimer();
}

QString mfpPicView::labelText(const PicData& record) const
{
    if (mMode == kModeBook || mMode == kModeFilm) {
        if (record.hidePageLabel)
            return QString();
        return LocalizedString(QStringLiteral("IDS_SUB_MSG_42")).arg(QString::number(record.pageNumber));
    }
    if (gMFPGlobal.thumbnailSizeLevel >= 1)
        return record.name;
    return QFileInfo(record.name).completeBaseName();
}

void mfpPicView::mDrawFramesAndSetTooltip(QPainter& painter, const QRectF& dirtyRect)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    const qint64 count = qint64(block->size());
    const QImage checkedFrame = mExe_GetCurrentSelectBack();
    const QImage plainFrame = mExe_GetCurrentStdFrame();
    const QImage selectFrame = mExe_GetCurrentSelectFrame();
    const std::vector<QRectF> cells = itemCells(count);
    for (qint64 index = 0; index < count; ++index) {
        // The record is used by reference for the whole item, through calls
        // that reach out (tool tips, the selected-image list, renaming): the
        // list stays locked meanwhile, so it cannot move under the reference.
        const HandleLock<PicData> records(*block);
        if (index >= qint64(records.size()))
            break;
        PicData& record = records[std::size_t(index)];
        const QRectF frame = cells[std::size_t(index)];
        if (!rectsMeet(frame, dirtyRect))
            continue;
        QRectF picture;
        QRectF box;
        if (record.isValid() && (record.image.isNull() || record.scanImageID == -1))
            mResolvePathAndName(record);
        const QSizeF sourceSize = record.sizeKnown ? record.pixelSize : mMaxPicSize;
        mGetPicDestRect(sourceSize, false, frame, &picture, &box);

        if (!record.isValid()) {
            if (record.toolTipTag != 0)
                removeToolTip(record.toolTipTag);
            record.toolTipTag = 0;
            record.toolTip = QString();
        } else if (record.toolTipTag == 0) {
            // Built where the picture was read (the thumbnail reader, the
            // page render, a rename): drawing reads no file.
            if (!record.toolTip.isEmpty())
                record.toolTipTag = addToolTipRect(frame, record.toolTip);
        }

        const QRectF f = viewRect(frame);
        const QRectF p = viewRect(picture);
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (record.isValid()) {
            const QImage& image = record.checked ? checkedFrame : plainFrame;
            copyBand(painter, image, f, QRectF(f.left(), f.top(), f.width(), p.top() - f.top()));
            copyBand(painter, image, f, QRectF(f.left(), p.bottom(), f.width(), f.bottom() - p.bottom()));
            copyBand(painter, image, f, QRectF(f.left(), p.top(), p.left() - f.left(), p.height()));
            copyBand(painter, image, f, QRectF(p.right(), p.top(), f.right() - p.right(), p.height()));
        }
        painter.restore();
        mSetPDFIconIfNeed(painter, record, frame);
        if (record.selected) {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            const qreal edge = 4;
            copyBand(painter, selectFrame, f, QRectF(f.left(), f.top(), f.width(), edge));
            copyBand(painter, selectFrame, f, QRectF(f.left(), f.bottom() - edge, f.width(), edge));
            copyBand(painter, selectFrame, f, QRectF(f.left(), f.top() + edge, edge, f.height() - 2 * edge));
            copyBand(painter, selectFrame, f, QRectF(f.right() - edge, f.top() + edge, edge, f.height() - 2 * edge));
            painter.restore();
        }

        const QRectF label = mGetNameRect(record, frame);
        const QString text = mfp_Str_NSStrEllipsed(label.width(), labelText(record), mNameTitleFont);
        if (mMode == kModeDisk && record.renamePending) {
            record.renamePending = 0;
            mStartNameChange(index, label);
        }
        painter.setFont(mNameTitleFont);
        painter.setPen(mNameTitleColor);
        painter.drawText(viewRect(label), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);

        const QImage* checkBox;
        if (record.isValid())
            checkBox = record.checked ? (record.selected ? &mCheckBox_SF_Selected : &mCheckBox_Selected)
                                      : (record.selected ? &mCheckBox_SF_None : &mCheckBox_None);
        else
            checkBox = record.selected ? &mCheckBox_SF_None_Dimmed : &mCheckBox_None_Dimmed;
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(viewRect(QRectF(box.topLeft(), QSizeF(checkBox->size()))), *checkBox);
        painter.restore();
    }
}

void mfpPicView::mSetPDFIconIfNeed(QPainter& painter, const PicData& record, const QRectF& destRect)
{
    if (record.pdfKind == 0 || gMFPGlobal.thumbnailSizeLevel == 0)
        return;
    const bool small = gMFPGlobal.thumbnailSizeLevel == 1;
    const QImage& badge = small ? mPDF0Icon : mPDF1Icon;
    const qreal insetV = small ? 3 : 10;
    const qreal step = small ? 3 : 4;
    const qreal x = destRect.x() + destRect.width() - badge.width() - 3;
    const qreal y = destRect.y() + badge.height() - insetV;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (record.pdfKind == 2)
        painter.drawImage(viewRect(QRectF(QPointF(x - step, y + step), QSizeF(badge.size()))), badge);
    painter.drawImage(viewRect(QRectF(QPointF(x, y), QSizeF(badge.size()))), badge);
    painter.restore();
}

void mfpPicView::mResolvePathAndName(PicData& record)
{
    if (record.path.isEmpty()) {
        QUrl url;
        QString path;
        if (!mStorageCache || mStorageCache->GetFileURLAt(&url, cacheEntry(record)) != kNoErr || url.isEmpty()) {
            record.status = PicData::kStatusGone;
        } else if (mStorageCache->GetFilePathAt(&path, 2048, cacheEntry(record)) != kNoErr) {
            record.status = -37;
        } else {
            record.path = url.toLocalFile().normalized(QString::NormalizationForm_C);
            record.url = url;
            if (SelectedImageList::current().hasImage(record.path))
                record.checked = true;
        }
    }
    if (record.name.isEmpty()) {
        if (!record.path.isEmpty()) {
            record.name = QFileInfo(record.path).fileName();
        } else if (mStorageCache) {
            Str255 name;
            if (mStorageCache->GetFileNameAt(cacheEntry(record), &name) == kNoErr)
                record.name = name.toString();
            else
                record.status = -37;
        }
        if (!record.name.isEmpty())
            record.nameSize = measureName(record.name);
    }
}
