#pragma once

// The history tree of the browser. So far only the entry point that files a
// picture in the history; the tree itself comes with the main window.

#include <QString>

class HistoryViewMgr {
public:
    // Adds `path` under today's date with the history type and source keys;
    // false when the history refused it (no type, or a failed write).
    static bool addItem(const QString& path, const QString& type, const QString& source);
};
