/*
 * Checks folders and paths before they are used, and passes questions about free space and desktop
 * applications to the platform helpers. The folder check warns the user itself and returns only
 * yes or no, so its callers need no message of their own. The test for one folder lying inside
 * another first resolves both paths to a comparable form. The application lookup goes from
 * extension to MIME type to desktop entry to display name, and gives an empty string as soon as
 * one step has no answer.
 */
#include "mfpUtil.h"

#include "OutputLimits.h"
#include "mfpAlert.h"

#include "DesktopEntry.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "Workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype kMaxPathBytes = 824;
constexpr int kDefaultAppQueryMs = 5000;

bool isMemberOfGroup(gid_t group)
{
    // Tested separately because getgroups need not include the effective group.
    if (group == ::getegid())
        return true;
    // A size of 0 asks only for the number of groups, which sizes the buffer for the second call.
    // If that call fails it returns -1 and the loop does not run.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    }
    return false;
}

// The write bit that applies to us: the owner's when we own the folder,
// else the group's when we are in its group, else the others'.
bool hasWriteBit(const struct stat& info)
{
    // The classes exclude each other, as in the kernel's own mode check: an owner without the
    // owner bit is refused even when the group or others may write.
    if (info.st_uid == ::geteuid())
        return (info.st_mode & S_IWUSR) != 0;
    if (isMemberOfGroup(info.st_gid))
        return (info.st_mode & S_IWGRP) != 0;
    return (info.st_mode & S_IWOTH) != 0;
}

void warn(const char* messageKey, QWidget* window)
{
    mfp_Alert_StdOkAlert_ResStr(2, QString::fromLatin1(messageKey), QString(), window, nullptr);
}

std::filesystem::path resolved(const QString& path)
{
    std::error_code error;
    // Uses the encoded bytes of the name, as the system calls here do, so both sides of a
    // comparison have the same form.
    const std::filesystem::path absolute = std::filesystem::absolute(QFile::encodeName(path).toStdString(), error);
    if (error)
        return {};
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    // weakly_canonical resolves links in the part that exists and tidies the rest, so a path that
    // is not there yet can be compared too. If it fails, "." and ".." are still removed from the
    // text.
    return error ? absolute.lexically_normal() : canonical;
}

} // namespace

bool mfp_Util_CheckFilePath(const QString& path, bool mustExist, QWidget* window)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // A path that cannot be looked up passes silently when it need not exist. One that exists
        // goes through the folder and write checks either way.
        if (!mustExist)
            return true;
        warn("IDS_ERROR9_MSG_10", window);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        warn("IDS_ERROR9_MSG_10", window);
        return false;
    }
    if (!hasWriteBit(info)) {
        warn("IDS_ERROR4_MSG_3", window);
        return false;
    }
    // The mode bits alone are not enough: access also fails on a read-only file system, for
    // example.
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        warn("IDS_ERROR4_MSG_8", window);
        return false;
    }
    return true;
}

// Compares whole components, so "/a/bc" is not inside "/a/b" as a plain text prefix would suggest.
// A folder counts as its own child.
bool mfp_Util_IsChildFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const std::filesystem::path child = resolved(path);
    const std::filesystem::path parent = resolved(folder);
    if (child.empty() || parent.empty())
        return false;
    auto childPart = child.begin();
    for (auto parentPart = parent.begin(); parentPart != parent.end(); ++parentPart, ++childPart) {
        // A trailing "/" of the folder leaves an empty last component.
        if (parentPart->empty())
            continue;
        if (childPart == child.end() || *childPart != *parentPart)
            return false;
    }
    return true;
}

bool mfp_Util_ValidateFilePathLen(const QString& path)
{
    // The limit applies to encoded bytes and is exclusive: 823 bytes pass and 824 do not. A null
    // path passes.
    return path.isNull() || QFile::encodeName(path).size() < kMaxPathBytes;
}

bool mfp_Util_validateFreeBytesForMFP()
{
    return mfp_Util_validateFreeBytesForMFP(PlatformPaths::tempDir());
}

bool mfp_Util_validateFreeBytesForMFP(const QString& folder)
{
    return OutputLimits::startSpaceAvailable(folder);
}

qint64 mfp_Util_GetDiskFreeBytes(const QString& path)
{
    return OutputLimits::freeBytes(path);
}

qsizetype mfp_Util_GetNumBytesOfNSString(const QString& text)
{
    // The result counts UTF-16 units, so it equals the encoded length only for plain ASCII text.
    return text.size();
}

StatusCode mfp_Util_OpenSelectionByFinder_FSRef(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return kFnfErr;
    return Workspace::openURL(QUrl::fromLocalFile(path)) ? kNoErr : kFnfErr;
}

bool mfp_Util_ShowFolder(const QString& folder)
{
    return Workspace::revealFolder(folder, mfp_Alert_OnDesktopHelperEnd(DesktopJob::ShowFolder));
}

namespace {

std::function<QString(const QString&)>& appNameForTest()
{
    static std::function<QString(const QString&)> answer;
    return answer;
}

} // namespace

void mfp_Util_SetAppNameByExtentionForTest(std::function<QString(const QString& extension)> answer)
{
    appNameForTest() = std::move(answer);
}

QString mfp_Util_GetAppNameByExtention(const QString& extension)
{
    // A set answer replaces the whole lookup, so no process is started.
    if (appNameForTest())
        return appNameForTest()(extension);
    const QString bare = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (bare.isEmpty() || bare.contains(QLatin1Char('/')))
        return {};
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + bare, QMimeDatabase::MatchExtension);
    // The default type stands for "unknown", and asking for its application would say nothing
    // about this extension.
    if (!type.isValid() || type.isDefault())
        return {};
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), { QStringLiteral("query"), QStringLiteral("default"), type.name() });
    // Blocks the calling thread for up to five seconds. It also returns false when xdg-mime cannot
    // be started.
    if (!query.waitForFinished(kDefaultAppQueryMs)) {
        query.kill();
        // Waits for the killed process to end before `query` is destroyed.
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // xdg-mime may list several entries; the first is the default.
    const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed().section(QLatin1Char(';'), 0, 0);
    // Empty output, meaning no default application, fails here too. A "/" is refused because the
    // entry has to be a bare file name for the lookup below.
    if (!entry.endsWith(QLatin1String(".desktop")) || entry.contains(QLatin1Char('/')))
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    return path.isEmpty() ? QString() : DesktopEntry::displayName(path);
}
