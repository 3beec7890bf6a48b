// Thumbnail loading of the save preview strips: a 0.1 s timer looks for the
// first visible cell still waiting and asks for its thumbnail 0.01 s later;
// each strip has at most one request in flight. Cells scrolled away stop
// waiting, loaded cells keep their thumbnail.

#include "mfpSavePDFPreviewController.h"

#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"

#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include "NSImageImporter.h"
#include "PDFSheafUtility.h"

#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr qint64 kLoadingTick = 100;
constexpr qint64 kRequestDelay = 10;

} // namespace

// Does nothing while the timer runs, so repeated calls cannot set up a second one.
void mfpSavePDFPreviewController::startTimer()
{
    if (_timer.isActive())
        return;
    _timer = Timer::scheduled(kLoadingTick, true, this, [this] { firedByTimer(); });
}

// Stops only the ticking. A request already scheduled has its own timer and still runs unless
// cancelRequests cancels it.
void mfpSavePDFPreviewController::stopTimer()
{
    _timer.cancel();
    _timer = TimerHandle();
}

// ---- Marking ---------------------------------------------------------------------------

void mfpSavePDFPreviewController::markVisibleCells(ThumbnailMatrix* matrix)
{
    // The picture strip's cell width serves both strips, so their cells must be equally wide.
    const float cellWidth = float(_previewImageMatrix->cellSize().width());
    // The scroll position measured from the matrix's own left edge. It is negative when the matrix
    // starts to the right of the visible area's edge, and first is then held at 0.
    const float left = float(_previewScrollView->horizontalScrollBar()->value() - matrix->x());
    const int first = std::max(0, static_cast<int>(left / cellWidth));
    // With cells 100 wide, left at 250 and a visible width of 400, first is 2 and last is 6. With
    // left at -300 they are 0 and 1.
    const int last = std::min(matrix->numberOfColumns() - 1, static_cast<int>((left + contentWidth()) / cellWidth));
    for (int column = 0; column < matrix->numberOfColumns(); ++column) {
        mfpSavePDFThumbnailCell* cell = matrix->cellAtColumn(column);
        const std::int32_t state = cell->loadingState();
        if (column >= first && column <= last) {
            // Only idle cells start waiting, so a load under way is not asked for twice and a
            // finished one is not repeated.
            if (state == kThumbnailIdle)
                cell->setLoadingState(kThumbnailWaiting);
        } else if (state != kThumbnailIdle && state != kThumbnailDone) {
            // This also takes in a loading cell. Its request still runs, and when it succeeds the
            // cell becomes done even though it is out of sight.
            cell->setLoadingState(kThumbnailIdle);
        }
    }
}

void mfpSavePDFPreviewController::setWaitingStatusToVisibleCells()
{
    markVisibleCells(_previewImageMatrix);
    if (addViewShown())
        markVisibleCells(_addImageMatrix);
}

// Scrolling and resizing while the dialog is hidden mark nothing, so no thumbnails are made for a
// window nobody sees.
void mfpSavePDFPreviewController::viewBoundsChanged()
{
    if (savePDFDelegate->isVisible())
        setWaitingStatusToVisibleCells();
}

// ---- Starting and stopping ------------------------------------------------------------------

void mfpSavePDFPreviewController::startPreviewThumbnailLoading()
{
    // Holds off ticks and loads while the cells get their items. Clearing it at the end is also
    // what lets loading go on after stopPreviewThumbnailLoading, which leaves it set.
    _isPreviewThumbnailLoadCanceling = true;
    for (int i = 0; i < _dataArray.size(); ++i) {
        mfpSavePDFThumbnailCell* cell = _previewImageMatrix->cellAtColumn(i);
        // The strip may have fewer cells than there are entries; the rest are skipped.
        if (!cell)
            break;
        // Page 0 goes with a picture; the item number is what loadPreviewThumbnail later compares
        // with its request.
        cell->setItemID(_dataArray.at(i).itemID, 0);
    }
    setWaitingStatusToVisibleCells();
    setThumbnailSelectAt(0);
    _previewImageMatrix->update();
    _isPreviewThumbnailLoadCanceling = false;
}

