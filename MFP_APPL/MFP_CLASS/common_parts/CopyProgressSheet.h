#pragma once

// The shared progress sheet over a window while files are copied: an
// endless bar, or for a job of known length a counted bar with Break, the
// window underneath taking no input. Begun when made, ended (and copy mode
// turned off) when it goes, whichever way the copy ends. Main thread only.

#include "mfpProgressSheetDelegate.h"

#include <QPointer>
#include <QWidget>

class CopyProgressSheet {
public:
    enum class Bar {
        Endless, // no Break: the copy runs to its end in one go
        Counted, // one step per item, and Break, for copies that run over ticks
    };
    // `maximum`: how many items the copy takes on (0 when unknown).
    explicit CopyProgressSheet(QWidget* window, qint64 maximum = 0, Bar bar = Bar::Endless);
    ~CopyProgressSheet();
    CopyProgressSheet(const CopyProgressSheet&) = delete;
    CopyProgressSheet& operator=(const CopyProgressSheet&) = delete;

    // Names the item being copied and the folder it goes to.
    void copying(const QString& name, const QString& folder);
    // A counted bar one item further; false once Break was pressed.
    bool itemDone() { return sheet.mProgress(1); }
    // False once Break was pressed.
    bool continues() { return sheet.mProgress(0); }

    mfpProgressSheetDelegate& sheet;

private:
    QPointer<QWidget> mParent;
};
