// The grid's creation, its set-up per mode and its content: the list from a
// storage cache, found files, clearing.

#include "mfpPicView.h"

#include "CIntakery.h"
#include "ImageNamed.h"
#include "MFPGlobalRecord.h"
#include "MainThread.h"
#include "MFPPCInfoManager.h"
#include "Rosterkeep.h"
#include "ThumbnailReader.h"
#include "Timer.h"
#include "Wiring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>

namespace {

Wiring<mfpPicView>& gridWiring()
{
    static Wiring<mfpPicView> wiring;
    return wiring;
}

} // namespace

mfpPicView::mfpPicView(QWidget* parent) : PicView(parent), mReader(std::make_unique<ThumbnailReader>())
{
    mContentViewSize = size();
    // Sets the base item sizes that the column counts are later divided by; the width starts at 0.
    mExe_SetViewPartBaseSize();
    mCheckBox_None = imageNamed(QStringLiteral("CheckBox_None.tif"));
    mCheckBox_None_Dimmed = imageNamed(QStringLiteral("CheckBox_None_Dimmed.tif"));
    mCheckBox_Selected = imageNamed(QStringLiteral("CheckBox_Selected.tif"));
    mCheckBox_Selected_Dimmed = imageNamed(QStringLiteral("CheckBox_Selected_Dimmed.tif"));
    mCheckBox_SF_None = imageNamed(QStringLiteral("CheckBox_SF_None.tif"));
    mCheckBox_SF_None_Dimmed = imageNamed(QStringLiteral("CheckBox_SF_None_Dimmed.tif"));
    mCheckBox_SF_Selected = imageNamed(QStringLiteral("CheckBox_SF_Selected.tif"));
    mCheckBox_SF_Selected_Dimmed = imageNamed(QStringLiteral("CheckBox_SF_Selected_Dimmed.tif"));
    mPreparePicIcon = imageNamed(QStringLiteral("prepare.tif"));
    mInvalidPicIcon = imageNamed(QStringLiteral("InvalidPic.tif"));
    mPDF0Icon = imageNamed(QStringLiteral("PdfIcon0.tif"));
    mPDF1Icon = imageNamed(QStringLiteral("PdfIcon1.tif"));
    mPDF2Icon = imageNamed(QStringLiteral("PdfIcon2.tif"));
    const auto frameSet = [](int number, QImage* frame, QImage* back, QImage* select) {
        *frame = imageNamed(QStringLiteral("picFrame_%1.tif").arg(number));
        *back = imageNamed(QStringLiteral("SelectBack_%1.tif").arg(number));
        *select = imageNamed(QStringLiteral("SelectFrame_%1.tif").arg(number));
    };
    frameSet(8, &mStdFrame8, &mSelectBack8, &mSelectFrame8);
    frameSet(5, &mStdFrame5, &mSelectBack5, &mSelectFrame5);
    frameSet(4, &mStdFrame4, &mSelectBack4, &mSelectFrame4);
    frameSet(3, &mStdFrame3, &mSelectBack3, &mSelectFrame3);
    frameSet(2, &mStdFrame2, &mSelectBack2, &mSelectFrame2);
    // Taken from a loaded image, so it has to follow the imageNamed() calls above.
    mCheckBox_Size = mCheckBox_None.size();
    mNameTitleFont = QApplication::font();
    mNameTitleFont.setPixelSize(10);
    mNumOfListHori = 1;
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so the drawing code has to cover the
    // whole dirty area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    mMakeMenu();
    gridWiring().wire(*this);
    // The picture a tick picked shows as soon as it is read.
    mReader->setOnRead([view = QPointer<mfpPicView>(this)](qint64, quint32 age) {
        // The callback arrives on a pool thread, so the grid is touched only after the hop to the
        // main thread. There the QPointer tells whether the grid still exists, and the age whether
        // its list is still the one read for: a read of age 4 is ignored once mListAge is 5.
        MainThread::post([view, age] {
            if (view && age == view->mListAge)
                view->applyReadRequest();
        });
    });
}

mfpPicView::~mfpPicView()
{
    delete _nameChangeField.data();
    if (mRequestTimer)
        mRequestTimer->cancel();
    // Jobs use the storage cache and the reader, so they end before the rows and the list are
    // released.
    mReader->waitForDone();
    clearRows();
    releaseRoster();
}

