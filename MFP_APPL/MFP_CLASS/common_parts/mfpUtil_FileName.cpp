/*
 * Finds unused file names in a folder and renames files to them without overwriting anything. The
 * searches share one loop that tries the plain base name first and then counts upwards, asking the
 * file system about each candidate. A name found this way is not reserved, so another process can
 * take it before it is used. The move function deals with that by renaming without replacement and
 * searching on after a collision, while the functions that only return a name leave this to their
 * callers.
 */
#include "mfpUtil.h"

#include "MFPGlobalRecord.h"

#include "Clock.h"
#include "FileOps.h"
#include "LocalizedString.h"
#include "StatusCode.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFileName, "tessaro.filename")

namespace {

// Under NameTaken::ByAnyPicture a stem is used up when it exists with one of these extensions:
// "scan.pdf" blocks "scan.jpg" too, so files of different formats do not share a stem.
const QString kTakenExtensions[] = {
    QStringLiteral(".jpg"),
    QStringLiteral(".jpeg"),
    QStringLiteral(".tif"),
    QStringLiteral(".tiff"),
    QStringLiteral(".pct"),
    QStringLiteral(".bmp"),
    QStringLiteral(".pdf"),
};

constexpr qint64 kLastCounter = 999'999'999'999;
constexpr int kMaxMoveTries = 1000;

// The function-local static is built on first use, so the hook can be set at any point of
// start-up.
std::function<void(const QString&)>& beforeMoveHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// kNoErr with `taken` set; an error when the entry cannot be looked up.
StatusCode entryExists(const QString& path, bool* taken)
{
    struct stat info { };
    // lstat does not follow links, so a dangling symbolic link counts as taken; its name is in use
    // even though its target is missing.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        *taken = true;
        return kNoErr;
    }
    // Only ENOENT proves that the name is free. Other errors, such as a folder that may not be
    // searched, are passed on instead of being read as "free".
    if (errno == ENOENT) {
        *taken = false;
        return kNoErr;
    }
    return lastErrnoStatus();
}

StatusCode isTaken(const QString& folder, const QString& stem, const QString& extension, NameTaken rule, bool* taken)
{
    const QString prefix = folder + QLatin1Char('/') + stem;
    StatusCode status = entryExists(prefix + extension, taken);
    if (rule == NameTaken::BySameExtension)
        return status;
    for (const QString& other : kTakenExtensions) {
        // Stops at the first hit or error. After an error `taken` holds no answer, so callers look
        // at the status first.
        if (status != kNoErr || *taken)
            break;
        status = entryExists(prefix + other, taken);
    }
    return status;
}

// The first free stem (base or base_counter) from counter `from` on.
StatusCode firstFreeStem(const QString& folder, const QString& base, const QString& extension, qint64 from,
    NameTaken rule, QString* stem, qint64* counter)
{
    // A name with a "/" would reach into another folder.
    if (base.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('/')))
        return kBadNameErr;
    // Checked first because a missing folder would make each candidate look free. stat follows
    // links, so a link to a folder is accepted.
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        const StatusCode status = lastErrnoStatus();
        qCWarning(lcFileName) << "cannot search" << folder << status;
        return status;
    }
    if (!S_ISDIR(info.st_mode))
        return kFnfErr;
    // Probes the names one by one, so the first gap is used. Once the counters up to kLastCounter
    // are used up the result is kDupFNErr.
    for (qint64 n = from; n <= kLastCounter; ++n) {
        const QString candidate = FileOps::sequenceName(base, n);
        bool taken = false;
        const StatusCode status = isTaken(folder, candidate, extension, rule, &taken);
        if (status != kNoErr) {
            qCWarning(lcFileName) << "cannot search" << folder << status;
            return status;
        }
        if (!taken) {
            *stem = candidate;
            *counter = n;
            return kNoErr;
        }
    }
    return kDupFNErr;
}

// Folds every failure into a null string; callers that need the reason use firstFreeStem.
QString freeName(const QString& folder, const QString& base, const QString& extension)
{
    QString stem;
    qint64 counter = 0;
    if (firstFreeStem(folder, base, extension, 0, NameTaken::ByAnyPicture, &stem, &counter) != kNoErr)
        return {};
    return stem + extension;
}

StatusCode toStr255(const QString& text, Str255* out)
{
    // Converted into a local first, so `out` keeps its old value when the text is refused.
    Str255 converted;
    if (!converted.assign(text))
        return kBadNameErr;
    *out = converted;
    return kNoErr;
}

// A scanned file's name split into base, sequence number and extension:
// "IMG_0003.jpg" gives "IMG_", 3 and ".jpg".
void splitScanFileName(const QString& name, QString* base, QString* extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    *extension = dot < 0 ? QString() : name.mid(dot);
    qsizetype end = stem.size();
    // Only digits at the very end go: "A4_scan12" gives "A4_scan", and a name made of digits alone
    // gives an empty base.
    while (end > 0 && stem.at(end - 1).isDigit())
        --end;
    *base = stem.left(end);
}
} // namespace

QString mfp_Util_NSGetDocumentFileNameForPCSave(const QUrl& folder, const QString& base, const QString& extension)
{
    if (!folder.isLocalFile())
        return {};
    return freeName(folder.toLocalFile(), base, extension);
}

StatusCode mfp_Util_GetSeqFileName(const QUrl& folder, const Str255& base, const Str255& extension, Str255* name)
{
    if (!folder.isLocalFile())
        return kFnfErr;
    QString stem;
    qint64 counter = 0;
    const QString wanted = extension.toString();
    const StatusCode status
        = firstFreeStem(folder.toLocalFile(), base.toString(), wanted, 0, NameTaken::ByAnyPicture, &stem, &counter);
    // The free name can still be refused here, since the counter and extension may make it too
    // long for a Str255.
    return status != kNoErr ? status : toStr255(stem + wanted, name);
}

