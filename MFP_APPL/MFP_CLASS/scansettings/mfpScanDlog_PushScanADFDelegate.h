#pragma once

// The feeder scan-settings dialog as the preferences' push-scan tab opens
// it on an operation's record: only the record's own sheet type, the
// automatic-duplex boxes disabled, the direction button as the model allows
// for push scans, and two boxes saying whether skew correction and text
// direction are used for feeder scans and for platen scans. Clearing both
// use boxes clears both corrections; a correction switched on again checks
// the feeder box. One shared object; main thread only.

#include "mfpScanDlog_ADFDelegate.h"

#include <memory>

class QCheckBox;
class QGroupBox;

class mfpScanDlog_PushScanADFDelegate final : public mfpScanDlog_ADFDelegate {
public:
    static mfpScanDlog_PushScanADFDelegate& getCurrentObject();
    static void setSharedForTest(std::unique_ptr<mfpScanDlog_PushScanADFDelegate> dialog);
    static void releaseShared();

    explicit mfpScanDlog_PushScanADFDelegate(QWidget* parent = nullptr);
    ~mfpScanDlog_PushScanADFDelegate() override;

    int mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage,
               std::int32_t operationID) override;
    void ok() override;
    void resetPushScanParamWithUpdate(bool update) override;
    void mAct_TiltCorrect(Sender sender) override;
    void mAct_DirectionDetect(Sender sender) override;
    void mUseADF();
    void mUsePlaten();
    // 1: a correction box was clicked; 2: a use box was clicked.
    void checkInBox(int kind);

    QGroupBox* mUseGroup = nullptr;
    QCheckBox* mUseADFChk = nullptr;
    QCheckBox* mUsePlatenChk = nullptr;
};
