/*
 * Drives a two-page merge as a state machine on mCurrentStep: arriving parts move it from 0 to 2,
 * Next moves it to 3 and then merges, and Back undoes one step. The close signal of mPlatenry
 * starts a timer that enables the buttons again and ends mIsScanning. Part 2's place is kept as
 * ratios in mRatios, from which layoutParts rebuilds the rectangles when the window, zoom or step
 * changes. finishMerge and windowShouldClose both reset this state and report to the starter, but
 * only the second deletes the part files.
 */
#include "mfpMergeWindowController.h"

#include "MergeStarter.h"
#include "PicViewNeighbours.h"
#include "mfpMergeWorkingView.h"

#include "COutfoldry.h"
#include "LocalizedString.h"
#include "MFPEXIFManager.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MergeGeometry.h"
#include "ModelDescription.h"
#include "NSImageImporter.h"
#include "OneClickWindow.h"
#include "Wiring.h"
#include "mfpAlert.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Does not own the window. The destructor and a cancel clear it only while it still points at the
// window concerned, so another window shown later keeps its entry.
mfpMergeWindowController* gSharedMergeWindow = nullptr;
Wiring<mfpMergeWindowController> mergeWindowWiring;

// The index's file source of a merged page.
constexpr std::int32_t kMergedFileSource = 2;
constexpr qint64 kEnableDelayMs = 1000;
constexpr qint64 kEndDelayMs = 100;
constexpr qint64 kMenuDelayMs = 500;

bool oneClickWindowVisible()
{
    OneClickWindow* window = OneClickWindow::currentWindow();
    return window && window->isVisible();
}

// The window outlives the delay: it is kept until the quit.
void enableMainMenuLater(mfpMergeWindowController* window)
{
    // showWindow leaves the menu alone while the one-click window is visible, so there is nothing
    // to turn on again in that case.
    if (oneClickWindowVisible())
        return;
    Timer::singleShot(kMenuDelayMs, window, [window] { emit window->mainMenuEnableRequested(true); });
}

int scannerButtonLayout()
{
    return gMFPGlobal.modelDescription ? gMFPGlobal.modelDescription->isSFS() : 2;
}

int originType()
{
    if (!gMFPGlobal.modelDescription)
        return 0;
    Str255 printer;
    printer.assign(gMFPGlobal.printerName);
    return gMFPGlobal.modelDescription->isOriginTypeLeftBack(printer);
}

// The display copy of a part: no taller than the screen's usable height.
QImage displayCopy(const QImage& picture)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().height() : 1024;
    // Only the picture on screen is reduced; the merge works on the files behind the part URLs and
    // keeps their full resolution.
    return picture.height() > limit ? NSImageImporter::scaleDownImageWithQuality(picture, limit) : picture;
}

} // namespace

