/*
 * Holds the two page tables and the photo preview, and keeps one of the tables filled. Switching
 * tabs hands the page cells to the table about to be shown, or loads _files into it when there are
 * none to hand over. Page commands go to the table that currentPageView returns and do nothing
 * when it is null. Selection changes come back through changedImageSelection, which updates the
 * photo and _files and then notifies the window.
 */
#include "MFPPDFEditTabView.h"

#include "MFPPDFEditPhotoView.h"
#include "NotificationCenter.h"
#include "WDCImagePage.h"
#include "WDCImagePageTableView.h"

#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr QSizeF kPageCellSize { 102, 144 };
constexpr float kPageCellMargin = 6;

} // namespace

MFPPDFEditTabView::MFPPDFEditTabView(QWidget* parent)
    : QStackedWidget(parent)
{
    // The tabs are added in index order, 0 thumbnails and 1 preview, as tableOfTab and
    // setCurrentIndex expect.
    oThumbnailPageView = new WDCImagePageTableView(false, true);
    oThumbnailPageView->setObjectName(QStringLiteral("thumbnailPageView"));
    addWidget(oThumbnailPageView);

    auto* previewTab = new QSplitter(Qt::Vertical);
    oPreviewPageView = new WDCImagePageTableView(true, false);
    oPreviewPageView->setObjectName(QStringLiteral("previewPageView"));
    oPreviewPageView->setMinimumHeight(int(kPageCellSize.height()) + 20);
    oPhotoScroll = new QScrollArea;
    oPhotoScroll->setObjectName(QStringLiteral("photoScroll"));
    oPhotoView = new MFPPDFEditPhotoView(*oPhotoScroll);
    oPhotoView->setObjectName(QStringLiteral("photoView"));
    oPhotoView->setTableView(oPreviewPageView);
    previewTab->addWidget(oPreviewPageView);
    previewTab->addWidget(oPhotoScroll);
    previewTab->setStretchFactor(1, 1);
    addWidget(previewTab);
}

MFPPDFEditTabView::~MFPPDFEditTabView() = default;

WDCImagePageTableView* MFPPDFEditTabView::tableOfTab(std::int32_t index) const
{
    return index == 0 ? oThumbnailPageView : index == 1 ? oPreviewPageView : nullptr;
}

WDCImagePageTableView* MFPPDFEditTabView::currentPageView() const
{
    return tableOfTab(_selectedIndex);
}

void MFPPDFEditTabView::initContents()
{
    _files.clear();
    oThumbnailPageView->removeAllCells();
    oPreviewPageView->removeAllCells();
}

void MFPPDFEditTabView::selectTabViewItemAtIndex(std::int32_t index)
{
    // Set first, so that changedImageSelection accepts the target table and ignores the other one.
    // An index other than 0 or 1 is stored too, and currentPageView then gives null.
    _selectedIndex = index;
    if (index != 0 && index != 1)
        return;
    WDCImagePageTableView* target = tableOfTab(index);
    WDCImagePageTableView* other = tableOfTab(1 - index);
    if (index == 1) {
        oPhotoView->setTableView(target);
    } else {
        target->setDoubleClickAction(
            [this](WDCTableView&) {
                if (_doubleClick)
                    _doubleClick();
            },
            this);
    }
    target->setCellSize(kPageCellSize, kPageCellMargin);
    target->setTarget(this, [this](WDCTableView& table) {
        changedImageSelection(static_cast<WDCImagePageTableView&>(table));
    });
    setCurrentIndex(index);
    // Existing cells are handed over together with the focused index instead of loading the files
    // again. When the other table is empty the target loads _files; reloadFiles reaches that
    // branch by clearing both tables first.
    if (other->numOfCells() > 0) {
        const std::int32_t focused = other->selectedCellIndex();
        target->setImagePageCells(other->imagePageCells());
        target->selectCellAtIndex(focused);
    } else {
        target->setFiles(_files);
    }
    // Emptied only after the hand-over. The next switch takes its pages from whichever table has
    // cells, so just one may keep them.
    other->removeAllCells();
    changedImageSelection(*target);
}

void MFPPDFEditTabView::selectPageAtIndex(std::int32_t index)
{
    WDCImagePageTableView* table = currentPageView();
    if (!table)
        return;
    const CellPosition position = table->index2cell(index);
    // An index without a cell, as in an empty table, does nothing.
    if (table->isValidCell(position))
        table->cellClicked(position);
}

