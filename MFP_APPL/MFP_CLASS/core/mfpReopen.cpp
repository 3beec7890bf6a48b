/*
 * Answers a reopen request in one of three ways: a button task in this instance, an instance
 * brought to the front, or a new copy of the program. ProcessReopenEvent looks at the event file
 * first and turns to CanLaunchProcess only when no button task results. That decision rests on the
 * process ids read from the process information folder, which OpenFolderAtURL makes if it is
 * absent.
 */
#include "mfpReopen.h"

#include "LaunchHooks.h"
#include "PushScanEventFile.h"
#include "mfpLaunchArgument.h"
#include "mfpUtil.h"

#include "Bundle.h"
#include "ProcessLauncher.h"
#include "ProcessServices.h"
#include "Timer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// The delegate runs the button task a moment later, outside the reopen handling.
constexpr qint64 kButtonTaskDelayMs = 100;
} // namespace

int ProcessReopenEvent(CopyStart copyStart)
{
    PushScanEvent event;
    const bool found = GetPushScanFile(&event);
    if (found && event.scantype != -1 && event.documenttype != 6) {
        const int eventType = event.eventtype;
        Timer::singleShot(kButtonTaskDelayMs, [eventType] { LaunchHooks::oneClickActionFromSFSButton(eventType); });
        return 0;
    }
    // CanLaunchProcess stands first, so an instance can come to the front even when a copy is
    // refused. An event with scantype -1 or documenttype 6 also gets here and, as found is true,
    // is judged by pushScanPid.
    if (CanLaunchProcess(!found) != 1 || copyStart == CopyStart::Refused)
        return 0;
    return ProcessLauncher::shared().startDetached(Bundle::mainBundle().executablePath(), {}) ? 1 : 0;
}

int CanLaunchProcess(bool noEventFile)
{
    const QString folder = mfp_Util_ProcessInfoFolder();
    if (folder.isEmpty() || !OpenFolderAtURL(QUrl::fromLocalFile(folder)))
        return 1;
    PID_INFO info;
    mfp_Util_ReadPID_INFO(&info);
    if (noEventFile) {
        if (info.normalPid == 0)
            return 1;
        const qint64 self = ProcessServices::currentPid();
        if (self == info.normalPid || self == info.pushScanPid) {
            LaunchHooks::bringProcessToFront(self);
            return 0;
        }
        return 1;
    }
    if (info.pushScanPid == 0)
        return 1;
    // A recorded id alone is not enough: if isOurProcess turns it down, a new copy may start.
    if (ProcessServices::isOurProcess(info.pushScanPid)) {
        LaunchHooks::bringProcessToFront(info.pushScanPid);
        return 0;
    }
    return 1;
}

bool OpenFolderAtURL(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return false;
    const QString path = folder.toLocalFile();
    if (QFileInfo(path).isDir())
        return true;
    // mkdir makes one level only, and 0700 keeps the folder to its owner.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    qCWarning(lcLaunch) << "cannot make" << path << ::strerror(errno);
    return false;
}