mfpMergeWindowController::mfpMergeWindowController(QWidget* parent) : QWidget(parent, Qt::Window)
{
    mWorkingView = new mfpMergeWorkingView(*this, this);
    mStepText = new QLabel(this);
    mGuideText = new QLabel(this);
    mGuideText->setWordWrap(true);
    // Two opposed arrows, as the zoom buttons carry their signs.
    mSwapButton = new QPushButton(QStringLiteral("\u21C4"), this);
    mSwapButton->setToolTip(LocalizedString(QStringLiteral("IDS_MERGE1_MSG11")));
    mRotateButton = new QPushButton(LocalizedString(QStringLiteral("IDS_MERGE1_MSG_6")), this);
    mRotateButton->setToolTip(LocalizedString(QStringLiteral("IDS_MERGE1_MSG12")));
    mBackButton = new QPushButton(LocalizedString(QStringLiteral("IDS_MERGE1_MSG_7")), this);
    mNextButton = new QPushButton(this);
    mCancelButton = new QPushButton(LocalizedString(QStringLiteral("IDS_MERGE1_MSG_4")), this);
    mZoomInButton = new QPushButton(QStringLiteral("+"), this);
    mZoomInButton->setToolTip(LocalizedString(QStringLiteral("IDS_ZOOM2_MSG_1")));
    mZoomOutButton = new QPushButton(QStringLiteral("-"), this);
    mZoomOutButton->setToolTip(LocalizedString(QStringLiteral("IDS_ZOOM2_MSG_2")));
    mFitButton = new QPushButton(LocalizedString(QStringLiteral("IDS_ZOOM2_MSG_3")), this);
    mFitButton->setToolTip(LocalizedString(QStringLiteral("IDS_ZOOM2_MSG_3")));
    mFitButton->setCheckable(true);
    mScrollView = new QScrollArea(this);
    mScrollView->setWidget(mWorkingView);
    mScrollView->setWidgetResizable(true);

    auto* tools = new QHBoxLayout;
    tools->addWidget(mStepText);
    tools->addStretch();
    tools->addWidget(mSwapButton);
    tools->addWidget(mRotateButton);
    tools->addWidget(mZoomInButton);
    tools->addWidget(mZoomOutButton);
    tools->addWidget(mFitButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mCancelButton);
    buttons->addStretch();
    buttons->addWidget(mBackButton);
    buttons->addWidget(mNextButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mGuideText);
    layout->addLayout(tools);
    layout->addWidget(mScrollView, 1);
    layout->addLayout(buttons);

    connect(mBackButton, &QPushButton::clicked, this, &mfpMergeWindowController::back);
    connect(mNextButton, &QPushButton::clicked, this, &mfpMergeWindowController::next);
    connect(mCancelButton, &QPushButton::clicked, this, &mfpMergeWindowController::cancel);
    connect(mRotateButton, &QPushButton::clicked, this, &mfpMergeWindowController::rotate);
    connect(mSwapButton, &QPushButton::clicked, this, &mfpMergeWindowController::mAct_SwapImage);
    connect(mZoomInButton, &QPushButton::clicked, this, &mfpMergeWindowController::mAct_ZoomIn);
    connect(mZoomOutButton, &QPushButton::clicked, this, &mfpMergeWindowController::mAct_ZoomOut);
    connect(mFitButton, &QPushButton::clicked, this, &mfpMergeWindowController::mAct_ZoomToFit);
    connect(&mPlatenry, &mfpMergePlatenry::mergeScanComplete, this, &mfpMergeWindowController::scanComplete);
    connect(&mPlatenry, &mfpMergePlatenry::mergeCloseScanner, this, &mfpMergeWindowController::closeScanner);
    resize(760, 560);
    // Comes last, so that the wiring function finds the buttons, the views and the connections in
    // place.
    mergeWindowWiring.wire(*this);
}

void mfpMergeWindowController::setWiring(std::function<void(mfpMergeWindowController&)> wiring)
{
    // Windows are made for a job, after the start.
    mergeWindowWiring.set(std::move(wiring));
}

mfpMergeWindowController::~mfpMergeWindowController()
{
    // The pending function captures this window, so it must not run once the window is gone.
    mEnableTimer.cancel();
    if (gSharedMergeWindow == this)
        gSharedMergeWindow = nullptr;
}

mfpMergeWindowController* mfpMergeWindowController::sharedInstance()
{
    return gSharedMergeWindow;
}

QRectF mfpMergeWindowController::workingArea() const
{
    return MergeGeometry::workingArea(QRectF(0, 0, mWorkingView->width(), mWorkingView->height()));
}

void mfpMergeWindowController::showWindow()
{
    gSharedMergeWindow = this;
    mIsScanning = false;
    mCurrentStep = 0;
    mIsMergeWindowCanceling = false;
    mClosingApproved = false;
    mFlipped = false;
    mOriginType = originType();
    mWorkingView->initScanGuide(scannerButtonLayout(), mOriginType);
    mCurrentScale = 1.0f;
    setFitMode(true);
    resetParts();
    // finishMerge leaves both URLs set. They are forgotten here without deleting anything, because
    // part 1's file from the previous job now holds the merged page.
    mFixedURL.clear();
    mMovableURL.clear();
    mHasFixedImageSpec = false;
    mHasMovableImageSpec = false;
    updateUI();
    // Paired with the call that passes true in finishMerge and in windowShouldClose; a new way of
    // closing the window has to restore it as well.
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(false);
    if (!oneClickWindowVisible())
        emit mainMenuEnableRequested(false);
    show();
    raise();
}