// Each cell gets item 0 and its page number, counted from 1, so column 0 loads page 1. The numbers
// must be in place before any cell is marked waiting, because scheduleRequest copies them.
void mfpSavePDFPreviewController::startAddThumbnailLoading()
{
    for (int column = 0; column < _addImageMatrix->numberOfColumns(); ++column)
        _addImageMatrix->cellAtColumn(column)->setItemID(0, column + 1);
    setWaitingStatusToVisibleCells();
    _addImageMatrix->update();
}

// Every waiting or loading cell of the strip goes idle and its delayed load is
// cancelled; the in-flight count stays until the strip is built again.
void mfpSavePDFPreviewController::cancelRequests(ThumbnailMatrix* matrix, std::map<RequestKey, TimerHandle>& requests)
{
    for (int column = 0; column < matrix->numberOfColumns(); ++column) {
        mfpSavePDFThumbnailCell* cell = matrix->cellAtColumn(column);
        if (cell->loadingState() != kThumbnailWaiting && cell->loadingState() != kThumbnailLoading)
            continue;
        // The key must be built from the same item, page and column as in scheduleRequest. If the
        // cell got another item since, nothing is found and the delayed load runs, to be sorted
        // out by its own item check.
        const auto found = requests.find({cell->item(), cell->page(), column});
        if (found != requests.end()) {
            found->second.cancel();
            requests.erase(found);
        }
        // A waiting cell has no request yet, but it must go idle as well, or the next tick would
        // ask for it.
        cell->setLoadingState(kThumbnailIdle);
    }
}

// The flag stays set, so ticks skip the picture strip until startPreviewThumbnailLoading clears
// it.
void mfpSavePDFPreviewController::stopPreviewThumbnailLoading()
{
    _isPreviewThumbnailLoadCanceling = true;
    cancelRequests(_previewImageMatrix, _previewRequests);
}

// Unlike the picture strip's stop, this lowers the flag again at once. Loading rests because the
// cells are idle, and it resumes as soon as visible ones are marked waiting.
void mfpSavePDFPreviewController::stopAddThumbnailLoading()
{
    _isAddThumbnailLoadCanceling = true;
    cancelRequests(_addImageMatrix, _addRequests);
    _isAddThumbnailLoadCanceling = false;
}

// ---- Ticks and requests ---------------------------------------------------------------------

void mfpSavePDFPreviewController::scheduleRequest(ThumbnailMatrix* matrix, int column, bool addStrip)
{
    mfpSavePDFThumbnailCell* cell = matrix->cellAtColumn(column);
    // A copy of what the cell holds now, so the load can tell whether the strip changed during the
    // delay.
    const LoadRequest request{cell->item(), cell->page(), column};
    (addStrip ? _addThumbnailLoadingCount : _previewThumbnailLoadingCount)++;
    cell->setLoadingState(kThumbnailLoading);
    auto& requests = addStrip ? _addRequests : _previewRequests;
    // The entry is erased before loading starts, as its timer has fired and there is nothing left
    // to cancel. The strip may also be rebuilt during the load, which clears the map.
    requests[request.key()] = Timer::singleShot(kRequestDelay, this, [this, request, addStrip] {
        (addStrip ? _addRequests : _previewRequests).erase(request.key());
        if (addStrip)
            loadAddThumbnail(request);
        else
            loadPreviewThumbnail(request);
    });
}

void mfpSavePDFPreviewController::firedByTimer()
{
    // Nothing is requested during a drag, while the order of the cells may still change.
    if (!_isPreviewThumbnailLoadCanceling && !_previewImageMatrix->isDragging()) {
        for (int column = 0; column < _previewImageMatrix->numberOfColumns(); ++column) {
            // Tested within the loop, so the scan ends right after scheduling one cell, and at
            // once if an earlier request is unfinished. The lowest waiting column goes first.
            if (_previewThumbnailLoadingCount > 0)
                break;
            if (_previewImageMatrix->cellAtColumn(column)->loadingState() == kThumbnailWaiting)
                scheduleRequest(_previewImageMatrix, column, false);
        }
    }
    // This strip has its own count, so a slow PDF page does not hold up the pictures, nor the
    // other way round.
    if (!_isAddThumbnailLoadCanceling && addViewShown() && _addImageMatrix->numberOfColumns() > 0) {
        for (int column = 0; column < _addImageMatrix->numberOfColumns(); ++column) {
            if (_addThumbnailLoadingCount > 0)
                break;
            if (_addImageMatrix->cellAtColumn(column)->loadingState() == kThumbnailWaiting)
                scheduleRequest(_addImageMatrix, column, true);
        }
    }
}

