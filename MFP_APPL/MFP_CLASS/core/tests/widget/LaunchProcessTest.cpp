// Starts the built program the way a device's software does after a button
// press: an event file, then the program. The launch state is read from the
// program's own log, and SIGTERM must end it cleanly.

#include "ProgramProcess.h"
#include "PushScanFixture.h"
#include "mfpUtil.h"

#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Longer than the program may take to start before the test gives up on it.
constexpr int kEventSecondsAhead = kProgramWaitMs / 1000 + 30;

class LaunchProcessTest : public TempHome { };

TEST_F(LaunchProcessTest, PushScanEventStartsLaunchModeOneAndSigtermEndsCleanly)
{
    const QString folder = runtime() + QStringLiteral("/Tessaro");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PushScanEventData block {};
    block[4] = 1;
    // The device file shipped for the virtual scanner names "Virtual MFP A4".
    const QVariantMap event { { QStringLiteral("FileID"), QStringLiteral("MorixKW_PushScan") },
        { QStringLiteral("DeviceName"), QStringLiteral("Virtual MFP A4") },
        { QStringLiteral("EventData"), QByteArray(reinterpret_cast<const char*>(block.data()), 31) } };
    // The program takes an event file of its current second or of the four
    // before (PushScanEventFileTest holds that rule on a manual clock). A
    // loaded machine can take seconds to start it, so the same event is
    // written for every second from 3 s back until well past the test's own
    // wait: whenever the program looks, it finds one.
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = -3; second <= kEventSecondsAhead; ++second) {
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyyMMddHHmmss"));
        ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/TSPS.") + stamp + QStringLiteral(".plist"), event));
    }

    QProcess program;
    program.setProcessEnvironment(programEnvironment(QStringLiteral("tessaro.launch.debug=true")));
    program.start(programPath(), {});
    ASSERT_TRUE(program.waitForStarted());

    QByteArray log;
    waitForLog(program, &log, "launchMode=");
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kProgramWaitMs));
    log += program.readAllStandardError();

    EXPECT_TRUE(log.contains("launchMode=1 scannerName=\"tessaro:mfp-a4\" pushScanSheetType=7 pushScanEvent=0"))
        << log.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The terminate step ran: the instance took its entry out again.
    PID_INFO info { -1, -1 };
    mfp_Util_ReadPID_INFO(&info);
    EXPECT_EQ(info.pushScanPid, 0);
    EXPECT_EQ(info.normalPid, 0);
}

} // namespace