// Clears the pictures and their geometry but leaves the URLs and the spec flags, which callers
// still need afterwards to delete the part files. The ratio 0.5 starts part 2 half the pair's
// width across, and the empty trim limit means that there is no frame yet.
void mfpMergeWindowController::resetParts()
{
    mFixedImage = QImage();
    mMovableImage = QImage();
    mFixedRotated = false;
    mMovableRotated = false;
    mFixedFront = false;
    mRatios = QPointF(0.5, 0);
    mPart1 = mPart2 = mMoveLimit = mTrimLimit = mTrimFrame = QRectF();
}

void mfpMergeWindowController::scan()
{
    if (mIsScanning || mCurrentStep > 1)
        return;
    // Set before the scan starts, because a start that fails sends the close signal from inside
    // mPlatenry.scan(). The return value can be ignored for the same reason: closeScanner runs in
    // that case too and its timer clears the flag.
    mIsScanning = true;
    setAllButtonsEnabled(false);
    mPlatenry.scan();
}

void mfpMergeWindowController::scanComplete()
{
    if (mCurrentStep > 1)
        return;
    QImage picture;
    if (NSImageImporter::getNSImagePhotoFromURL(mPlatenry.fileURL(), &picture) != kNoErr || picture.isNull()) {
        // The step stays; the close signal already re-enables the window.
        mIsScanning = false;
        return;
    }
    raise();
    if (mCurrentStep == 0) {
        mFixedImage = displayCopy(picture);
        mFixedURL = mPlatenry.fileURL();
        mHasFixedImageSpec = true;
        // Belongs to the part scanned first. mAct_SwapImage does not exchange it, so the merged
        // page goes back under this id whichever file ends up as part 1.
        mFixedImageID = mPlatenry.imageID();
        mFixedRotated = MergeGeometry::part1Turned(mOriginType);
        mCurrentStep = 1;
    } else {
        mMovableImage = displayCopy(picture);
        mMovableURL = mPlatenry.fileURL();
        mHasMovableImageSpec = true;
        mMovableRotated = MergeGeometry::part2Turned(scannerButtonLayout(), mOriginType);
        mCurrentStep = 2;
    }
    // Runs after the step has changed, since the step helps to choose the layout, and passes false
    // so that a new part starts at the default place. Texts and buttons follow later, when the
    // re-enable timer calls updateUI.
    layoutParts(false);
    mWorkingView->update();
}

void mfpMergeWindowController::closeScanner()
{
    // Every part scan ends here, whether a part arrived or not.
    mEnableTimer.cancel();
    // A further close signal within the second replaces the pending timer, so the full delay
    // counts from the last one.
    mEnableTimer = Timer::singleShot(kEnableDelayMs, this, [this] { setAllButtonsEnabledEvent(); });
}

// Ends a part scan. Fit mode is set again so that the part just received is laid out and the scale
// recomputed. mIsScanning falls last, so scan, next, back and closing are refused until the window
// is ready.
void mfpMergeWindowController::setAllButtonsEnabledEvent()
{
    setAllButtonsEnabled(true);
    setFitMode(true);
    updateUI();
    mIsScanning = false;
}

void mfpMergeWindowController::setAllButtonsEnabled(bool enabled)
{
    if (enabled) {
        mWorkingView->setEnabledScanBtn(true);
        // The Cancel button's enabled state doubles as the mark that the whole window is enabled:
        // updateUI and updateZoomUI read it for the other buttons. It must therefore be set before
        // updateUI runs.
        mCancelButton->setEnabled(true);
        updateUI();
    } else {
        mWorkingView->setEnabledScanBtn(false);
        // Swap and the zoom buttons are not listed because scan() works only before step 2, where
        // updateZoomUI already has them off.
        for (QPushButton* button : {mCancelButton, mBackButton, mNextButton, mRotateButton})
            button->setEnabled(false);
    }
}

