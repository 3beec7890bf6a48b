/*
 * Holds the browser's picture panels and passes requests from the trees and the task buttons to
 * the panel now shown. A tree request first checks that the panel is of the right class, then
 * leaves the search results if they are showing, and only then jumps, so the jump acts on the
 * restored tab. Task keys are handled in two places: one decides whether a task is offered, the
 * other maps the key to a controller method. The static helpers for keys, titles and tool tips
 * read the shared area and the global launcher, so they answer even when neither exists.
 */
#include "ThumbnailArea.h"

#include "CoreAccess.h"
#include "BrowserViewModes.h"
#include "CIntakery.h"
#include "Handle.h"
#include "SelectedImageList.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "NSImageImporter.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "Startwick.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPicViewControl_MEMCARD.h"
#include "mfpPicViewManage.h"
#include "mfpUtil.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <typeinfo>

namespace {

// The area made last is the shared one; the pointer becomes null when that widget is destroyed.
QPointer<ThumbnailArea> sharedArea;

// Co-application codes.
constexpr int kApplPhotoPrint = 1;
constexpr int kApplDiscPrint = 2;
constexpr int kApplRetouch = 3;
constexpr int kApplOcr = 4;
constexpr int kApplPdf = 8;

// Without a launcher no application counts as available; with one, both of its checks must pass.
bool applAvailable(int code)
{
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    return launcher && launcher->enableAppl(code) && launcher->existAppl(code);
}

QString applName(int code)
{
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    return launcher ? launcher->getLaunchAppl_Code2InstallName(code) : QString();
}

using TaskMethod = void (mfpPicViewControl::*)(QWidget*);

struct Task {
    const char* key;
    TaskMethod method;
};

// The keys must match the action keys in the task lists. A new task needs an entry here and a
// branch in enableTaskForKey, which refuses keys it does not know.
const Task kTasks[] = {
    {"save_PC", &mfpPicViewControl::mAct_TgtSelect_Save_PC},
    {"save_PDF", &mfpPicViewControl::mAct_TgtSelect_Save_PDF},
    {"print_Reprint", &mfpPicViewControl::mAct_TgtSelect_Print_Yaki},
    {"print_CDR", &mfpPicViewControl::mAct_TgtSelect_Print_CDR},
    {"send_Mail", &mfpPicViewControl::mAct_TgtSelect_Send_Mail},
    {"edit_Retouch", &mfpPicViewControl::mAct_TgtSelect_Edit_Retouch},
    {"edit_Edit", &mfpPicViewControl::mAct_TgtSelect_Edit_Edit},
    {"edit_OCR", &mfpPicViewControl::mAct_TgtSelect_Edit_OCR},
    {"edit_PDF", &mfpPicViewControl::mAct_TgtSelect_Edit_PDF},
    {"print_Album", &mfpPicViewControl::mAct_TgtSelect_Print_Album},
    {"edit_mendpix", &mfpPicViewControl::mAct_TgtSelect_Edit_Correct},
};

mfpPicViewControl* currentController()
{
    return mfpPicViewManage::registered() ? mfpPicViewManage::registered()->mGetCurrentViewController() : nullptr;
}

} // namespace


ThumbnailArea::ThumbnailArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ThumbnailArea"));
    setAutoFillBackground(true);
    sharedArea = this;
}

ThumbnailArea::~ThumbnailArea() = default;

ThumbnailArea* ThumbnailArea::sharedThumbnailArea()
{
    return sharedArea;
}

// The new type is stored only after the media mode has changed. On an unknown type or a refused
// change the old type stays and false is returned.
bool ThumbnailArea::setType(std::int32_t type)
{
    const auto media = BrowserViewModes::mediaModeForThumbnailType(type);
    if (!media || !CoreAccess::current().changeMediaMode(media->first, media->second))
        return false;
    mType = type;
    executeView();
    return true;
}

bool ThumbnailArea::enableMemcard()
{
    return BrowserViewModes::currentSources().memCards > 0;
}

void ThumbnailArea::executeView()
{
    // Panels are whole views of the pane; the tool bar and the grid inside
    // a panel lay themselves out from the panel's size.
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        // Dialogs parented to this widget are windows of their own and must keep their size;
        // children that are not widgets are skipped by the cast.
        if (view && !view->isWindow())
            view->setGeometry(rect());
    }
}

void ThumbnailArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    executeView();
}

