#pragma once

// The base of the two scanning panels (document and film): the panel's scan
// settings, the buffer of page files that arrived in a scan, the per-page
// document information, the free-space switch, and a class-level register
// of all scanning panels. Through the register a page, the end of a scan or
// a reset reaches every scanning panel at once: the panel that scans gets
// the full message, every other one the inactive variant, so that both keep
// one shared picture list. Main thread only.

#include "PlatenryTypes.h"
#include "ScanPref.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <array>
#include <cstdint>
#include <vector>

class CIntakery;
class QObject;
class QWidget;
class Rosterkeep;

class mfpPicViewControlScan : public mfpPicViewControl {
public:
    // One scan holds at most this many pages, indexed by page id.
    static constexpr std::int32_t kMaxPages = 1000;

    // The scanner callback of a panel: page, event, parameter, context.
    using ScanCallback = std::int64_t (*)(void* page, std::int32_t event, void* parameter, void* context);

    mfpPicViewControlScan();
    // Leaves the register, so the fan-out never reaches a destroyed panel.
    ~mfpPicViewControlScan() override;

    // Page-file buffer: slots are reused from index 0 after each clear.
    void mAddScanedFilesToBuffer(const QUrl& url);
    std::int32_t mGetNumScanedFiles() const { return mNumScanedFiles; }
    QList<QUrl> scanedFiles() const { return mScanedFilesArray.mid(0, mNumScanedFiles); }
    void mClearScanedFiles();

    bool mGetHasImage() const { return mHasImage; }
    // True when the panel holds pages and at least one record of its grid's
    // list still shows its page label, i.e. was never saved.
    bool mHasUnsavedImages() const;
    ScanPref* mGetScanPrefPtr() { return &mScanPref; }
    void mSetNoPaperError(std::uint8_t flag) { mNoPaperError = flag; }
    ScanCallback mGetCallbackFunc() const { return mCallbackFunc; }
    mfpPicView* mGetContentView() const { return mContentView; }
    // Drops the shared picture list, then empties the panel's grid.
    void mClearContent();
    // The shared date list (not owned).
    void mSetArray(QList<QDateTime>* dates) { mScanDateArray = dates; }
    void setContinueScan(bool flag) { mContinueScan = flag; }
    // Stores the document information of the page just delivered; page ids
    // outside 0..999 are not stored.
    void setDetectedInfo(std::int32_t pageID);
    const TSR_DOCUMENT_INFO& documentInfo(std::int32_t pageID) const;
    bool mIsDiskSpaceCheckNon() const { return mIsDiskSpaceCheckNonFlag != 0; }
    void mSetDiskSpaceCheckNon(bool flag) { mIsDiskSpaceCheckNonFlag = flag ? 1 : 0; }
    // The correction sheet (the message panel's one-line sheet) over the
    // browser window while scanned pages are corrected.
    void mCorrectProgressSheetBegin();
    void mCorrectProgressSheetEnd();
    // The sort pop-up's action; `sender` must be an mfpPopUpButton.
    void mAct_Sort(QObject* sender, std::int32_t mode);

    // Fan-out messages each scanning panel answers.
    virtual void mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url);
    virtual void mSetDeactiveScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url);
    virtual void mAfterLaunchingVexlor(std::int32_t status, void* param);
    virtual void mSetImageAfterLaunchingVexlor(std::int32_t status);
    virtual void mReturnBeforeScan();
    virtual void mSimpleReturnBeforeScan();
    virtual void mDeactiveModeStart();
    virtual void mDeactiveScanStart();

    // The register, in registration order.
    static void mRegisterController(mfpPicViewControlScan* panel);
    static const std::vector<mfpPicViewControlScan*>& registeredControllers();
    static void mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url,
        mfpPicViewControlScan* sender);
    static void mAfterLaunchingVexlor(std::int32_t status, void* param, mfpPicViewControlScan* sender);
    static void mReturnBeforeScan(mfpPicViewControlScan* panel);
    static void mDeactiveModeStart(mfpPicViewControlScan* panel);
    static void mDeactiveScanStart(mfpPicViewControlScan* panel);
    static void mClearScanedFiles_class();
    static void sShareArray(QList<QDateTime>* dates);
    // A new empty shared list owned by the sender's grid view, given to every
    // registered panel's grid with the grid mode, cache and entry count.
    static void mInitPicData(std::int32_t mode, CIntakery* cacheObj, qint64 entry, mfpPicViewControlScan* sender);
    static Rosterkeep* sharedRoster();
    static void mReleaseRoster();

    bool mGetNowScanning() const { return mNowScanning; }

protected:
    std::int32_t mScanStatus = 0;
    QList<QUrl> mScanedFilesArray;
    std::int32_t mNumScanedFiles = 0;
    std::int32_t mNumOfScanType = 0;
    std::array<std::int32_t, 13> mKindPopIndex2ScanType {};
    std::int32_t mMode = 0; // ScanType: 0 platen, 1 feeder, 2 film, 3 auto
    ScanPref mScanPref {};
    bool mContinueScan = false;
    bool mScanningProgressSheetActive = false;
    bool mScanningProgressSheetVisible = false;
    bool mNowScanning = false;
    bool mHasImage = false;
    qint64 mNumOAll = 0;
    qint64 mNumOfSelected = 0;
    std::int32_t mCrntContinueScanCBValue = 0;
    std::int32_t mCrntScanKindPopIndex = 0;
    std::uint8_t mClearingScanningStatus = 0;
    qint64 mScanningFailed = 0;
    std::uint8_t mNoPaperError = 0;
    ScanCallback mCallbackFunc = nullptr;
    // The window owns the grid and may delete it before the panel goes.
    QPointer<mfpPicView> mContentView;
    QWidget* mScrollView = nullptr;
    QWidget* mModeParentView = nullptr;
    QList<QDateTime>* mScanDateArray = nullptr;
    std::uint8_t mHasInvalidImage = 0;
    std::array<TSR_DOCUMENT_INFO, kMaxPages> mDocumentInfo {};
    std::uint8_t mIsDiskSpaceCheckNonFlag = 0;
};
