#pragma once

// The document scan panel: the browser's source panel in its platen, feeder
// and auto-scan views. It keeps the printer's settings for its scan mode,
// pushes the current sheet type into the scanner object, starts a scan,
// receives every page through its callback (filing, dating, correction,
// thumbnail), places the back sides of a manual-duplex job after their front
// sides, ends the scan (offers, failure display) and clears its pages.
// Feeder pages are corrected on the correction worker. Main thread only,
// except what the worker runs.

#include "BookCorrectionWorker.h"
#include "BookScanRules.h"
#include "MergeStarter.h"
#include "mfpPicViewControlScan.h"

#include "Timer.h"

#include <QImage>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

enum class MediaMode : std::int32_t;
class QLabel;
class QSlider;
class mfpBookGuidanceView;
class mfpMergeWindowController;
class mfpPicView;
class mfpPopUpButton;
class mfpStaticTextButton;

class mfpPicViewControl_BOOK : public mfpPicViewControlScan, public MergeStarter {
public:
    // Manual-duplex states of mScanADFContinue.
    static constexpr std::int64_t kNoDuplexJob = 0;
    static constexpr std::int64_t kFrontSides = 5;
    static constexpr std::int64_t kBackSides = 6;
    // Senders of a follow-up scan.
    static inline const QString kSenderBackSides = QStringLiteral("mScanADFContinueDialog");
    static inline const QString kSenderContinue = QStringLiteral("mScanContinueDialog");
    // Ticks (1/60 s) a failure message stays before the empty layout returns.
    static constexpr qint64 kFailureTicks = 180;

    // Wakes the panel on `grid` (not owned): registers it with the scan
    // panels and as sgThisBookViewController.
    explicit mfpPicViewControl_BOOK(mfpPicView* grid);
    ~mfpPicViewControl_BOOK() override;

    static mfpPicViewControl_BOOK* sgThisBookViewController();

    // The scanner callback handed to CPlatenry::Scan.
    static int mfpBOOKScanCallback(int pageIndex, int event, void* param, void* context);

    bool mModeStart(std::int32_t mode) override;
    // Showing: the scan area's standard layout, then mPrepareContents.
    void mShowInit(std::int32_t mode) override;
    // Settings push, and the panel becomes the scan area's target.
    void mPrepareContents(std::int32_t mode);
    // Size and resolution texts of the current sheet type.
    virtual void mSetScanInfo();
    // Setup: the platen or feeder settings dialog on the working copy.
    virtual void mAct_ScanSettingDlog();
    // The core changed the printer's settings: pushed again while shown.
    void mScanInfoChangedNotified();
    // The scan area's use-driver check box changed.
    virtual void mAct_ChangeScanMode();

    // The picture tools the panel's view carries (any may be missing); they
    // are wired at once.
    struct ToolButtons {
        mfpStaticTextButton* allSelect = nullptr;
        mfpStaticTextButton* allUnselect = nullptr;
        mfpStaticTextButton* colorCorrect = nullptr;
        mfpStaticTextButton* zoom = nullptr;
        mfpStaticTextButton* trimming = nullptr;
        mfpStaticTextButton* rotatePlus = nullptr;
        mfpStaticTextButton* rotateMinus = nullptr;
        mfpStaticTextButton* invert = nullptr;
    };
    void setToolButtons(const ToolButtons& buttons);

    // The views around the grid (any may be missing): the two guidance
    // views, the scanning view, the grid's own view, the thumbnail-size
    // slider with its zoom buttons and the sort pop-up.
    struct Views {
        mfpBookGuidanceView* platenGuidance = nullptr;
        mfpBookGuidanceView* feederGuidance = nullptr;
        QLabel* scanningView = nullptr;
        QWidget* gridView = nullptr;
        QSlider* slider = nullptr;
        mfpStaticTextButton* zoomIn = nullptr;
        mfpStaticTextButton* zoomOut = nullptr;
        mfpPopUpButton* sortPopUp = nullptr;
        // Laid over the tool row while the guidance shows: the tools of an
        // empty panel are not offered.
        QWidget* toolBarMask = nullptr;
    };
    void setViews(const Views& views);
    // Guidance, scanning view or grid, as the panel's state says.
    void applyLayout();
    // While this is the current panel: the category tool bar stands, in scan
    // mode, over the shown grid when it is sorted by category, else it goes.
    void placeCategoryToolBar(bool gridShown);
    // The grid groups by category for the category sort, else not at all.
    void applySortGrouping();
    const BookScanRules::Guidance& guidance() const { return mGuidance; }
    void mSetSliderStuffEnabled(bool enabled);
    void mAct_SizeSlider();
    void mAct_ZoomIn();
    void mAct_ZoomOut();
    void mAct_Sort();
    // Sort pop-up rebuilt at a mode start: by category, oldest, newest.
    void rebuildSortPopUp();
    void initControlItem();
    // The tools' tooltips, set while the grid or the scanning view shows and
    // removed with the guidance.
    void mSetToolTip();
    void mRemoveToolTipOnToolbar();
    // Enables the tools by the selection; nothing while a scan runs.
    void mMaintainButtons();
    const BookScanRules::ToolStates& toolStates() const { return mToolStates; }
    void mAct_AllSelect();
    void mAct_AllUnselect();
    // With the button: the first selected picture; without: the last clicked.
    void mAct_Zoom(bool fromButton);
    void mAct_ColorCorrect(bool fromButton);
    void mAct_Trimming();
    void mAct_Rotate_90Plus();
    void mAct_Rotate_90Minus();
    void mAct_HoriInvert();
    // NO when a checked picture is one bit deep, so JPEG is not offered.
    bool mSavePC_JpegOK();