void mfpMergeWindowController::updateUI()
{
    static const char* const guideKeys[] = {"IDS_MERGE1_MSG_2", "IDS_MERGE1_MSG_5", "IDS_MERGE1_MSG_8", nullptr};
    const int step = mCurrentStep;
    setWindowTitle(LocalizedString(QStringLiteral("IDS_MERGE1_MSG_1")).arg(step + 1));
    mStepText->setText(QString::number(step + 1));
    mGuideText->setText(step < 3 ? LocalizedString(QString::fromLatin1(guideKeys[step]))
                                 : LocalizedString(QStringLiteral("IDS_MERGE1_MSG_9")));
    mNextButton->setText(LocalizedString(step == 3 ? QStringLiteral("IDS_MERGE1_MSG_10")
                                                   : QStringLiteral("IDS_MERGE1_MSG_3")));
    mWorkingView->updateGuideImage();
    mWorkingView->setEnabledScanBtn(step < 2 && mCancelButton->isEnabled());
    mBackButton->setEnabled(step > 0 && mCancelButton->isEnabled());
    // In steps 0 and 1 only an arriving part moves on, so Next is off. At step 3 it keeps the
    // enabled state it had when it was clicked at step 2.
    if (step < 3)
        mNextButton->setEnabled(step == 2 && mCancelButton->isEnabled());
    mRotateButton->setEnabled(step == 2 && mCancelButton->isEnabled());
    mSwapButton->setEnabled(step == 2 && mCancelButton->isEnabled());
    // Must follow the two lines above: it narrows Rotate and Swap further, to fit mode only.
    updateZoomUI();
    mWorkingView->update();
}

// Rebuilds the rectangles from the size of the working view. With keepRatios part 2 returns to its
// stored place, as a resize or zoom needs; without it the default place is taken and stored, which
// discards the user's alignment. Without a part 1 picture nothing is changed.
void mfpMergeWindowController::layoutParts(bool keepRatios)
{
    if (mFixedImage.isNull())
        return;
    // mRatios is held in fit units in both modes, so x is doubled on the way in and halved on the
    // way out. A part 2 that starts one part width to the right has x = 1.0 in zoom units and 0.5
    // in fit units. The y value needs no conversion, as the pair is as tall as part 1.
    if (mCurrentStep >= 2 && !mIsZoomToFit) {
        // Zoom ratios count in part 1's width, fit ratios in the pair's.
        const MergeGeometry::Layout layout = MergeGeometry::zoomLayout(QSizeF(mWorkingView->size()), savedPairSize(),
            mCurrentScale, keepRatios ? std::optional<QPointF>(QPointF(2 * mRatios.x(), mRatios.y())) : std::nullopt);
        mPart1 = layout.part1;
        mPart2 = layout.part2;
        mMoveLimit = layout.moveLimit;
        mRatios = QPointF(layout.ratios.x() / 2, layout.ratios.y());
    } else {
        const QRectF pair = MergeGeometry::pairRect(workingArea(), QSizeF(mFixedImage.size()));
        const MergeGeometry::Layout layout =
            MergeGeometry::fitLayout(pair, keepRatios ? std::optional<QPointF>(mRatios) : std::nullopt);
        mPart1 = layout.part1;
        mPart2 = layout.part2;
        mMoveLimit = layout.moveLimit;
        mRatios = layout.ratios;
    }
    if (mCurrentStep == 3) {
        // The user's frame keeps its place relative to the parts.
        const QRectF oldLimit = mTrimLimit;
        const MergeGeometry::Trimming trimming =
            MergeGeometry::trimming(mPart1, mPart2, workingArea().size());
        // The frame scales with the limit. If the limit grows from 400 to 800 wide, sx is 2, and a
        // frame that began 50 inside it and was 300 wide now begins 100 inside and is 600 wide. An
        // empty old limit would mean dividing by zero, so the frame is then left alone.
        if (!oldLimit.isEmpty()) {
            const qreal sx = trimming.limit.width() / oldLimit.width();
            const qreal sy = trimming.limit.height() / oldLimit.height();
            mTrimFrame = QRectF(trimming.limit.x() + (mTrimFrame.x() - oldLimit.x()) * sx,
                                trimming.limit.y() + (mTrimFrame.y() - oldLimit.y()) * sy,
                                mTrimFrame.width() * sx, mTrimFrame.height() * sy);
        }
        mTrimLimit = trimming.limit;
        mTrimMinimum = trimming.minimumSize;
    }
}

