#pragma once

// The save-as-PDF dialog: how the checked pictures are written as PDF (one
// per picture, one multi-page PDF, or pages added to an existing PDF), under
// which base name, into which folder (optionally its sub-folder for today),
// and with which PDF settings (through the PDF settings sheet). Below the
// settings lies the page preview, whose order the save job follows and
// which picks the existing PDF for kind 4.
//
// One instance for the program, kept in its registered() slot. The save-as-PDF
// action presets every field, runs it (1 OK, 0 Cancel) and reads the
// results only after OK; the dialog stores no preferences and writes
// nothing. The save-files dialog of one-click jobs derives from it.
// Main thread only.

#include "SaveDialogParts.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class mfpSavePDFPreviewController;

class mfpSavePDFDlog : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpSavePDFDlog*& registered();
    static mfpSavePDFDlog& shared();
    static void setSharedForTest(std::unique_ptr<mfpSavePDFDlog> dialog);

    mfpSavePDFDlog();
    ~mfpSavePDFDlog() override;

    // ---- Set-up before every run -------------------------------------------------

    void mSetDetailSettingParam(std::int32_t pdfQuality, std::int32_t pdfCorrection, bool pdfQualityAvailable);
    void mSetDetailSettingAvailable(bool available) { _detailSettingAvailable = available; }
    bool mDetailSettingAvailable() const { return _detailSettingAvailable; }
    void mInitDlog(const QString& name, const QString& destDir, bool noMultiPDF, SaveFileKind fileKind, bool saveTo,
                   bool launchDoc, bool searchablePDF, std::int32_t pdfRegCode);

    // Runs the dialog; 1 after OK, 0 after Cancel.
    int mStartDialog();

    // ---- Results after OK --------------------------------------------------------

    SaveFileKind mGetKind() const { return mFileKind; }
    QString mGetFileName() const { return mNameFile; }
    QString mGetSigName() const { return mNameFile; }
    // The chosen folder, links resolved, without today's sub-folder; null when none.
    QString mGetDestPath() const { return mDestDir; }
    bool mGetCreateTodayDirFlag() const { return mCreateTodayDir; }
    bool mGetLaunchApplCBFlag() const { return mLaunchAppl; }
    bool mGetSearchable() const { return mPdf.searchable; }
    std::int32_t mGetPDFRegCode() const { return mPdf.regCode; }
    std::int32_t mGetPDFQuality() const { return mPdf.quality; }
    std::int32_t mGetPDFCorrection() const { return mPdf.correction; }
    bool mGetPDFQualityAvailable() const { return mPdf.qualityAvailable; }
    mfpSavePDFPreviewController* previewController() const { return mPreviewController.get(); }
    bool mGetHasDialog() const { return mHasDialog; }

    // ---- What the preview uses ---------------------------------------------------

    SaveFileKind savePDFFileKind() const { return mFileKind; }
    void setSavePDFFileKind(SaveFileKind kind) { mFileKind = kind; }
    SaveFileKind prevSavePDFFileKind() const { return mPrevFileKind; }
    QComboBox* fileTypePopUp() const { return mFileKindPop; }
    QLineEdit* filenameTextField() const { return mFileName; }
    // The save-files dialog's own name field; none here.
    virtual QLineEdit* signameTextField() const { return nullptr; }
    QCheckBox* todaysSubDirButton() const { return mCreateTodayDirCB; }
    bool fileNameFieldInWindow() const;
    void putFileNameFieldInWindow();
    // The save-files dialog learns whether PICT and PDF still fit; nothing here.
    virtual void mSetLimitSize(bool pictOK, bool pdfOK);

    // ---- Actions ---------------------------------------------------------------------

    virtual void ok();
    virtual void cancel();
    virtual void mAct_ChangeFileKindPop();
    void mAct_SelectDestDir();
    virtual void mAct_SettingPDF();
    void mAct_TodayDirCB();
    void mSetDestPathText(const QString& path);
    QString destPathText() const;
    // The window became the active one while the dialog runs.
    void windowDidBecomeKey();

    // The problem with a typed name for a folder: the message key, or empty.
    static QString nameProblem(const QString& folder, const QString& name);

protected:
    void changeEvent(QEvent* event) override;
    // Made by the derived dialog with its own preview controller.
    mfpSavePDFDlog(std::unique_ptr<mfpSavePDFPreviewController> (*makePreview)(mfpSavePDFDlog*));

    SaveFileKind kindOfPopupItem(int item) const;

private:
    void build(std::unique_ptr<mfpSavePDFPreviewController> (*makePreview)(mfpSavePDFDlog*));

protected:

    QLabel* mHeadInfo = nullptr;
    QLabel* mDest_Title = nullptr;
    QLineEdit* mDestPath = nullptr;
    QPushButton* mSelectDirButton = nullptr;
    QCheckBox* mCreateTodayDirCB = nullptr;
    QLabel* mFileKindPop_Title = nullptr;
    QComboBox* mFileKindPop = nullptr;
    QPushButton* mPDFSettingButton = nullptr;
    QLabel* mFileName_Title = nullptr;
    QLineEdit* mFileName = nullptr;
    QCheckBox* mLaunchApplCB = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    std::unique_ptr<mfpSavePDFPreviewController> mPreviewController;

    bool mHasDialog = false;
    QString mDestDir;
    QString mNameFile;
    SaveFileKind mFileKind = SaveFileKind::MultiPdf;
    SaveFileKind mPrevFileKind = SaveFileKind::MultiPdf;
    bool mCreateTodayDir = false;
    bool mLaunchAppl = false;
    bool mNoMultiPDF = false;
    SaveDialogParts::PdfDetail mPdf;
    bool _detailSettingAvailable = true;
};
