#include "ImageListView.h"

#include "PicView.h"
#include "Rosterkeep.h"

#include <algorithm>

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
    return list ? list->numOfItems() : mImages.size();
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
    removeImageFile(path);
    mHilitedIndex = -1;
}

void ImageFile::setThumb(const QImage& image)
{
    float width = float(image.width());
    float height = float(image.height());
    if (width > 128 || height > 128) {
        const float scale = std::max(width / 128, height / 128);
        width /= scale;
        height /= scale;
    }
    const QSize size(int(std::max(1.0f, width) + 0.5f), int(std::max(1.0f, height) + 0.5f));
    thumb = image.isNull() ? QImage() : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

qint64 ImageListView::indexAtPath(const QString& path) const
{
    for (qint64 i = 0; i < mImages.size(); ++i) {
        if (mImages[i].path == path)
            return i;
    }
    return -1;
}

void ImageListView::addImageFile(const ImageFile& item, const PicData& record)
{
    Rosterkeep* list = rosterkeep();
    if (mDropDest < 0) {
        mImages.append(item);
        if (list)
            list->addData(record);
        return;
    }
    // The next item of the same drop follows this one.
    const qint64 at = std::min<qint64>(mDropDest, mImages.size());
    mImages.insert(at, item);
    if (list)
        list->insertData(record, std::int32_t(at));
    mDropDest = at + 1;
}

void ImageListView::removeImageFile(const QString& path)
{
    if (Rosterkeep* list = rosterkeep())
        list->deleteData(path);
    mImages.removeIf([&path](const ImageFile& item) { return item.path == path; });
    if (mHilitedIndex >= mImages.size())
        mHilitedIndex = -1;
}

void ImageListView::removeAllImages()
{
    mImages.clear();
    if (Rosterkeep* list = rosterkeep())
        list->deleteAll();
    mHilitedIndex = -1;
    mDropDest = -1;
}

void ImageListView::setDropDest(qint64 index, bool drawIndication)
{
    mDropDest = index >= 0 && index > mImages.size() ? mImages.size() : index;
    mDrawDestIndication = drawIndication;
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
