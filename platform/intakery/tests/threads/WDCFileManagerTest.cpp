/*
 * Tests the request and reply cycle of WDCFileManager: a caller passes an object's address, a
 * reply callback and either a file path or a rendering step with a page text, and gets a
 * QVariantMap back. Replies come through the main thread's event loop, so a test has to run that
 * loop, with waitFor or processEvents, before one can show. The address is also what
 * unregisterObject takes to stop the replies still to come for that object.
 */
#include "WDCFileManager.h"

#include "DateTimeRec.h"
#include "IntakeryFixtures.h"
#include "MainThread.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <cstring>

namespace {

class FileManager : public TempHome {
protected:
    void TearDown() override
    {
        // The shared manager is reset first, while the base fixture is still up; the first test
        // uses defaultManager() and must leave nothing to the next.
        WDCFileManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Runs the queued main-thread work until `done` or a generous limit.
    bool waitFor(const std::function<bool()>& done)
    {
        // Returns as soon as the condition holds, or false after 20 seconds. Callers assert on it
        // because the lines after it read the reply.
        return QTest::qWaitFor(done, 20000);
    }
};

TEST_F(FileManager, ReplyArrivesOnceOnTheMainThreadWithTheFilesData)
{
    const QString file = path(QStringLiteral("w/photo.jpg"));
    writeJpeg(file, solidImage(QSize(300, 150), Qt::red), 72);
    QFile setTime(file);
    ASSERT_TRUE(setTime.open(QIODevice::ReadWrite));
    // The JPEG is written without Exif, so this fixed modification time is the date the reply is
    // expected to carry.
    ASSERT_TRUE(setTime.setFileTime(QDateTime(QDate(2021, 4, 5), QTime(6, 7, 8)), QFileDevice::FileModificationTime));
    setTime.close();

    WDCFileManager& manager = WDCFileManager::defaultManager();
    int item = 0;
    QList<QVariantMap> replies;
    bool onMainThread = false;
    // Only the address of the int matters: it stands for the object that asks.
    manager.requireData(&item,
                        [&](const QVariantMap& reply) {
                            onMainThread = MainThread::isMainThread();
                            replies.append(reply);
                        },
                        file);
    EXPECT_TRUE(replies.isEmpty()) << "never inside the request";
    ASSERT_TRUE(waitFor([&] { return !replies.isEmpty(); }));
    // One reply is in already. Letting the workers finish and running the loop once more gives a
    // second, unwanted reply the chance to arrive before the count is checked.
    manager.waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(onMainThread);
    const QVariantMap& reply = replies.front();
    EXPECT_EQ(reply.value(QStringLiteral("result")).toInt(), 0);
    EXPECT_EQ(reply.value(QStringLiteral("width")).toInt(), 300);
    EXPECT_EQ(reply.value(QStringLiteral("height")).toInt(), 150);
    EXPECT_EQ(reply.value(QStringLiteral("fileSize")).toLongLong(), QFileInfo(file).size());
    const QImage thumbnail = reply.value(QStringLiteral("thumbnail")).value<QImage>();
    // The longer side becomes 120 and the ratio is kept: 300 x 150 scales by 0.4 to 120 x 60.
    EXPECT_EQ(thumbnail.size(), QSize(120, 60));
    EXPECT_TRUE(nearColor(thumbnail.pixelColor(60, 30), Qt::red));
    const QByteArray dateBytes = reply.value(QStringLiteral("date")).toByteArray();
    // The date travels as the raw bytes of the struct, so the size must match before memcpy reads
    // that many.
    ASSERT_EQ(dateBytes.size(), qsizetype(sizeof(DateTimeRec)));
    DateTimeRec date;
    std::memcpy(&date, dateBytes.constData(), sizeof date);
    EXPECT_EQ(date.year, 2021);
    EXPECT_EQ(date.month, 4);
    EXPECT_EQ(date.day, 5);
}

TEST_F(FileManager, UnreadableFileRepliesWithAStatusOnly)
{
    const QString file = path(QStringLiteral("w/broken.jpg"));
    writeBytes(file, QByteArray("\xFF\xD8\xFF", 3));
    WDCFileManager manager;
    int item = 0;
    QVariantMap reply;
    bool replied = false;
    // The map is stored before the flag is set, so it is complete once the wait ends.
    manager.requireData(&item, [&](const QVariantMap& r) { reply = r, replied = true; }, file);
    ASSERT_TRUE(waitFor([&] { return replied; }));
    EXPECT_NE(reply.value(QStringLiteral("result")).toInt(), 0);
    EXPECT_FALSE(reply.contains(QStringLiteral("thumbnail")));
}

TEST_F(FileManager, NoReplyReachesAnUnregisteredObject)
{
    const QString file = path(QStringLiteral("w/photo.png"));
    writePng(file, solidImage(QSize(40, 40), Qt::red), 72);
    WDCFileManager manager;
    int gone = 0;
    int kept = 0;
    int goneReplies = 0;
    int keptReplies = 0;
    // Sixteen requests for one object, eight of each overload, so that unregistering has to stop
    // both kinds.
    for (int i = 0; i < 8; ++i) {
        manager.requireData(&gone, [&](const QVariantMap&) { ++goneReplies; }, file);
        manager.requireData(&gone, [&](const QVariantMap&) { ++goneReplies; }, [](QVariantMap&) {}, QStringLiteral("1"));
    }
    manager.requireData(&kept, [&](const QVariantMap&) { ++keptReplies; }, file);
    // The event loop has not run since the requests were made, so no reply that needs it can have
    // been delivered yet.
    manager.unregisterObject(&gone);
    ASSERT_TRUE(waitFor([&] { return keptReplies == 1; }));
    manager.waitForDone();
    // The first pass may queue further events, and the second delivers them; a late reply to the
    // unregistered object would then be counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(goneReplies, 0);
    EXPECT_EQ(keptReplies, 1);
}

TEST_F(FileManager, RenderingStepRunsOnTheMainThreadBeforeTheReply)
{
    WDCFileManager manager;
    int page = 0;
    QStringList order;
    QVariantMap reply;
    manager.requireData(&page,
                        [&](const QVariantMap& r) {
                            order.append(QStringLiteral("reply"));
                            reply = r;
                        },
                        [&](QVariantMap& data) {
                            order.append(MainThread::isMainThread() ? QStringLiteral("render on main")
                                                                    : QStringLiteral("render elsewhere"));
                            // The step fills the map in place, and the reply receives what it
                            // wrote: the width of 120 is checked below.
                            data.insert(QStringLiteral("result"), 0);
                            data.insert(QStringLiteral("width"), 120);
                        },
                        QStringLiteral("3"));
    EXPECT_TRUE(order.isEmpty());
    // Two entries mean that both the step and the reply have run, so their order can be compared.
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"render on main", "reply"}));
    EXPECT_EQ(reply.value(QStringLiteral("path")).toString(), QStringLiteral("3")) << "the page number text";
    EXPECT_EQ(reply.value(QStringLiteral("width")).toInt(), 120);

    // The rendering step may end the object; then no reply follows.
    bool replied = false;
    manager.requireData(&page, [&](const QVariantMap&) { replied = true; },
                        [&](QVariantMap&) { manager.unregisterObject(&page); }, QStringLiteral("1"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(replied);
}

TEST_F(FileManager, SupportsThePictureKindsTheImporterReads)
{
    const QString png = path(QStringLiteral("s/a.png"));
    const QString pdf = path(QStringLiteral("s/b.pdf"));
    const QString text = path(QStringLiteral("s/c.jpg"));
    writePng(png, solidImage(QSize(4, 4), Qt::red), 72);
    writeBytes(pdf, pdfBytes({{fillContent(Qt::red)}}));
    writeBytes(text, "hello\n");
    EXPECT_TRUE(WDCFileManager::isSupportedFile(png));
    EXPECT_TRUE(WDCFileManager::isSupportedFile(pdf));
    EXPECT_TRUE(WDCFileManager::isSupportedFile(text)) << "named as a JPEG; reading it will fail later";
    EXPECT_FALSE(WDCFileManager::isSupportedFile(path(QStringLiteral("s"))));
    EXPECT_FALSE(WDCFileManager::isSupportedFile(path(QStringLiteral("s/none.png"))));
    // The same text as c.jpg under another suffix: the name decides here, not the content. The
    // folder and the missing none.png above show that a fitting name alone is not enough either.
    writeBytes(path(QStringLiteral("s/d.txt")), "hello\n");
    EXPECT_FALSE(WDCFileManager::isSupportedFile(path(QStringLiteral("s/d.txt"))));
}

} // namespace
