// The push-scan tab's rules without a window: operation order, offered
// formats, save names, option bytes, size titles and the stored name lists.

#include "OneClickSettingRules.h"
#include "OneClickStoredSettings.h"
#include "PushScanTabRules.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace PushScanTabRules;

// Operations 0, 1 and 8 are enabled, yet 8 is listed first: the order comes from the device's
// sequence and not from the numbers.
TEST(PushScanTabRules, OperationsAreListedInTheDevicesOrder)
{
    auto pref = std::make_unique<PushScanPref>();
    for (const int id : {0, 1, 8})
        pref->pushScanInfo[0][id].enable = 1;
    pref->pushScanInfo[1][4].enable = 1;   // another type's operation stays out
    EXPECT_EQ(listedOperations(*pref, 0), (std::vector<int> {8, 0, 1}));
    EXPECT_EQ(listedOperations(*pref, 1), (std::vector<int> {4}));
    // A type with nothing enabled gives an empty list, which callers must be ready for.
    EXPECT_TRUE(listedOperations(*pref, 3).empty());
}

// An item's kind says what is shown and its code index says which record entry it came from.
// Leaving out an entry makes the item number and code index differ, so both are checked.
TEST(PushScanTabRules, FormatsFollowTheSheetTypeAndEachItemKeepsItsCode)
{
    struct Row {
        const char* name;
        std::vector<const char*> codes;
        int current;   // curSpportFileID / _ADF
        int operation;
        std::int64_t sheetType;
        bool multipage;
        std::vector<int> kinds;
        std::vector<int> codeIndexes;
        int currentItem;
        int storedCurrent;   // the record's index afterwards
    };
    // In the first row AUTO is left out on type 0, so JPEG becomes item 0 with code index 1, and
    // the record's current index moves from 0 to 1. In the fifth row only PDFM is listed while the
    // current entry is PDF, so no item is current (-1) and the record keeps 0.
    const Row rows[] = {
        {"automatic on type 0 saves JPEG", {"AUTO", "JPEG", "TIFF"}, 0, 0, 0, false, {0, 1}, {1, 2}, 0, 1},
        {"automatic on type 7", {"AUTO", "JPEG", "TIFF"}, 0, 0, 7, false, {5, 0, 1}, {0, 1, 2}, 0, 0},
        {"automatic and the device's choice share a title on 7", {"AUTO", "FIRM", "JPEG"}, 1, 0, 7, false,
         {5, 6, 0}, {0, 1, 2}, 1, 1},
        {"multi-page PDF on the feeder pair", {"PDF ", "PDFM", "JPEG"}, 1, 2, 5, false, {2, 3, 0}, {0, 1, 2}, 1, 1},
        {"multi-page PDF elsewhere only for operation 1", {"PDF ", "PDFM"}, 0, 1, 0, true, {3}, {1}, -1, 0},
        {"one PDF per picture on the platen", {"PDF ", "PDFM"}, 0, 0, 0, false, {2}, {0}, 0, 0},
        {"unknown codes give nothing", {"XXXX", "PICT"}, 1, 0, 0, false, {7}, {1}, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto record = std::make_unique<ScanActionInfo>();
        for (std::size_t i = 0; i < row.codes.size(); ++i)
            record->supportFileTypes[i] = fourcc(row.codes[i]);
        // The sheet type decides which of the record's index fields is used, so the same type must
        // be passed when the value is read back below.
        formatIndexField(*record, row.sheetType) = std::int16_t(row.current);
        // This call can also correct the current index inside the record, which is why the field
        // is checked again afterwards.
        const Formats formats = supportFiles(*record, row.operation, row.sheetType, row.multipage);
        std::vector<int> kinds;
        std::vector<int> codes;
        for (const FormatItem& item : formats.items) {
            kinds.push_back(item.kind);
            codes.push_back(item.codeIndex);
        }
        EXPECT_EQ(kinds, row.kinds);
        EXPECT_EQ(codes, row.codeIndexes);
        EXPECT_EQ(formats.current, row.currentItem);
        EXPECT_EQ(formatIndexField(*record, row.sheetType), row.storedCurrent);
    }
}

TEST(PushScanTabRules, SaveNamesAreCheckedInUtf16Units)
{
    struct Row {
        const char* name;
        QString text;
        std::optional<NameFault> fault;
    };
    // One character outside the basic plane takes two UTF-16 units. After 63 letters it makes 65
    // and is too long; after 62 it makes exactly 64 and is accepted.
    const QString nonBmp = QString::fromUcs4(U"\U0001F600");
    const Row rows[] = {
        {"64 units", QString(64, QLatin1Char('a')), std::nullopt},
        {"65 units", QString(65, QLatin1Char('a')), NameFault::TooLong},
        {"63 and one outside the basic plane", QString(63, QLatin1Char('a')) + nonBmp, NameFault::TooLong},
        {"62 and one outside the basic plane", QString(62, QLatin1Char('a')) + nonBmp, std::nullopt},
        {"empty", QString(), NameFault::Empty},
        {"leading full stop", QStringLiteral(".a"), NameFault::NotPlain},
        {"slash", QStringLiteral("a/b"), NameFault::NotPlain},
        {"colon", QStringLiteral("a:b"), NameFault::NotPlain},
        {"inner full stop", QStringLiteral("a.b"), std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(checkSaveName(row.text), row.fault) << row.name;
}

// With one value offered, bit 1 of the result marks the option as fixed and bit 0 carries the
// setting: 1 gives 3, and a default of 0 gives 2. With two values only bit 0 is kept, so 3 becomes
// 1. A count of 0 or -1 gives 0.
TEST(PushScanTabRules, AnOptionFollowsHowManyValuesTheModelOffers)
{
    struct Row {
        const char* name;
        std::uint8_t value;
        int count;
        std::uint8_t standard;
        bool takeDefault;
        std::uint8_t result;
    };
    const Row rows[] = {
        {"none offered", 3, 0, 1, false, 0},
        {"the list failed", 1, -1, 1, false, 0},
        {"one value fixes it", 1, 1, 0, false, 3},
        {"one value, default taken", 1, 1, 0, true, 2},
        {"two values keep bit 0", 3, 2, 0, false, 1},
        {"two values, default taken", 0, 2, 1, true, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(settleOption(row.value, row.count, row.standard, row.takeDefault), row.result) << row.name;
}

// The titled codes have gaps: 19 and 25 have a title while their neighbours have none. A pop-up
// item's position therefore cannot serve as its size code.
TEST(PushScanTabRules, SizeCodesWithoutATitleGetNoItem)
{
    for (const std::int64_t code : {-1, 17, 18, 20, 21, 22, 23, 24, 26})
        EXPECT_TRUE(sizeTitleKey(code).isEmpty()) << code;
    EXPECT_EQ(sizeTitleKey(0), QStringLiteral("IDS_READ1_MSG_26"));
    EXPECT_EQ(sizeTitleKey(19), QStringLiteral("IDS_READ1_MSG_24"));
    EXPECT_EQ(sizeTitleKey(25), QStringLiteral("IDS_KEEP6_MSG_1"));
}

// This reader wants exactly four lists. With any other outer shape all four become IMG, whereas
// inside a correct outer list each damaged list is repaired alone.
TEST(PushScanTabRules, StoredNameListsAreOutsideInput)
{
    const QStringList img {QStringLiteral("IMG")};
    const QList<QStringList> fourImg {img, img, img, img};
    struct Row {
        const char* name;
        QVariant stored;
        QList<QStringList> names;
    };
    // The first list keeps Receipt and a.b and drops the hidden, slashed and repeated names. The
    // second is empty and becomes IMG, the third loses only the number 7, and the fourth is a
    // string instead of a list and also becomes IMG.
    const QVariantList good {QVariantList {QStringLiteral("Receipt"), QStringLiteral(".a"), QStringLiteral("a/b"),
                                           QStringLiteral("a.b"), QStringLiteral("Receipt")},
                             QVariantList {}, QVariantList {7, QStringLiteral("Scan")}, QStringLiteral("IMG")};
    const Row rows[] = {
        {"missing", QVariant(), fourImg},
        {"a number", QVariant(4), fourImg},
        {"three lists", QVariantList {QVariantList {}, QVariantList {}, QVariantList {}}, fourImg},
        {"thirteen lists", QVariantList(13, QVariantList {QStringLiteral("A")}), fourImg},
        {"bad names dropped",
         good,
         {{QStringLiteral("Receipt"), QStringLiteral("a.b")}, img, {QStringLiteral("Scan")}, img}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QStringList> names = OneClickStoredSettings::pushScanFileNames(row.stored);
        EXPECT_EQ(names, row.names);
        // Cleaned names must survive writing and reading unchanged, or the lists would alter with
        // each save.
        EXPECT_EQ(OneClickStoredSettings::pushScanFileNames(OneClickStoredSettings::fileNamesValue(names)), names);
    }

    // The typed name goes to the front and the newest ten stay.
    QStringList list;
    // After twelve names the list runs from N11 down to N2, as N0 and N1 have fallen off. N5 is
    // already in it, so moving it to the front removes nothing and N2 stays last.
    for (int i = 0; i < 12; ++i)
        list = withRecentName(list, QStringLiteral("N%1").arg(i));
    list = withRecentName(list, QStringLiteral("N5"));
    ASSERT_EQ(list.size(), kMaxRecentNames);
    EXPECT_EQ(list.first(), QStringLiteral("N5"));
    EXPECT_EQ(list.count(QStringLiteral("N5")), 1);
    EXPECT_EQ(list.last(), QStringLiteral("N2"));
}

} // namespace