void mfpMergeWindowController::movePart2To(const QRectF& proposed)
{
    if (mCurrentStep != 2)
        return;
    mPart2 = MergeGeometry::clampToMoveLimit(proposed, mMoveLimit);
    // The ratios come from the clamped rectangle, so the next layoutParts(true) puts part 2 back
    // exactly where it is shown now. In zoom mode they are measured against part 1 and halved to
    // reach the stored fit units.
    if (mIsZoomToFit) {
        mRatios = MergeGeometry::moveRatios(mPart2, MergeGeometry::pairRect(workingArea(), QSizeF(mFixedImage.size())));
    } else {
        const QPointF ratios = MergeGeometry::moveRatios(mPart2, mPart1);
        mRatios = QPointF(ratios.x() / 2, ratios.y());
    }
    mWorkingView->update();
}

bool mfpMergeWindowController::setTrimFrame(const QRectF& frame)
{
    if (mCurrentStep != 3)
        return false;
    // Clipped before it is measured: a large frame dragged mostly outside the limit is judged by
    // what remains inside. A refusal leaves the former frame in place.
    const QRectF kept = frame.intersected(mTrimLimit);
    // The frame with its 4-point border must stay wider and taller than the
    // minimum + 8, so the kept area stays larger than the minimum.
    if (kept.isEmpty() || kept.width() <= mTrimMinimum.width() || kept.height() <= mTrimMinimum.height())
        return false;
    mTrimFrame = kept;
    mWorkingView->update();
    return true;
}

void mfpMergeWindowController::setFixedImageViewFront(bool front)
{
    if (mCurrentStep == 2)
        mFixedFront = front;
}

void mfpMergeWindowController::rotate()
{
    if (mCurrentStep != 2 || !mIsZoomToFit)
        return;
    // Only the flag changes; the picture and its file stay as scanned, and finishMerge passes the
    // flag on to the merge. Laying out without the ratios drops any alignment made so far.
    mMovableRotated = !mMovableRotated;
    layoutParts(false);
    mWorkingView->update();
}

void mfpMergeWindowController::mAct_SwapImage()
{
    if (mCurrentStep != 2 || !mIsZoomToFit)
        return;
    // Records whether the two roles are exchanged compared with the scanning order, so that back()
    // can tell which part was scanned second. Swapping twice restores the order and the flag.
    mFlipped = !mFlipped;
    std::swap(mFixedImage, mMovableImage);
    std::swap(mFixedRotated, mMovableRotated);
    std::swap(mFixedURL, mMovableURL);
    // The spec flags travel with the URLs, because deletePartFile relies on the pair matching.
    std::swap(mHasFixedImageSpec, mHasMovableImageSpec);
    layoutParts(false);
    mWorkingView->update();
}

void mfpMergeWindowController::next()
{
    if (mIsScanning)
        return;
    if (mCurrentStep == 2) {
        // The trimming frame is set up on the fitted pair.
        setFitMode(true);
        const MergeGeometry::Trimming trimming = MergeGeometry::trimming(mPart1, mPart2, workingArea().size());
        mTrimLimit = trimming.limit;
        mTrimFrame = trimming.defaultFrame;
        mTrimMinimum = trimming.minimumSize;
        // From step 3 on, layoutParts rescales the frame from the stored limit, so limit and frame
        // are filled in before the step changes.
        mCurrentStep = 3;
        updateUI();
    } else if (mCurrentStep == 3) {
        finishMerge();
    }
}

