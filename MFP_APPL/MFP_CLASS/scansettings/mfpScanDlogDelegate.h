#pragma once

// The scan-settings dialog of the platen and of auto scan: sheet type, size
// (with the custom area and the two-part merge sizes), resolution and the
// image options. It edits a copy of the caller's ScanPref, takes every list
// and default from the model database for the record's source, signature,
// sheet type and one-click kind, writes the copy back only on OK with a
// change, stores it for the printer and pushes it into the scanner object
// only for the main-panel signature 'MSIT'. One shared object, kept in its
// registered() slot; main thread only.
//
// Sources: mfpScanDlogDelegate.cpp (run, OK, push, defaults),
// _fill.cpp (controls for a sheet type), _actions.cpp (control actions).

#include "ScanSettingsDialogBase.h"

#include <memory>

class QCheckBox;

class mfpScanDlogDelegate : public ScanSettingsDialogBase {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpScanDlogDelegate*& registered();
    static mfpScanDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanDlogDelegate> dialog);
    // Deletes the shared object (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit mfpScanDlogDelegate(QWidget* parent = nullptr);
    ~mfpScanDlogDelegate() override;

    // Runs the dialog modally on `scanPref`; 1 when the record was changed
    // and written back, else 0. Kinds outside 0..12 run as no one-click kind.
    virtual int mStart(
        std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage, std::int32_t oneClickKind);
    int mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage);
    // A run on a push-scan record that confirms choosing the whole-area size.
    int mStartForPushScan(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool checkMultiCrop);
    // Brings a record into line with the current model without showing the dialog.
    void updateParam(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig);

    void mSetShowPhotoType(bool notPhotoType) { mNotPhotoType = notPhotoType; }
    void mSetPushscanMode(std::int32_t mode) { mPushscanMode = mode; }

    // Pushes the working copy into the scanner object ('MSIT' only).
    virtual void ModifyScanObjData();
    // Fills the controls for `sheetType`; with `update` its settings are
    // first reset to the model's defaults.
    virtual void mResetBySheetType(std::int64_t sheetType, bool update, std::int32_t oneClickKind);
    void mResetBySheetType(std::int64_t sheetType, bool update) { mResetBySheetType(sheetType, update, -1); }
    virtual void setAutoMode(bool flag);

    // ---- Actions ------------------------------------------------------------
    void ok() override;
    void cancel() override;
    void mAct_ResetSetting() override;
    void mAct_TypePop(int item) override;
    void mAct_SizePop(int item) override;
    virtual void mAct_MergePop(int item);
    void mAct_Merge() { checkDetailParams(); }

    // ---- State of a run -------------------------------------------------------
    std::int32_t mPushscanMode = -1; // -1 normal; else a push-scan record (1 also drops size 0)
    bool mCheckMultiCrop = false;
    bool mNotPhotoType = false;
    std::array<std::int32_t, 31> mSizePopIndex2ScanSize_Merge {};
    std::int32_t mScanSizePopCurrent_Merge = -1;
    std::int32_t mScanSizeStd_Merge = -1;

    // Controls of this dialog alone.
    QCheckBox* mMergeCB = nullptr;
    QComboBox* mMergePop = nullptr;

protected:
    void resetSizeControls(ScanTypeInfo& t, std::int64_t type, bool update, std::int32_t oneClickKind);
    DetailContext detailContext() const override;
    bool pictAllows(std::int64_t sizeCode, std::int64_t dpi) const override;

    bool isPushScanMode() const { return mPushscanMode != -1; }
    // The core's high-speed setting in normal mode, the caller's for push scans.
    bool highSpeedFlag() const;

    // Pop-up builders.
    virtual void mMakeTypePop(std::int32_t oneClickKind);
    void mMakeSizePop(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard);
    void mMakeSizePop_Merge(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard);
    void mMakeRezPop(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard);
    void setColorCorrectWording(std::int64_t sheetType);
    std::int64_t selectedType() const;
    std::int64_t selectedSize() const;

    // Puts back the old record's values of the current type (a declined
    // multi-crop confirmation).
    void restoreOldChoices();
    bool multiCropUnchanged() const;
    bool confirmMultiCrop();
    int run(
        std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage, std::int32_t oneClickKind);
    void endRun();
};