// The cell is looked up again by column, as the strip may have changed during the delay. If the
// column is gone, only the count is lowered.
void mfpSavePDFPreviewController::loadPreviewThumbnail(const LoadRequest& request)
{
    mfpSavePDFThumbnailCell* cell = _previewImageMatrix->cellAtColumn(request.columnNum);
    if (request.itemNum >= 0 && request.columnNum >= 0 && cell) {
        // For example, item 4 was requested for column 2, but a move put item 7 there. Column 2
        // then waits for item 7, and item 4 waits again in its new column.
        if (_isPreviewThumbnailLoadCanceling || cell->item() != request.itemNum) {
            // The strip was stopped, rebuilt or reordered since the request.
            cell->setLoadingState(kThumbnailWaiting);
            // A picture that moved while its request was on the way waits
            // again too, or it would keep its placeholder for ever.
            for (int column = 0; column < _previewImageMatrix->numberOfColumns(); ++column) {
                mfpSavePDFThumbnailCell* moved = _previewImageMatrix->cellAtColumn(column);
                if (moved->item() == request.itemNum && moved->loadingState() == kThumbnailLoading)
                    moved->setLoadingState(kThumbnailWaiting);
            }
        } else {
            const QImage thumbnail = getImageThumbnail(request.itemNum);
            if (!thumbnail.isNull())
                cell->setImage(thumbnail);
            else
                setInvalidPreviewImage(request.columnNum);
            // Set for a failure too, or an unreadable picture would be tried again on later ticks.
            cell->setLoadingState(kThumbnailDone);
        }
    }
    // Reached on every path. A missed decrease would leave the count above 0 and stop the strip's
    // loading for good.
    --_previewThumbnailLoadingCount;
    _previewImageMatrix->update();
}

// No item check is needed here, since a cell's page always follows from its column. A page that
// gives no thumbnail marks its own cell, while a missing file condemns the whole PDF.
void mfpSavePDFPreviewController::loadAddThumbnail(const LoadRequest& request)
{
    mfpSavePDFThumbnailCell* cell = _addImageMatrix->cellAtColumn(request.columnNum);
    if (request.pageNum >= 0 && request.columnNum >= 0 && cell) {
        if (_isAddThumbnailLoadCanceling) {
            cell->setLoadingState(kThumbnailWaiting);
        } else {
            cell->setLoadingState(kThumbnailLoading);
            if (QFileInfo::exists(_sourcePDFPath)) {
                const QImage thumbnail = getPDFThumbnail(_sourcePDFPath, request.pageNum);
                if (!thumbnail.isNull())
                    cell->setImage(thumbnail);
                else
                    cell->setInvalid(true);
                cell->setLoadingState(kThumbnailDone);
            } else {
                // Counted first: invalidPDF goes on to ask for another PDF.
                --_addThumbnailLoadingCount;
                cell->setLoadingState(kThumbnailDone);
                // This may lead through open to initAddView, which removes the cells and resets
                // the count. So the cell is not touched afterwards, and the return skips the
                // second decrease, which would take a count of 0 to -1.
                invalidPDF();
                _addImageMatrix->update();
                return;
            }
        }
    }
    --_addThumbnailLoadingCount;
    _addImageMatrix->update();
}

void mfpSavePDFPreviewController::setInvalidPreviewImage(int column)
{
    if (mfpSavePDFThumbnailCell* cell = _previewImageMatrix->cellAtColumn(column)) {
        cell->setInvalid(true);
        cell->setLoadingState(kThumbnailDone);
    }
}

// ---- Making thumbnails ----------------------------------------------------------------------

QSize mfpSavePDFPreviewController::fittedSize(const QSize& image, const QSizeF& frame)
{
    // The smaller ratio makes both sides fit. A 1600 x 1200 picture in a 72 x 88 frame has ratios
    // 0.045 and 0.073, so it becomes 72 x 54. Smaller pictures are enlarged the same way. The
    // image sides must not be 0.
    const float scale = std::min(float(frame.width()) / float(image.width()),
                                 float(frame.height()) / float(image.height()));
    // At least 1 pixel is kept: 10000 x 10 in the same frame would otherwise round to a height of
    // 0.
    return QSize(std::max(1, static_cast<int>(std::round(image.width() * scale))),
                 std::max(1, static_cast<int>(std::round(image.height() * scale))));
}

