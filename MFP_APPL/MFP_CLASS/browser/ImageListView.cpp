/*
 * Holds the selected images twice: as ImageFile items for display and as checked PicData records
 * in the Rosterkeep of a picture view. Adding, removing and clearing change both sides, and the
 * path links an item to its record. The view is either one set from outside or the hidden one made
 * by makeOwnList, which also starts a timer that fills in missing thumbnails. Without a view the
 * items still work, but no records are kept.
 */
#include "ImageListView.h"

#include "BrowserController.h"
#include "ImageListAreaMgr.h"
#include "ImageListStrip.h"
#include "LocalizedString.h"
#include "NSImageImporter.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "ThumbnailArea.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>

ImageListView& ImageListView::sharedImageListView()
{
    // Callers get a reference in any case; when the mode names no list they share one static
    // fallback.
    if (ImageListView* current = ImageListAreaMgr::sharedManager().currentListView())
        return *current;
    static ImageListView none;
    return none;
}

ImageListView::ImageListView() = default;

ImageListView::~ImageListView()
{
    mUpdateTimer.cancel();
    releaseOwnList();
}

void ImageListView::makeOwnList()
{
    // Does nothing when the list has its own view already, so it can be called at each request.
    // The view is a widget and needs a QApplication, not just a core application.
    if (mOwnView || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    mOwnView = std::make_unique<PicView>();
    // A new list makes itself the current one; the grid's stays current.
    Rosterkeep* previous = Rosterkeep::currentRosterkeep();
    std::int32_t error = 0;
    mOwnRoster = std::make_unique<Rosterkeep>(0, &error, mOwnView.get());
    Rosterkeep::setCurrentRosterkeep(previous);
    mOwnView->mSetRoster(mOwnRoster.get());
    // A view set earlier through setPicView keeps its place.
    if (!mPicView)
        mPicView = mOwnView.get();
    mUpdateTimer = Timer::scheduled(TimerInterval::kListThumbnailTick, true, [this] { updateThumbnailIdle(); });
}

void ImageListView::releaseOwnList()
{
    if (!mOwnView)
        return;
    // The order matters: the timer stops first, then the pointers to the view and the roster are
    // cleared, and only then are the two destroyed, so that nothing points at a deleted object.
    mUpdateTimer.cancel();
    if (mPicView == mOwnView.get())
        mPicView = nullptr;
    mOwnView->mSetRoster(nullptr);
    mOwnRoster.reset();
    mOwnView.reset();
}

void ImageListView::setPicView(PicView* view)
{
    // Null goes back to the list's own view, which may itself be null. The items are kept; only
    // the highlight is dropped.
    mPicView = view ? view : mOwnView.get();
    mHilitedIndex = -1;
}

// Handles at most one item a call, which keeps each timer tick short. True means an item was
// handled, false that there was nothing to do.
bool ImageListView::updateThumbnailIdle()
{
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    if (!area || (area->type() != 4 && area->type() != 5) || mImages.isEmpty())
        return false;
    for (qint64 i = 0; i < mImages.size(); ++i) {
        ImageFile& item = mImages[i];
        if (!item.thumb.isNull() || area->hasImageInCurrentView(item.path))
            continue;
        // A non-zero result drops the item from the list together with its record. The loop must
        // not go on after that, since the items have moved; the call returns in both cases.
        if (ThumbnailArea::setThumbnailToImageFile(item.path, &item) != 0) {
            removeImageFile(item.path);
            mHilitedIndex = -1;
            BrowserController::sharedBrowserController().updateSelectNum();
        } else if (ImageListStrip* strip = BrowserController::sharedBrowserController().imageListView()) {
            strip->update();
        }
        return true;
    }
    return false;
}

Rosterkeep* ImageListView::rosterkeep() const
{
    return mPicView ? mPicView->mGetRoster() : nullptr;
}

qint64 ImageListView::picNum(const ImageFile& item) const
{
    Rosterkeep* list = rosterkeep();
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block)
        return -1;
    // The records are read only while the block is locked, and the index returned is that of the
    // first record with the item's path.
    const HandleLock<PicData> lock(*block);
    for (std::size_t i = 0; i < lock.size(); ++i) {
        if (lock[i].path == item.path)
            return qint64(i);
    }
    return -1;
}

qint64 ImageListView::imageCount() const
{
    return mImages.size();
}

