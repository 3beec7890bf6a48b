/*
 * Checks the usage counters kept as a property list under the home folder and handed to a survey
 * receiver at quit. A count reads the stored entries, raises or appends one and writes the file
 * again; the tests then read that file themselves instead of asking the manager. The fixture
 * supplies a temporary home and a fixed clock, and drops the shared manager and receiver after
 * each test so that no state carries over.
 */
#include "MFPPCInfoManager.h"
#include "SurveySink.h"

#include "Clock.h"
#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

// Lives outside the receiver, so a test can read it without holding the receiver itself; option
// stays -1 if no call was made.
struct CapturedSurvey {
    QString contents;
    QString name;
    int option = -1;
};

class CapturingSurveySink final : public SurveySink {
public:
    // The target is not owned and must be alive whenever a survey is written.
    explicit CapturingSurveySink(CapturedSurvey* into)
        : captured(into)
    {
    }
    int writeAppInfoWithContents(const QString& contents, const QString& name, int option) override
    {
        *captured = { contents, name, option };
        // An otherwise unused value, so the caller's result can be seen to come from here.
        return 7;
    }

private:
    CapturedSurvey* captured;
};

class UsageCountTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
    }
    void TearDown() override
    {
        // The shared objects go before the temporary home does, and the next test starts with a
        // new manager.
        MFPPCInfoManager::setSharedForTest(nullptr);
        SurveySink::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    QString countFile() const { return home() + QStringLiteral("/.cache/Tessaro/org.tessaro.Tessaro4.plist"); }

    // The stored entries as (name, value) pairs, in file order.
    QList<QPair<QString, QVariant>> stored() const
    {
        QList<QPair<QString, QVariant>> entries;
        const auto value = PropertyList::readFile(countFile());
        // A missing or unreadable file looks like one without entries, so tests that expect
        // entries check the size before they index the list.
        if (!value)
            return entries;
        for (const QVariant& item : value->toList()) {
            const QVariantMap map = item.toMap();
            entries.append({ map.value(QStringLiteral("ALMID")).toString(), map.value(QStringLiteral("ALMCount")) });
        }
        return entries;
    }
    qint64 count(const QString& name) const
    {
        for (const auto& [id, value] : stored()) {
            if (id == name)
                return value.toLongLong();
        }
        // No stored count is negative, so -1 tells a missing name from a count of 0.
        return -1;
    }
    void writeCounts(const QVariantList& entries)
    {
        // No count has run yet to make the cache folder, so it is made here before the file is
        // written.
        QDir().mkpath(QFileInfo(countFile()).absolutePath());
        ASSERT_TRUE(PropertyList::writeFile(countFile(), entries));
    }
    static QVariantMap entry(const QString& name, const QVariant& value)
    {
        return { { QStringLiteral("ALMID"), name }, { QStringLiteral("ALMCount"), value } };
    }

    // The date is what a new file must show as FirstTime, 2024-05-01.
    ManualClock clock { QDateTime(QDate(2024, 5, 1), QTime(9, 30)) };
};

