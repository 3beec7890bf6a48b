// The store's XML is read and written directly in the form the property-list
// writer gives it: the bytes written must be the general writer's, and every
// file, in that form or not, must read exactly as the general reader reads
// it (the same dictionary, or refused alike).

#include "IndexStoreXml_p.h"
#include "IndexStore_p.h"
#include "PropertyList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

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

// The writer's pieces, the data handed over in uneven parts, make the same
// document, of the length its sizes tell beforehand.
TEST_P(StoreWrittenForm, WrittenInPiecesGivesTheSameBytesOfTheToldLength)
{
    const QVariantMap store = GetParam().store();
    for (const QVariant& value : store) {
        if (value.typeId() != QMetaType::QByteArray)
            GTEST_SKIP() << "only data values are written in pieces";
    }
    QByteArray pieces;
    IndexStore::StoreXmlWriter writer([&pieces](const char* bytes, qsizetype size) {
        pieces.append(bytes, size);
        return true;
    });
    qint64 told = IndexStore::StoreXmlWriter::FrameBytes(store.isEmpty());
    ASSERT_TRUE(writer.Begin(store.isEmpty()));
    constexpr qsizetype kParts[] = {1, 7, 50, 51, 52, 2, 4000};
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        const QByteArray value = it.value().toByteArray();
        told += IndexStore::StoreXmlWriter::EntryBytes(it.key(), value.size());
        ASSERT_TRUE(writer.BeginData(it.key()));
        for (qsizetype at = 0, part = 0; at < value.size(); ++part) {
            const qsizetype size = std::min(kParts[part % std::size(kParts)], value.size() - at);
            ASSERT_TRUE(writer.Data(value.constData() + at, size));
            at += size;
        }
        ASSERT_TRUE(writer.EndData());
    }
    ASSERT_TRUE(writer.End());
    EXPECT_EQ(pieces, *PropertyList::toXml(store));
    EXPECT_EQ(told, pieces.size());
}

TEST(StoreXmlWriter, NothingIsHandedOverAfterARefusedPiece)
{
    int pieces = 0;
    IndexStore::StoreXmlWriter writer([&pieces](const char*, qsizetype) { return ++pieces < 2; });
    const QByteArray value = patternBytes(400000, 12);
    ASSERT_TRUE(writer.Begin(false));
    ASSERT_TRUE(writer.BeginData(QStringLiteral("IDXImage")));
    EXPECT_FALSE(writer.Data(value.constData(), value.size()));
    EXPECT_FALSE(writer.Data(value.constData(), 1));
    EXPECT_FALSE(writer.EndData());
    EXPECT_FALSE(writer.End());
    EXPECT_EQ(pieces, 2);
}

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