// Merges the parts and ends the job. The early returns for an oversized PDF and a failed merge
// leave the step, the parts and the frame untouched, so the user can change something and press
// Next again.
void mfpMergeWindowController::finishMerge()
{
    const std::array<double, 2> offset = MergeGeometry::offset(mPart1, mPart2);
    const std::array<double, 4> trim = MergeGeometry::trim(mTrimFrame, mTrimLimit);
    if (!mFixedURL.isEmpty() && !mMovableURL.isEmpty()) {
        if (mPlatenry.isSavePDFOnly()) {
            // The size is read from the file because mFixedImage may be a reduced display copy,
            // and the limit applies to the pixels of the merged page.
            const QSize pixels = QImageReader(mFixedURL.toLocalFile()).size();
            if (!MergeGeometry::fitsPdfSide(pixels, offset, trim)) {
                mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_TESRX_MSG_105"),
                    LocalizedString(QStringLiteral("IDS_TESRX_MSG_105")).arg(MergeGeometry::kLargestMergedSide),
                    this);
                return;
            }
        }
        ExportOptions options;
        options.userData = MFPEXIFManager().createUserData();
        // The merge works with copies of the URLs, so the members still name both parts if it
        // fails.
        QUrl fixed = mFixedURL;
        QUrl movable = mMovableURL;
        const StatusCode status = COutfoldry::DoMergeFileNA(fixed, movable, mFixedRotated ? 1 : 0,
            mMovableRotated ? 1 : 0, mFixedFront ? 1 : 0, offset.data(), trim.data(), options);
        if (status != kNoErr) {
            // Both parts stay, so the user can try again or cancel; the
            // merge replaces part 1's file only once it is complete.
            mfp_Alert_ForWriteFile(status, this, QFileInfo(mFixedURL.toLocalFile()).absolutePath());
            return;
        }
        MFPIndexManager::sharedMFPIndexManager().setScanImagePathToShelfwright(
            mFixedURL.toLocalFile(), mPlatenry.getImageType(), kMergedFileSource);
    }
    // Loads its picture from part 1's file, so it must follow the merge, and it needs mFixedURL,
    // which resetParts leaves set.
    mPlatenry.addScanImageURL(mFixedURL, mFixedImageID);
    mCurrentStep = 0;
    resetParts();
    // With the pictures gone, currentScale returns this value as it is, so setFitMode below keeps
    // it at 1.0.
    mCurrentScale = 1.0f;
    setFitMode(true);
    gMFPGlobal.mergeScanning = false;
    // Lets closeEvent skip windowShouldClose, which would delete the files of both parts, the
    // merged page among them, and report the merge as not done. It is lowered again right after,
    // as the window is reused.
    mClosingApproved = true;
    close();
    mClosingApproved = false;
    mFlipped = false;
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
    enableMainMenuLater(this);
    // Sent from a later timer call, so the starter hears of the result after the window has closed
    // and this method has returned.
    Timer::singleShot(kEndDelayMs, this, [this] { mPlatenry.sendScanResult(true); });
}

void mfpMergeWindowController::deletePartFile(const QUrl& url, bool scannedHere)
{
    if (!scannedHere || url.isEmpty())
        return;
    const QFileInfo file(url.toLocalFile());
    if (file.exists() && !file.isDir())
        QFile::remove(file.absoluteFilePath());
}

void mfpMergeWindowController::back()
{
    if (mIsScanning)
        return;
    // Zoom mode is left before the step can fall below 2, because mAct_ZoomToFit does nothing
    // there and could not bring the window back to fit mode.
    if (mCurrentStep >= 2 && !mIsZoomToFit)
        setFitMode(true);
    switch (mCurrentStep) {
    case 3:
        mCurrentStep = 2;
        // The user's frame is given up here; the next press of Next builds a default frame for the
        // new alignment.
        mTrimLimit = mTrimFrame = QRectF();
        break;
    case 2:
        if (mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR18_MSG_1"), {}, this)) {
            // The part scanned second goes, whichever view shows it now.
            if (mFlipped)
                mAct_SwapImage();
            // The step falls only after the swap back, since mAct_SwapImage acts only at step 2 in
            // fit mode. From here on the movable part is again the one scanned second.
            mCurrentStep = 1;
            mMovableImage = QImage();
            deletePartFile(mMovableURL, true);
            mMovableURL.clear();
            mHasMovableImageSpec = false;
            mFixedFront = false;
            layoutParts(false);
        }
        break;
    case 1:
        if (mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR18_MSG_1"), {}, this)) {
            mCurrentStep = 0;
            resetParts();
            deletePartFile(mFixedURL, mHasFixedImageSpec);
            mFixedURL.clear();
            mHasFixedImageSpec = false;
        }
        break;
    default:
        return;
    }
    updateUI();
}

