// Filings a push-scan instance announces on the session bus: they reach the
// normal instance's memory and not its store, and announcements from anyone
// but the push-scan instance, or with items that are not index items, are
// dropped.

#include "WrapperFixture.h"

#include "IndexBus.h"
#include "ShelfwrightWrapper.h"

#include "PlatformPaths.h"
#include "Teardown.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <iterator>
#include <memory>

namespace {

constexpr char kChildMode[] = "TESSARO_INDEX_BUS_CHILD";
constexpr char kChildPicture[] = "TESSARO_INDEX_BUS_PICTURE";

// Runs the event loop until `done` holds; false after `budgetMs`. A round
// trip through the bus takes milliseconds, but a loaded sanitizer run can
// starve the bus daemon for seconds: the bound is only against a hang.
template <typename Done>
bool waitFor(Done done, qint64 budgetMs = 120000)
{
    QTimer wake;
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > budgetMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Waits for what a child process announces. The child is a whole test program
// that starts its own bus connection, which under a loaded sanitizer run takes
// far longer than anything in-process: wait while it runs, up to two minutes.
template <typename Done>
bool waitForChild(const QProcess& child, Done done)
{
    waitFor([&] { return done() || child.state() == QProcess::NotRunning; }, 120000);
    return done();
}

// Announcements the observer dropped, counted from its log lines.
int droppedAnnouncements = 0;
QtMessageHandler previousHandler = nullptr;

void countDrops(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("tessaro.index.bus")
        && message.contains(QLatin1String("dropped")))
        ++droppedAnnouncements;
    if (previousHandler)
        previousHandler(type, context, message);
}

QVariantMap filing(const QString& picture, QVariant code = 2040000)
{
    return {{QStringLiteral("kFileNameOfIndexItem"), picture}, {QStringLiteral("kIndexOfIndexItem"), code}};
}

class IndexBusFiling : public WrapperFixture {
protected:
    void SetUp() override
    {
        WrapperFixture::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run inside dbus-run-session";
        previousHandler = qInstallMessageHandler(countDrops);
        normal = std::make_unique<ShelfwrightWrapper>();
        normal->setPushScanMode(false);
        ASSERT_TRUE(normal->isSetUpedNotification());
    }
    void TearDown() override
    {
        normal.reset();
        IndexBusObserver::setPeerCheckForTest(nullptr);
        if (ownsName)
            sender.interface()->unregisterService(QLatin1String(IndexBus::kPushScanServiceName));
        QDBusConnection::disconnectFromBus(QStringLiteral("index-sender"));
        QDBusConnection::disconnectFromBus(QStringLiteral("index-stranger"));
        qInstallMessageHandler(previousHandler);
        WrapperFixture::TearDown();
    }

    // A second connection of this process, which may own the push-scan name.
    void connectSender(bool asPushScan)
    {
        sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("index-sender"));
        ASSERT_TRUE(sender.isConnected());
        if (asPushScan) {
            const auto reply = sender.interface()->registerService(QLatin1String(IndexBus::kPushScanServiceName));
            ASSERT_TRUE(reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered);
            ownsName = true;
        }
    }
    bool filed(const QString& picture, IndexCode* code = nullptr)
    {
        IndexCode found = kUnclassifiedIndex;
        const bool registered = normal->easySearchImage(picture, &found) == kIndexNoErr;
        if (code)
            *code = found;
        return registered;
    }
    // Sends `item` from `from` and waits until the observer dropped it.
    bool dropped(QDBusConnection from, const QVariantMap& item)
    {
        const int before = droppedAnnouncements;
        IndexBus::postChangeImage(from, item);
        return waitFor([&] { return droppedAnnouncements > before; });
    }

    std::unique_ptr<ShelfwrightWrapper> normal;
    QDBusConnection sender {QString()};
    bool ownsName = false;
};

TEST_F(IndexBusFiling, FromThePushScanInstanceReachesMemoryNotTheStore)
{
    connectSender(true);
    const QString saved = picture(QStringLiteral("saved/scan.pdf"));
    ASSERT_TRUE(IndexBus::postChangeImage(sender, filing(saved)));
    ASSERT_TRUE(waitFor([&] { return filed(saved); }));
    IndexCode code = 0;
    filed(saved, &code);
    EXPECT_EQ(code, 2040000);
    // The push-scan instance wrote it; this one has nothing of its own to write.
    clock.advance(ShelfwrightWrapper::kStoreWriteDelay);
    EXPECT_FALSE(QFile::exists(store()));
}

