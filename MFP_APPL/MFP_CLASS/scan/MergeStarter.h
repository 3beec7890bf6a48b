#pragma once

// What the merge window needs of the component that started a two-part
// merge: the document panel and the one-click engine each implement it and
// keep a merge window of their own.

#include "PlatenryTypes.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <cstdint>

class CPlatenry;

class MergeStarter {
public:
    virtual ~MergeStarter() = default;

    // The scanner the parts are scanned with and the callback that delivers
    // them; the callback hands pages to the merge while the merge flag is set.
    virtual CPlatenry* mergeScanner() = 0;
    virtual ScanCallbackProc mergeScanCallback() = 0;
    // Called before each part scan (the panel continues its scan session).
    virtual void mergePrepareScan() { }
    // The folder the parts are scanned into; its volume's free space is checked.
    virtual QString mergePageFolder() const = 0;
    // The sheet type of the settings in use (1 and 3 are photographs); -1 for none.
    virtual std::int64_t mergeSheetType() const = 0;
    // True for a one-click job that saves PDF only.
    virtual bool mergeSavesPdfOnly() { return false; }
    // The merged page, as if the scanner had delivered one page.
    virtual void mergeSetScannedImage(const QImage& thumbnail, std::int32_t imageID, const QUrl& url) = 0;
    // The end of the starter's scan: 0 after a merge, 1 after a cancel.
    virtual void mergeScanEnded(std::int32_t code) = 0;
};
