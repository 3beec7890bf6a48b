// The job's list of Exif records: one per scanned file, and the record the
// next export writes.

#include "MFPExifListManager.h"

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "PdfTestFiles.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each test starts with three records, ids 0 to 2, and none selected by the fixture. Their paths
// are only names; the fixture writes no pictures for them.
class ExifList : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The clock goes in before the records are added, so that scan times come from it and can
        // be compared exactly.
        Clock::setCurrentForTest(&clock);
        for (int i = 0; i < 3; ++i)
            list.addExifDataAtPath(path(QStringLiteral("none/IMG_%1.jpg").arg(i)), false, false);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture and dies with it, so the global pointer must be
        // cleared first. The model name is global too and would reach the next test.
        Clock::setCurrentForTest(nullptr);
        gMFPGlobal.modelName.clear();
        TempHome::TearDown();
    }
    ManualClock clock;
    MFPExifListManager list;
};

TEST_F(ExifList, IdsOutsideTheListSelectAndGiveNoRecord)
{
    list.setCurrentExifDataAtItemID(1);
    ASSERT_EQ(list.currentExifData(), list.exifDataAtItemID(1));
    // With three records, 3 is the first id past the end, the likeliest off-by-one.
    for (const std::int32_t outside : {-1, 3, 100}) {
        EXPECT_EQ(list.exifDataAtItemID(outside), nullptr) << outside;
        // A valid record is selected again in every round; otherwise the null left by the round
        // before would satisfy the check below.
        list.setCurrentExifDataAtItemID(1);
        list.setCurrentExifDataAtItemID(outside);
        EXPECT_EQ(list.currentExifData(), nullptr) << outside;
    }
    MFPExifListManager empty;
    empty.setCurrentExifDataAtItemID(0);
    EXPECT_EQ(empty.currentExifData(), nullptr);
    EXPECT_EQ(empty.exifDataNum(), 0);
}

// One removal: the id selected beforehand, the call, the count expected after it and whether the
// selection survives.
struct RemovalCase {
    const char* name;
    std::int32_t current;
    std::function<void(MFPExifListManager&)> remove;
    std::int32_t countAfter;
    bool currentStays;
};

class ExifListRemoval : public ExifList, public ::testing::WithParamInterface<RemovalCase> {};

// A removed record must never stay reachable as the one the next export writes.
TEST_P(ExifListRemoval, CurrentRecordIsKeptOnlyWhileItIsInTheList)
{
    const RemovalCase& c = GetParam();
    list.setCurrentExifDataAtItemID(c.current);
    // This pointer is only compared afterwards, never followed, since the removal may have
    // destroyed the record.
    const MFPEXIFManager* before = list.currentExifData();
    c.remove(list);
    EXPECT_EQ(list.exifDataNum(), c.countAfter);
    EXPECT_EQ(list.currentExifData(), c.currentStays ? before : nullptr);
}

// The second case selects id 2 and removes id 0: the selection must still be the same record
// although one before it has gone. The last two use ids just outside the range, 3 and -1, which
// must leave both count and selection alone.
INSTANTIATE_TEST_SUITE_P(ExifList, ExifListRemoval,
    ::testing::Values(
        RemovalCase{"removingTheCurrentLeavesNone", 1, [](MFPExifListManager& l) { l.removeDataAtItemID(1); }, 2, false},
        RemovalCase{"removingAnotherKeepsIt", 2, [](MFPExifListManager& l) { l.removeDataAtItemID(0); }, 2, true},
        RemovalCase{"removingAllLeavesNone", 0, [](MFPExifListManager& l) { l.removeAllData(); }, 0, false},
        RemovalCase{"idEqualToTheCountChangesNothing", 2, [](MFPExifListManager& l) { l.removeDataAtItemID(3); }, 3, true},
        RemovalCase{"negativeIdChangesNothing", 0, [](MFPExifListManager& l) { l.removeDataAtItemID(-1); }, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExifList, RecordTakesTheFactsOfTheFile)
{
    gMFPGlobal.modelName = QStringLiteral("MFP-A4 Series");
    const QString file = writeQtJpeg(path(QStringLiteral("Virtual Scanner/IMG_0001.jpg")),
                                     markedPicture(120, 80, Qt::white, 150));
    // The fixture's records have ids 0 to 2, so this one becomes id 3 and the short form below id
    // 4, five in all. Both read the same file, so a difference between them comes from the flags.
    list.addExifDataAtPath(file, true, true, true);
    list.addExifDataAtPath(file, false, false);
    ASSERT_EQ(list.exifDataNum(), 5);
    const MFPEXIFManager& record = *list.exifDataAtItemID(3);
    EXPECT_EQ(record.modelName(), QStringLiteral("MFP-A4 Series")) << "the printer's model, not the folder";
    EXPECT_EQ(record.imageSize(), QSizeF(120, 80));
    EXPECT_EQ(record.resolutionX(), 150);
    EXPECT_EQ(record.resolutionY(), 150);
    // Exact equality works because the manual clock does not run on between the adding and this
    // check.
    EXPECT_EQ(record.scanDate(), clock.now());
    EXPECT_TRUE(record.isGrayColor());
    EXPECT_TRUE(record.penetration());
    EXPECT_TRUE(record.customRend());
    EXPECT_TRUE(record.isWhiteBalance());
    EXPECT_FALSE(list.exifDataAtItemID(4)->customRend()) << "the short form corrects nothing";
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag)
        EXPECT_FALSE(record.isExifItemEnabledAtTag(tag)) << "no user item is written until the user asks";
}

} // namespace
