#pragma once

// The mail dialog, in one of two forms. Both ask the base name, the folder
// the attachments are written to, a reduced size for JPEG files with its
// quality sheet, and the mail program (from Startwick's list, or none).
// - ChooseKind, for pictures that may go as JPEG or PDF: also the kind (JPEG,
//   one PDF per picture, one multi-page PDF, as the caller offers them) with
//   the JPEG-quality or PDF-settings sheet of the kind. A PDF kind is never
//   reduced: its size results are -1.
// - OwnKind, for pictures already on a memory card or the computer: the
//   files go in their own kind. When they include PDFs nothing is reduced:
//   the size switch is off and disabled, the quality sheet out of sight, and
//   OK gives 0.
//
// One instance of each form for the program (shared()). A caller presets the
// detail values, fills the dialog, runs it (1 OK, 0 Cancel) and reads the
// results only after OK. Main thread only.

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
    enum class Form { ChooseKind, OwnKind };

    static mfpMailSendDlogDelegate& shared(Form form);
    static void setSharedForTest(Form form, std::unique_ptr<mfpMailSendDlogDelegate> dialog);

    explicit mfpMailSendDlogDelegate(Form form = Form::ChooseKind);
    ~mfpMailSendDlogDelegate() override;

    Form form() const { return mForm; }

    // OwnKind keeps the PDF values only to give them back.
    void mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                bool pdfQualityAvailable);
    void mSetDetailSettingAvailable(bool available) { _detailSettingAvailable = available; }
    // ChooseKind, push-scan fill: the name shown whole, size, kind and mail
    // program from the arguments, the folder as given.
    void mInitDlogForPushScan(const QString& name, const QString& destDir, bool noMultiPDF, bool noJPEG,
                              SaveFileKind fileKind, std::int32_t changeFileSize, std::int32_t fileSize,
                              std::int32_t mailAppl, bool searchablePDF, std::int32_t pdfRegCode,
                              const QString& titleName);
    // ChooseKind, classic fill: size and mail program from the mail settings,
    // the first offered kind preselected (multi-page when JPEG is not
    // offered), the application's save folder.
    void mInitDlog(const QString& name, bool noMultiPDF, bool noJPEG, bool searchablePDF, std::int32_t pdfRegCode,
                   Rosterkeep* view, MediaMode mediaMode, const QString& titleName);
    // OwnKind fill: a negative `changeFileSize` means the files include PDFs;
    // the mail program from the mail settings.
    void mInitDlogForOwnFiles(const QString& name, const QString& destDir, std::int32_t fileSize,
                              std::int32_t changeFileSize);

    int mStartDialog();

    QString mGetFileName() const { return mName; }
    QString mGetDestPath() const { return mDestDir; }
    // OwnKind: KeepSource.
    SaveFileKind mGetFileKind() const { return mFileKind; }
    std::int32_t mGetChangeFileSize() const { return mChangeFileSize; }
    std::int32_t mGetFileSize() const { return mFileSize; }
    std::int32_t mGetMailerKind() const { return mMailAppl; }
    bool mGetSearchable() const { return mPdf.searchable; }
    std::int32_t mGetPDFRegCode() const { return mPdf.regCode; }
    std::int32_t mGetJPEGQuality() const { return mJPEGQuality; }
    std::int32_t mGetPDFQuality() const { return mPdf.quality; }
    std::int32_t mGetPDFCorrection() const { return mPdf.correction; }
    bool mGetPDFQualityAvailable() const { return mPdf.qualityAvailable; }
    // ChooseKind: the kind of the pop-up's current item for the current layout.
    SaveFileKind mCurrentFilePopKindIdx2FileKind() const;

    void ok();
    void cancel();
    void mAct_FileKindPop();
    void mAct_ChangeFileSize();
    void mAct_SelectDestDir();
    void mAct_PDFSetting();
    void mAct_JPEGSetting();
    void mSetDestPathText(const QString& path);

    // The kind pop-up is null in the OwnKind form.
    QComboBox* fileKindPop() const { return mFileKindPop; }
    QComboBox* mailPop() const { return mMailPop; }
    QComboBox* sizePop() const { return mFileSizePop; }
    QCheckBox* sizeCheckBox() const { return mChangeFileSizeCB; }
    QLineEdit* nameField() const { return mNameField; }
    QPushButton* jpegSettingButton() const { return mDetail.jpeg; }

private:
    void buildKindRows(QGridLayout* grid);
    void buildOwnKindRows(QGridLayout* grid);
    void fillKinds(bool noMultiPDF, bool noJPEG);
    // What every fill ends with, the kind and the size values set.
    void fillRest(const QString& shownName, const QString& folder, std::int32_t mailer);
    // The size controls and the detail buttons for the kind and the size switch.
    void updateSizeControls();

    const Form mForm;
    QLineEdit* mDestPath = nullptr;
    QPushButton* mSelectDirButton = nullptr;
    QLineEdit* mNameField = nullptr;
    QComboBox* mFileKindPop = nullptr;
    QCheckBox* mChangeFileSizeCB = nullptr;
    QLabel* mFileSize_Title = nullptr;
    QComboBox* mFileSizePop = nullptr;
    QComboBox* mMailPop = nullptr;
    SaveDialogParts::MailParts mParts;
    // OwnKind has only the JPEG button.
    SaveDialogParts::DetailButtons mDetail;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;

    bool mNoMultiPDF = false;
    bool mNoJPEG = false;
    bool mContainPDFFiles = false;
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