namespace {

// The current panel when it is exactly of class T.
template <typename T>
T* currentPanel()
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    mfpPicViewControl* current = manager ? manager->mGetCurrentViewController() : nullptr;
    // The null test must come first, since typeid on a null pointer's target throws. A panel of a
    // class derived from T does not match, unlike with dynamic_cast.
    return current && typeid(*current) == typeid(T) ? static_cast<T*>(current) : nullptr;
}

std::int32_t number(const QString& text)
{
    // Text that is not a number gives 0, so an empty month or day reaches the panel as 0.
    return text.toInt();
}

} // namespace

// Sub-type 3 is the search results, and mLastSubType keeps the tab to return to. Going from 2 to 3
// stores 2; setting 3 again leaves that 2 in place, so a second search does not lose the way back.
void ThumbnailArea::setSubType(std::int32_t subType)
{
    if (subType == 3) {
        if (mSubType != 3)
            mLastSubType = mSubType;
    } else {
        mLastSubType = subType;
    }
    mSubType = subType;
}

// The tab is stored even when another kind of panel is showing. For the disk panel both flags are
// set before the set-up call that follows them.
void ThumbnailArea::changeBrowserTab(std::int32_t tab)
{
    setSubType(tab);
    if (auto* disk = currentPanel<mfpPicViewControl_DISK>()) {
        disk->mSetSelectFirstItemFlag(true);
        if (mfpPicViewManage::registered())
            mfpPicViewManage::registered()->mSetModeChange(true);
        disk->mInitialySetUp();
    }
}

// Back to `tab` from the search results; the trees keep their rows.
static void leaveSearch(ThumbnailArea* area, mfpPicViewControl_DISK* disk, std::int32_t tab)
{
    if (area->subType() != 3)
        return;
    // The setter returns the former value, which is put back after the tab change, so the flag is
    // off only for this one switch.
    const bool previous = disk->setInitFolderTree(false);
    area->changeBrowserTab(tab);
    disk->setInitFolderTree(previous);
}

void ThumbnailArea::changeDirectory(const QString& path)
{
    auto* disk = currentPanel<mfpPicViewControl_DISK>();
    if (!disk)
        return;
    // A folder change returns to the tab that was in use before the search, while the date and
    // category jumps go to tab 0 and the history jump to tab 2.
    leaveSearch(this, disk, mLastSubType);
    disk->mAct_ChangeDirectory(path);
}

void ThumbnailArea::myBoxItemSelected(const QString& year, const QString& month, const QString& day)
{
    auto* disk = currentPanel<mfpPicViewControl_DISK>();
    if (!disk)
        return;
    leaveSearch(this, disk, 0);
    disk->mAct_JumpToDate(number(year), number(month), number(day));
}

void ThumbnailArea::myBoxItemSelectedByIDXCategory(std::int32_t code)
{
    auto* disk = currentPanel<mfpPicViewControl_DISK>();
    if (!disk)
        return;
    leaveSearch(this, disk, 0);
    disk->mAct_JumpToIDXCategory(code);
}

void ThumbnailArea::historyItemSelected(const QString& type, const QString& source, const QString& date)
{
    auto* disk = currentPanel<mfpPicViewControl_DISK>();
    if (!disk)
        return;
    leaveSearch(this, disk, 2);
    disk->mAct_JumpToHistory(type, source, date);
}

void ThumbnailArea::memCardItemSelected(const QString& year, const QString& month, const QString& day)
{
    // Other panels ignore the request. There is no search to leave first here, unlike in the disk
    // panel's jumps.
    if (auto* card = currentPanel<mfpPicViewControl_MEMCARD>())
        card->mAct_JumpToDate(number(year), number(month), number(day));
}

// No current list, or a list whose parent view is not a picture grid, counts as having no data.
bool ThumbnailArea::isHasData() const
{
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    auto* grid = list ? dynamic_cast<mfpPicView*>(list->parentView()) : nullptr;
    return grid && grid->mGetNumOfItem() > 0;
}

// Answers true when there is no grid or no picture data to look through; false means that the
// records were searched without a match. An empty path matches no record.
bool ThumbnailArea::hasImageInCurrentView(const QString& path) const
{
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    auto* grid = list ? dynamic_cast<mfpPicView*>(list->parentView()) : nullptr;
    if (!grid)
        return true;
    Handle<PicData>* block = list->getPicDataH();
    if (!block)
        return true;
    CIntakery* cache = grid->mGetStorageCache();
    // The lock lasts until the function returns, so the records stay locked for the whole search.
    const HandleLock<PicData> lock(*block);
    for (const PicData& record : lock.records()) {
        QString listed = record.path;
        // A record may carry no path of its own; its file is then looked up in the grid's storage
        // cache, where only indexes above 0 are asked for. A lookup that fails skips that record
        // and the search goes on.
        if (listed.isEmpty() && cache && record.cacheIndex > 0) {
            QUrl url;
            if (cache->GetFileURLAt(&url, std::int32_t(record.cacheIndex)) != 0)
                continue;
            listed = url.toLocalFile();
        }
        if (!listed.isEmpty() && listed == path)
            return true;
    }
    return false;
}