// Keeps empty pictures away from the division in fittedSize. The aspect ratio can be ignored in
// scaling because the target size already keeps it.
QImage mfpSavePDFPreviewController::fitted(const QImage& image, const QSizeF& frame) const
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image.scaled(fittedSize(image.size(), frame), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool mfpSavePDFPreviewController::isRetouchedImage(std::int32_t item) const
{
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    Handle<PicData>* records = list ? list->getPicDataH() : nullptr;
    PicData picture;
    if (!records || item < 0 || !records->get(std::size_t(item), &picture))
        return false;
    const QRectF& trim = picture.trimRect;
    // A trim width or height of 0 counts as untrimmed, just like 1, so a blank rectangle is not
    // taken for a retouch. A width of 0.5 is.
    const auto neitherZeroNorOne = [](qreal value) { return value != 0 && value != 1; };
    return trim.x() != 0 || trim.y() != 0 || neitherZeroNorOne(trim.width()) || neitherZeroNorOne(trim.height())
        || picture.rotateKind != 0 || picture.flipHorizontal != 0 || picture.flipVertical != 0;
}

// Outside the document and film modes, or without a list, the full picture (0, 0, 1, 1) is used.
QRectF mfpSavePDFPreviewController::trimRatio(std::int32_t item) const
{
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    const MediaMode mode = gMFPGlobal.mediaMode;
    if ((mode == MediaMode::Document || mode == MediaMode::Film) && list)
        return list->trimRatio(item, false);
    return QRectF(0, 0, 1, 1);
}

// An empty result stands for every failure, and loadPreviewThumbnail turns it into the invalid
// look.
QImage mfpSavePDFPreviewController::getImageThumbnail(std::int32_t item)
{
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    Handle<PicData>* records = list ? list->getPicDataH() : nullptr;
    PicData picture;
    if (!records || records->empty() || item < 0 || !records->get(std::size_t(item), &picture))
        return {};
    QImage image;
    // Only a retouched picture takes the route that applies trim, rotation and flips; a plain
    // thumbnail would show it unedited.
    const StatusCode status = isRetouchedImage(item)
        ? NSImageImporter::getRetouchedNSImage(picture.url, trimRatio(item), true, picture.rotateKind,
                                               picture.flipHorizontal != 0, picture.flipVertical != 0, &image)
        : NSImageImporter::getNSImageThumbnailFromURL(picture.url, &image);
    if (status != kNoErr || image.isNull())
        return {};
    return fitted(image, mfpSavePDFThumbnailCell::imageFrameSize());
}

// Pages count from 1, as startAddThumbnailLoading numbers them.
QImage mfpSavePDFPreviewController::getPDFThumbnail(const QString& path, std::int32_t page)
{
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        return {};
    const mfpSavePDFThumbnailCell* first = _addImageMatrix->cellAtColumn(0);
    const QSizeF frame = first ? first->imageFrameRect().size() : mfpSavePDFThumbnailCell::imageFrameSize();
    // The page is drawn at the size the card shows it: drawing it larger
    // costs more, only for the picture to be shrunk again.
    const QSize box(std::max(1, int(std::ceil(frame.width()))), std::max(1, int(std::ceil(frame.height()))));
    // A page that is one JPEG picture, as our own PDFs' are, is decoded
    // straight at a scale near the card's size; decoding the whole page's
    // picture for the renderer was most of the strip's time.
    QImage image = PDFSheafUtility::loadPictureOnlyPageInBox(path, page, box);
    // The renderer runs only when the direct route gave nothing; if it fails too, the page has no
    // thumbnail.
    if (image.isNull()
        && (NSImageImporter::getNSImageFromPDFInBoxFromURL(QUrl::fromLocalFile(path), &image, page, box) != kNoErr
            || image.isNull()))
        return {};
    // The box was rounded up to whole pixels and the direct route only comes near it, so the final
    // size is set here.
    return fitted(image, frame);
}