void MFPPDFEditTabView::reloadFiles(const QStringList& files)
{
    oThumbnailPageView->removeAllCells();
    oPreviewPageView->removeAllCells();
    // Stored after the clearing, since changedImageSelection replaces _files with the table's own
    // list.
    _files = files;
    selectTabViewItemAtIndex(_selectedIndex);
}

QList<std::shared_ptr<WDCImagePage>> MFPPDFEditTabView::selectedPages() const
{
    const WDCImagePageTableView* table = currentPageView();
    return table ? table->selectedImagePages() : QList<std::shared_ptr<WDCImagePage>>();
}

QList<std::shared_ptr<WDCImagePage>> MFPPDFEditTabView::allPages() const
{
    const WDCImagePageTableView* table = currentPageView();
    return table ? table->imagePages() : QList<std::shared_ptr<WDCImagePage>>();
}

void MFPPDFEditTabView::setNeedsRotate(bool right)
{
    if (WDCImagePageTableView* table = currentPageView())
        table->setSelectedCellRotate(right);
}

bool MFPPDFEditTabView::canImagesMoveToFirst() const
{
    const WDCImagePageTableView* table = currentPageView();
    return table && table->indexOfTopSelectedCell() > 0;
}

bool MFPPDFEditTabView::canImagesMoveToPrevious() const
{
    return canImagesMoveToFirst();
}

bool MFPPDFEditTabView::canImagesMoveToNext() const
{
    const WDCImagePageTableView* table = currentPageView();
    if (!table)
        return false;
    // -1 means that nothing is selected.
    const std::int32_t last = table->indexOfLastSelectedCell();
    return last != -1 && last < table->numOfCells() - 1;
}

bool MFPPDFEditTabView::canImagesMoveToLast() const
{
    return canImagesMoveToNext();
}

void MFPPDFEditTabView::moveImagesToFirst()
{
    if (canImagesMoveToFirst())
        currentPageView()->insertSelectedCellsTo(0);
}

void MFPPDFEditTabView::moveImagesToPrevious()
{
    if (canImagesMoveToPrevious())
        currentPageView()->insertSelectedCellsTo(currentPageView()->indexOfTopSelectedCell() - 1);
}

void MFPPDFEditTabView::moveImagesToNext()
{
    // The index names a gap in the order before the move. With B selected in A B C D, last is 1
    // and gap 3 lies before D, which gives A C B D. canImagesMoveToNext keeps last + 2 within
    // numOfCells().
    if (canImagesMoveToNext())
        currentPageView()->insertSelectedCellsTo(currentPageView()->indexOfLastSelectedCell() + 2);
}

void MFPPDFEditTabView::moveImagesToLast()
{
    if (canImagesMoveToLast())
        currentPageView()->insertSelectedCellsTo(currentPageView()->numOfCells());
}

bool MFPPDFEditTabView::canSaveSelectedImages() const
{
    const WDCImagePageTableView* table = currentPageView();
    return table && table->areSelectedCellsValid();
}

bool MFPPDFEditTabView::hasSavableImages() const
{
    const WDCImagePageTableView* table = currentPageView();
    return table && table->numOfValidImages() > 0;
}

bool MFPPDFEditTabView::setPhotoZoom(bool zoomIn)
{
    return zoomIn ? oPhotoView->setZoomIn() : oPhotoView->setZoomOut();
}

bool MFPPDFEditTabView::isZoomAvailable(bool zoomIn) const
{
    return oPhotoView->isZoomAvailable(zoomIn);
}

void MFPPDFEditTabView::setPhotoFit(bool fit)
{
    oPhotoView->setPhotoFit(fit);
}

void MFPPDFEditTabView::changedImageSelection(WDCImagePageTableView& table)
{
    // The hidden table can report here too while cells change hands; its selection must not reach
    // the window.
    if (&table != currentPageView())
        return;
    const auto info = table.selectionInfo();
    // The photo is set before the notification is posted, because the window's handler asks the
    // photo view which zoom steps are available.
    if (_selectedIndex == 1 && info)
        oPhotoView->setFilePath(info->path);
    // Keeps files() in step with what the table holds now, for the next load and for the window's
    // checks.
    _files = table.files();
    QVariantMap userInfo;
    if (info) {
        userInfo.insert(QStringLiteral("path"), info->path);
        userInfo.insert(QStringLiteral("numImages"), info->numImages);
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kPDFEditSelectImage), this, userInfo);
    oPhotoView->redraw();
}
