#pragma once

// The current selected-image list: the pictures the user collected for a
// task, held in the picture list of one picture view. The strip that shows
// it comes with the main window, which gives it its view with setPicView;
// until then there is no view and the list is empty. Main thread only.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include "Timer.h"

#include <cstdint>
#include <memory>

class PicView;
class Rosterkeep;
struct PicData;

// One item of a selected-image list: the picture's path, its thumbnail
// (null until loaded) and its tooltip.
struct ImageFile {
    QString path;
    QImage thumb;
    QSize size;
    QString tips;
    std::int32_t pdfType = 0; // 0 not a PDF, 1 one page, 2 several pages

    // A thumbnail whose larger side exceeds 128 is scaled down to 128,
    // keeping its proportions.
    void setThumb(const QImage& image);
    // The tooltip; without one, the picture's size in pixels.
    QString tooltip() const;
};

class ImageListView {
public:
    // The current list of the selected-image area.
    static ImageListView& sharedImageListView();

    ImageListView();
    ~ImageListView();
    ImageListView(const ImageListView&) = delete;
    ImageListView& operator=(const ImageListView&) = delete;

    // Gives the list its own picture list, held by a view that is never
    // shown, once a QApplication exists; until then, and after
    // releaseOwnList, it has none unless one is set.
    void makeOwnList();
    void releaseOwnList();

    PicView* picView() const { return mPicView; }
    // nullptr goes back to the list's own view.
    void setPicView(PicView* view);
    // The list of the view; nullptr without view or list.
    Rosterkeep* rosterkeep() const;

    qint64 imageCount() const;
    qint64 hilitedIndex() const { return mHilitedIndex; }
    // -1 for none; an index outside the list counts as none.
    void setHilitedIndex(qint64 index);
    // The highlighted item's path; null when none is highlighted.
    QString selectedImagePath() const;
    // Removes the highlighted item.
    void removeSelectedImages();
    // Overwrites the record listed under `path` with a copy of `record`.
    void updatePicData(const QString& path, const PicData& record);
    // The grid's picture for a listed path: the item's thumbnail, its size
    // as tooltip when it has none, and for a PDF file not yet marked, its
    // kind by its page count. False when the path is not listed.
    bool updateImageFile(const QString& path, const QImage& image);

    // The items, in display order; record i of the list describes item i.
    const QList<ImageFile>& images() const { return mImages; }
    qint64 indexAtPath(const QString& path) const;
    // The index of the item's record in the list's own picture list; -1
    // when none has its path.
    qint64 picNum(const ImageFile& item) const;
    bool hasImage(const QString& path) const { return indexAtPath(path) >= 0; }
    // Adds the item and its record at the insertion point (which then moves
    // behind them), or at the end without one.
    void addImageFile(const ImageFile& item, const PicData& record);
    void removeImageFile(const QString& path);
    void removeAllImages();
    // Removes the items whose files have gone, with their records.
    void validateAllImages();
    void setImagePath(qint64 index, const QString& path);
    void setImageTips(qint64 index, const QString& tips);
    // The insertion point of the next items; -1 appends. A point beyond the
    // items is the end.
    void setDropDest(qint64 index, bool drawIndication);
    qint64 dropDest() const { return mDropDest; }
    bool drawsDestIndication() const { return mDrawDestIndication; }
    // While several items are added in one go, the strip leaves its
    // tooltips until the last one is in.
    void setSelectingMultiImage(bool on) { mSelectingMultiImage = on; }
    bool isSelectingMultiImage() const { return mSelectingMultiImage; }

    // One tick of the lazy thumbnails: the first item without thumbnail
    // that the grid does not hold gets one from its file; an item whose file
    // gives none leaves the list. False when nothing was done.
    bool updateThumbnailIdle();

private:
    std::unique_ptr<PicView> mOwnView;
    std::unique_ptr<Rosterkeep> mOwnRoster;
    TimerHandle mUpdateTimer;
    PicView* mPicView = nullptr;
    qint64 mHilitedIndex = -1;
    QList<ImageFile> mImages;
    qint64 mDropDest = -1;
    bool mDrawDestIndication = true;
    bool mSelectingMultiImage = false;
};