    // The pop-up item of a sheet type in a scan mode: its message key and
    // image; an empty key for a type without an item.
    struct PopupEntry {
        QString key;
        QString image;
    };
    static PopupEntry popupEntry(std::int32_t mode, std::int64_t sheetType);
    // Settings push of the current sheet type; with `reset` the printer's
    // record is read again first (through the preference source).
    virtual void mInitialySetUp(std::int32_t mode, bool reset = true);
    // Scan start; `sender` is empty for the Scan button, else one of the
    // follow-up senders.
    virtual void mAct_ScanStart(const QString& sender = QString());
    // Pop-up change of the sheet type to pop-up item `index`.
    virtual void mAct_ScanKindPop(std::int32_t index);

    int scanCallback(int pageIndex, int event, void* param);
    std::int16_t mPerformScanXferFinish(const QUrl& url, std::int32_t pageID, const ScanPref& pref,
                                        const ScanTypeInfo& type, std::int32_t lightPath, bool uiScan);
    bool mCheckValidScanSize(const QUrl& url);
    void mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url) override;
    // The other scan panel's pages: shown and buffered here as well.
    void mSetDeactiveScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url) override;
    void mSetImageAfterLaunchingVexlor(std::int32_t status) override;
    void mAfterLaunchingVexlor(std::int32_t status, void* param) override;
    void mIdle() override;
    void mReturnBeforeScan() override;
    void mSimpleReturnBeforeScan() override;
    void mDeactiveModeStart() override;
    void mDeactiveScanStart() override;
    // Pages scanned earlier (a killed run's, kept at start) join the grid and
    // the selected-image list as pages of a scan through the driver's window
    // do, without the questions that end a scan. Refused while scanning.
    void mAdoptPages(const QList<QUrl>& pages);
    // Clear button: after the confirmation the pages, their files and their
    // temporary index entries go.
    void mAct_ClearContent();
    void mHideEnd() override;
    bool mQuitEnd() override;

    // State for the scan area, the grid and tests.
    std::int32_t mCurrentScanMode() const { return mMode; }
    mfpStaticTextButton* mGetViewCntrl_Trimming() const override { return mTools.trimming; }
    mfpStaticTextButton* mGetColorCorrectButton() const override { return mTools.colorCorrect; }
    std::int32_t scanStatus() const { return mScanStatus; }
    std::int64_t manualDuplexState() const { return mScanADFContinue; }
    qint64 failureTicks() const { return mScanningFailed; }
    // The text the scanning view shows; empty while it is hidden.
    QString scanningViewText() const { return mScanningViewText; }
    bool gridShown() const { return mGridShown; }
    // Pages of the current manual-duplex job in the selected-image list, in order.
    const QList<QUrl>& listOrder() const { return mListOrder; }
    QString sizeText() const { return mSizeText; }
    QString resolutionText() const { return mResolutionText; }
    bool useDriverLayout() const { return mUseDriverLayout; }
    BookCorrectionWorker& correctionWorker() { return *mWorker; }

    // Where the panel's outside questions go; the defaults open the dialogs.
    struct Questions {
        std::function<int(std::int64_t feederDirection, std::int64_t bindDirection, const QString& folder)> backSides;
        std::function<bool()> continueScanning;
        std::function<qint64(const QString& path)> freeBytes;
        std::function<bool(std::int32_t mode, ScanPref* pref)> currentScanPref;
        // Opens the scanner and starts the scan with the panel's callback;
        // 0 when it runs.
        std::function<int(bool highSpeed)> startScanner;
        // The scanner's data-source name for a scan mode.
        std::function<QString(std::int32_t mode)> dataSource;
        // The sheet types the model offers for a scan mode.
        std::function<QList<std::int32_t>(std::int32_t mode)> sheetTypes;
        // The settings dialog of a scan mode on `pref`; 1 when it changed it.
        std::function<int(std::int32_t mode, ScanPref* pref)> settingsDialog;
    };
    void setQuestions(Questions questions) { mQuestions = std::move(questions); }

    // The panel's merge window, made by the first merge scan and kept until
    // releaseMergeWindow (the core's quit sequence); nullptr before.
    static mfpMergeWindowController* mergeWindow();
    static void releaseMergeWindow();

    // The merge window's side of a merge scan (mfpPicViewControl_BOOK_merge.cpp).
    CPlatenry* mergeScanner() override;
    ScanCallbackProc mergeScanCallback() override;
    void mergePrepareScan() override;
    QString mergePageFolder() const override;
    std::int64_t mergeSheetType() const override;
    void mergeSetScannedImage(const QImage& thumbnail, std::int32_t imageID, const QUrl& url) override;
    void mergeScanEnded(std::int32_t code) override;

