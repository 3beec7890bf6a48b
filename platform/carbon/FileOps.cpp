/*
 * Wraps POSIX file calls so that names, errors and partly finished work are handled in one way.
 * Paths pass through nativePath() on their way to the system, and failed calls come back as status
 * codes made from errno. Atomic saves go through a temporary in the target's folder:
 * openTemporary() makes it, AtomicWriter fills it, and commit() syncs it and renames it over the
 * target. Reads go through InputFile, which checks the opened descriptor before readFile() applies
 * its limits on owner and size. The set of folders already swept and the process's name tag are
 * shared by the whole process.
 */
#include "FileOps.h"

#include "ProcessServices.h"
#include "StatusCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FileOps {

namespace {
QByteArray native(const QString& path)
{
    return nativePath(path);
}

// An undecodable byte is stored as this base plus its value: 0xE9 becomes U+DCE9.
constexpr char16_t kEscapeBase = 0xDC00;

// A lone low surrogate: one that ends a pair (a character beyond the BMP) is not.
bool isEscapedByte(QStringView path, qsizetype i)
{
    const char16_t c = path[i].unicode();
    // The range starts at 0x80 because a byte below that is valid UTF-8 by itself and is never
    // escaped.
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !path[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence at `at`, or 0 when it is not one.
qsizetype validSequence(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t code = 0;
    // The payload bits of the lead byte start the code, and each following byte adds six. E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC, which is above the least value for three bytes, so the
    // result is 3.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, and this test also keeps the loop
    // below inside the array.
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // E0 80 80 decodes to 0, below 0x800, and is refused. Refusing surrogates matters to
    // pathFromNative() too: a decoded U+DCE9 could not be told from an escaped byte.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// A failure's status, never kNoErr even when errno tells nothing.
StatusCode failedWith(int error)
{
    // AtomicWriter takes kNoErr to mean that it may go on, so a failure reported as kNoErr would
    // let it continue with a closed descriptor.
    const StatusCode status = statusFromErrno(error);
    return status == kNoErr ? kIoErr : status;
}

// write() may take only part of the data, so the loop continues from where it stopped. On failure
// errno is left for the caller to read.
bool writeAll(int fd, const char* cursor, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

// writerOfTemporary() expects exactly eight letters or digits here, so the length and the alphabet
// must change together with its pattern. The - 1 leaves out the string's closing null, giving 62
// characters.
QString randomTag()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof(kLetters) - 1))]);
    return tag;
}
} // namespace

QString pathFromNative(const QByteArray& name)
{
    QString path;
    path.reserve(name.size());
    // Bytes from runStart up to at are valid but not yet decoded; they are added in one go when a
    // bad byte or the end is reached. For the bytes 61 E9 62 the result is "a", U+DCE9, "b": only
    // the bad byte is escaped, and the search resumes right after it.
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < name.size()) {
        const qsizetype length = validSequence(name, at);
        if (length > 0) {
            at += length;
            continue;
        }
        path += QString::fromUtf8(name.constData() + runStart, at - runStart);
        path += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(name[at])));
        runStart = ++at;
    }
    path += QString::fromUtf8(name.constData() + runStart, name.size() - runStart);
    return path;
}

QByteArray nativePath(const QString& path)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path, i))
            continue;
        bytes += QStringView(path).mid(runStart, i - runStart).toUtf8();
        bytes += static_cast<char>(path[i].unicode() - kEscapeBase);
        runStart = i + 1;
    }
    // An escape even at index 0 would have set runStart to 1, so 0 means that none was found and
    // Qt's own encoding applies.
    if (runStart == 0)
        return QFile::encodeName(path);
    bytes += QStringView(path).mid(runStart).toUtf8();
    return bytes;
}