TEST_F(IndexBusFiling, ItemsThatAreNotIndexItemsAreDropped)
{
    connectSender(true);
    struct Case {
        const char* name;
        QVariantMap item;
        QString picture;
    };
    const QString p = picture(QStringLiteral("p.jpg"));
    const auto with = [&](const char* name, const char* key, QVariant value) {
        const QString file = picture(QLatin1String(name) + QStringLiteral(".jpg"));
        QVariantMap item = filing(file);
        item.insert(QLatin1String(key), value);
        return Case {name, item, file};
    };
    const Case cases[] = {
        with("unknownKey", "kSomethingElse", 1),
        with("attributeOverAByte", "kAttributeOfIndexItem", 300),
        with("negativeState", "kStateOfIndexItem", -1),
        with("codeAsText", "kIndexOfIndexItem", QStringLiteral("2040000")),
        with("categoryThatDoesNotExist", "kIndexOfIndexItem", 3000000),
        {"relativePath", filing(QStringLiteral("pictures/p.jpg")), QStringLiteral("pictures/p.jpg")},
        {"pathThroughParent", filing(path(QStringLiteral("x/../p.jpg"))), path(QStringLiteral("x/../p.jpg"))},
        {"pathWithLineFeed", filing(p + QStringLiteral("\n2/4,0,/etc/passwd")), p + QStringLiteral("\n2/4,0,/etc/passwd")},
        {"pathOver4096Bytes", filing(QLatin1Char('/') + QString(4100, QLatin1Char('a'))), QLatin1Char('/') + QString(4100, QLatin1Char('a'))},
        {"noPath", {{QStringLiteral("kIndexOfIndexItem"), 2040000}}, QString()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dropped(sender, c.item)) << c.name;
        if (!c.picture.isEmpty()) {
            EXPECT_FALSE(filed(c.picture)) << c.name;
        }
    }
    // A removal is an index item too.
    ASSERT_EQ(normal->easyChangeImage(p, 1090000), kIndexNoErr);
    IndexBus::postChangeImage(sender, filing(p, -1));
    EXPECT_TRUE(waitFor([&] { return !filed(p); }));
    EXPECT_EQ(droppedAnnouncements, int(std::size(cases)));
}

TEST_F(IndexBusFiling, SendersOtherThanThePushScanInstanceAreDropped)
{
    connectSender(true);
    QDBusConnection stranger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("index-stranger"));
    ASSERT_TRUE(stranger.isConnected());
    const QString byStranger = picture(QStringLiteral("stranger.jpg"));
    ASSERT_TRUE(dropped(stranger, filing(byStranger)));
    EXPECT_FALSE(filed(byStranger));

    // The push-scan process on record is another one.
    const QString folder = PlatformPaths::runtimeDir();
    ASSERT_FALSE(folder.isEmpty());
    const QString recorded = folder + QStringLiteral("/process info");
    const std::int32_t other[2] = {std::int32_t(::getpid()), 1};
    writeTestFile(recorded, QByteArray(reinterpret_cast<const char*>(other), sizeof other));
    const QString unrecorded = picture(QStringLiteral("unrecorded.jpg"));
    ASSERT_TRUE(dropped(sender, filing(unrecorded)));
    EXPECT_FALSE(filed(unrecorded));
    const std::int32_t ours[2] = {0, std::int32_t(::getpid())};
    writeTestFile(recorded, QByteArray(reinterpret_cast<const char*>(ours), sizeof ours));
    const QString recordedOurs = picture(QStringLiteral("recorded.jpg"));
    IndexBus::postChangeImage(sender, filing(recordedOurs));
    EXPECT_TRUE(waitFor([&] { return filed(recordedOurs); }));

    // Another user, or another program.
    IndexBusObserver::setPeerCheckForTest([](uint, qint64) { return QStringLiteral("another user"); });
    const QString foreign = picture(QStringLiteral("foreign.jpg"));
    ASSERT_TRUE(dropped(sender, filing(foreign)));
    EXPECT_FALSE(filed(foreign));
}

