// The store's XML is read and written directly in the form the property-list
// writer gives it: the bytes written must be the general writer's, and every
// file, in that form or not, must read exactly as the general reader reads
// it (the same dictionary, or refused alike).

#include "IndexStoreXml_p.h"
#include "IndexStore_p.h"
#include "PropertyList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray patternBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

struct WrittenStoreCase {
    const char* name;
    std::function<QVariantMap()> store;
    bool readDirectly = true;   // false: left to the general reader
};

class StoreWrittenForm : public ::testing::TestWithParam<WrittenStoreCase> {};

// What the general reader makes of `xml`, as the store reads it.
std::optional<QVariantMap> generalRead(const QByteArray& xml)
{
    const std::optional<QVariant> value = PropertyList::fromXml(xml);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

TEST_P(StoreWrittenForm, IsWrittenAsTheGeneralWriterWritesItAndReadsBack)
{
    const QVariantMap store = GetParam().store();
    const std::optional<QByteArray> general = PropertyList::toXml(store);
    const std::optional<QByteArray> direct = IndexStore::StoreXml(store, nullptr);
    ASSERT_TRUE(general && direct);
    EXPECT_EQ(*direct, *general);
    const std::optional<QVariantMap> read = IndexStore::ParseStore(*direct + '\0');
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, store);
    EXPECT_EQ(IndexStore::ParseWrittenForm(direct->constData(), direct->size()).has_value(), GetParam().readDirectly);
}

INSTANTIATE_TEST_SUITE_P(IndexStore, StoreWrittenForm,
    ::testing::Values(
        WrittenStoreCase {"empty", [] { return QVariantMap(); }},
        WrittenStoreCase {"emptyData", [] { return QVariantMap {{"IDXImage", QByteArray()}}; }},
        // 51 bytes fill one line of 68 characters; around it the last line
        // is short and padded with one or two '='.
        WrittenStoreCase {"oneByte", [] { return QVariantMap {{"IDXImage", patternBytes(1, 1)}}; }},
        WrittenStoreCase {"twoBytes", [] { return QVariantMap {{"IDXImage", patternBytes(2, 2)}}; }},
        WrittenStoreCase {"fiftyBytes", [] { return QVariantMap {{"IDXImage", patternBytes(50, 3)}}; }},
        WrittenStoreCase {"oneFullLine", [] { return QVariantMap {{"IDXImage", patternBytes(51, 4)}}; }},
        WrittenStoreCase {"fullLineAndOneByte", [] { return QVariantMap {{"IDXImage", patternBytes(52, 5)}}; }},
        WrittenStoreCase {"manyLines", [] { return QVariantMap {{"IDXImage", patternBytes(100003, 6)}}; }},
        WrittenStoreCase {"bothKeysAndAnother",
            [] {
                return QVariantMap {{"IDXIndex", QByteArray("ShelfwrightVer2.0\n1/1,0,Family\n", 31)},
                    {"IDXImage", patternBytes(777, 7)}, {"Other", patternBytes(9, 8)}};
            }},
        // Keys the direct reader leaves to the general one.
        WrittenStoreCase {"keyWithEntities", [] { return QVariantMap {{"a&b<c>", patternBytes(40, 9)}}; }, false},
        WrittenStoreCase {"keyOutsideAscii", [] { return QVariantMap {{QStringLiteral("cl\u00e9"), patternBytes(5, 10)}}; },
            false},
        // A value that is not data goes to the general writer whole.
        WrittenStoreCase {"notOnlyData",
            [] { return QVariantMap {{"IDXImage", patternBytes(60, 11)}, {"Count", 3}, {"Name", "x"}}; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct OtherFormCase {
    const char* name;
    const char* from;   // replaced once in the written form of the store below
    const char* to;
};

class StoreOtherForms : public ::testing::TestWithParam<OtherFormCase> {};

TEST_P(StoreOtherForms, ReadAsTheGeneralReaderReadsThem)
{
    const QVariantMap store {{"IDXIndex", patternBytes(20, 21)}, {"IDXImage", patternBytes(120, 22)}};
    QByteArray xml = *PropertyList::toXml(store);
    const qsizetype at = xml.indexOf(GetParam().from);
    ASSERT_GE(at, 0) << GetParam().from;
    xml.replace(at, qsizetype(qstrlen(GetParam().from)), GetParam().to);
    const std::optional<QVariantMap> general = generalRead(xml);
    const std::optional<QVariantMap> read = IndexStore::ParseStore(xml);
    EXPECT_EQ(read.has_value(), general.has_value());
    if (read && general) {
        EXPECT_EQ(*read, *general);
    }
}

INSTANTIATE_TEST_SUITE_P(IndexStore, StoreOtherForms,
    ::testing::Values(
        OtherFormCase {"unchanged", "<dict>", "<dict>"},
        OtherFormCase {"windowsLineEnds", "<dict>\n", "<dict>\r\n"},
        OtherFormCase {"spacesForTabs", "\t<data>\n\t", "\t<data>\n    "},
        OtherFormCase {"lineBrokenEarly", "\t<data>\n\t", "\t<data>\n\tAAAA\n\t"},
        OtherFormCase {"comment", "<dict>\n", "<dict>\n<!-- kept by hand -->\n"},
        OtherFormCase {"escapedKey", "<key>IDXImage</key>", "<key>IDX&#73;mage</key>"},
        OtherFormCase {"badCharacter", "\t<data>\n\t", "\t<data>\n\t*"},
        OtherFormCase {"paddingInTheMiddle", "\t<data>\n\t", "\t<data>\n\tAA==\n\t"},
        // "QR==" carries one byte and four bits more that must be zero.
        OtherFormCase {"unusedBitsSet", "<key>IDXIndex</key>\n\t<data>\n",
            "<key>IDXIndex</key>\n\t<data>\n\tQR==\n\t</data>\n\t<key>Z</key>\n\t<data>\n"},
        OtherFormCase {"missingEnd", "</plist>\n", ""},
        OtherFormCase {"contentAfterTheEnd", "</plist>\n", "</plist>\n<plist/>\n"},
        OtherFormCase {"notADictionary", "<dict>", "<array>"},
        OtherFormCase {"emptyKey", "<key>IDXImage</key>", "<key></key>"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
