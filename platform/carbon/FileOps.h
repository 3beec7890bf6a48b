#pragma once

// File operations with the guarantees the application relies on: renames that
// never replace, atomic replacement of small private files, checked reads of
// files that come from outside, and advisory locks. Any thread.

#include "MacTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

namespace FileOps {

// File names are bytes; most are UTF-8, but a card or an old archive may hold
// names that are not. pathFromNative keeps every byte: valid UTF-8 is decoded
// as usual and each byte of an invalid sequence becomes the lone surrogate
// U+DC00 + byte, which no valid name gives; nativePath turns them back, so a
// listed name opens again. Paths without such bytes give what QFile gives.
QString pathFromNative(const QByteArray& name);
QByteArray nativePath(const QString& path);

// The visible entries of `folder` (no ".", "..", nor names starting with a
// dot), by name, whatever bytes their names hold. Regular files (reached
// through links too) in `files`, folders that are not links in `folders`;
// either may be null. False when the folder cannot be read.
bool listFolder(const QString& folder, QStringList* files, QStringList* folders);
// True when something other than a folder is at `path` (links followed).
bool existsAsFile(const QString& path);

// A numbered name: `base` for 0, else base + "_" + the number with 4 digits
// up to 9,999, 8 up to 99,999,999 and 12 above ("IMG_0001", "IMG_00010000").
// The one sequence rule of every file name the application numbers.
QString sequenceName(const QString& base, qint64 number);

// Moves `from` to `to` only when `to` does not exist (renameat2 with
// RENAME_NOREPLACE). kDupFNErr when the name is taken; `from` then stays.
StatusCode renameNoReplace(const QString& from, const QString& to);

// Writes `data` to a new exclusively created file beside `path`, syncs it and
// renames it over `path`. On failure the old file is untouched and no
// temporary file is left.
StatusCode writeAtomically(const QString& path, const QByteArray& data, mode_t mode = 0600);

// writeAtomically for content made in pieces, so that a large file is never
// whole in memory: the temporary is created at once, write() appends to it,
// commit() syncs it and renames it over `path`. Without a successful commit
// the old file is untouched and the temporary is removed. One thread.
class AtomicWriter {
public:
    explicit AtomicWriter(const QString& path, mode_t mode = 0600);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    // kNoErr while nothing failed; after a failure write() does nothing.
    StatusCode status() const { return failure; }
    bool write(const char* data, qsizetype size);
    StatusCode commit();

private:
    void abandon();

    QString target;
    QString temporary;
    int fd = -1;
    StatusCode failure = kNoErr;
};

// Temporary files of our writers, in the destination's folder (a user's
// folder too): ".tsr-<pid>-<start>-<tag><suffix>", hidden by the leading dot,
// and naming the writing process (its pid and start time), so that a file
// left behind by a writer that was killed is known for stale. The first one
// made in a folder during a run first removes the stale ones there
// (removeStaleTemporaries); later ones do not scan the folder again. The
// new file is empty and made exclusively, never through a link.
StatusCode createTemporary(const QString& folder, const QString& suffix, QString* path, mode_t mode = 0600);

// Removes from `folder` the temporary files of ours whose writer no longer
// runs: regular files owned by us and named by createTemporary. Links and
// everything else stay. Gives how many were removed.
int removeStaleTemporaries(const QString& folder);

// Creates a new, empty, exclusively opened file named after `pattern` in
// `folder` ("name.XXXXXX.ext" style: the X's are replaced). Gives its path.
StatusCode createUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                            QString* path, mode_t mode = 0600);

// A file handed to us from outside (a picture, a document, a stored
// setting), opened for reading. Opening never blocks (O_NONBLOCK: a FIFO
// without a writer cannot hold us), and anything but a regular file (FIFO,
// device, socket, folder) is refused by fstat on the opened descriptor, so a
// link to /dev/zero cannot make a reader read for ever. Libraries that open
// files only by name get descriptorPath(), which opens this same file again
// even when the name is replaced meanwhile. Any thread; one object per reader.
class InputFile {
public:
    enum class Links {
        Follow,   // a picture may be a link to one
        Refuse,   // our own files: a final symbolic link is refused (ELOOP)
    };

    explicit InputFile(const QString& path, Links links = Links::Follow);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // kNoErr; kFnfErr for a missing file; kParamErr for one that is not a
    // regular file; otherwise the code of the open's errno.
    StatusCode status() const { return openStatus; }
    bool isOpen() const { return fd >= 0; }
    const QString& path() const { return filePath; }
    int descriptor() const { return fd; }
    // The fstat of the opened file.
    const struct stat& info() const { return fileInfo; }
    qint64 size() const { return static_cast<qint64>(fileInfo.st_size); }
    // "/proc/self/fd/<n>": this same file, for libraries that take a name.
    QString descriptorPath() const;
    // At most `maxBytes` from `offset`; the descriptor's offset does not move.
    // *status is kNoErr only when every byte the opened size promised was
    // read: a failed read gives its errno's code, a file that shrank kIoErr.
    QByteArray read(qint64 maxBytes, qint64 offset = 0, StatusCode* status = nullptr) const;

private:
    QString filePath;
    int fd = -1;
    StatusCode openStatus = kFnfErr;
    struct stat fileInfo {};
};

enum class Trust {
    Any,            // any regular file we can read
    OwnedPrivate,   // a regular file owned by us, not writable by group or others
};

// Reads a whole regular file (InputFile) without following a final symbolic link.
// Refuses files larger than `maxBytes` (kParamErr) and, with
// Trust::OwnedPrivate, files of other users or writable by others (kPermErr).
// A read that fails or comes up short gives its code and leaves *out alone.
StatusCode readFile(const QString& path, QByteArray* out, qint64 maxBytes, Trust trust = Trust::Any);
// The same for a file already opened.
StatusCode readFile(const InputFile& file, QByteArray* out, qint64 maxBytes, Trust trust = Trust::Any);

// True when `path` is `folder` or lies inside it, both compared as canonical
// paths (links resolved); false when either does not exist.
bool isInsideFolder(const QString& path, const QString& folder);

// Bytes free for us on the volume that holds `path` (statvfs); -1 on failure.
qint64 freeBytes(const QString& path);

enum class RemoveTree {
    Whole,          // the folder and everything in it
    ContentsOnly,   // everything in the folder; the folder stays
};

// Removes the folder `path` (or only its contents), but only when it is a
// real folder, not a symbolic link, lying inside `root` or being `root`
// (canonical paths). Links inside are removed, never followed. No item's
// flags or permissions are changed: an item the system refuses to remove
// (immutable, append-only, permissions) stays, with the folders above it,
// and is named in `skipped`. kNoErr when everything went; kPermErr when
// `path` is outside `root` or a link; kFnfErr when it does not exist;
// otherwise the status of the first refusal.
StatusCode removeTreeInside(const QString& path, const QString& root, RemoveTree what,
                            QStringList* skipped = nullptr);

// An exclusive advisory lock (flock) on a lock file, held for the object's life.
class FileLock {
public:
    enum class Wait { Block, DontBlock };
    FileLock(const QString& path, Wait wait = Wait::Block);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isLocked() const { return fd >= 0; }
    int descriptor() const { return fd; }
    void release();

private:
    int fd = -1;
};

} // namespace FileOps