TEST_F(IndexBusFiling, APushScanProcessFilesIntoTheNormalInstance)
{
    const QString saved = picture(QStringLiteral("pushed/scan.pdf"));
    const QString strangers = picture(QStringLiteral("pushed/stranger.pdf"));
    // The child announces its filing and waits (reading its input) until
    // this side has handled it: a sender that is gone cannot be checked.
    const auto startChild = [&](QProcess& child, const char* mode, const QString& file) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildMode), QLatin1String(mode));
        environment.insert(QLatin1String(kChildPicture), file);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=IndexBusChild.*")});
        ASSERT_TRUE(child.waitForStarted());
    };
    const auto finish = [](QProcess& child) {
        child.closeWriteChannel();
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();
    };
    {
        QProcess stranger;
        const int before = droppedAnnouncements;
        startChild(stranger, "stranger", strangers);
        EXPECT_TRUE(waitForChild(stranger, [&] { return droppedAnnouncements > before; }));
        finish(stranger);
    }
    QProcess pushScan;
    startChild(pushScan, "push-scan", saved);
    EXPECT_TRUE(waitForChild(pushScan, [&] { return filed(saved); }));
    finish(pushScan);
    EXPECT_FALSE(filed(strangers));
    EXPECT_FALSE(QFile::exists(store()));
}

// The listening ends in the teardown's bus stage, while Qt still runs: an
// announcement sent afterwards is not heard (another hook on the same
// connection shows it was delivered).
TEST_F(IndexBusFiling, TheTeardownsBusStageEndsTheListening)
{
    connectSender(true);
    QAction delivered;
    int deliveries = 0;
    QObject::connect(&delivered, &QAction::triggered, [&] { ++deliveries; });
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(QString(), QLatin1String(IndexBus::kObjectPath),
                                                      QLatin1String(IndexBus::kInterface),
                                                      QLatin1String(IndexBus::kSignal), &delivered, SLOT(trigger())));
    const QString before = picture(QStringLiteral("before.jpg"));
    IndexBus::postChangeImage(sender, filing(before));
    ASSERT_TRUE(waitFor([&] { return deliveries == 1 && filed(before); }));

    Teardown::run();
    const QString after = picture(QStringLiteral("after.jpg"));
    IndexBus::postChangeImage(sender, filing(after));
    ASSERT_TRUE(waitFor([&] { return deliveries == 2; }));
    // Both hooks' deliveries were posted together.
    QCoreApplication::processEvents();
    EXPECT_FALSE(filed(after));
    QDBusConnection::sessionBus().disconnect(QString(), QLatin1String(IndexBus::kObjectPath),
                                             QLatin1String(IndexBus::kInterface), QLatin1String(IndexBus::kSignal),
                                             &delivered, SLOT(trigger()));
}

// Qt ends the process with exit() from inside the event loop when the X
// server goes away. The shared wrapper, still listening then, must not undo
// its hook from a static destructor: the bus's type registry is gone by then
// and the process died of a null read instead of its exit status.
TEST_F(IndexBusFiling, AListenerLeftToTheEndOfTheProcessLetsItEndWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ShelfwrightWrapper& shared = ShelfwrightWrapper::sharedShelfwrightWrapper();
            shared.setPushScanMode(false);
            std::exit(shared.isSetUpedNotification() ? 4 : 5);
        },
        ::testing::ExitedWithCode(4), "");
}

// The other process of the test above: a push-scan instance with its own
// home, or a stranger that does not own the push-scan name.
class IndexBusChild : public WrapperFixture {};

TEST_F(IndexBusChild, Instance)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "the push-scan side of APushScanProcessFilesIntoTheNormalInstance";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    if (mode == "push-scan") {
        const auto reply = bus.interface()->registerService(QLatin1String(IndexBus::kPushScanServiceName));
        ASSERT_TRUE(reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered);
    }
    ShelfwrightWrapper wrapper;
    wrapper.setPushScanMode(true);
    EXPECT_EQ(wrapper.easyChangeImage(QString::fromLocal8Bit(qgetenv(kChildPicture)), 2040000), kIndexNoErr);
    // Its own store is written at once.
    EXPECT_TRUE(QFile::exists(store()));
    // Until the other side closes our input.
    QFile input;
    ASSERT_TRUE(input.open(stdin, QIODevice::ReadOnly));
    input.readAll();
}

} // namespace
