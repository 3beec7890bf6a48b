#pragma once

// The one place a save writes a file. The save and mail job, the scan
// engine's save phase and the driver window's save each name the kind, the
// pages and the options, and the executor picks the writer by kind; the
// save job and the scan engine also leave the naming and the filing of a
// file to it and keep only their own steps (progress, Exif, history). Quality,
// compression and Exif travel in the request, so one road's Exif never ends
// up in another road's file. The writers' rules hold (a temporary first, the
// wanted name never replaced). No alert is shown: the road that asked reports
// the status. Main thread.

#include "COutfoldry.h"
#include "MacTypes.h"
#include "ScanCodes.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

struct SaveFileRequest {
    SaveFileKind kind = SaveFileKind::Jpeg;
    QList<QUrl> sources;       // the page; every page, in order, for an all-pages kind
    bool searchable = false;   // PDF kinds: with a text layer
    std::int32_t regCode = 0;  // the text layer's language as a region code
    QUrl addTo;                // AddPdf: the existing PDF the new pages follow
    ExportOptions options;     // quality, compression, and a JPEG's Exif items
};

// What a save road does around the executor's write of one file.
struct SaveFileRoad {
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
    // kind without a writer or a request without pages; else the writer's status.
    static StatusCode write(const SaveFileRequest& request, QString& destPath);

    // One file from its name to the image index: the next free name for
    // `baseName` in `folder`, the road's preparation, the write, and the
    // written file filed by its kind (a picture's file under the category
    // of the source it was written from). `written`: the file written.
    // kBadNameErr when no free name can be made (nothing prepared); else the
    // preparation's or the write's status.
    static StatusCode saveNamed(SaveFileRequest request, const QString& folder, const QString& baseName,
                                const SaveFileRoad& road, QString* written);
};
