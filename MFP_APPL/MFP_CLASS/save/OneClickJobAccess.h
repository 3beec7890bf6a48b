#pragma once

// What the save-files preview asks of the running one-click job, which
// lives in the scan engine above this area: its scanned pages and whether
// they fit a file kind; and what the print dialog asks of a print job. The job registers itself while it runs; without one
// running() answers nullptr, so the preview shows nothing and turns
// nothing. Main thread only.

#include "ScanCodes.h"

#include <QList>
#include <QUrl>

#include <cstdint>

class OneClickJobAccess {
public:
    virtual ~OneClickJobAccess();

    // The running job, or nullptr.
    static OneClickJobAccess* running();
    // Registers `job` (not owned) while it runs; nullptr when it ends.
    static void setRunning(OneClickJobAccess* job);

    virtual std::int32_t scannedFileCount() const = 0;
    // The file of scanned page `position` (not checked against the count).
    virtual QUrl scannedFileURL(std::int32_t position) const = 0;
    // True when every page fits `fileKind`'s size limits, with pages turned
    // by `rotate` (quarter turns, in page order) where it is given; for the
    // PDF kinds `pdfHighCompression`, when given and 1, is cleared for a
    // page high compression cannot serve.
    virtual bool fitsFileKind(SaveFileKind fileKind, std::uint8_t* pdfHighCompression,
                              const QList<int>* rotate) = 0;
    // The page order the save-files dialog hands over at OK (page positions).
    virtual void setFileList(const QList<std::int32_t>&) {}
    // The print dialog's Save and its closing, for a print job: save the
    // job's pictures, and end the job. Nothing by default.
    virtual void saveFilesFromPrintDialog() {}
    virtual void endJobFromPrintDialog() {}
};
