#include "ImageListView.h"

#include "PicView.h"
#include "Rosterkeep.h"

ImageListView& ImageListView::sharedImageListView()
{
    static ImageListView list;
    return list;
}

void ImageListView::setPicView(PicView* view)
{
    mPicView = view;
    mHilitedIndex = -1;
}

Rosterkeep* ImageListView::rosterkeep() const
{
    return mPicView ? mPicView->mGetRoster() : nullptr;
}

qint64 ImageListView::imageCount() const
{
    const Rosterkeep* list = rosterkeep();
    return list ? list->numOfItems() : 0;
}

void ImageListView::setHilitedIndex(qint64 index)
{
    mHilitedIndex = index >= 0 && index < imageCount() ? index : -1;
}

QString ImageListView::selectedImagePath() const
{
    Rosterkeep* list = rosterkeep();
    if (!list || mHilitedIndex < 0)
        return {};
    return list->path(mHilitedIndex, true);
}

void ImageListView::removeSelectedImages()
{
    const QString path = selectedImagePath();
    if (path.isEmpty())
        return;
    rosterkeep()->deleteData(path);
    mHilitedIndex = -1;
}

void ImageListView::updatePicData(const QString& path, const PicData& record)
{
    Rosterkeep* list = rosterkeep();
    if (!list || path.isEmpty())
        return;
    Handle<PicData>* block = list->getPicDataH();
    if (!block)
        return;
    const HandleLock<PicData> lock(*block);
    for (PicData& listed : lock.records()) {
        if (listed.path == path) {
            listed = record;
            break;
        }
    }
}
