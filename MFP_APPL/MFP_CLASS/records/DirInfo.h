#pragma once

// A folder the application works with: the work folders, the save folders and
// the folders the disk panel shows. Copied by value; nothing here owns a file.

#include <QString>
#include <QUrl>

struct DirInfo {
    bool ok = false; // the record describes an existing folder
    QUrl url; // the folder as a file URL
    qint64 dirID = 0; // the folder's inode number
    QString pathNSStr; // the folder's path
    QString modDate; // the folder's modification time, ISO 8601

    // The record of the folder at `path`: `ok` only when it is an existing
    // folder; the path and URL are kept either way.
    static DirInfo forFolder(const QString& path);

    void clear() { *this = DirInfo {}; }
};