void mfpMergeWindowController::cancel()
{
    close();
}

void mfpMergeWindowController::closeEvent(QCloseEvent* event)
{
    // The flag is tested first because windowShouldClose does more than answer: when it returns
    // true it has already deleted the parts and reported the cancel. The Cancel button and the
    // window's own close control both arrive here.
    if (mClosingApproved || windowShouldClose())
        event->accept();
    else
        event->ignore();
}

bool mfpMergeWindowController::windowShouldClose()
{
    // A part scan must end first.
    if (mIsScanning)
        return false;
    // At step 0 no part has been scanned, so nothing would be lost and no question is asked.
    if (mCurrentStep > 0 && !mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR19_MSG_1"), {}, this))
        return false;
    mCurrentStep = 0;
    resetParts();
    mCurrentScale = 1.0f;
    setFitMode(true);
    // The files are deleted while the URLs and flags still describe them; both are cleared just
    // below.
    deletePartFile(mFixedURL, mHasFixedImageSpec);
    deletePartFile(mMovableURL, mHasMovableImageSpec);
    mFixedURL.clear();
    mMovableURL.clear();
    mHasFixedImageSpec = mHasMovableImageSpec = false;
    gMFPGlobal.mergeScanning = false;
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
    enableMainMenuLater(this);
    // With one-click the starter is told after a short delay. Otherwise it is told at once, and
    // isMergeWindowCanceling() answers true just for the duration of that call.
    if (mPlatenry.getCalledOneclick()) {
        Timer::singleShot(kEndDelayMs, this, [this] { mPlatenry.sendScanResult(false); });
    } else {
        mIsMergeWindowCanceling = true;
        mPlatenry.sendScanResult(false);
        mIsMergeWindowCanceling = false;
    }
    mFlipped = false;
    if (gSharedMergeWindow == this)
        gSharedMergeWindow = nullptr;
    return true;
}

void mfpMergeWindowController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitImageView();
}

// The pair at factor 1.0 is two part 1 widths by one height, measured on the display copy: a copy
// of 800 by 1000 gives 1600 by 1000. Part 2's own size plays no role.
QSizeF mfpMergeWindowController::savedPairSize() const
{
    return mFixedImage.isNull() ? QSizeF() : QSizeF(2.0 * mFixedImage.width(), mFixedImage.height());
}

float mfpMergeWindowController::currentScale() const
{
    if (!mIsZoomToFit || mFixedImage.isNull())
        return mCurrentScale;
    const QRectF pair = MergeGeometry::pairRect(workingArea(), QSizeF(mFixedImage.size()));
    return MergeGeometry::fitScale(pair.size(), savedPairSize(), mCurrentScale);
}

void mfpMergeWindowController::setFitMode(bool fit)
{
    if (fit) {
        mIsZoomToFit = true;
        mScrollView->setWidgetResizable(true);
        // Needs fit mode and the resizable view set first: the flag selects the fitted layout, and
        // the scroll area then sizes the working view that the layout measures.
        layoutParts(true);
        mCurrentScale = currentScale();
    } else {
        // Read before the flag changes. In fit mode currentScale computes the fitting factor,
        // afterwards it would return the stored one, and the picture could jump in size.
        mCurrentScale = currentScale();
        mIsZoomToFit = false;
        mScrollView->setWidgetResizable(false);
        fitImageView();
    }
    updateZoomUI();
    mWorkingView->update();
}

void mfpMergeWindowController::mAct_ZoomToFit()
{
    if (mCurrentStep < 2)
        return;
    setFitMode(!mIsZoomToFit);
}