TEST_F(UsageCountTest, FirstCountMakesAPrivateFileWithItsHeader)
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolFlip"), 1);
    const auto entries = stored();
    // A new file gets two header entries, FirstTime and Version, so the first counter is the third
    // entry.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].first, QStringLiteral("FirstTime"));
    EXPECT_EQ(entries[0].second.toString(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(entries[1].first, QStringLiteral("Version"));
    EXPECT_EQ(entries[1].second.toString(), QStringLiteral("4.0.9.0"));
    EXPECT_EQ(entries[2].first, QStringLiteral("ToolFlip"));
    EXPECT_EQ(entries[2].second.toLongLong(), 1);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(countFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(UsageCountTest, CountsStopAt65535)
{
    // 65530 + 10 would be 65540 and is held at 65535; a further count must neither pass the limit
    // nor wrap round to a small number.
    writeCounts({ entry(QStringLiteral("ToolZoomin"), 65'530) });
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolZoomin"), 10);
    EXPECT_EQ(count(QStringLiteral("ToolZoomin")), 65'535);
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolZoomin"), 10);
    EXPECT_EQ(count(QStringLiteral("ToolZoomin")), 65'535);
}

TEST_F(UsageCountTest, NewNameIsAddedAtTheEnd)
{
    // A readable file is taken as it is: no header is added, 2 + 1 gives 3 in the old place, and
    // the new name goes last.
    writeCounts({ entry(QStringLiteral("SortByName"), 2), entry(QStringLiteral("SortByDate"), 3) });
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolCrop"), 4);
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("SortByName"), 1);
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], qMakePair(QStringLiteral("SortByName"), QVariant(qint64(3))));
    EXPECT_EQ(entries[2], qMakePair(QStringLiteral("ToolCrop"), QVariant(qint64(4))));
}

TEST_F(UsageCountTest, CountingWhileStoppedChangesNothingNotEvenTheFile)
{
    // The stop applies to the whole class, so it has to be lifted again, both for the second half
    // and for later tests.
    MFPPCInfoManager::setCountStop_class(true);
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolThumbSize"), 1);
    EXPECT_FALSE(QFileInfo::exists(countFile()));
    MFPPCInfoManager::setCountStop_class(false);
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolThumbSize"), 1);
    EXPECT_EQ(count(QStringLiteral("ToolThumbSize")), 1);
}

TEST_F(UsageCountTest, DamagedFileRestartsFromTheHeader)
{
    // The list is cut off and can't be parsed, so it is treated like a missing file: header first,
    // then the new count.
    writeTestFile(countFile(), "<plist><array><dict>");
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ToolHelp"), 1);
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].first, QStringLiteral("FirstTime"));
    EXPECT_EQ(entries[2].first, QStringLiteral("ToolHelp"));
}

TEST_F(UsageCountTest, TwoInstancesCountingTogetherLoseNothing)
{
    constexpr int kRounds = 100;
    // Each thread stands for one instance with its own manager.
    auto counting = [] {
        // A manager for each thread means that a lock inside one object would not help; the
        // reading and writing of the file must be guarded between managers. A lost update would
        // leave less than 200.
        MFPPCInfoManager manager;
        for (int n = 0; n < kRounds; ++n)
            manager.cuntUpPCInfo(QStringLiteral("PushScanSave"), 1);
    };
    std::thread normal(counting);
    std::thread pushScan(counting);
    normal.join();
    pushScan.join();
    EXPECT_EQ(count(QStringLiteral("PushScanSave")), 2 * kRounds);
}

TEST_F(UsageCountTest, CountsAreHandedOverAsOneLineAtQuit)
{
    // Counts are handed over as four hexadecimal digits, so 26 becomes 001A and the limit of 65535
    // just fits as FFFF. The header texts go out unchanged, with the version stored in the file.
    writeCounts({ entry(QStringLiteral("FirstTime"), QStringLiteral("2024-05-01")),
        entry(QStringLiteral("Version"), QStringLiteral("2.3.0")), entry(QStringLiteral("ToolFlip"), 26) });
    CapturedSurvey survey;
    SurveySink::setSharedForTest(std::make_unique<CapturingSurveySink>(&survey));
    EXPECT_EQ(MFPPCInfoManager::endPCInfoProcess(), 7);
    EXPECT_EQ(survey.contents.toStdString(),
        "<Application NAME=\"MacTessa\"><FirstTime>2024-05-01</FirstTime>"
        "<Version>2.3.0</Version><ToolFlip>001A</ToolFlip></Application>");
    EXPECT_EQ(survey.name, QStringLiteral("Tessaro"));
    EXPECT_EQ(survey.option, 0);
}

TEST_F(UsageCountTest, WithoutASurveyReceiverNothingIsHandedOver)
{
    // There is a count to hand over, so the 0 below is not due to an empty file.
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ButtonClose"), 1);
    EXPECT_EQ(MFPPCInfoManager::endPCInfoProcess(), 0);
}

} // namespace
