#pragma once

// The one place a save writes a file. The save and mail job, the scan
// engine's save phase and the driver window's save each name the kind, the
// pages and the options, and the executor picks the writer by kind. Quality,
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

struct SaveFileRequest {
    SaveFileKind kind = SaveFileKind::Jpeg;
    QList<QUrl> sources;       // the page; every page, in order, for an all-pages kind
    bool searchable = false;   // PDF kinds: with a text layer
    std::int32_t regCode = 0;  // the text layer's language as a region code
    QUrl addTo;                // AddPdf: the existing PDF the new pages follow
    ExportOptions options;     // quality, compression, and a JPEG's Exif items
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
};