// Returns the importer's status when it fails and leaves the item untouched. Zero is also the
// answer for an empty path or a null item, so it does not prove that a thumbnail was set.
std::int32_t ThumbnailArea::setThumbnailToImageFile(const QString& path, ImageFile* item)
{
    const QUrl url = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    if (!url.isValid() || !item)
        return 0;
    QImage thumbnail;
    const auto status = NSImageImporter::getNSImageThumbnailFromURL(url, &thumbnail);
    if (status != 0)
        return std::int32_t(status);
    item->setThumb(thumbnail);
    // The page count is read only while the type is still 0, so a known type is kept. One page
    // gives 1, any other result gives 2.
    if (QFileInfo(path).suffix() == QLatin1String("pdf") && item->pdfType == 0)
        item->pdfType = NSImageImporter::getPDFNumOfPagesNA(path) == 1 ? 1 : 2;
    return 0;
}

// Runs the first entry with this key on the current controller, with this widget as the argument.
// An unknown key or a missing controller does nothing, and whether the task is offered is not
// checked again here.
void ThumbnailArea::taskAction(const QString& actionKey)
{
    mfpPicViewControl* controller = currentController();
    if (!controller)
        return;
    for (const Task& task : kTasks) {
        if (actionKey == QLatin1String(task.key)) {
            (controller->*task.method)(this);
            return;
        }
    }
}

bool ThumbnailArea::enableTaskForKey(const QString& key)
{
    const ThumbnailArea* area = sharedThumbnailArea();
    // With no shared area the task is offered; otherwise only type 4 withholds it.
    if (key == QLatin1String("save_PC"))
        return !area || area->type() != 4;
    if (key == QLatin1String("save_PDF") || key == QLatin1String("print_Reprint") || key == QLatin1String("send_Mail")
        || key == QLatin1String("edit_mendpix"))
        return true;
    if (key == QLatin1String("print_CDR"))
        return applAvailable(kApplDiscPrint);
    if (key == QLatin1String("edit_Retouch"))
        return applAvailable(kApplRetouch);
    if (key == QLatin1String("edit_OCR"))
        return applAvailable(kApplOcr);
    // Having the application is not enough: the media mode must also be the memory card or the
    // computer.
    if (key == QLatin1String("edit_PDF"))
        return (gMFPGlobal.mediaMode == MediaMode::MemoryCard || gMFPGlobal.mediaMode == MediaMode::Computer)
            && applAvailable(kApplPdf);
    if (key == QLatin1String("print_Album"))
        return applAvailable(kApplPhotoPrint);
    return false;
}

QString ThumbnailArea::taskTitleString(const QString& titleKey, const QString&)
{
    return LocalizedString(titleKey);
}

// Fills the place in the text with the name of the application that does the work. Keys without a
// branch get their text unchanged.
QString ThumbnailArea::taskTooltipString(const QString& tipsKey, const QString& actionKey)
{
    const QString text = LocalizedString(tipsKey);
    // This task is offered even when its application is not available, so the tip needs a
    // substitute text for that case.
    if (actionKey == QLatin1String("print_Reprint")) {
        return applAvailable(kApplPhotoPrint) ? text.arg(applName(kApplPhotoPrint))
                                              : text.arg(LocalizedString(QStringLiteral("IDS_GOAL1_MSG_8")));
    }
    if (actionKey == QLatin1String("print_CDR"))
        return text.arg(applName(kApplDiscPrint));
    if (actionKey == QLatin1String("edit_Retouch"))
        return text.arg(applName(kApplRetouch));
    if (actionKey == QLatin1String("edit_OCR"))
        return text.arg(applName(kApplOcr));
    if (actionKey == QLatin1String("print_Album"))
        return text.arg(applName(kApplPhotoPrint));
    if (actionKey == QLatin1String("edit_PDF")) {
        // The name comes from whatever opens PDF files rather than from the launcher, with a
        // general text when none is found.
        const QString opener = mfp_Util_GetAppNameByExtention(QStringLiteral("pdf"));
        return text.arg(opener.isEmpty() ? LocalizedString(QStringLiteral("IDS_GOAL2_MSG_11")) : opener);
    }
    return text;
}
