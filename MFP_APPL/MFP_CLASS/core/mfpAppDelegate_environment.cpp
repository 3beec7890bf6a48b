// The environment checks of the start-up: the platform, a single instance
// per user, the screen and the free space of the work folder.

#include "mfpAppDelegate.h"

#include "ApplicationBus.h"
#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "CIntakery.h"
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
[[noreturn]] void exitAtOnce()
{
    std::fflush(nullptr);
    ::_exit(0);
}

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
    const ApplicationBus::Claim claim = ApplicationBus::claimName(
        QLatin1String(pushScan ? ApplicationBus::kPushScanServiceName : ApplicationBus::kServiceName), &owner);
    if (claim == ApplicationBus::Claim::Owned) {
        qCInfo(lcCore) << "this instance owns"
                       << (pushScan ? ApplicationBus::kPushScanServiceName : ApplicationBus::kServiceName);
        return true;
    }

    if (claim == ApplicationBus::Claim::NoBus) {
        // Without a bus, the processes of our user and executable decide:
        // the instances recorded beside this one and its push-scan parent
        // do not count.
        QList<qint64> known {self};
        PID_INFO info;
        mfp_Util_ReadPID_INFO(&info);
        for (const qint64 pid : {qint64(info.normalPid), qint64(info.pushScanPid)}) {
            if (pid != 0 && pid != self && ProcessServices::isOurProcess(pid))
                known.append(pid);
        }
        if (g.parentPid != -1 && ProcessServices::isOurProcess(g.parentPid))
            known.append(g.parentPid);
        if (!CIntakery::FindSameProcessFromOutOfPSNListInAllDomains(known))
            return true;
    } else if (owner > 0 && ProcessServices::isOurProcess(owner)) {
        // This launch recorded itself in the process information at its
        // start; the entry belongs to the instance that keeps running.
        mfp_Util_OverwritePID_INFO(owner);
        if (!pushScan && ApplicationBus::sendOpen(QCoreApplication::arguments().mid(1))) {
            qCInfo(lcCore) << "launch words handed to the running instance" << owner;
            exitAtOnce();
        }
    }
    mfp_Alert_StdOkAlert_NSStr(0, LocalizedString(QStringLiteral("IDS_ERROR1_MSG_7")).arg(title(), title()), QString(), nullptr, nullptr);
    exitAtOnce();
}
