#pragma once

// What the save phase of a scan-action job needs from the saving side: the
// save executor, the saving progress sheet, the history and the folder to
// open afterwards. The engine reaches them only through this object, so the
// parts that own them can be replaced in tests: the executor, the progress
// sheet and the folder shown afterwards are the save area's, the history the
// picture-view manager's. Main thread only.

#include "MacTypes.h"
#include "SaveExecutor.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class ScanActionSaveServices {
public:
    static ScanActionSaveServices& shared();
    static void setSharedForTest(std::unique_ptr<ScanActionSaveServices> services);

    virtual ~ScanActionSaveServices();

    // Writes one file through the save area's executor: `destPath` is the
    // wanted path in, the file written out.
    virtual StatusCode saveFile(const SaveFileRequest& request, QString& destPath);

    // The saving progress sheet; FileEnd answers false once the user pressed Break.
    virtual void mSavingProgressSheet_Start(std::int64_t steps, const QString& dirPath, const QString& fileName);
    virtual void mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir);
    virtual bool mSavingProgressSheet_FileEnd();
    virtual void mSavingProgressSheet_End();

    virtual void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode);
    virtual void mSetOpenDirAfterSaveAction(const QString& folder);
    virtual void mSetSaveFileKind(SaveFileKind kind);
    // Reveals the folder recorded last.
    virtual void openFinder();
    // Tells the user the files were saved, with the choice to see them.
    virtual void mOpenSaveCompleteDialog();

    // The dialog that asks a job which does not save by itself for its file
    // kind, name and folder.
    enum class JobDialog { OneClickSave, PushScanSave, Mail };
    struct JobDialogRequest {
        JobDialog dialog = JobDialog::OneClickSave;
        // Of the push-scan save and mail dialogs; the one-click dialog titles
        // itself by the kinds it offers.
        QString titleKey;
        // The notice that device-corrected pages cannot be kept as TIFF or
        // PICT comes before a save dialog.
        bool cautionFirst = false;
        QString name;
        QString folder;
        QList<SaveFileKind> kinds;
        SaveFileKind kind = SaveFileKind::Jpeg;
        bool searchable = false;
        std::int32_t regCode = 0;
        std::int32_t jpegQuality = 1;
        std::int32_t pdfQuality = 0;
        std::int32_t pdfCorrection = 0;
        bool pdfQualityAvailable = true;
        bool detailAvailable = true;
        // One-click save: whether every page fits PICT and PDF, whether
        // Cancel asks first, and whether a page has 16 bits per sample.
        bool pictFits = true;
        bool pdfFits = true;
        bool showNoSaveAlert = true;
        bool twiceBitImage = false;
        // Mail.
        bool noMultiPdf = false;
        std::int32_t changeFileSize = 0;
        std::int32_t fileSize = 0;
        std::int32_t mailer = -1;
    };
    struct JobDialogAnswer {
        bool ok = false;   // false: Cancel, nothing more is set
        SaveFileKind kind = SaveFileKind::Jpeg;
        QString name;
        QString folder;
        bool makeTodayDir = false;
        QString sourcePdf;   // the PDF pages are added to (AddPdf)
        bool searchable = false;
        std::int32_t regCode = 0;
        std::int32_t jpegQuality = 1;
        std::int32_t pdfQuality = 0;
        std::int32_t pdfCorrection = 0;
        // Mail: -1 when the size setting was not changed.
        std::int32_t changeFileSize = -1;
        std::int32_t fileSize = 0;
        std::int32_t mailer = -1;
    };
    // Fills the dialog, runs it modally and reads it after OK.
    virtual JobDialogAnswer runJobDialog(const JobDialogRequest& request);

protected:
    QString openDirAfterSave;
};