void mfpMergeWindowController::mAct_ZoomIn()
{
    if (mCurrentStep >= 2)
        zoomTo(MergeGeometry::zoomIn(currentScale()));
}

void mfpMergeWindowController::mAct_ZoomOut()
{
    if (mCurrentStep >= 2)
        zoomTo(MergeGeometry::zoomOut(currentScale()));
}

void mfpMergeWindowController::zoomTo(float factor)
{
    // The point in the middle of the visible area stays in the middle.
    QScrollBar* across = mScrollView->horizontalScrollBar();
    QScrollBar* down = mScrollView->verticalScrollBar();
    const QSize visible = mScrollView->viewport()->size();
    // Held as a fraction of the working view, so it survives the resize. With a view 1000 wide,
    // 400 visible and scrolled to 100, the middle is (100 + 200) / 1000 = 0.3; if the view grows
    // to 2000, the new position is 0.3 * 2000 - 200 = 400.
    const QPointF centre(float(across->value() + visible.width() / 2.0) / float(mWorkingView->width()),
                         float(down->value() + visible.height() / 2.0) / float(mWorkingView->height()));
    if (mIsZoomToFit) {
        mCurrentScale = currentScale();
        mIsZoomToFit = false;
        mScrollView->setWidgetResizable(false);
    }
    mCurrentScale = factor;
    fitImageView();
    // Measured again because scroll bars may have appeared or gone. The positions are set after
    // fitImageView, as a scroll bar limits its value to the range of the resized view.
    const QSize shown = mScrollView->viewport()->size();
    across->setValue(int(centre.x() * mWorkingView->width() - shown.width() / 2.0));
    down->setValue(int(centre.y() * mWorkingView->height() - shown.height() / 2.0));
    updateZoomUI();
    mWorkingView->update();
}

void mfpMergeWindowController::fitImageView()
{
    if (mIsZoomToFit) {
        layoutParts(true);
        return;
    }
    // The pair at the factor and the working area's margins; what does not
    // fit the visible area scrolls.
    const QSizeF pair = savedPairSize() * mCurrentScale;
    // Rounded up so that a fraction of a pixel is not cut off. A pair of 1600 by 1000 at factor
    // 0.5 needs 854 by 546.
    const QSize wanted(int(std::ceil(pair.width())) + 54, int(std::ceil(pair.height())) + 46);
    QSize room = mScrollView->maximumViewportSize();
    const int bar = mScrollView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool across = wanted.width() > room.width();
    const bool down = wanted.height() > room.height();
    // A horizontal bar takes height and a vertical bar takes width, hence the crossed subtraction.
    if (across)
        room.rheight() -= bar;
    if (down)
        room.rwidth() -= bar;
    // The view is at least as large as the room left, so a small pair still has the whole visible
    // area. With a room of 900 by 500, a bar of 15 and 854 by 546 wanted, only the height
    // overflows, the width left is 885 and the view becomes 885 by 546.
    mWorkingView->resize(std::max(wanted.width(), room.width()), std::max(wanted.height(), room.height()));
    layoutParts(true);
}

void mfpMergeWindowController::updateZoomUI()
{
    const bool on = mCurrentStep >= 2 && mCancelButton->isEnabled();
    const float factor = currentScale();
    mFitButton->setEnabled(on);
    mFitButton->setChecked(mIsZoomToFit);
    // At exactly the largest or smallest factor the matching button goes off. In fit mode the
    // factor tested is the one that fits, so resizing the window can change these states as soon
    // as this runs again.
    mZoomInButton->setEnabled(on && factor < MergeGeometry::kLargestZoom);
    mZoomOutButton->setEnabled(on && factor > MergeGeometry::kSmallestZoom);
    // Swap and Rotate put part 2 back beside part 1: fit mode only.
    const bool aligning = mCurrentStep == 2 && mCancelButton->isEnabled() && mIsZoomToFit;
    mSwapButton->setEnabled(aligning);
    mRotateButton->setEnabled(aligning);
}

QPushButton* mfpMergeWindowController::scanButton() const
{
    return mWorkingView->currentScanButton();
}
