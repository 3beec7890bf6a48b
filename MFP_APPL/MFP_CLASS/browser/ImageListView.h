#pragma once

// The current selected-image list: the pictures the user collected for a
// task, held in the picture list of one picture view. The strip that shows
// it comes with the main window, which gives it its view with setPicView;
// until then there is no view and the list is empty. Main thread only.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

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
};

class ImageListView {
public:
    static ImageListView& sharedImageListView();

    PicView* picView() const { return mPicView; }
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

    // The items, in display order; record i of the list describes item i.
    const QList<ImageFile>& images() const { return mImages; }
    qint64 indexAtPath(const QString& path) const;
    bool hasImage(const QString& path) const { return indexAtPath(path) >= 0; }
    // Adds the item and its record at the insertion point (which then moves
    // behind them), or at the end without one.
    void addImageFile(const ImageFile& item, const PicData& record);
    void removeImageFile(const QString& path);
    void removeAllImages();
    // The insertion point of the next items; -1 appends. A point beyond the
    // items is the end.
    void setDropDest(qint64 index, bool drawIndication);
    qint64 dropDest() const { return mDropDest; }

private:
    PicView* mPicView = nullptr;
    qint64 mHilitedIndex = -1;
    QList<ImageFile> mImages;
    qint64 mDropDest = -1;
    bool mDrawDestIndication = true;
};
