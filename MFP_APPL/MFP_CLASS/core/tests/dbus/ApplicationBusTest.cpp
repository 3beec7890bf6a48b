// Calls on the application's bus object are checked before they act: the
// caller's user and program, the argument types and the length of the words.
// The caller here is a second connection of this test process.

#include "ApplicationBus.h"

#include "Teardown.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <optional>

namespace {

class ApplicationBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "tests of this folder run inside a session bus";
        service = std::make_unique<ApplicationBusService>([this](const QStringList& words) { opened = words; },
                                                          [this] { ++reopens; });
        ASSERT_TRUE(service->registerOn(QDBusConnection::sessionBus()));
    }
    void TearDown() override
    {
        QDBusConnection::sessionBus().unregisterObject(QLatin1String(ApplicationBus::kObjectPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
    }

    // Calls `method` on the service from another connection; the reply, once
    // the service's handler has had its turn.
    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"));
        QDBusMessage message = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                              QLatin1String(ApplicationBus::kObjectPath),
                                                              QLatin1String(ApplicationBus::kApplicationInterface),
                                                              method);
        message.setArguments(arguments);
        const QDBusMessage reply = peer.call(message, QDBus::BlockWithGui, 120'000);
        QCoreApplication::processEvents();
        return reply;
    }

    std::unique_ptr<ApplicationBusService> service;
    std::optional<QStringList> opened;
    int reopens = 0;
};

TEST_F(ApplicationBusTest, OurOwnProgramHandsOverItsWords)
{
    const QStringList words {QStringLiteral("-o=MainScan"), QStringLiteral("tsrfolder:/tmp/a b")};
    const QDBusMessage reply = call(QStringLiteral("Open"), {words});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(opened, words);
    EXPECT_EQ(call(QStringLiteral("Reopen"), {}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reopens, 1);
}

struct PeerCase {
    const char* name;
    bool otherUser;
    bool otherProgram;
};

class ForeignPeer : public ApplicationBusTest, public ::testing::WithParamInterface<PeerCase> { };

TEST_P(ForeignPeer, IsRefusedWithAnErrorReply)
{
    // The real check, with the caller's user or program seen as another.
    const PeerCase row = GetParam();
    service->setPeerCheckForTest([row](uint uid, qint64 pid) {
        return ourPeerCheck(row.otherUser ? uid + 1 : uid, row.otherProgram ? 1 : pid);
    });
    for (const auto& [method, arguments] : {std::pair {QStringLiteral("Open"), QVariantList {QStringList {"-o=x"}}},
                                            std::pair {QStringLiteral("Reopen"), QVariantList {}}}) {
        const QDBusMessage reply = call(method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(reopens, 0);
}

INSTANTIATE_TEST_SUITE_P(ApplicationBus, ForeignPeer,
    ::testing::Values(PeerCase {"anotherUser", true, false}, PeerCase {"anotherProgram", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationBusTest, WordsAreCappedAtTheOpenRequestsLength)
{
    const QString fits(ApplicationBus::kMaxOpenTextBytes - 2, QLatin1Char('a'));
    EXPECT_EQ(call(QStringLiteral("Open"), {QStringList {fits, QStringLiteral("b")}}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(opened);
    opened.reset();
    // One byte more, made of a two-byte character.
    const QDBusMessage reply
        = call(QStringLiteral("Open"), {QStringList {fits, QString::fromUtf8("\xC3\xA9")}});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_FALSE(opened);
}

TEST_F(ApplicationBusTest, ArgumentsOfAnotherTypeAreRefused)
{
    EXPECT_EQ(call(QStringLiteral("Open"), {QStringLiteral("-o=MainScan")}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(call(QStringLiteral("Open"), {42}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(call(QStringLiteral("Reopen"), {QStringList {}}).type(), QDBusMessage::ErrorMessage);
    EXPECT_FALSE(opened);
    EXPECT_EQ(reopens, 0);
}

// A start that claimed its name but never reached its quit sequence lets
// the name go in the teardown's bus stage, not only when the process ends:
// until then a later launch would hand its words to an instance that is
// going. Both names of the program, as a normal and a push-scan instance.
TEST_F(ApplicationBusTest, AClaimedNameGoesInTheTeardownsBusStage)
{
    QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(names);
    for (const char* name : {ApplicationBus::kServiceName, ApplicationBus::kPushScanServiceName}) {
        const QString claimed = QLatin1String(name);
        ASSERT_EQ(ApplicationBus::claimName(claimed, nullptr), ApplicationBus::Claim::Owned) << name;
        ASSERT_TRUE(names->isServiceRegistered(claimed).value()) << name;
    }
    Teardown::run();
    for (const char* name : {ApplicationBus::kServiceName, ApplicationBus::kPushScanServiceName})
        EXPECT_FALSE(names->isServiceRegistered(QLatin1String(name)).value()) << name;
}

} // namespace