// mRoster points to the list that mOwnRoster owns, so both are cleared together; otherwise mRoster
// would dangle.
void mfpPicView::releaseRoster()
{
    mOwnRoster.reset();
    mRoster = nullptr;
}

// Grouping goes back to none for every mode. The cache and entry count matter just for the card
// and disk modes; an unknown mode is stored but sets up nothing.
void mfpPicView::mInitPicData(std::int32_t mode, CIntakery* cacheObj, qint64 entry)
{
    mMode = mode;
    mInvalidCacheCheckIndex = 0;
    mSeparateMode = 0;
    switch (mode) {
    case kModeBook:
        mInitPicData_BOOK();
        break;
    case kModeFilm:
        mInitPicData_FILM();
        break;
    case kModeMemCard:
    case kModeDisk:
        mInitPicData_FromCCacheDB(cacheObj, entry);
        break;
    default:
        break;
    }
}

// Fits an empty page grid to the visible area. It leaves the list and rows alone, so a caller that
// changes content clears them itself.
void mfpPicView::mInitPicData_BOOK()
{
    const QSizeF visible = enclosingScrollView() ? visibleDocumentRect().size() : mContentViewSize;
    resize(visible.toSize());
    scrollToPoint(0);
    refreshVisibleBounds();
    mContentViewSize = size();
    mExe_SetViewPartBaseSize();
    // The fraction is cut off: a width of 620 with items 150 wide gives 4 columns. A width of 100
    // gives 0, which is raised to 1 so that a row can hold something.
    mNumOfListHori = std::clamp(std::int32_t(mGetWidthInPictArea() / float(mSELECTFRAME_BASE_WIDTH)), 1,
        ViewKeepRow::kMaxColumns);
    mSplit1Size = QSizeF(mSELECTFRAME_BASE_WIDTH, mSELECTFRAME_BASE_HEIGHT);
    mMaxPicSize = QSizeF(mSELECTFRAME_BASE_PIC_WIDTH, mSELECTFRAME_BASE_PIC_HEIGHT);
}

void mfpPicView::mInitPicData_FILM()
{
    mInitPicData_BOOK();
}

// Replaces the grid's content with the entries of a cache. The order matters: old rows go first,
// running reads end before the cache pointer changes, the list is built from the entry count, and
// the rows are laid out from that list. A null cache leaves the grid as it was.
void mfpPicView::mInitPicData_FromCCacheDB(CIntakery* cacheObj, qint64 entry)
{
    if (!cacheObj)
        return;
    mExe_SetViewPartBaseSize();
    const auto columns = std::int32_t(mGetWidthInPictArea() / float(mSELECTFRAME_BASE_WIDTH));
    const std::int32_t bounded = std::clamp(columns, 1, ViewKeepRow::kMaxColumns);
    if (bounded != mNumOfListHori || mNumOfListHori == 0)
        mNumOfListHori = bounded;
    clearRows();
    // Reads still running use the cache being replaced.
    mReader->waitForDone();
    mStorageCache = cacheObj;
    mNumOEntry = entry;
    mAnalyzePics_FromStrage();
    const float height = mMakePlainRows();
    const QRectF visible = visibleDocumentRect();
    // The grid is at least as high as the visible part: content 300 high in a view of 500 gives a
    // grid of 500.
    resize(int(visible.width()), int(std::max<qreal>(height, visible.height())));
    mContentViewSize = size();
    // y grows upwards, so the full height means the top; scrollToPoint() limits it to the highest
    // valid position.
    scrollToPoint(this->height());
    refreshVisibleBounds();
}

void mfpPicView::mAnalyzePics_FromStrage()
{
    releaseRoster();
    std::int32_t status = 0;
    // The list takes a 32-bit count, so a negative entry count becomes 0 and a larger one is cut
    // to INT32_MAX.
    mOwnRoster = std::make_unique<Rosterkeep>(std::int32_t(std::clamp<qint64>(mNumOEntry, 0, INT32_MAX)), &status, this);
    mRoster = mOwnRoster.get();
}

