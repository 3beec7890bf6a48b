#pragma once

// A PDF of all pages that the save job builds page by page, over several
// idle ticks, through the executor's rules: the pages go into a hidden
// temporary in the destination folder, and only finish() writes the
// document, gives it its free name (the one shown while it was built, or
// the next free one when that was taken meanwhile), adds it to the chosen
// existing PDF for AddPdf, and files it. Nothing carries the user's name
// before the document is complete; an abandoned document (abandon(), or the
// object going) leaves nothing behind. One document at a time per process
// (the export framework's). Main thread.

#include "SaveExecutor.h"

#include <QString>
#include <QUrl>

class SaveDocument {
public:
    SaveDocument() = default;
    ~SaveDocument();
    SaveDocument(const SaveDocument&) = delete;
    SaveDocument& operator=(const SaveDocument&) = delete;

    // Opens a document for `request` (kind MultiPdf or AddPdf; its sources
    // are not used: the pages come through addPage). kBadNameErr when no free
    // name can be made in `folder`; else the reservation's or the export's
    // status. An open document is dropped first.
    StatusCode open(const SaveFileRequest& request, const QString& folder, const QString& baseName);
    bool isOpen() const { return !mTemporary.isEmpty(); }
    // The free name the document is to get, for the progress line.
    const QString& wantedPath() const { return mWanted; }

    // Adds the page file as it is now (a working copy may be replaced later).
    StatusCode addPage(const QUrl& page);

    // Writes the document and gives it its name; for AddPdf then builds
    // "existing PDF + the new pages" under that name. `written`: the file
    // holding the pages (also when only the adding failed: the new pages
    // stay there), empty when the document could not be written. The file
    // is filed as a PDF document, a refusal noted in `unfiled`. The status of
    // the first failure; the document is closed in every case.
    StatusCode finish(QString* written, UnfiledFiles& unfiled);

    // Drops the document and removes its temporary.
    void abandon();

private:
    SaveFileRequest mRequest;
    QString mWanted;
    QString mTemporary;
};