bool existsAsFile(const QString& path)
{
    struct stat info {};
    // A link whose target is missing fails the stat and counts as nothing there.
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool listFolder(const QString& folder, QStringList* files, QStringList* folders)
{
    const QByteArray base = nativePath(folder);
    DIR* dir = ::opendir(base.constData());
    if (!dir)
        return false;
    // Entries are looked up relative to this descriptor, so they are those of the folder being
    // listed even if its path changes meanwhile. It belongs to dir and is closed by closedir().
    const int dirFd = ::dirfd(dir);
    QStringList foundFiles;
    QStringList foundFolders;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // The entry's kind as the listing gives it; asked of the file system
        // only where the listing does not say (a stat per name was most of
        // listing a large folder).
        mode_t kind = DTTOIF(entry->d_type);
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            // An entry that vanished since it was listed is left out without failing the whole
            // listing.
            if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            kind = info.st_mode;
        }
        // Flags of 0 follow the link, so links to folders and links without a target are in
        // neither list.
        const auto linkToFile = [&] {
            struct stat info {};
            return ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        };
        if (S_ISDIR(kind))
            foundFolders.append(pathFromNative(QByteArray(entry->d_name)));
        else if (S_ISREG(kind) || (S_ISLNK(kind) && linkToFile()))
            foundFiles.append(pathFromNative(QByteArray(entry->d_name)));
    }
    ::closedir(dir);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const auto finish = [&](QStringList& names, QStringList* out) {
        if (!out)
            return;
        // The order is by character code, not by locale or number: "IMG_10" comes before "IMG_9".
        // The caller's lists are cleared only here, so they keep their contents when the folder
        // cannot be opened.
        std::sort(names.begin(), names.end());
        out->clear();
        for (const QString& name : names)
            out->append(prefix + name);
    };
    finish(foundFiles, files);
    finish(foundFolders, folders);
    return true;
}

QString sequenceName(const QString& base, qint64 number)
{
    if (number == 0)
        return base;
    // The width is a minimum for the padding, so a number of 13 digits is still written in full.
    const int width = number <= 9'999 ? 4 : number <= 99'999'999 ? 8 : 12;
    return base + QLatin1Char('_') + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

StatusCode renameNoReplace(const QString& from, const QString& to)
{
    const int result = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, native(from).constData(),
                                                  AT_FDCWD, native(to).constData(), RENAME_NOREPLACE));
    if (result == 0)
        return kNoErr;
    // EINVAL and ENOSYS mean that the flag or the call is not supported; other errors, a taken
    // name among them, are final. The fallback cannot move folders, since Linux does not hard-link
    // them, and for a moment the file has both names.
    if (errno != EINVAL && errno != ENOSYS)
        return lastErrnoStatus();
    // File systems without RENAME_NOREPLACE: a hard link fails when the name is
    // taken, which keeps the same guarantee.
    if (::link(native(from).constData(), native(to).constData()) != 0)
        return lastErrnoStatus();
    ::unlink(native(from).constData());
    return kNoErr;
}

StatusCode createUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                            QString* path, mode_t mode)
{
    // O_EXCL makes the test for a taken name and the creation one step. Only a taken name is worth
    // another try; other errors would come back with a new name as well.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + prefix + randomTag() + suffix;
        const int fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            *path = candidate;
            return kNoErr;
        }
        if (errno != EEXIST)
            return lastErrnoStatus();
    }
    return kDupFNErr;
}

namespace {
const QString kTemporaryPrefix = QStringLiteral(".tsr-");

// The writer part of our temporary names: this process, for good.
QString writerTag()
{
    // Computed once, so the temporaries of this run carry the same writer and a sweep by another
    // process can look it up.
    static const QString tag = [] {
        const qint64 pid = ProcessServices::currentPid();
        return QStringLiteral("%1-%2-").arg(pid).arg(ProcessServices::startTime(pid));
    }();
    return tag;
}

// Stale temporaries only come from writers that ended before we started, so
// one sweep of a folder per run finds them all; a save makes many temporaries.
void sweepOnce(const QString& folder)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    // Different spellings of a path share one key, but links are not resolved, so a folder reached
    // through a link is swept again under that name.
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    {
        // The lock covers only the set, not the slow scan. The folder is entered before its scan,
        // so a second thread goes on at once instead of waiting or scanning too.
        std::scoped_lock lock(mutex);
        if (swept.contains(key))
            return;
        swept.insert(key);
    }
    removeStaleTemporaries(folder);
}

// Opens a new temporary exclusively; the caller closes the descriptor.
int openTemporary(const QString& folder, const QString& suffix, QString* path, mode_t mode)
{
    sweepOnce(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + kTemporaryPrefix + writerTag() + randomTag() + suffix;
        const int fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            *path = candidate;
            return fd;
        }
    }
    // Callers turn errno into a status, so running out of attempts has to leave a meaningful value
    // there.
    errno = EEXIST;
    return -1;
}