void mfpPicView::reLoadRoster()
{
    if (!mRoster)
        return;
    mRoster->setParentView(this);
    Rosterkeep::setCurrentRosterkeep(mRoster);
}

// Makes the trimming button follow the top selected page. It does nothing outside the document and
// film modes or without a selection; a trim rectangle equal to the whole page shows the button as
// not pushed.
void mfpPicView::updatePicViewInfo()
{
    if (gMFPGlobal.mediaMode != MediaMode::Document && gMFPGlobal.mediaMode != MediaMode::Film)
        return;
    const qint64 top = mRoster ? mRoster->selectedTopItem() : -1;
    if (top < 0)
        return;
    const QRectF trim = mRoster->getPicDataH()->values()[std::size_t(top)].trimRect;
    emit trimmingButtonPushRequested(trim != PicData::wholeRect());
}

void mfpPicView::mClearContent()
{
    if (rows()) {
        // The flush comes before clearRows(), while the rows still exist.
        mFlushLineImage();
        clearRows();
    }
    // Raising the list age before the wait makes callbacks from reads that end during it count as
    // outdated. The record states need no reset, since the list is released below.
    dropPendingThumbnailWork(false);
    mRemoveAllToolTips();
    mReader->waitForDone();
    releaseRoster();
    const QRectF visible = visibleDocumentRect();
    resize(visible.size().toSize());
    scrollToPoint(0);
    refreshVisibleBounds();
    mContentViewSize = size();
    mLastSelectedPath.clear();
    mInvalidCacheCheckIndex = 0;
    _scannedDateArray.clear();
}

// Adds paths to the cache and the list, then sorts the grid once for the whole batch. Paths the
// cache refuses are skipped, and the result is false when none was taken or there is no list.
bool mfpPicView::mAddFiles(const QStringList& paths, std::int32_t sortKind,
    const std::vector<std::optional<DateTimeRec>>* told)
{
    if (!mRoster)
        return false;
    // Dates are matched to paths by position, so a list of another length, say 2 dates for 3
    // paths, is ignored and the files are added by path instead.
    if (told && told->size() != std::size_t(paths.size()))
        told = nullptr;
    QVariantList collected;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        if (!mStorageCache)
            continue;
        if (told) {
            // A told entry without a date is skipped, not read from disk.
            const std::optional<DateTimeRec>& date = (*told)[std::size_t(i)];
            if (!date || mStorageCache->AddToldPicture(path, *date) == 0)
                continue;
        } else if (mStorageCache->AddFilePath(path) == 0) {
            continue;
        }
        collected.append(path);
        // Each path is remembered once, however often it is added, so a later
        // mSetLastSearchedFiles() passes no duplicates.
        if (!_lastSearchedSet.contains(path)) {
            _lastSearchedSet.insert(path);
            _lastSearchedFiles.append(path);
        }
    }
    if (mSeparateMode == kSeparateCategory)
        mAddFilesToIDXCategoryContainer(paths);
    if (collected.isEmpty()) {
        update();
        return false;
    }
    mRoster->addSearchedFiles(collected);
    // Painting is held back for 100 ms while the list is sorted and laid out; redraw() turns it on
    // again. If updates are already off, no further timer is started.
    if (updatesEnabled()) {
        setUpdatesEnabled(false);
        Timer::singleShot(100, this, [this] { redraw(); });
    }
    MFPPCInfoManager::setCountStop_class(true);
    mSort(sortKind, false);
    MFPPCInfoManager::setCountStop_class(false);
    return true;
}

// Passes a copy, because mAddFiles() can append to _lastSearchedFiles while it walks its argument.
void mfpPicView::mSetLastSearchedFiles(std::int32_t sortKind)
{
    if (!_lastSearchedFiles.isEmpty())
        mAddFiles(QStringList(_lastSearchedFiles), sortKind);
}

void mfpPicView::redraw()
{
    // Qt ignores update() while updates are disabled, so they are enabled first.
    if (!updatesEnabled())
        setUpdatesEnabled(true);
    update();
}

// The plain grid keeps no categories, so these calls do nothing unless a derived class overrides
// them.
void mfpPicView::mAddFilesToIDXCategoryContainer(const QStringList&) { }
void mfpPicView::mChangeImagesOfIDXCategory(const QStringList&, std::int32_t) { }

