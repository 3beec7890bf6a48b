#pragma once

// The current selected-image list: the pictures the user collected for a
// task, held in the picture list of one picture view. The strip that shows
// it comes with the main window, which gives it its view with setPicView;
// until then there is no view and the list is empty. Main thread only.

#include <QString>

#include <cstdint>

class PicView;
class Rosterkeep;
struct PicData;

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

private:
    PicView* mPicView = nullptr;
    qint64 mHilitedIndex = -1;
};
