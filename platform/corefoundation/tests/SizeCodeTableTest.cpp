// The shipped size-code table, and the tables the reader refuses.

#include "PropertyList.h"
#include "TestPaths.h"
#include "SizeCodeTable.h"
#include "TempHome.h"

#include <functional>

namespace {

// Both suites read this file but do not write to it: the damaged copies go to the temporary home.
const QString kShippedTable = tessaroSourcePath("/resources/models/SizeCodes.plist");

// mergePart is -1 for a size that is not merged, the same as the default in SizeCode.
struct SizeCase {
    const char* name;
    int code;
    SizeCode::Area area;
    double longSideInches;   // 0: not checked
    int mergePart;
};

class ShippedSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ShippedSizes, CodeHasItsSize)
{
    QString error;
    const auto table = SizeCodeTable::load(kShippedTable, &error);
    ASSERT_TRUE(table.has_value()) << error.toStdString();
    const SizeCode* size = table->find(GetParam().code);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->area, GetParam().area);
    if (GetParam().longSideInches > 0) {
        // The table holds millimetres, 25.4 to the inch. The long side of A4, 297 mm, gives
        // 11.693, which is within 0.005 of the 11.69 in the row. Taking the longer side makes the
        // check independent of how the sheet lies.
        EXPECT_NEAR(std::max(size->widthMM, size->heightMM) / 25.4, GetParam().longSideInches, 0.005);
    }
    EXPECT_EQ(size->mergePart, GetParam().mergePart);
    if (size->area == SizeCode::Area::Merge) {
        // Two parts side by side make the merged sheet.
        const SizeCode* part = table->find(size->mergePart);
        // Ends the test here, as the part is dereferenced on the next line.
        ASSERT_NE(part, nullptr);
        // A part 210 mm wide, for example, asks for a merged height between 410 and 430 mm.
        EXPECT_NEAR(size->heightMM, 2 * part->widthMM, 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(SizeCodeTable, ShippedSizes,
    ::testing::Values(
        SizeCase{"automatic", 0, SizeCode::Area::Full, 0, -1},
        SizeCase{"a4", 9, SizeCode::Area::Fixed, 11.69, -1},
        SizeCase{"a5", 10, SizeCode::Area::Fixed, 8.27, -1},
        SizeCase{"b5", 12, SizeCode::Area::Fixed, 10.12, -1},
        SizeCase{"letter", 13, SizeCode::Area::Fixed, 11.0, -1},
        SizeCase{"legal", 16, SizeCode::Area::Fixed, 14.0, -1},
        SizeCase{"mergeOfB5", 20, SizeCode::Area::Merge, 0, 12},
        SizeCase{"mergeOfA4", 21, SizeCode::Area::Merge, 0, 9},
        SizeCase{"mergeOfLetter", 22, SizeCode::Area::Merge, 0, 13},
        SizeCase{"mergeOf19", 23, SizeCode::Area::Merge, 0, 19},
        SizeCase{"custom", 24, SizeCode::Area::Custom, 0, -1},
        SizeCase{"deviceDecides", 25, SizeCode::Area::Full, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Damages one entry of the shipped table.
struct DamageCase {
    const char* name;
    // Changes the list of entries in place, before it is written to the temporary file.
    std::function<void(QVariantList&)> damage;
    // A piece of the expected error text, so a table refused for some other reason fails the test.
    const char* reason;
};

// TempHome is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class DamagedTable : public TempHome, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedTable, TableIsRefusedWhole)
{
    auto root = PropertyList::readFile(kShippedTable);
    ASSERT_TRUE(root.has_value());
    QVariantMap map = root->toMap();
    QVariantList entries = map.value(QStringLiteral("SizeCodes")).toList();
    // Only the entry list changes and the result is again stored as a well-formed property list,
    // so the refusal has to come from the table checks and not from the XML reader.
    GetParam().damage(entries);
    map.insert(QStringLiteral("SizeCodes"), entries);
    const QString file = path(QStringLiteral("SizeCodes.plist"));
    ASSERT_TRUE(PropertyList::writeFile(file, map));
    QString error;
    EXPECT_FALSE(SizeCodeTable::load(file, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().reason))) << error.toStdString();
}

// A damage that sets one key of one entry.
std::function<void(QVariantList&)> withField(int index, const char* key, const QVariant& value)
{
    // Captured by value, since the function runs long after this call has returned. `key` is
    // copied as a pointer only, so it has to be a string literal or live as long.
    return [=](QVariantList& entries) {
        // toMap() gives a copy, so the changed entry must be put back into the list below.
        QVariantMap entry = entries[index].toMap();
        entry.insert(QLatin1String(key), value);
        entries[index] = entry;
    };
}

// The indexes rely on the entries standing in code order: damaging entry 9 must be reported as
// code 9. Giving entry 5 the code 4 lists 4 twice, and pointing 21 at 20 names a size that is
// itself merged.
INSTANTIATE_TEST_SUITE_P(SizeCodeTable, DamagedTable,
    ::testing::Values(
        DamageCase{"missingCode", [](QVariantList& e) { e.removeAt(5); }, "25 codes"},
        DamageCase{"codeTwice", withField(5, "Code", qint64(4)), "listed twice"},
        DamageCase{"zeroWidth", withField(9, "Width", 0.0), "code 9"},
        DamageCase{"mergeOfAMergeSize", withField(21, "MergePart", qint64(20)), "MergePart"},
        DamageCase{"unknownArea", withField(3, "Area", QStringLiteral("round")), "unknown Area"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
