/*
 * Keeps the three selected-image lists, makes each one when it is first asked for, and remembers
 * which is current. A request also gives the list its own hidden view while an application object
 * exists, and the first such request registers the routine that drops those views when the
 * application ends.
 */
#include "ImageListAreaMgr.h"

#include "ImageListView.h"

#include <QCoreApplication>

namespace {

// The lists' hidden views are widgets: they go with the application, not
// with the static manager after it.
void releaseLists()
{
    ImageListAreaMgr::sharedManager().releaseLists();
}

} // namespace

ImageListAreaMgr& ImageListAreaMgr::sharedManager()
{
    static ImageListAreaMgr manager;
    return manager;
}

void ImageListAreaMgr::releaseLists()
{
    // Set before the lists are emptied, so that a later listView call still returns its list but
    // builds no new widget while the application goes down.
    mReleased = true;
    for (std::unique_ptr<ImageListView>& list : mLists) {
        if (list)
            list->releaseOwnList();
    }
}

ImageListAreaMgr::ImageListAreaMgr() = default;
ImageListAreaMgr::~ImageListAreaMgr() = default;

ImageListView* ImageListAreaMgr::listView(std::int32_t index)
{
    if (index < 0 || index >= std::int32_t(mLists.size()))
        return nullptr;
    std::unique_ptr<ImageListView>& list = mLists[std::size_t(index)];
    if (!list)
        list = std::make_unique<ImageListView>();
    if (!mReleased && QCoreApplication::instance()) {
        if (!mPostRoutineAdded) {
            qAddPostRoutine(::releaseLists);
            mPostRoutineAdded = true;
        }
        list->makeOwnList();
    }
    return list.get();
}

ImageListView* ImageListAreaMgr::currentListView()
{
    return listView(mMode);
}

void ImageListAreaMgr::show(std::int32_t index)
{
    mMode = index;
    mVisible = true;
}

void ImageListAreaMgr::hide()
{
    mVisible = false;
}

void ImageListAreaMgr::unselect()
{
    // A mode outside 0 to 2 gives no list, and then nothing happens.
    if (ImageListView* list = currentListView())
        list->setHilitedIndex(-1);
}

qint64 ImageListAreaMgr::imageCount()
{
    ImageListView* list = currentListView();
    return list ? list->imageCount() : 0;
}
