// Two launches of the built program on one session bus: the second hands
// its launch words to the first and ends with status 0. A start that finds
// the program's name held by another program says so and fails.

#include "ApplicationBus.h"
#include "ProgramProcess.h"
#include "TempHome.h"
#include "mfpUtil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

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

struct HolderCase {
    const char* name;
    bool servesOurInterface;  // a copy of the program elsewhere answers for our interface
    const char* alert;
    int status;
};

TEST_F(SecondInstance, AStartFindingItsNameHeldSaysWhoHoldsIt)
{
    const HolderCase cases[] = {
        {"another program", false, "alert IDS_START_NAME_TAKEN", 1},
        {"a copy of the program", true, "alert Tessaro is already running", 0},
    };
    for (const HolderCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The holder is this test process, on a connection of its own whose
        // object answers from a thread of its own while the test waits.
        const QString connectionName = QStringLiteral("holder");
        QDBusConnection holder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        ASSERT_TRUE(holder.isConnected());
        ASSERT_TRUE(holder.registerService(QLatin1String(ApplicationBus::kServiceName)));
        QThread served;
        std::unique_ptr<ApplicationBusService> service;
        if (row.servesOurInterface) {
            served.start();
            service = std::make_unique<ApplicationBusService>([](const QStringList&) {}, [] {});
            service->moveToThread(&served);
            ASSERT_TRUE(service->registerOn(holder));
        }

        QProcess program;
        program.setProcessEnvironment(programEnvironment(QStringLiteral("tessaro.alert.info=true")));
        program.start(programPath(), {});
        ASSERT_TRUE(program.waitForStarted());
        QByteArray log;
        EXPECT_TRUE(waitForLog(program, &log, row.alert)) << log.constData();
        if (!row.servesOurInterface) {
            EXPECT_TRUE(log.contains(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath().toUtf8()))
                << "the holder is named: " << log.constData();
        }
        // The alert waits for an answer; a terminate signal gives it.
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kProgramWaitMs));
        log += program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), row.status) << log.constData();

        holder.unregisterObject(QLatin1String(ApplicationBus::kObjectPath));
        holder.unregisterService(QLatin1String(ApplicationBus::kServiceName));
        served.quit();
        served.wait();
        service.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
}

} // namespace