// The writer a name of ours carries; false for any other name.
bool writerOfTemporary(const QString& name, qint64* pid, qint64* started)
{
    // ".tsr-4321-98765-aB3dE6gH.json" gives pid 4321 and start 98765. What follows the tag must
    // begin with a dot, so a temporary made with another kind of suffix would never be recognised
    // as stale.
    static const QRegularExpression pattern(QStringLiteral("^\\.tsr-(\\d+)-(-?\\d+)-[A-Za-z0-9]{8}(\\..*)?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    bool pidOk = false;
    bool startOk = false;
    *pid = match.captured(1).toLongLong(&pidOk);
    *started = match.captured(2).toLongLong(&startOk);
    // The pattern does not limit the number of digits; a value too large for 64 bits fails here,
    // and the name counts as foreign.
    return pidOk && startOk;
}
} // namespace

StatusCode createTemporary(const QString& folder, const QString& suffix, QString* path, mode_t mode)
{
    const int fd = openTemporary(folder, suffix, path, mode);
    if (fd < 0)
        return lastErrnoStatus();
    ::close(fd);
    return kNoErr;
}

int removeStaleTemporaries(const QString& folder)
{
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    // From here the listing owns the descriptor and closedir() closes it; only a failed
    // fdopendir() leaves that to us.
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        // The plain prefix test spares ordinary names the conversion and the regular expression.
        if (std::strncmp(entry->d_name, ".tsr-", 5) != 0)
            continue;
        qint64 pid = 0;
        qint64 started = 0;
        if (!writerOfTemporary(QFile::decodeName(entry->d_name), &pid, &started))
            continue;
        // Without a start time (no /proc when it was written) only the pid
        // can tell, as for our other instances.
        const bool writerRuns = started >= 0 ? ProcessServices::startTime(pid) == started
                                             : ProcessServices::isOurProcess(pid);
        // The system reuses pids, so a running process with the same pid but another start time
        // does not keep the file.
        if (writerRuns)
            continue;
        struct stat info {};
        // A matching name alone is not enough in a folder that others write to: links, folders and
        // files of other users are left alone.
        if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dir, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

StatusCode writeAtomically(const QString& path, const QByteArray& data, mode_t mode)
{
    AtomicWriter writer(path, mode);
    // The result can be ignored because the writer remembers its first failure and commit()
    // returns it.
    writer.write(data.constData(), data.size());
    return writer.commit();
}

AtomicWriter::AtomicWriter(const QString& path, mode_t mode) : target(path)
{
    const QFileInfo info(path);
    // The temporary goes into the target's own folder because a rename cannot cross file systems.
    fd = openTemporary(info.absolutePath(), QLatin1Char('.') + info.fileName(), &temporary, mode);
    if (fd < 0) {
        failure = failedWith(errno);
        return;
    }
    // The umask may have narrowed the mode; make it exact.
    if (::fchmod(fd, mode) != 0) {
        // The error is read before abandon(), whose close and unlink may change errno.
        failure = failedWith(errno);
        abandon();
    }
}

AtomicWriter::~AtomicWriter()
{
    abandon();
}

void AtomicWriter::abandon()
{
    // After commit() the descriptor is -1 whatever the outcome, so the destructor does nothing
    // more then.
    if (fd < 0)
        return;
    ::close(fd);
    fd = -1;
    ::unlink(native(temporary).constData());
}

bool AtomicWriter::write(const char* data, qsizetype size)
{
    if (failure != kNoErr)
        return false;
    if (!writeAll(fd, data, size)) {
        failure = failedWith(errno);
        abandon();
        return false;
    }
    return true;
}

StatusCode AtomicWriter::commit()
{
    if (failure != kNoErr)
        return failure;
    // The data is synced before the rename, so that after a crash the target's name does not lead
    // to contents that never reached the disk.
    bool ok = ::fsync(fd) == 0;
    // Closing may overwrite errno, so the sync's error is kept first.
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    fd = -1;
    if (ok && ::rename(native(temporary).constData(), native(target).constData()) == 0)
        return kNoErr;
    // If ok is still true here, the rename is what failed and errno is its own.
    failure = failedWith(ok ? errno : savedErrno);
    ::unlink(native(temporary).constData());
    return failure;
}

InputFile::InputFile(const QString& path, Links links) : filePath(path)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int opened;
    do {
        opened = ::open(native(path).constData(), flags);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        openStatus = lastErrnoStatus();
        return;
    }
    if (::fstat(opened, &fileInfo) != 0) {
        openStatus = lastErrnoStatus();
        ::close(opened);
        return;
    }
    if (!S_ISREG(fileInfo.st_mode)) {
        openStatus = kParamErr;
        ::close(opened);
        return;
    }
    // Reads of a regular file never wait anyway; clear the flag so nothing
    // downstream sees EAGAIN semantics.
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is stored only after the checks have passed, so isOpen() also means that this
    // is a regular file and info() is filled in.
    fd = opened;
    openStatus = kNoErr;
}

InputFile::~InputFile()
{
    if (fd >= 0)
        ::close(fd);
}

// The name works only while this object is alive, as its destructor closes the descriptor.
QString InputFile::descriptorPath() const
{
    return fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(fd) : QString();
}

QByteArray InputFile::read(qint64 maxBytes, qint64 offset, StatusCode* status) const
{
    // Set before the early return, so an open file with nothing to read at this offset gives empty
    // data and kNoErr.
    if (status)
        *status = fd < 0 ? openStatus : kNoErr;
    if (fd < 0 || maxBytes <= 0 || offset < 0 || offset >= size())
        return {};
    QByteArray data;
    // With a size of 1,000, reading 300 from offset 900 asks for 100 bytes. The size is the one
    // seen at opening, so data appended since is not read.
    data.resize(static_cast<qsizetype>(std::min(maxBytes, size() - offset)));
    qsizetype done = 0;
    StatusCode readStatus = kNoErr;
    while (done < data.size()) {
        const ssize_t got = ::pread(fd, data.data() + done, static_cast<size_t>(data.size() - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            readStatus = lastErrnoStatus();
            break;
        }
        if (got == 0) {
            // The file shrank after it was opened: what we have is not the file.
            readStatus = kIoErr;
            break;
        }
        done += got;
    }
    // After an error the bytes read so far are still returned, so only the status tells a part
    // from the whole.
    data.truncate(done);
    if (status)
        *status = readStatus;
    return data;
}

StatusCode readFile(const InputFile& file, QByteArray* out, qint64 maxBytes, Trust trust)
{
    if (!file.isOpen())
        return file.status();
    const struct stat& info = file.info();
    // 022 stands for the write bits of group and others: mode 0644 passes, while 0664 leaves 020
    // and is refused. Being readable by others is allowed.
    if (trust == Trust::OwnedPrivate && (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0))
        return kPermErr;
    // A file of exactly maxBytes passes. Larger ones are refused here because read() would just
    // cut them off and report success.
    if (file.size() > maxBytes)
        return kParamErr;
    StatusCode status = kNoErr;
    QByteArray data = file.read(maxBytes, 0, &status);
    if (status != kNoErr)
        return status;
    *out = std::move(data);
    return kNoErr;
}

StatusCode readFile(const QString& path, QByteArray* out, qint64 maxBytes, Trust trust)
{
    const InputFile file(path, InputFile::Links::Refuse);
    return readFile(file, out, maxBytes, trust);
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
        return false;
    if (canonicalPath == canonicalFolder)
        return true;
    // The closing slash keeps "/data/photos2" from counting as inside "/data/photos"; the root
    // folder already ends with one.
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

qint64 freeBytes(const QString& path)
{
    QString probe = path;
    // The folder that will receive the data may not exist yet: measure its
    // nearest existing parent, which is on the same volume.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        // The root is its own parent, which ends the climb.
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            break;
        probe = parent;
    }
    struct statvfs info {};
    if (::statvfs(native(probe).constData(), &info) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1,000 blocks of
    // 4,096 bytes give 4,096,000.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

FileLock::FileLock(const QString& path, Wait wait)
{
    // The lock file is created when missing and is not deleted on release: a process waiting on
    // the old file and one creating a new file under the same name could otherwise both hold a
    // lock.
    fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int operation = LOCK_EX | (wait == Wait::DontBlock ? LOCK_NB : 0);
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    // A constructor returns no status, so callers must ask isLocked(). With DontBlock, a lock held
    // elsewhere ends here too.
    if (result != 0) {
        ::close(fd);
        fd = -1;
    }
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    // Setting fd to -1 makes a second call, such as the destructor's after an early release, do
    // nothing.
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        fd = -1;
    }
}

} // namespace FileOps
