#pragma once

// The save dialog of memory-card pictures: card pictures are copied under
// their own names, so it asks only for the folder, today's sub-folder and
// open-after-saving. MFPSavePDF_MEM adds converting the PDF files among them
// into searchable PDFs, with the PDF settings sheet.
//
// A caller presets the detail values, fills the dialog, runs it (1 OK,
// 0 Cancel) and reads the results only after OK; nothing is stored here.
// Main thread only.

#include "SaveDialogParts.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class PicView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class mfpSavePCDlog_MEM : public QDialog {
public:
    mfpSavePCDlog_MEM();
    ~mfpSavePCDlog_MEM() override;

    void mInitDlog(const QString& destDir, bool saveTo, bool launchDoc);
    // Runs the dialog for the card pictures of `view`; 1 after OK, 0 after Cancel.
    int mStartDialog(PicView* view);

    QString mGetDestPath() const { return mDestDir; }
    bool mGetCreateTodayDirFlag() const { return mCreateTodayDir; }
    bool mGetLaunchApplCBFlag() const { return mLaunchAppl; }

    void ok();
    void cancel();
    void mAct_SelectDestDir();
    void mAct_TodayDirCB();
    void mSetDestPathText(const QString& path);

protected:
    // Where a subclass puts its own controls, above the open-after-saving box.
    QVBoxLayout* mExtraPlace = nullptr;

private:
    SaveDialogParts::FolderHead mHead;
    QCheckBox* mLaunchApplCB = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;

    QString mDestDir;
    bool mCreateTodayDir = false;
    bool mLaunchAppl = false;
    PicView* mPicView = nullptr;
};

class MFPSavePDF_MEM : public mfpSavePCDlog_MEM {
public:
    static MFPSavePDF_MEM& sharedObject();
    static void setSharedForTest(std::unique_ptr<MFPSavePDF_MEM> dialog);
    // The shared dialog when it was made, else null: asking must not make it.
    static MFPSavePDF_MEM* existing();

    MFPSavePDF_MEM();

    void setDetailSettingParam(std::int32_t pdfQuality, std::int32_t pdfCorrection, bool pdfQualityAvailable);
    // The convert box may be used only when a card picture is a PDF file.
    void setEnabledConvertSearchblePDF(bool enabled);
    void mInitDlog(const QString& destDir, bool saveTo, bool launchDoc, bool convertPDF, bool searchablePDF,
                   std::int32_t pdfRegCode);

    bool isConvertPDF() const;
    bool isSearchablePDF() const { return mPdf.searchable; }
    std::int32_t PDFRegCode() const { return mPdf.regCode; }
    std::int32_t PDFQuality() const { return mPdf.quality; }
    std::int32_t PDFCorrection() const { return mPdf.correction; }

    void mAct_ConvertSearchablePDFCB();
    void mAct_PDFSetting();

    QCheckBox* convertBox() const { return mCreateSearchPDFCB; }
    QPushButton* pdfSettingButton() const { return mPDFSettingBtn; }

private:
    QCheckBox* mCreateSearchPDFCB = nullptr;
    QPushButton* mPDFSettingBtn = nullptr;
    SaveDialogParts::PdfDetail mPdf;
    // The sheet opens with its controls enabled; never changed.
    bool _detailEnable = true;
};
