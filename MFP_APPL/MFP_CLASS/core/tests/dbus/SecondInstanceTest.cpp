// Two launches of the built program on one session bus: the second hands
// its launch words to the first and ends with status 0.

#include "ApplicationBus.h"
#include "ProgramProcess.h"
#include "TempHome.h"
#include "mfpUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class SecondInstance : public TempHome { };

TEST_F(SecondInstance, HandsItsWordsToTheRunningInstanceAndEnds)
{
    QProcess first;
    first.setProcessEnvironment(programEnvironment(QStringLiteral("tessaro.launch.debug=true")));
    first.start(programPath(), {});
    ASSERT_TRUE(first.waitForStarted());
    QByteArray firstLog;
    ASSERT_TRUE(waitForLog(first, &firstLog, "this instance owns org.tessaro.Tessaro4")) << firstLog.constData();
    ASSERT_TRUE(servesCalls(120'000));

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(programPath(), {QStringLiteral("driver:tessaro:mfp-a4"), QStringLiteral("scantype:0"),
                                 QStringLiteral("eventtype:32")});
    ASSERT_TRUE(second.waitForFinished(kProgramWaitMs));
    const QByteArray secondLog = second.readAll();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << secondLog.constData();
    EXPECT_TRUE(secondLog.contains("launch words handed to the running instance")) << secondLog.constData();

    EXPECT_TRUE(waitForLog(first, &firstLog, "buttonTaskEvent=32")) << firstLog.constData();
    // The entry of the running instance is its own again.
    PID_INFO info;
    mfp_Util_ReadPID_INFO(&info);
    EXPECT_EQ(info.normalPid, first.processId());

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(kProgramWaitMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.cache/Tessaro/Temp")));
}

} // namespace
