#pragma once

// The mail dialog for pictures already on a memory card or the computer: the
// files go in their own kind, so it asks only the base name, the folder the
// attachments are written to, a reduced size for JPEG files with its quality
// sheet, and the mail program.
//
// One instance for the program, kept in its registered() slot. A caller presets
// the detail values, fills the dialog, runs it (1 OK, 0 Cancel) and reads the
// results only after OK. When the files include PDFs nothing is reduced: the
// size switch is off and disabled, and OK gives 0. Main thread only.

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

class mfpMailSendNonJPEGDlogDelegate : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpMailSendNonJPEGDlogDelegate*& registered();
    static mfpMailSendNonJPEGDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpMailSendNonJPEGDlogDelegate> dialog);

    mfpMailSendNonJPEGDlogDelegate();
    ~mfpMailSendNonJPEGDlogDelegate() override;

    // The PDF values are only kept and given back.
    void mSetDetailSettingParam(std::int32_t jpegQuality, std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                bool pdfQualityAvailable);
    // A negative `changeFileSize` means the files include PDFs.
    void mInitDlog(const QString& name, const QString& destDir, std::int32_t fileSize, bool saveTo,
                   std::int32_t changeFileSize);
    int mStartDialog();

    QString mGetFileName() const { return mName; }
    QString mGetDestPath() const { return mDestDir; }
    std::int32_t mGetChangeFileSize() const { return mChangeFileSize; }
    std::int32_t mGetFileSize() const { return mFileSize; }
    std::int32_t mGetMailerKind() const { return mMailAppl; }
    std::int32_t mGetJPEGQuality() const { return mJPEGQuality; }
    std::int32_t mGetPDFQuality() const { return mPdf.quality; }
    std::int32_t mGetPDFCorrection() const { return mPdf.correction; }
    bool mGetPDFQualityAvailable() const { return mPdf.qualityAvailable; }

    void ok();
    void cancel();
    void mAct_ChangeFileSize();
    void mAct_SelectDestDir();
    void mAct_JPEGSetting();
    void mSetDestPathText(const QString& path);

    QCheckBox* sizeCheckBox() const { return mChangeFileSizeCB; }
    QComboBox* sizePop() const { return mFileSizePop; }
    QComboBox* mailPop() const { return mMailPop; }
    QLineEdit* nameField() const { return mNameField; }
    QPushButton* jpegSettingButton() const { return mJPEGSettingButton; }

private:
    QLineEdit* mDestPath = nullptr;
    QPushButton* mSelectDirButton = nullptr;
    QLineEdit* mNameField = nullptr;
    QCheckBox* mChangeFileSizeCB = nullptr;
    QLabel* mFileSizePop_Title = nullptr;
    QComboBox* mFileSizePop = nullptr;
    QPushButton* mJPEGSettingButton = nullptr;
    QComboBox* mMailPop = nullptr;
    SaveDialogParts::MailParts mParts;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;

    QString mName;
    QString mDestDir;
    std::int32_t mChangeFileSize = 0;
    std::int32_t mFileSize = 0;
    std::int32_t mMailAppl = -1;
    std::int32_t mJPEGQuality = 1;
    SaveDialogParts::PdfDetail mPdf;
    bool mContainPDFFiles = false;
};
