#pragma once

// The scan-settings dialog of the film source: film type, resolution,
// sharpening, preview and automatic colour correction; the size is fixed.
// It edits a copy of the caller's ScanPref with the model's lists for the
// film source. OK always writes the copy back, stores it for the printer and
// pushes it into the scanner object, whatever the record's signature, and
// answers 1 even when nothing changed. Push-scan records keep their film
// type's position in `filmType`. One shared object; main thread only.

#include "ScanSettingsDialogBase.h"

#include <memory>

class mfpScanDlog_FILMDelegate : public ScanSettingsDialogBase {
public:
    static mfpScanDlog_FILMDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanDlog_FILMDelegate> dialog);
    static void releaseShared();

    explicit mfpScanDlog_FILMDelegate(QWidget* parent = nullptr);
    ~mfpScanDlog_FILMDelegate() override;

    // Runs the dialog modally on `scanPref`: 1 for OK, 0 for Cancel.
    int mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage,
               std::int32_t oneClickKind);
    int mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage);
    // Brings a record into line with the current model without showing the dialog.
    void updateParam(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig);
    // The next run edits a push-scan record.
    void mSetFromPushScan(bool flag) { mFromPushScan = flag; }

    void ModifyScanObjData();
    void mResetBySheetType(std::int64_t sheetType, bool update, std::int32_t oneClickKind);
    void mResetBySheetType(std::int64_t sheetType, bool update) { mResetBySheetType(sheetType, update, -1); }
    // Colour correction, then sharpening.
    void checkDetailParams() override;

    void ok() override;
    void cancel() override;
    void mAct_ResetSetting() override;
    void mAct_TypePop(int item) override;
    void mAct_SizePop(int) override { }
    void mAct_ResPop(int item) override;

    bool mFromPushScan = false;
    std::int32_t mCurrentRes = -1;

protected:
    DetailContext detailContext() const override;
    bool pictAllows(std::int64_t, std::int64_t dpi) const override;

private:
    void mMakeTypePop(std::int32_t oneClickKind);
    std::int64_t selectedType() const;
    // Resolution, sharpening and preview of the shown controls into `type`'s block.
    void mSaveCurrentSettingToPref(std::int64_t sheetType);
    // The 4,800-dpi refusal of a picture-limited run; true when refused.
    bool refuseResolution(std::int32_t dpi);
    void endRun();
};
