// The hand-over of a push scan's folder reaches the receiver only from the
// push-scan instance of our user and program, with an existing, readable
// folder named by its canonical path; anything else gets an error reply and
// changes nothing. The caller here is a second connection of this process.

#include "ApplicationBus.h"
#include "HandOverBus.h"
#include "TempHome.h"
#include "mfpUtil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One row of the table: who calls, what is sent and whether it is accepted. The defaults describe
// a permitted caller and a refused call, so a row with a bad path needs to give only its name and
// userInfo.
struct CallCase {
    const char* name;
    // Prepares the call: the folder (from the test's own) and the test's state.
    std::function<QVariantMap(const QString& folder)> userInfo;
    bool ownsPushScanName = true;
    bool foreignPeer = false;
    // 0 leaves the recorded process entry as it is; any other value is written to it before the
    // call.
    qint64 recordedPushScanPid = 0;   // -1: this process
    bool accepted = false;
};

// Runs the service and its caller in one process over two bus connections. Each row gets a fresh
// home, service and folder, and the handler's only trace is what it leaves in received.
class HandOverCall : public TempHome, public ::testing::WithParamInterface<CallCase> {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "tests of this folder run inside a session bus";
        service = std::make_unique<ApplicationBusService>([](const QStringList&) {}, [] {});
        // Stores the folder before answering, so a test can tell a call that reached the receiver
        // from one refused earlier.
        service->setHandOverHandler([this](const QString& folder) {
            received = folder;
            return QStringLiteral("YES");
        });
        ASSERT_TRUE(service->registerOn(QDBusConnection::sessionBus()));
        // Built on the canonical home, because a symbolic link in the temporary path would make
        // even the accepted rows non-canonical.
        folder = QDir(home()).canonicalPath() + QStringLiteral("/Scans");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        QDBusConnection::sessionBus().unregisterObject(QLatin1String(ApplicationBus::kObjectPath));
        // Qt hands out an existing connection again under the same name. Left open, it would still
        // own the push-scan name in the next row, and the row that must not own it would test
        // nothing.
        QDBusConnection::disconnectFromBus(QStringLiteral("push"));
        service.reset();
        TempHome::TearDown();
    }

    // Sends one notification as the push-scan side would, claiming that side's bus name first if
    // ownsName is set, and returns the reply or error.
    QDBusMessage call(const QVariantMap& userInfo, bool ownsName)
    {
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("push"));
        if (ownsName)
            peer.interface()->registerService(QLatin1String(ApplicationBus::kPushScanServiceName));
        // Addressed to the unique name of this process's session connection, so the service needs
        // no well-known name here.
        QDBusMessage message = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
            QLatin1String(ApplicationBus::kObjectPath), QLatin1String(HandOverBus::kNotificationsInterface),
            QLatin1String(HandOverBus::kNotificationMethod));
        message << userInfo;
        // The service answers on this same thread, so the wait must keep the event loop running; a
        // plain blocking call would sit until its timeout.
        const QDBusMessage reply = peer.call(message, QDBus::BlockWithGui, 120'000);
        QCoreApplication::processEvents();
        return reply;
    }

    std::unique_ptr<ApplicationBusService> service;
    QString folder;
    std::optional<QString> received;
};

// Takes a QVariant rather than a string so that a row can send a path of the wrong type, such as
// 42.
QVariantMap pathInfo(const QVariant& path)
{
    return {{QLatin1String(HandOverBus::kSavePathKey), path}};
}

TEST_P(HandOverCall, IsAnsweredOnlyWhenEveryCheckPasses)
{
    const CallCase row = GetParam();
    // Runs the real check with the user id raised by one, so it sees another user while the
    // process id stays true.
    if (row.foreignPeer)
        service->setPeerCheckForTest([](uint uid, qint64 pid) { return ourPeerCheck(uid + 1, pid); });
    // The caller shares this process's id, so recording that id matches it and recording 1 does
    // not.
    if (row.recordedPushScanPid != 0) {
        mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan,
                                   row.recordedPushScanPid == -1 ? QCoreApplication::applicationPid()
                                                                 : row.recordedPushScanPid);
    }
    // userInfo runs here, once the folder exists, since a row may also create files in it.
    const QDBusMessage reply = call(row.userInfo(folder), row.ownsPushScanName);
    if (row.accepted) {
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // A map inside a reply arrives still marshalled, and the cast unpacks it.
        const QVariantMap answer = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        EXPECT_EQ(answer.value(QLatin1String(HandOverBus::kReplyKey)).toString(), QStringLiteral("YES"));
        EXPECT_EQ(received, folder);
    } else {
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        EXPECT_FALSE(received) << "the receiver was not asked";
    }
}

// Apart from the caller rows, each refused row varies only the payload. The notCanonical path, for
// instance, leads back to the same existing folder and differs only in spelling.
INSTANTIATE_TEST_SUITE_P(HandOver, HandOverCall,
    ::testing::Values(
        CallCase {"fromThePushScanInstance", [](const QString& f) { return pathInfo(f); }, true, false, 0, true},
        CallCase {"fromTheRecordedPushScanInstance", [](const QString& f) { return pathInfo(f); }, true, false, -1,
                  true},
        CallCase {"fromAnotherConnectionOfOurs", [](const QString& f) { return pathInfo(f); }, false},
        CallCase {"fromAnotherUser", [](const QString& f) { return pathInfo(f); }, true, true},
        CallCase {"notTheRecordedPushScanPid", [](const QString& f) { return pathInfo(f); }, true, false, 1},
        CallCase {"relativePath", [](const QString&) { return pathInfo(QStringLiteral("Scans")); }},
        CallCase {"missingFolder", [](const QString& f) { return pathInfo(f + QStringLiteral("/gone")); }},
        CallCase {"notCanonical", [](const QString& f) { return pathInfo(f + QStringLiteral("/../Scans")); }},
        CallCase {"aFileNotAFolder",
                  [](const QString& f) {
                      // The file is really created, so the path exists and is refused for not
                      // being a folder.
                      writeTestFile(f + QStringLiteral("/page.jpg"), "x");
                      return pathInfo(f + QStringLiteral("/page.jpg"));
                  }},
        CallCase {"pathNotAString", [](const QString&) { return pathInfo(42); }},
        CallCase {"noPath", [](const QString&) { return QVariantMap {}; }},
        CallCase {"pathOverTheCap",
                  [](const QString& f) { return pathInfo(f + QLatin1Char('/') + QString(4100, QLatin1Char('a'))); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