// A scroll area's content is a child of its viewport, so the area is two levels up. The last check
// rejects a grid that merely sits in some other child of such an area.
QAbstractScrollArea* mfpPicView::enclosingScrollView() const
{
    QWidget* viewport = parentWidget();
    if (!viewport)
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    return area && area->viewport() == viewport ? area : nullptr;
}

QRectF mfpPicView::visibleDocumentRect() const
{
    const QAbstractScrollArea* area = enclosingScrollView();
    if (!area)
        return QRectF(QPointF(0, 0), QSizeF(size()));
    const QSize viewport = area->viewport()->size();
    const int top = area->verticalScrollBar()->value();
    const int left = area->horizontalScrollBar()->value();
    // Scroll bars count from the top while grid y counts from the bottom. For a grid 1000 high in
    // a viewport of 300, bar value 0 gives y = 700, the top part, and value 700 gives y = 0.
    return QRectF(left, height() - top - viewport.height(), viewport.width(), viewport.height());
}

void mfpPicView::scrollToPoint(qreal y)
{
    QAbstractScrollArea* area = enclosingScrollView();
    if (!area)
        return;
    const qreal highest = std::max<qreal>(0, height() - area->viewport()->height());
    const qreal clipY = std::clamp<qreal>(y, 0, highest);
    // setValue() clamps to the current range, which may still belong to the grid's former height,
    // so the range is set first. With height 1000 and viewport 300, y = 1000 is clamped to 700 and
    // gives bar value 0.
    area->verticalScrollBar()->setRange(0, int(highest));
    area->verticalScrollBar()->setValue(int(highest - clipY));
}

// mVisibleBounds is a stored copy, so it has to be refreshed after a resize or scroll.
void mfpPicView::refreshVisibleBounds()
{
    mVisibleBounds = visibleDocumentRect();
}

void mfpPicView::dropPendingThumbnailWork(bool resetStates)
{
    // Reads already started cannot be called back; the new age makes their results count as
    // outdated.
    ++mListAge;
    mThreadCallBackBusy = false;
    mThreadVisible = 0;
    mThreadInvisible = 0;
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!resetStates || !block)
        return;
    HandleLock<PicData> lock(*block);
    for (PicData& record : lock.records()) {
        // Without the reset these records would still look requested although their requests are
        // void. Records in other load states keep them.
        if (record.loadState == PicData::kWanted || record.loadState == PicData::kQueued)
            record.loadState = PicData::kNotRequested;
    }
}

qint64 mfpPicView::mNumOfReadingThread() const
{
    return mRoster ? mRoster->numOfLoadingItems() : 0;
}

void mfpPicView::mRequireMoreQuality()
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if ((mMode != kModeMemCard && mMode != kModeDisk) || !block)
        return;
    HandleLock<PicData> lock(*block);
    for (PicData& record : lock.records()) {
        // Records already read in the better quality are not marked again.
        if (!(record.qualityFlags & PicData::kQualityRead))
            record.qualityFlags |= PicData::kQualityWanted;
    }
}

QRectF mfpPicView::mGetItemDestRect(qint64 index) const
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    // No list, a negative index or one past the end gives an empty rectangle.
    if (!block || index < 0 || index >= qint64(block->size()))
        return {};
    return block->values()[std::size_t(index)].itemRect;
}

namespace {

// One slot serves all grids. As a QPointer it turns null when the model is destroyed, and both
// view modes then read -1.
QPointer<const ViewModeModel>& viewModesSlot()
{
    static QPointer<const ViewModeModel> slot;
    return slot;
}

} // namespace

void mfpPicView::setViewModes(const ViewModeModel* modes)
{
    viewModesSlot() = modes;
}

void mfpPicView::setWiring(std::function<void(mfpPicView&)> wiring)
{
    // Grids are made with the panels, after the start.
    gridWiring().set(std::move(wiring));
}

std::int32_t mfpPicView::browserViewMode()
{
    const ViewModeModel* modes = viewModesSlot();
    return modes ? modes->viewMode() : -1;
}

std::int32_t mfpPicView::diskViewMode()
{
    const ViewModeModel* modes = viewModesSlot();
    return modes ? modes->diskViewMode() : -1;
}