QString mfp_Util_GetSeqFileNameReal(const QString& folderPath, const Str255& base, const Str255& extension)
{
    return freeName(folderPath, base.toString(), extension.toString());
}

StatusCode mfp_Util_GetSeqFileNameForMemCard(const QString& folderPath, const QString& sourceFile, QString* name)
{
    name->clear();
    const QFileInfo source(sourceFile);
    if (!source.exists())
        return kFnfErr;
    const QString sourceName = source.fileName();
    const qsizetype dot = sourceName.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? sourceName : sourceName.left(dot);
    const QString extension = dot < 0 ? QString() : sourceName.mid(dot);
    constexpr qsizetype kMaxBase = 64;
    // Cuts the base to 64 UTF-16 units to leave room for a counter and the extension. If the cut
    // falls inside a surrogate pair, the lone first half is dropped as well.
    if (base.size() > kMaxBase) {
        base.truncate(kMaxBase);
        if (base.back().isHighSurrogate())
            base.chop(1);
    }
    const QString found = freeName(folderPath, base, extension);
    if (found.isNull())
        return kFnfErr;
    constexpr qsizetype kMaxNameUnits = 255;
    // Both lengths count: a name of 100 Japanese characters is 100 units but 300 bytes in UTF-8,
    // over the 255 bytes that Linux file systems commonly allow for a name.
    if (found.size() > kMaxNameUnits || QFile::encodeName(found).size() > kMaxNameUnits)
        return kBadNameErr;
    *name = found;
    return kNoErr;
}

StatusCode mfp_Util_GetDocumentFileNameForAESend(Str255* name, const Str255& extension)
{
    Str255 base;
    if (!base.assign(LocalizedString(QStringLiteral("IMG"))))
        return kBadNameErr;
    return mfp_Util_GetSeqFileName(gMFPGlobal.todaySaveDir.url, base, extension, name);
}

StatusCode mfp_Util_GetDocumentFileNameForAESend4(Str255* name, const Str255& extension)
{
    // `name` is the base on entry and the result on return, so the base is copied before the call
    // writes to it.
    const Str255 base = *name;
    return mfp_Util_GetSeqFileName(gMFPGlobal.todaySaveDir.url, base, extension, name);
}

// Picks a free name and renames in a loop, because the name can be taken between the two steps.
// Only kDupFNErr leads to another try; other errors end the move, and `newPath` is set on success
// only.
StatusCode mfp_Util_MoveToFreeName(const QString& file, const QString& folder, const QString& base,
    const QString& extension, QString* newPath, NameTaken taken)
{
    qint64 from = 0;
    for (int attempt = 0; attempt < kMaxMoveTries; ++attempt) {
        QString stem;
        qint64 counter = 0;
        const StatusCode found = firstFreeStem(folder, base, extension, from, taken, &stem, &counter);
        if (found != kNoErr)
            return found;
        const QString target = folder + QLatin1Char('/') + stem + extension;
        // Runs in the gap between choosing the name and renaming, which lets a test occupy the
        // target and force a collision.
        if (beforeMoveHook())
            beforeMoveHook()(target);
        const StatusCode moved = FileOps::renameNoReplace(file, target);
        if (moved == kNoErr) {
            *newPath = target;
            return kNoErr;
        }
        if (moved != kDupFNErr)
            return moved;
        // Resumes after the lost counter: if number 3 was taken meanwhile, the next search starts
        // at 4 and does not probe the lower ones again.
        from = counter + 1;
    }
    return kDupFNErr;
}

void mfp_Util_SetBeforeMoveHookForTest(std::function<void(const QString& target)> hook)
{
    beforeMoveHook() = std::move(hook);
}

StatusCode mfp_Util_MakeUniqueFileName(Str255* name, quint64 identity, const Str255& extension)
{
    const Clock& clock = Clock::current();
    const qint64 ticks = clock.ticks();
    // Joins the identity in hexadecimal, the seconds, the ticks and the extension without
    // separators: 42, 1000, 7 and ".jpg" give "2a10007.jpg". The disk is not consulted.
    const QString text = QString::number(identity, 16) + QString::number(clock.now().toSecsSinceEpoch())
        + QString::number(ticks) + extension.toString();
    return toStr255(text, name);
}

QString mfp_Util_RenameFile(const QString& path, const QString& wantedPath)
{
    const QFileInfo old(path);
    const QFileInfo wanted(wantedPath);
    Str255 passed;
    if (!passed.assign(wanted.fileName()))
        return {};
    // Uses the name as it comes back from the Str255, so the comparison and the rename see the
    // same text. An empty result means that nothing was renamed.
    const QString newName = passed.toString();
    if (newName == old.fileName())
        return {};
    const QString folder = old.absolutePath();
    if (FileOps::renameNoReplace(path, folder + QLatin1Char('/') + newName) == kNoErr)
        return folder + QLatin1Char('/') + newName;

    QString base;
    QString extension;
    splitScanFileName(newName, &base, &extension);
    // The search adds its own "_" before a counter, so the one left from "IMG_0003" is removed to
    // avoid "IMG__".
    if (base.endsWith(QLatin1Char('_')))
        base.chop(1);
    const QString retryName = freeName(wanted.absolutePath(), base, extension);
    if (retryName.isEmpty() || retryName == old.fileName())
        return {};
    if (FileOps::renameNoReplace(path, folder + QLatin1Char('/') + retryName) == kNoErr)
        return folder + QLatin1Char('/') + retryName;
    return {};
}

QString mfp_Util_RenameFile2(const QString& path)
{
    return mfp_Util_RenameFile(path, path);
}
