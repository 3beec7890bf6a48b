#include "HistoryManager.h"

#include "Clock.h"
#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class HistoryManagerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
    }

    QString file() const { return home() + QStringLiteral("/.local/share/Tessaro/History.plist"); }
    void onDay(int day, int hour = 9) { clock.setNow(QDateTime(QDate(2025, 12, day), QTime(hour, 30, 5))); }

    ManualClock clock;
};

TEST_F(HistoryManagerTest, EntriesAreFiledByTypeSourceAndDayAndSurviveAReload)
{
    HistoryManager history;
    onDay(24);
    ASSERT_TRUE(history.addItem(QStringLiteral("/p/IMG_0001.jpg"), readHistoryKey, scanHistoryKey));
    onDay(3);
    ASSERT_TRUE(history.addItem(QStringLiteral("/p/IMG_0002.jpg"), readHistoryKey, scanHistoryKey));
    ASSERT_TRUE(history.addItem(QStringLiteral("/c/DSC_0001.jpg"), readHistoryKey, memcardHistoryKey));
    onDay(10, 23);
    ASSERT_TRUE(history.addItem(QStringLiteral("/m/mail.jpg"), mailHistoryKey, scanHistoryKey));

    const QVariantMap scans = history.historyContainer().value(readHistoryKey).toMap().value(scanHistoryKey).toMap();
    EXPECT_EQ(scans.keys(), (QStringList{"2025-12-03", "2025-12-24"})) << "day keys sort by date";
    EXPECT_EQ(scans.value(QStringLiteral("2025-12-24")).toMap().value(QStringLiteral("/p/IMG_0001.jpg")).toString(),
              QStringLiteral("2025-12-24 09:30:05"));
    const QVariantMap mail = history.historyContainer().value(mailHistoryKey).toMap();
    EXPECT_EQ(mail.keys(), QStringList{QStringLiteral("2025-12-10")}) << "other types have no source level";

    HistoryManager later;
    ASSERT_TRUE(later.loadHistory());
    EXPECT_EQ(later.historyContainer(), history.historyContainer());
    EXPECT_EQ(later.typeOrder(), (QStringList{"readHistory", "mailHistory", "sendAppHistory", "deleteHistory"}));
    EXPECT_EQ(later.sourceOrder(), (QStringList{"scanHistory", "memcardHistory"}));
}

TEST_F(HistoryManagerTest, ACustomDateFilesTheEntryUnderItsOwnDay)
{
    HistoryManager history;
    onDay(20);
    ASSERT_TRUE(history.addItem(QStringLiteral("/p/renamed.jpg"), sendAppHistoryKey, QString(),
                                QStringLiteral("2024-02-29 07:00:00")));
    const QVariantMap days = history.historyContainer().value(sendAppHistoryKey).toMap();
    EXPECT_EQ(days.value(QStringLiteral("2024-02-29")).toMap().value(QStringLiteral("/p/renamed.jpg")).toString(),
              QStringLiteral("2024-02-29 07:00:00"));
    EXPECT_FALSE(history.addItem(QStringLiteral("/p/x.jpg"), sendAppHistoryKey, QString(), QStringLiteral("yesterday")));
}

TEST_F(HistoryManagerTest, EntriesWithoutTypeOrReadSourceAreRefusedAndClearingEmptiesTheFile)
{
    HistoryManager history;
    EXPECT_FALSE(history.addItem(QStringLiteral("/p/a.jpg"), QString(), QString()));
    EXPECT_FALSE(history.addItem(QStringLiteral("/p/a.jpg"), readHistoryKey, QString()));
    EXPECT_FALSE(history.addItem(QString(), mailHistoryKey, QString()));
    ASSERT_TRUE(history.addItem(QStringLiteral("/p/a.jpg"), mailHistoryKey, QString()));
    ASSERT_TRUE(history.clearHistory());
    EXPECT_TRUE(history.historyContainer().isEmpty());
    HistoryManager later;
    ASSERT_TRUE(later.loadHistory());
    EXPECT_TRUE(later.historyContainer().isEmpty());
}

TEST_F(HistoryManagerTest, TwoInstancesAddWithoutLosingEachOthersEntries)
{
    HistoryManager normal;
    HistoryManager pushScan;
    ASSERT_TRUE(normal.addItem(QStringLiteral("/a.jpg"), mailHistoryKey, QString()));
    ASSERT_TRUE(pushScan.addItem(QStringLiteral("/b.jpg"), mailHistoryKey, QString()));
    HistoryManager later;
    ASSERT_TRUE(later.loadHistory());
    const QVariantMap day = later.historyContainer().value(mailHistoryKey).toMap().first().toMap();
    EXPECT_EQ(day.keys(), (QStringList{"/a.jpg", "/b.jpg"}));
}

TEST_F(HistoryManagerTest, MisshapenEntriesAreLeftOutAndADamagedFileIsKeptAsBad)
{
    const QVariantMap stored{
        {mailHistoryKey, QVariantMap{{QStringLiteral("2025-01-02"), QVariantMap{{QStringLiteral("/ok.jpg"), QStringLiteral("2025-01-02 10:00:00")},
                                                                                 {QStringLiteral("/bad.jpg"), qint64(4)}}},
                                     {QStringLiteral("not a day"), QVariantMap{{QStringLiteral("/x.jpg"), QStringLiteral("t")}}}}},
        {sendAppHistoryKey, QStringLiteral("flat")}};
    QDir().mkpath(QFileInfo(file()).absolutePath());
    ASSERT_TRUE(PropertyList::writeFile(file(), stored));
    HistoryManager history;
    ASSERT_TRUE(history.loadHistory());
    EXPECT_EQ(history.historyContainer(),
              (QVariantMap{{mailHistoryKey, QVariantMap{{QStringLiteral("2025-01-02"),
                                                         QVariantMap{{QStringLiteral("/ok.jpg"), QStringLiteral("2025-01-02 10:00:00")}}}}}}));

    writeTestFile(file(), "<plist version=\"1.0\"><array/></plist>");
    EXPECT_FALSE(history.loadHistory());
    EXPECT_TRUE(history.historyContainer().isEmpty());
    EXPECT_TRUE(QFile::exists(file() + QStringLiteral(".bad")));
}

} // namespace
