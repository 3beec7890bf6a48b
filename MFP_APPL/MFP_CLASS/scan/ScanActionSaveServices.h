#pragma once

// What the save phase of a scan-action job needs from the saving side: the
// file writers, the saving progress sheet, the history and the folder to
// open afterwards. The engine reaches them only through this object, so the
// parts that own them can be replaced in tests: the writers, the progress
// sheet and the folder shown afterwards are the save job's, the history the
// picture-view manager's. Main thread only.

#include "MacTypes.h"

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

    // Writers: `destPath` is the wanted path in, the file written out.
    virtual StatusCode mExe_SaveJPEG(const QString& source, QString& destPath);
    virtual StatusCode mExe_SaveTIFF(const QString& source, QString& destPath);
    virtual StatusCode mExe_SavePICT(const QString& source, QString& destPath);
    virtual StatusCode mExe_SavePDF(const QString& source, QString& destPath, bool searchable, std::int32_t regCode);
    // All pages into one PDF at `destURL`, after the pages of `addFileURL` when it is set.
    virtual StatusCode mExe_SaveMultiPDF(const QList<QUrl>& sources, std::int32_t numOfSrc, QUrl& destURL,
                                         bool searchable, std::int32_t regCode, const QUrl& addFileURL);

    // The saving progress sheet; FileEnd answers false once the user pressed Break.
    virtual void mSavingProgressSheet_Start(std::int64_t steps, const QString& dirPath, const QString& fileName);
    virtual void mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir);
    virtual bool mSavingProgressSheet_FileEnd();
    virtual void mSavingProgressSheet_End();

    virtual void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode);
    virtual void mSetOpenDirAfterSaveAction(const QString& folder);
    virtual void mSetSaveFileKind(std::int32_t kind);
    // Reveals the folder recorded last.
    virtual void openFinder();
    // Tells the user the files were saved, with the choice to see them.
    virtual void mOpenSaveCompleteDialog();

protected:
    QString openDirAfterSave;
};
