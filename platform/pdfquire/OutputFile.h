#pragma once

// A file being written under a temporary name in its destination folder.
// open() creates the temporary file exclusively (FileOps::createTemporary: a
// hidden name of ours, which also removes the stale temporaries a killed
// save left in that folder); the writer fills it by path; commit() syncs it
// and renames it to the destination. Until then the destination is
// untouched, and an uncommitted temporary file is removed when the object
// goes away, so a failure never leaves a half-written file under either
// name. When the destination is replaced, its permissions are set on the new
// file through the file's own descriptor; a failure to do so fails the
// commit. Any thread; one object per write.
//
// A writer either fills the temporary by path itself, or writes through
// write()/copyFrom(): every byte then goes out unbuffered with its result
// checked, the first failure (a full disk is kDskFulErr) sticks and fails the
// commit, and the commit also checks that the synced file holds exactly the
// bytes written, so a short file never reaches the destination's name.

#include "MacTypes.h"

#include <QString>

#include <functional>

class OutputFile {
public:
    enum class Commit {
        Replace,        // the destination is the caller's own name: rename over it
        KeepExisting,   // the name must stay free: fail with kDupFNErr when it is taken
    };

    explicit OutputFile(QString destination);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    StatusCode open();
    const QString& temporaryPath() const { return temporary; }
    const QString& destination() const { return target; }

    // Appends to the temporary file; kNoErr or the first failure's status.
    StatusCode write(const void* data, qint64 size);
    // Appends `size` bytes of `input` from its start (copied in the kernel).
    StatusCode copyFrom(int input, qint64 size);
    qint64 bytesWritten() const { return written; }
    // The first failure of write() or copyFrom(), kNoErr while none failed.
    StatusCode writeStatus() const { return failure; }

    StatusCode commit(Commit mode);
    void discard();

    // Test seam: runs after the temporary file is complete and before it is
    // synced and renamed. A non-zero answer fails the commit as a write error would; the
    // hook may also create the destination to stage a race.
    using BeforeCommitHook = std::function<StatusCode(const QString& temporary, const QString& destination)>;
    static void setBeforeCommitHookForTest(BeforeCommitHook hook);

    // Test seam: a volume that takes only `bytes` more through write() and
    // copyFrom() of any object, then fails them with ENOSPC as a full disk
    // does. A negative value lifts the limit.
    static void setWriteRoomForTest(qint64 bytes);

private:
    StatusCode openForWriting();
    StatusCode fail(StatusCode status);

    QString target;
    QString temporary;
    int fd = -1;
    qint64 written = 0;
    StatusCode failure = kNoErr;
};
