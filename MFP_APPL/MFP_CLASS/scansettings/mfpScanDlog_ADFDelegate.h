#pragma once

// The scan-settings dialog of the document feeder: sheet type, size (with
// the custom area and the sizes of automatic duplex), resolution, the image
// options and the feeder options (automatic duplex, duplex when detected,
// paper rejection, feeder direction and binding edge). It keeps the
// protocol of the platen dialog: a working copy written back only on OK
// with a change, stored for the printer and pushed into the scanner object
// only for 'MSIT'. A push-scan setting (operation id 0 or more) offers only
// its own sheet type. One shared object, kept in its registered() slot; main
// thread only.
//
// Sources: mfpScanDlog_ADFDelegate.cpp (run, OK, push, defaults, layout),
// _fill.cpp (controls for a sheet type), _actions.cpp (control actions).

#include "ScanSettingsDialogBase.h"

#include <QImage>

#include <memory>

class QCheckBox;

class mfpScanDlog_ADFDelegate : public ScanSettingsDialogBase {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpScanDlog_ADFDelegate*& registered();
    static mfpScanDlog_ADFDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanDlog_ADFDelegate> dialog);
    // Deletes the shared object (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit mfpScanDlog_ADFDelegate(QWidget* parent = nullptr);
    ~mfpScanDlog_ADFDelegate() override;

    // Runs the dialog modally on `scanPref`; 1 when the record was changed
    // and written back, else 0. `operationID` -1: the panel's own settings.
    virtual int mStart(
        std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage, std::int32_t operationID);
    // Brings a record into line with the current model without showing the dialog.
    void updateParam(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig);

    virtual void ModifyScanObjData();
    virtual void mResetBySheetType(std::int64_t sheetType, bool update);
    virtual void setAutoMode(bool flag);
    // Shows (with a model that scans both sides itself) or hides the duplex row.
    void mSetAutoDuplexMode(bool show);
    static bool checkMerge(std::int64_t sizeCode) { return sizeCode >= 20 && sizeCode <= 23; }
    // Hooks of the push-scan settings; nothing here.
    virtual void resetPushScanParam() { }
    virtual void resetPushScanParamWithUpdate(bool) { }

    // ---- Actions ------------------------------------------------------------
    void ok() override;
    void cancel() override;
    void mAct_ResetSetting() override;
    void mAct_TypePop(int item) override;
    void mAct_SizePop(int item) override;
    virtual void mAct_AutoDuplex();
    virtual void mAct_DuprexWhenAuto();
    virtual void mAct_DirectionSetting();
    virtual void mAct_RejectionSetting();

    // ---- State ----------------------------------------------------------------
    std::int32_t mOperationID = -1;
    bool mIsADFPushScanSetting = false;
    std::int32_t& mScanRezStd_Big = mScanRezStd_Large;
    std::int32_t mScanRejectionStd = 0;
    QImage mFeeder_LeftImage;
    QImage mFeeder_UpperImage;

    // Controls of this dialog alone.
    QPushButton* mDirectionSettingButton = nullptr;
    QPushButton* mRejectionSettingButton = nullptr;
    QCheckBox* mAutoDuplexCB = nullptr;
    QCheckBox* mDuprexWhenAutoDetectCB = nullptr;
    QLabel* mDirectionImageView = nullptr;
    QWidget* mWhiteBackView = nullptr;
    QWidget* mDuplexRow = nullptr; // the 47-point row of the duplex controls

protected:
    void resetOptionBoxes(ScanTypeInfo& w, std::int64_t type, FourCharCode listSignature, bool update);
    DetailContext detailContext() const override;
    std::int64_t currentSizeCode() const override;
    bool pictAllows(std::int64_t sizeCode, std::int64_t dpi) const override;
    void afterDirectionClick() override;

    bool isDoubleSided(std::int64_t sheetType) const;
    bool autoDuplexOffered() const;
    // Keeps the resolution, the language and the duplex-when-detected state
    // of the type being left.
    void mSaveCurrentSettingToPref(std::int64_t sheetType);
    void mMakeSizePop(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard);
    void mMakeRezPop(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard);
    // Builds the size pop-up from the list that automatic duplex selects.
    void rebuildSizePop(std::int64_t sheetType);
    void showDirectionPicture();
    // The PICT check after the feeder direction or text direction changed.
    void checkPictAfterDirectionChange(std::uint8_t directionDetection);
    QString typeTitle(std::int32_t sheetType) const;
    std::int64_t selectedType() const;
};
