#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// What tells two states of a file apart without reading it whole: where it
// is, its size and time, and its last bytes (a PDF's trailer), since a file
// rewritten within one tick of the file system's clock keeps its time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = -1;
    QByteArray tail;

    // False when the file cannot be read.
    static bool of(const QString& path, FileIdentity* identity);
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modifiedNs == other.modifiedNs && tail == other.tail;
    }
};