protected:
    // The film panel is this panel's twin: it shares the views, the tools,
    // the slider, the sort and Clear, and brings its own scan. A twin is
    // not the document panel of sgThisBookViewController and runs no
    // correction worker.
    struct TwinPanel { };
    // The arrival dates both scan panels share.
    static QList<QDateTime>& sharedDates();
    // A page file into the buffer with the page id it arrived under; the
    // buffered files bound to their grid records by those ids (a dropped
    // page leaves a gap in the ids).
    void bufferArrivedPage(const QUrl& url, std::int32_t pageID);
    void bindArrivedPages();
    mfpPicViewControl_BOOK(mfpPicView* grid, TwinPanel);
    // What the empty panel shows for the current mode and driver box.
    virtual BookScanRules::Guidance emptyGuidance() const;
    // What a pop-up change of the sheet type tells the scanner object.
    virtual void pushSheetTypeChange(CPlatenry& device, std::int64_t sheetType);

    // The back-side offer and the page-count alert (YES keeps the pages).
    void mScanADFContinueDialog();
    bool mScanADFResultNotMachPagesDialog();
    void mScanContinueDialog();

    struct DeferredPage {
        QUrl url;
        std::int32_t pageID = 0;
        ScanPref pref {};
        ScanTypeInfo type {};
        std::int32_t lightPath = 0;
        bool oversized = false;
    };

    // The longest side of a grid thumbnail; the importer's out-of-memory status.
    static constexpr float kThumbnailLimit = 240.0F;
    static constexpr StatusCode kOutOfMemory = -108;

    const ScanTypeInfo& currentType() const;
    Str255 dataSourceName(std::int32_t mode) const;
    QString pageFolder() const;
    // Whether a scan into `folder` may start: with little room on its volume
    // the user is asked first. True when there is room or the user goes on.
    bool roomToScanInto(const QString& folder);
    // Makes `folder` when missing; the scanner object writes its pages there.
    void preparePageFolder(const QString& folder);
    void runDeferredPages();
    void mFailure(std::int32_t status);
    void restoreLayout();
    // The grid after a scan that brought pictures: shown, tools by the selection.
    void showGridAfterScan();
    // Offers the save tasks while the grid holds pages, withdraws them
    // while it is empty.
    void mUpdateTaskArea();
    // The idle tick's end of a failure display: unless a scan of the panel's
    // own media mode goes on, a cancelled scan returns to the guidance at
    // once, a failed one after kFailureTicks. True when it returned.
    bool endFailureDisplay(MediaMode ownMode);
    void scheduleRetry(int event, std::optional<int> detail);
    void addToList(const QImage& thumbnail, const QUrl& url, bool insertBack);
    QImage correctOnWorker(BookCorrectionWorker::Page& page);
    void deliverCorrected(const QImage& thumbnail, std::int32_t imageID, const QUrl& url);
    void startLater(const QString& sender);
    void fillScanKindPopup();
    // Check buttons, zoom, colour correction and the picture edits off.
    void disableTools();
    // Alerts and answers YES when a selected picture's file has vanished.
    bool selectionHasVanishedFiles();
    void observeScanInfoChanges();
    void zoomBy(int step);
    void openMergeWindow();
    // The mask takes the guidance view's size and sits right above it.
    void placeToolBarMask();
    void applyToolTips(bool shown);

    std::int64_t mScanADFContinue = kNoDuplexJob;
    std::int64_t mADFFrontSideScannedFiles = 0;
    std::int64_t mADFBackSideScannedFiles = 0;
    std::int64_t mSortOffset = 0;
    std::int32_t mListSortOffset = 0;
    std::int64_t mLastNumFiles = 0;
    // Page id of each arrived file: a dropped page leaves a gap in the ids.
    QList<std::int32_t> mArrivedPageIDs;
    QList<QUrl> mAddListFilesURL;
    std::int32_t mNumAddListFiles = 0;
    QList<QUrl> mListOrder;
    bool mHighSpeedCrop = false;
    bool mHasInitialized = false;
    bool mGridShown = false;
    QString mScanningViewText;
    QString mSizeText;
    QString mResolutionText;
    bool mUseDriverLayout = false;
    QObject mObserver;
    std::unique_ptr<QObject> mMaskFollower;
    ToolButtons mTools;
    Views mViews;
    BookScanRules::Guidance mGuidance;
    bool mSliderEnabled = false;
    BookScanRules::ToolStates mToolStates;
    std::deque<DeferredPage> mDeferred;
    std::unique_ptr<BookCorrectionWorker> mWorker;
    Questions mQuestions;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
