#pragma once

// The one place a save writes a file. The save and mail job (a file per
// picture, all pages in one PDF built page by page through SaveDocument,
// pages added to an existing PDF, memory-card copies), the scan engine's
// save phase and the driver window's save each name the kind, the pages and
// the options, and the executor picks the writer by kind; the save job and
// the scan engine also leave the naming and the filing of a file to it and
// keep only their own steps (progress, Exif, history). Quality, compression
// and Exif travel in the request, so one road's Exif never ends up in
// another road's file.
//
// Every file is written under a hidden temporary in its folder and only then
// given its name, the first free one, never replacing a file (writeNew: the
// naming rule, which the simple OCR hand-over and the image-fix window's
// copies follow too). A written file is filed in the image index by its
// kind; a filing the index refuses is noted in the road's UnfiledFiles, which
// tells the user once, when the road's job ends. No other alert is shown: the
// road that asked reports the status. Main thread.

#include "COutfoldry.h"
#include "MacTypes.h"
#include "ScanCodes.h"
#include "mfpUtil.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <sys/types.h>

class QWidget;

struct SaveFileRequest {
    SaveFileKind kind = SaveFileKind::Jpeg;
    QList<QUrl> sources;       // the page; every page, in order, for an all-pages kind
    bool searchable = false;   // PDF kinds: with a text layer
    std::int32_t regCode = 0;  // the text layer's language as a region code
    QUrl addTo;                // AddPdf: the existing PDF the new pages follow
    ExportOptions options;     // quality, compression, and a JPEG's Exif items
};

// The files of one job that were saved but that the image index did not
// take. The road notes them as they come and tells the user once, when its
// job ends.
class UnfiledFiles {
public:
    // `filing`: the index's answer for `written`; kIndexNoErr notes nothing.
    void note(const QString& written, std::int32_t filing);
    const QStringList& files() const { return mFiles; }
    // One warning naming the first file and how many more; then forgets them.
    // Nothing when none was noted.
    void tell(QWidget* window);
    // The same into the log, where nobody is left to read a warning (at quit).
    void log();

private:
    QStringList mFiles;
};

// What a save road does around the executor's write of one file.
struct SaveFileRoad {
    // The wanted path (a free name in the folder); the executor's free name
    // for the base and the kind's extension when empty. A status other than
    // kNoErr stops the step with it, nothing prepared.
    std::function<StatusCode(QString* wantedPath)> name;
    // Told the file's name before anything is written (the road's progress
    // line); may ready the request (a working copy as the source, the Exif
    // items). A status other than kNoErr stops the step with that status,
    // nothing written.
    std::function<StatusCode(const QString& name, SaveFileRequest& request)> prepare;
    // The write itself; SaveExecutor::write when empty.
    std::function<StatusCode(const SaveFileRequest& request, QString& destPath)> write;
};

class SaveExecutor {
public:
    // The wanted path for `baseName` with the kind's extension in `folder`
    // (the next free sequence name); empty when the kind names no format or
    // no free name can be made.
    static QString wantedPath(const QString& folder, const QString& baseName, SaveFileKind kind);

    // destPath: in, the wanted path; out, the file written. kParamErr for a
    // kind without a writer or a request without pages; else the writer's
    // status. KeepSource copies the page as it is.
    static StatusCode write(const SaveFileRequest& request, QString& destPath);

    // One file from its name to the image index: the road's name (or the
    // next free name for `baseName` in `folder`), the road's preparation, the
    // write, and the written file filed by its kind (a picture's file under
    // the category of the source it was written from; a copy of a card's
    // file not at all), a refused filing noted in `unfiled`. `written`: the
    // file written. kBadNameErr when no free name can be made (nothing
    // prepared); else the naming's, the preparation's or the write's status.
    static StatusCode saveNamed(SaveFileRequest request, const QString& folder, const QString& baseName,
                                const SaveFileRoad& road, QString* written, UnfiledFiles& unfiled);

    // The naming rule: `write` fills a new empty temporary (hidden, made
    // with `mode`) in the wanted path's folder; the finished file then takes
    // the wanted name, or base_0001, base_0002 … when that is taken (by
    // `taken`'s rule, also a name taken while writing), never replacing a
    // file. On any failure the temporary goes and nothing else is touched.
    // `written`: the file's path.
    static StatusCode writeNew(const QString& wantedPath, NameTaken taken, mode_t mode,
                               const std::function<StatusCode(const QString& temporary)>& write, QString* written);
    // The second half of writeNew for a temporary written elsewhere: on
    // success it has the free name in `written`; on failure it stays.
    static StatusCode giveFreeName(const QString& temporary, const QString& wantedPath, NameTaken taken,
                                   QString* written);

    // Test seam: called with the finished temporary before it takes its name.
    static void setBeforeMoveHookForTest(std::function<void(const QString& temporary)> hook);
};
