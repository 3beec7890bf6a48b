#pragma once

// The save dialog of one-click jobs: the job's scanned pages in a strip the
// user may reorder and turn, the file kind (from the caller's list), the
// base name, the folder with today's sub-folder, the JPEG-quality or
// PDF-settings sheet of the kind (one detail button serves both), and the
// Exif data of JPEG files. Turns are written to the page files only at OK.
//
// One instance for the program, kept in its registered() slot. The one-click
// engine presets the detail values and the size limits, fills the dialog,
// runs it (1 OK, 0 Cancel) and reads the results only after OK; the dialog
// stores nothing itself. Main thread only.

#include "mfpSaveFileParam.h"
#include "mfpSavePDFDlog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MFPSavePreviewController;
class QPushButton;

class MFPSaveFilesDlog final : public mfpSavePDFDlog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static MFPSaveFilesDlog*& registered();
    static MFPSaveFilesDlog& shared();
    static void setSharedForTest(std::unique_ptr<MFPSaveFilesDlog> dialog);

    MFPSaveFilesDlog();
    ~MFPSaveFilesDlog() override;

    // ---- Set-up before every run ---------------------------------------------------

    void mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                bool pdfQualityAvailable);
    // Whether every page may still be saved as PICT and as PDF.
    void mSetLimitSize(bool pictOK, bool pdfOK) override;
    // At most ten kinds are offered; kinds without an item are passed over.
    void mInitDlog(const QString& name, const QString& destDir, const std::vector<SaveFileKind>& fileKindList,
                   SaveFileKind fileKind, bool saveTo, bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode);
    // Both are reset by every set-up (to true and false).
    void setShowNoSaveAlert(bool show) { _isShowNoSaveAlert = show; }
    void mSetHasTwiceBitImageFlag(bool twiceBit) { mHasTwiceBitImage = twiceBit; }

    // ---- Results after OK ------------------------------------------------------------

    std::int32_t mGetJPEGQuality() const { return mJPEGQuality; }
    // The PDF chosen in the strip for adding pages to.
    QString mGetSourcePDFPath() const;

    // ---- Actions ---------------------------------------------------------------------

    void ok() override;
    void cancel() override;
    void mAct_ChangeFileKindPop() override;
    // The detail button: the PDF sheet for the PDF kinds, the JPEG sheet for JPEG.
    void mAct_SettingPDF() override;
    void mAct_OpenExifSetting();
    void mAct_RotateLeft();
    void mAct_RotateRight();

    QPushButton* exifButton() const { return mExifSettingButton; }
    QPushButton* detailButton() const { return mPDFSettingButton; }
    MFPSavePreviewController& preview() const;

private:
    // The page order of the strip, as item ids.
    QList<std::int32_t> pageOrder() const;

    std::array<SaveFileKind, 10> mPopToKindTable {};
    int mCurrentFileKindPopIndex = 0;
    std::int32_t mJPEGQuality = 1;
    bool mValidPict = true;
    bool mValidPDF = true;
    bool _isShowNoSaveAlert = true;
    bool mHasTwiceBitImage = false;
    QPushButton* mRotateLeftButton = nullptr;
    QPushButton* mRotateRightButton = nullptr;
    QPushButton* mExifSettingButton = nullptr;
};
