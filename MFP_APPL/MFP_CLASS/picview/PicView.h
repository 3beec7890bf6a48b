#pragma once

// The base of every picture list view (the thumbnail grid, the selected-image
// list's view, the category view): it holds the picture list and the rows
// that lay it out, answers the counts and path queries the rest of the
// application asks of a picture view, and runs the check, before every task,
// that marks pictures whose files have vanished.
//
// Geometry follows the design's convention: y grows upwards from the
// bottom of the view; viewRect() maps a rectangle to Qt's widget
// coordinates. Main thread only.

#include "Handle.h"
#include "MacTypes.h"
#include "RosterkeepParentView.h"
#include "ViewKeepRow.h"

#include <QDateTime>
#include <QHash>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class Rosterkeep;
class RowImageWriter;
struct PicData;

class PicView : public QWidget, public RosterkeepParentView {
    Q_OBJECT

public:
    explicit PicView(QWidget* parent = nullptr);
    ~PicView() override;

    Rosterkeep* mGetRoster() const { return mRoster; }
    // Not owned: the grid owns the lists it makes itself.
    void mSetRoster(Rosterkeep* roster) { mRoster = roster; }
    // The list's block, nullptr without list or block; `count` (may be null)
    // receives the number of records.
    Handle<PicData>* mGetPicDataH(std::int32_t* count) const;

    qint64 mGetNumOfItem() const;
    qint64 mGetNumOfCheckedItem() const;
    qint64 mGetNumOfSelectedItem() const;
    qint64 mGetTopSelectedPicDataNum() const;
    qint64 mGetNumOfValidItem() const;
    bool mQueryAllItemsInvalid() const;

    // Paths in list order; records without path are left out. Empty without list.
    QStringList mGetAllFiles(bool availableIfError) const;
    QStringList mGetSelectedPaths() const;
    QStringList mGetCheckedItemsList() const;

    // Lookups by path compare with the resolved path of each valid record
    // (first match); records of vanished files are never found.
    bool mIsImageCheckedAtPath(const QString& path) const;
    bool mSetCheckedImageAtPath(const QString& path, bool flag);
    PicData* mGetPicDataPtrAtPath(const QString& path) const;
    qint64 mGetIndexAtPath(const QString& path) const;

    // The date of a record: from the storage cache entry, else the Exif
    // shooting date of its file (invalid when it has none). -43 without record.
    StatusCode mGetDateAtPicData(const PicData* record, QDateTime* outDate);
    // The same paths ordered by date, equal dates by file name.
    QStringList mSortPathsByDate(const QStringList& paths);

    // Marks the pictures whose files have vanished (and those that came back)
    // and takes vanished ones out of the selected-image list. The counts (each
    // may be null) receive the valid checked and valid selected pictures.
    // Card and folder views check a slice of rows per call. True when the
    // selected-image list lost a picture.
    bool mIsCacheDBInvalid(qint64* numOfValidCheckedData, qint64* numOfValidSelectedData);
    bool mExistScanCache(qint64 index) const;

    void mRemoveAllToolTips();
    void mDelete1LineImage(ViewKeepRow* row);
    // Deletes every row image.
    virtual void mFlushLineImage();

    // The rows of the layout (nullptr when there is none) and the column count.
    Handle<ViewKeepRow>* mGetViewKeepH() { return rows(); }
    qint64 mGetViewKeepHEntry() const { return mHasViewKeep ? mViewKeepHEntry : 0; }
    std::int32_t mGetNumOfListHori() const { return mNumOfListHori; }

    // Tool-tip rectangles (grid coordinates); the tag names one for removal.
    qint64 addToolTipRect(const QRectF& rect, const QString& text);
    void removeToolTip(qint64 tag) override;
    void removeAllToolTipRects();

    CIntakery* mGetStorageCache() override;

    // A grid rectangle in widget coordinates, and a widget point in grid coordinates.
    QRectF viewRect(const QRectF& gridRect) const;
    QPointF gridPoint(const QPointF& viewPoint) const;

    // Returns once every row file handed to the writer is on disk (tests).
    void waitForRowFiles();

signals:
    // The counts the panel showing this view shows changed: its pictures and
    // the checked ones.
    void countsChanged(qint64 numOfItems, qint64 numOfChecked);

protected:
    bool event(QEvent* event) override;
    // The rows of the layout: nullptr when there is none.
    Handle<ViewKeepRow>* rows() { return mHasViewKeep ? &mViewKeepH : nullptr; }
    void setRows(std::vector<ViewKeepRow> rows);
    void clearRows();
    // The cached image of a row image file, kept beside the file so drawing
    // does not decode it again; dropped with the file.
    QHash<QString, QImage> mRowImageCache;
    // Writes the row image files off the main thread; made on first use.
    RowImageWriter& rowImageWriter();

    Rosterkeep* mRoster = nullptr;
    Handle<ViewKeepRow> mViewKeepH;
    bool mHasViewKeep = false;
    qint64 mViewKeepHEntry = 0;
    ViewKeepRow* mViewKeepBusyP = nullptr;
    qint64 mInvalidCacheCheckIndex = 0;
    std::int32_t mNumOfListHori = 1;

private:
    // Resolved paths of the records that `mark` answers for, in list order.
    QStringList pathsWhere(bool (Rosterkeep::*mark)(qint64) const) const;

    struct ToolTipArea {
        QRectF rect;
        QString text;
    };
    QHash<qint64, ToolTipArea> mToolTips;
    qint64 mNextToolTipTag = 1;
    std::unique_ptr<RowImageWriter> mRowImageWriter;
};
