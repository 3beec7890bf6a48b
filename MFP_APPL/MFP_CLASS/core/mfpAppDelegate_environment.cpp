// The environment checks of the start-up: the platform, a single instance
// per user, the screen and the free space of the work folder.

#include "mfpAppDelegate.h"

#include "ApplicationBus.h"
#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "mfpAlert.h"
#include "mfpLaunchArgument.h"
#include "mfpUtil.h"

#include "LocalizedString.h"
#include "ProcessServices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVersionNumber>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kMinimumScreenDepth = 12;

QString title()
{
    return LocalizedString(QStringLiteral("IDS_TITLE_MSG"));
}

// The second-instance check ends the process at once, without the quit
// sequence: this instance owns nothing yet.
[[noreturn]] void exitAtOnce(int status = 0)
{
    std::fflush(nullptr);
    ::_exit(status);
}

// A start that found our bus name held by another program: no instance of
// ours runs, and this one could not be reached by later launches.
constexpr int kExitNameTakenByAnother = 1;

} // namespace

bool mfpAppDelegate::mValidateEnvironment()
{
    if (QVersionNumber::fromString(QLatin1String(qVersion())) < QVersionNumber(6, 4)) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR9_MSG_7"), QString(), nullptr, nullptr);
        return false;
    }
    const bool alone = mSingleInstanceCheck ? mSingleInstanceCheck() : checkSingleInstance();
    if (!alone)
        return false;
    gMFPGlobal.parentPid = -1;

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() < kMinimumScreenDepth) {
        mfp_Alert_StdOkAlert_NSStr(0, LocalizedString(QStringLiteral("IDS_ERROR1_MSG_9")).arg(title()), QString(), nullptr, nullptr);
        return false;
    }
    if (!mfp_Util_validateFreeBytesForMFP()) {
        mfp_Alert_StdOkAlert_NSStr(0, LocalizedString(QStringLiteral("IDS_ERROR1_MSG_1")).arg(title()), QString(), nullptr, nullptr);
        return false;
    }
    return true;
}

bool mfpAppDelegate::checkSingleInstance()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    const bool pushScan = g.launchMode == LaunchMode::PushScan;
    const qint64 self = ProcessServices::currentPid();
    qint64 owner = 0;
    const QString name = QLatin1String(pushScan ? ApplicationBus::kPushScanServiceName : ApplicationBus::kServiceName);
    const ApplicationBus::Claim claim = ApplicationBus::claimName(name, &owner);
    if (claim == ApplicationBus::Claim::Owned) {
        qCInfo(lcCore) << "this instance owns"
                       << (pushScan ? ApplicationBus::kPushScanServiceName : ApplicationBus::kServiceName);
        return true;
    }

    if (claim == ApplicationBus::Claim::NoBus) {
        // Without a bus, the process information of our runtime folder
        // decides: the instance of this kind it named before this launch took
        // the entry, while that one runs. Instances of other sessions, with
        // runtime folders of their own, do not count.
        const qint64 before = mfpReplacedProcessInfoEntry();
        if (before == 0 || before == self || !ProcessServices::isOurProcess(before))
            return true;
    }
    if (claim == ApplicationBus::Claim::Taken && !ApplicationBus::ownerIsOurProgram(name, owner)) {
        mfp_Util_OverwritePID_INFO(mfpReplacedProcessInfoEntry());
        const QString executable = ApplicationBus::executableOf(owner);
        const QString holder = !executable.isEmpty() ? QStringLiteral("%1 (process %2)").arg(executable).arg(owner)
            : owner > 0                              ? QStringLiteral("process %1").arg(owner)
                                                     : QStringLiteral("a program the bus does not name");
        qCWarning(lcCore).noquote() << "the session bus name" << name << "is held by another program:" << holder;
        const QString key = QStringLiteral("IDS_START_NAME_TAKEN");
        mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(title(), holder, name), nullptr);
        exitAtOnce(kExitNameTakenByAnother);
    }
    if (owner > 0 && ProcessServices::isOurProcess(owner)) {
        // This launch recorded itself in the process information at its
        // start; the entry belongs to the instance that keeps running.
        mfp_Util_OverwritePID_INFO(owner);
        if (!pushScan && ApplicationBus::sendOpen(QCoreApplication::arguments().mid(1))) {
            qCInfo(lcCore) << "launch words handed to the running instance" << owner;
            exitAtOnce();
        }
    } else {
        // The entry this launch took belongs to the instance that keeps
        // running; left as it is, the next launch without a bus would take
        // that instance for a stranger and refuse to start.
        mfp_Util_OverwritePID_INFO(mfpReplacedProcessInfoEntry());
    }
    mfp_Alert_StdOkAlert_NSStr(0, LocalizedString(QStringLiteral("IDS_ERROR1_MSG_7")).arg(title(), title()), QString(), nullptr, nullptr);
    exitAtOnce();
}
