#pragma once

// The save dialog for pictures saved to the computer: the file kind (from the
// list the caller offers), the base name, the folder (optionally today's
// sub-folder of it), open-after-saving, and the JPEG-quality or PDF-settings
// sheet of the chosen kind. JPEG and PDF buttons share one place; only the
// one of the chosen kind shows.
//
// One instance for the program, kept in its registered() slot. A caller presets
// the detail values, fills the dialog, runs it (1 OK, 0 Cancel) and reads the
// results only after OK; the dialog stores no preferences and writes nothing.
// Main thread only.

#include "MFPGlobalRecord.h"
#include "SaveDialogParts.h"
#include "mfpSaveFileParam.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Rosterkeep;

class mfpSavePCDlog : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpSavePCDlog*& registered();
    static mfpSavePCDlog& shared();
    static void setSharedForTest(std::unique_ptr<mfpSavePCDlog> dialog);

    mfpSavePCDlog();
    ~mfpSavePCDlog() override;

    // ---- Set-up before every run ----------------------------------------------

    void mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                bool pdfQualityAvailable);
    void mSetDetailSettingAvailable(bool available) { _detailSettingAvailable = available; }
    bool mDetailSettingAvailable() const { return _detailSettingAvailable; }
    // PICT may not be chosen in the next run; the run clears it.
    void mSetPictLimit(bool limit) { mPictLimit = limit; }
    void setShowNoSaveAlert(bool show) { _isShowNoSaveAlert = show; }
    // Titles OK as a save (true) or as a setting (false).
    void mChangeSaveButtonString(bool save);
    // `view` is the list whose checked pictures are saved (PDF kinds are
    // checked against it at OK), or null.
    void mInitDlog(const QString& name, const QString& destDir, const std::vector<SaveFileKind>& fileKindList,
                   SaveFileKind fileKind, bool saveTo, bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode,
                   Rosterkeep* view, MediaMode mediaMode, const QString& titleName);

    // Runs the dialog; 1 after OK, 0 after Cancel.
    int mStartDialog();

    // ---- Results after OK -------------------------------------------------------

    QString mGetSigName() const { return mName; }
    QString mGetDestPath() const { return mDestDir; }
    SaveFileKind mGetKind() const { return mFileKind; }
    bool mGetCreateTodayDirFlag() const { return mCreateTodayDir; }
    bool mGetLaunchApplCBFlag() const { return mLaunchAppl; }
    bool mGetSearchable() const { return mPdf.searchable; }
    std::int32_t mGetPDFRegCode() const { return mPdf.regCode; }
    std::int32_t mGetJPEGQuality() const { return mJPEGQuality; }
    std::int32_t mGetPDFQuality() const { return mPdf.quality; }
    std::int32_t mGetPDFCorrection() const { return mPdf.correction; }
    bool mGetPDFQualityAvailable() const { return mPdf.qualityAvailable; }

    // ---- Actions ------------------------------------------------------------------

    void ok();
    void cancel();
    void mAct_ChangeFileKindPop();
    void mAct_SelectDestDir();
    void mAct_TodayDirCB();
    void mAct_SettingPDF();
    void mAct_SettingJPEG();
    void mSetDestPathText(const QString& path);

    // The widgets tests drive.
    QComboBox* fileKindPop() const { return mFileKindPop; }
    QLineEdit* sigName() const { return mSigName; }
    QPushButton* pdfSettingButton() const { return mDetail.pdf; }
    QPushButton* jpegSettingButton() const { return mDetail.jpeg; }

private:
    SaveDialogParts::FolderHead mHead;
    QLabel* mFileKindPop_Title = nullptr;
    QComboBox* mFileKindPop = nullptr;
    SaveDialogParts::DetailButtons mDetail;
    QLabel* mSigName_Title = nullptr;
    QLineEdit* mSigName = nullptr;
    QCheckBox* mLaunchApplCB = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;

    QString mDestDir;
    QString mName;
    SaveFileKind mFileKind = SaveFileKind::Jpeg;
    bool mCreateTodayDir = false;
    bool mLaunchAppl = false;
    int mCurrentFileKindPopIndex = 0;
    Rosterkeep* mContentView = nullptr;
    MediaMode mMediaMode = MediaMode::None;
    std::int32_t mJPEGQuality = 1;
    SaveDialogParts::PdfDetail mPdf;
    bool mPictLimit = false;
    bool _isShowNoSaveAlert = false;
    bool _detailSettingAvailable = true;
};