void ImageListView::setHilitedIndex(qint64 index)
{
    // Anything out of range becomes -1: in a list of five, index 5 clears the highlight.
    mHilitedIndex = index >= 0 && index < imageCount() ? index : -1;
}

QString ImageListView::selectedImagePath() const
{
    // The item's path: a record need not carry its URL.
    if (mHilitedIndex < 0 || mHilitedIndex >= mImages.size())
        return {};
    return mImages[mHilitedIndex].path;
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
        // One factor for both sides keeps the proportions: 400 x 200 gives 3.125 and so 128 x 64.
        // Smaller images are not enlarged, and a very thin one, such as 300 x 1, keeps a side of
        // at least 1 pixel.
        const float scale = std::max(width / 128, height / 128);
        width /= scale;
        height /= scale;
    }
    const QSize size(int(std::max(1.0f, width) + 0.5f), int(std::max(1.0f, height) + 0.5f));
    thumb = image.isNull() ? QImage() : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString ImageFile::tooltip() const
{
    // Only null tips fall back to the size text. Tips that are empty but not null are returned as
    // they are, and the strip then shows no tooltip.
    if (!tips.isNull())
        return tips;
    return LocalizedString(QStringLiteral("IDS_SCAN2_MSG_8")).arg(size.width()).arg(size.height());
}

qint64 ImageListView::indexAtPath(const QString& path) const
{
    for (qint64 i = 0; i < mImages.size(); ++i) {
        if (mImages[i].path == path)
            return i;
    }
    return -1;
}

namespace {

// The tasks take the checked records of the list: a listed picture is a
// checked one, whatever the copy it came from said.
PicData listedCopy(const PicData& record)
{
    PicData listed = record;
    listed.checked = true;
    return listed;
}

} // namespace

void ImageListView::addImageFile(const ImageFile& item, const PicData& record)
{
    Rosterkeep* list = rosterkeep();
    if (mDropDest < 0) {
        mImages.append(item);
        if (list)
            list->addData(listedCopy(record));
        return;
    }
    // The next item of the same drop follows this one.
    const qint64 at = std::min<qint64>(mDropDest, mImages.size());
    mImages.insert(at, item);
    if (list)
        list->insertData(listedCopy(record), std::int32_t(at));
    mDropDest = at + 1;
}

void ImageListView::removeImageFile(const QString& path)
{
    if (Rosterkeep* list = rosterkeep())
        list->deleteData(path);
    // Items are matched by path, so duplicates go in the same call.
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

void ImageListView::validateAllImages()
{
    for (qint64 i = 0; i < mImages.size();) {
        const QString path = mImages[i].path;
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            ++i;
            continue;
        }
        removeImageFile(path);
        // One removal can take out several items with the same path, so the scan starts again from
        // the front. It ends because each removal shortens the list.
        i = 0;
    }
}

void ImageListView::setImagePath(qint64 index, const QString& path)
{
    // Changes the item alone. picNum compares paths, so the record needs the same path, which
    // updatePicData can give it.
    if (index >= 0 && index < mImages.size() && !path.isNull())
        mImages[index].path = path;
}

void ImageListView::setImageTips(qint64 index, const QString& tips)
{
    if (index >= 0 && index < mImages.size())
        mImages[index].tips = tips;
}

void ImageListView::setDropDest(qint64 index, bool drawIndication)
{
    // A negative index is kept and means that new items are appended; one past the end is limited,
    // so 9 in a list of five becomes 5.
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
            // The record is replaced in place and keeps its position; the new one may carry a
            // different path.
            listed = listedCopy(record);
            break;
        }
    }
}

bool ImageListView::updateImageFile(const QString& path, const QImage& image)
{
    const qint64 index = indexAtPath(path);
    if (index < 0)
        return false;
    ImageFile& item = mImages[index];
    // The text takes the size of the image passed in, before setThumb scales it down. Once set it
    // is not null, so later updates leave it alone.
    if (item.tips.isNull())
        item.tips = LocalizedString(QStringLiteral("IDS_SCAN2_MSG_8")).arg(image.width()).arg(image.height());
    item.setThumb(image);
    // Only the exact lower-case extension marks a PDF here.
    if (item.pdfType == 0 && QFileInfo(path).suffix() == QLatin1String("pdf") && QFileInfo(path).isFile())
        item.pdfType = NSImageImporter::getPDFNumOfPagesNA(path) == 1 ? 1 : 2;
    return true;
}
