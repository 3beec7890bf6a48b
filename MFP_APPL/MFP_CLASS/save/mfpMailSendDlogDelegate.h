#pragma once

// The mail dialog for pictures that may go as JPEG or PDF: the kind (JPEG,
// one PDF per picture, one multi-page PDF, as the caller offers them), the
// base name, the folder the attachments are written to, a reduced size for
// JPEG mails, the mail program (from Startwick's list, or none), and the
// JPEG-quality or PDF-settings sheet of the kind.
//
// One instance for the program, kept in its registered() slot. A caller presets
// the detail values, fills the dialog, runs it (1 OK, 0 Cancel) and reads the
// results only after OK. A PDF kind is never reduced: its size results are
// -1. Main thread only.

#include "MFPGlobalRecord.h"
#include "SaveDialogParts.h"
#include "mfpSaveFileParam.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Rosterkeep;

class mfpMailSendDlogDelegate : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpMailSendDlogDelegate*& registered();
    static mfpMailSendDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpMailSendDlogDelegate> dialog);

    mfpMailSendDlogDelegate();
    ~mfpMailSendDlogDelegate() override;

    void mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                bool pdfQualityAvailable);
    void mSetDetailSettingAvailable(bool available) { _detailSettingAvailable = available; }
    // Push-scan form: the name shown whole, size, kind and mail program from
    // the arguments, the folder as given.
    void mInitDlogForPushScan(const QString& name, const QString& destDir, bool noMultiPDF, bool noJPEG,
                              SaveFileKind fileKind, std::int32_t changeFileSize, std::int32_t fileSize,
                              std::int32_t mailAppl, bool searchablePDF, std::int32_t pdfRegCode,
                              const QString& titleName);
    // Classic form: size and mail program from the mail settings, the first
    // offered kind preselected (multi-page when JPEG is not offered), the
    // application's save folder.
    void mInitDlog(const QString& name, bool noMultiPDF, bool noJPEG, bool searchablePDF, std::int32_t pdfRegCode,
                   Rosterkeep* view, MediaMode mediaMode, const QString& titleName);

    int mStartDialog();

    QString mGetFileName() const { return mName; }
    QString mGetDestPath() const { return mDestDir; }
    SaveFileKind mGetFileKind() const { return mFileKind; }
    std::int32_t mGetChangeFileSize() const { return mChangeFileSize; }
    std::int32_t mGetFileSize() const { return mFileSize; }
    std::int32_t mGetMailerKind() const { return mMailAppl; }
    bool mGetSearchable() const { return mPdf.searchable; }
    std::int32_t mGetPDFRegCode() const { return mPdf.regCode; }
    std::int32_t mGetJPEGQuality() const { return mJPEGQuality; }
    std::int32_t mGetPDFQuality() const { return mPdf.quality; }
    std::int32_t mGetPDFCorrection() const { return mPdf.correction; }
    // The kind of pop-up item `index` for the current layout.
    SaveFileKind mCurrentFilePopKindIdx2FileKind() const;

    void ok();
    void cancel();
    void mAct_FileKindPop();
    void mAct_ChangeFileSize();
    void mAct_SelectDestDir();
    void mAct_PDFSetting();
    void mAct_JPEGSetting();
    void mSetDestPathText(const QString& path);

    QComboBox* fileKindPop() const { return mFileKindPop; }
    QComboBox* mailPop() const { return mMailPop; }
    QComboBox* sizePop() const { return mFileSizePop; }
    QCheckBox* sizeCheckBox() const { return mChangeFileSizeCB; }
    QLineEdit* nameField() const { return mNameField; }

private:
    void fillKinds(bool noMultiPDF, bool noJPEG);

    QLabel* mExplanation = nullptr;
    QLineEdit* mDestPath = nullptr;
    QPushButton* mSelectDirButton = nullptr;
    QLineEdit* mNameField = nullptr;
    QComboBox* mFileKindPop = nullptr;
    QCheckBox* mChangeFileSizeCB = nullptr;
    QLabel* mFileSize_Title = nullptr;
    QComboBox* mFileSizePop = nullptr;
    QComboBox* mMailPop = nullptr;
    SaveDialogParts::MailParts mParts;
    SaveDialogParts::DetailButtons mDetail;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;

    bool mNoMultiPDF = false;
    bool mNoJPEG = false;
    QString mName;
    QString mDestDir;
    SaveFileKind mFileKind = SaveFileKind::Jpeg;
    std::int32_t mChangeFileSize = 0;
    std::int32_t mFileSize = 0;
    std::int32_t mMailAppl = -1;
    std::int32_t mJPEGQuality = 1;
    SaveDialogParts::PdfDetail mPdf;
    bool _detailSettingAvailable = true;
    Rosterkeep* mContentView = nullptr;
    MediaMode mMediaMode = MediaMode::None;
};
