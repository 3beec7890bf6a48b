#pragma once

// The shared progress sheet over a window while files are copied: an
// endless bar, the window underneath taking no input. Begun when made,
// ended (and copy mode turned off) when it goes, whichever way the copy
// ends. Main thread only.

#include "mfpProgressSheetDelegate.h"

#include <QPointer>
#include <QWidget>

class CopyProgressSheet {
public:
    // `maximum`: how many items the copy takes on (0 when unknown).
    explicit CopyProgressSheet(QWidget* window, qint64 maximum = 0);
    ~CopyProgressSheet();
    CopyProgressSheet(const CopyProgressSheet&) = delete;
    CopyProgressSheet& operator=(const CopyProgressSheet&) = delete;

    // Names the item being copied and the folder it goes to.
    void copying(const QString& name, const QString& folder);

    mfpProgressSheetDelegate& sheet;

private:
    QPointer<QWidget> mParent;
};
