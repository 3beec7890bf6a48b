/*
 * Drives the property-list reader and writer in memory and through files. Values are written as
 * XML and read back, the text is compared byte by byte with the expected layout, and a table of
 * damaged inputs runs through one parameterised test that asks for a refusal with a reason. The
 * file tests work in their fixture's temporary home and check that writer and reader agree on the
 * size limit, and that a refused write leaves the earlier file readable.
 */
#include "PropertyList.h"
#include "TempHome.h"

#include <QDateTime>
#include <QSize>

namespace {

TEST(PropertyListRoundTrip, KeepsEveryValueKind)
{
    const QVariantMap original{
        {QStringLiteral("name"), QStringLiteral("Scan & <1> \"quoted\"")},
        {QStringLiteral("negative"), QVariant(qint64(-1))},
        {QStringLiteral("large"), QVariant(qint64(1) << 40)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("when"), QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56), Qt::UTC)},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{}}},
        {QStringLiteral("empty"), QVariantMap{}},
        {QStringLiteral("blank"), QString()},
    };
    const auto xml = PropertyList::toXml(original);
    ASSERT_TRUE(xml.has_value());
    const auto back = PropertyList::fromXml(*xml);
    ASSERT_TRUE(back.has_value());
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.value(QStringLiteral("name")).toString(), original.value(QStringLiteral("name")).toString());
    EXPECT_EQ(map.value(QStringLiteral("negative")).toLongLong(), -1);
    // 2 to the power of 40 is 1099511627776, so a path through a 32-bit integer would lose the
    // value.
    EXPECT_EQ(map.value(QStringLiteral("large")).toLongLong(), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(map.value(QStringLiteral("real")).toDouble(), 0.1);
    // The type is checked as well as the value, because a stored number 1 would also pass
    // toBool().
    EXPECT_EQ(map.value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value(QStringLiteral("yes")).toBool());
    EXPECT_FALSE(map.value(QStringLiteral("no")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("when")).toDateTime(), original.value(QStringLiteral("when")).toDateTime());
    // The length is given because the data begins with a zero byte, where the constructor without
    // a length would stop.
    EXPECT_EQ(map.value(QStringLiteral("bytes")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(map.value(QStringLiteral("list")).toList().size(), 3);
    // toMap() gives an empty map for a missing value too, so only the type shows that the empty
    // dictionary really came back.
    EXPECT_EQ(map.value(QStringLiteral("empty")).typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(map.value(QStringLiteral("blank")).toString(), QString());
    // Comparing the whole text also catches what the single look-ups miss: a lost "blank" entry
    // would read as an empty string all the same.
    EXPECT_EQ(PropertyList::toXml(*back), xml) << "written again, the file is unchanged";
}

TEST(PropertyListFormat, IsTheStandardLayout)
{
    // Pages is given first but expected last: QVariantMap sorts its keys, so the layout does not
    // depend on the order of insertion.
    const auto xml = PropertyList::toXml(QVariantMap{{QStringLiteral("Pages"), 3}, {QStringLiteral("A"), QVariantList{true}}});
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(*xml, QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>A</key>\n"
        "\t<array>\n"
        "\t\t<true/>\n"
        "\t</array>\n"
        "\t<key>Pages</key>\n"
        "\t<integer>3</integer>\n"
        "</dict>\n"
        "</plist>\n"));
}

// Data in lines of 68 characters at the depth of its tag, and text beyond
// Latin-1 as UTF-8; data read back ignores any white space inside.
TEST(PropertyListFormat, DataLinesAndTextBeyondLatin1)
{
    // 60 bytes make 80 Base64 characters, more than one line holds. The first line of 68
    // characters carries 51 bytes (0..50); the other 9 bytes make the second line of 12.
    QByteArray bytes;
    for (char c = 0; c < 60; ++c)
        bytes.append(c);
    // U+1F600 does not fit in 16 bits, so QString holds it as a surrogate pair; the writer has to
    // put out one four-byte UTF-8 sequence for it, not two halves.
    const QString text = QStringLiteral("\u00dcn\u00ef ") + QString::fromUcs4(U"\U0001F600");
    const auto xml = PropertyList::toXml(QVariantMap{{QStringLiteral("d"), bytes}, {QStringLiteral("s"), text}});
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(*xml, QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>d</key>\n"
        "\t<data>\n"
        "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\n"
        "\tMzQ1Njc4OTo7\n"
        "\t</data>\n"
        "\t<key>s</key>\n"
        "\t<string>\xc3\x9cn\xc3\xaf \xf0\x9f\x98\x80</string>\n"
        "</dict>\n"
        "</plist>\n"));
    // The same data with CR LF line ends, tabs, blanks and an XML comment in the middle. The
    // comment splits the text into two pieces, and the reader must take both as one run of Base64.
    const auto back = PropertyList::fromXml(QByteArray(
        "<plist version=\"1.0\"><data>\r\n AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\r\n"
        "\t MzQ1Njc4<!-- a comment between pieces -->\tOTo7 \n</data></plist>"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toByteArray(), bytes);
}

// The name becomes part of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores, as GoogleTest requires.
struct BadInput {
    const char* name;
    QByteArray xml;
};

class PropertyListRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(PropertyListRefuses, DamagedInputWithAnError)
{
    QString error;
    EXPECT_FALSE(PropertyList::fromXml(GetParam().xml, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// Builds `depth` arrays inside one another, the innermost empty: nested(2) puts
// <array><array></array></array> inside the plist element.
QByteArray nested(int depth)
{
    return "<plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth) + "</plist>";
}

INSTANTIATE_TEST_SUITE_P(CoreFoundation, PropertyListRefuses,
    ::testing::Values(
        BadInput{"notXml", "this is not xml"},
        BadInput{"truncated", "<plist version=\"1.0\"><dict><key>a</key><string>b</string>"},
        BadInput{"keyWithoutValue", "<plist version=\"1.0\"><dict><key>a</key></dict></plist>"},
        BadInput{"valueWithoutKey", "<plist version=\"1.0\"><dict><string>b</string></dict></plist>"},
        BadInput{"unknownElement", "<plist version=\"1.0\"><widget/></plist>"},
        BadInput{"badInteger", "<plist version=\"1.0\"><integer>12x</integer></plist>"},
        BadInput{"badBase64", "<plist version=\"1.0\"><data>!!!</data></plist>"},
        BadInput{"elementInData", "<plist version=\"1.0\"><data>AAEC<string>x</string>AwQF</data></plist>"},
        BadInput{"unclosedData", "<plist version=\"1.0\"><data>AAECAwQF\nBgcI"},
        BadInput{"badDate", "<plist version=\"1.0\"><date>yesterday</date></plist>"},
        BadInput{"emptyPlist", "<plist version=\"1.0\"></plist>"},
        BadInput{"twoTopValues", "<plist version=\"1.0\"><true/><false/></plist>"},
        BadInput{"wrongTop", "<dict></dict>"},
        BadInput{"tooDeep", nested(65)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyListLimits, AcceptsSixtyFourLevelsAndRefusesOversizedFiles)
{
    // 63 arrays pass here while the table above has 65 refused, so the two cases enclose the depth
    // limit from both sides.
    EXPECT_TRUE(PropertyList::fromXml(nested(63)).has_value());
    // The text alone has kMaxFileBytes characters, so the tags around it push the input over the
    // limit.
    QByteArray huge = "<plist version=\"1.0\"><string>";
    huge += QByteArray(PropertyList::kMaxFileBytes, 'a');
    huge += "</string></plist>";
    EXPECT_FALSE(PropertyList::fromXml(huge).has_value());
}

TEST(PropertyListWriter, RefusesValuesItCannotStore)
{
    // A QSize is a valid QVariant but has no property-list element. The whole map is refused,
    // rather than written without the entry.
    QString error;
    EXPECT_FALSE(PropertyList::toXml(QVariantMap{{QStringLiteral("x"), QVariant::fromValue(QSize(1, 2))}}, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

class PropertyListFiles : public TempHome {};

TEST_F(PropertyListFiles, NothingIsWrittenThatTheReaderWouldRefuse)
{
    // The XML of a string fills the limit exactly, then one byte beyond it.
    const qsizetype overhead = PropertyList::toXml(QString())->size();
    // The letter a needs no escape and takes one byte in UTF-8, so the XML grows by one byte per
    // letter. With a limit of 1000 and an overhead of 200 bytes, 800 letters would fit exactly.
    const QString fits(PropertyList::kMaxFileBytes - overhead, QLatin1Char('a'));
    const QString file = path(QStringLiteral("big.plist"));
    ASSERT_TRUE(PropertyList::writeFile(file, fits));
    const auto back = PropertyList::readFile(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toString().size(), fits.size());

    QString error;
    EXPECT_FALSE(PropertyList::toXml(fits + QLatin1Char('a'), &error).has_value());
    EXPECT_TRUE(error.contains(QString::number(PropertyList::kMaxFileBytes))) << error.toStdString();
    // This goes to the file that already holds the value that fits, so the read after it shows
    // whether a refused write spares the old content.
    EXPECT_FALSE(PropertyList::writeFile(file, fits + QLatin1Char('a')));
    const auto kept = PropertyList::readFile(file);
    ASSERT_TRUE(kept.has_value()) << "the old file stays";
    EXPECT_EQ(kept->toString().size(), fits.size());
}

TEST_F(PropertyListFiles, WriteThenReadGivesTheSameValue)
{
    const QString file = path(QStringLiteral("prefs/Preferences.plist"));
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantMap{{QStringLiteral("winPos"), QVariantList{10, 20}}}));
    const auto back = PropertyList::readFile(file);
    ASSERT_TRUE(back.has_value());
    // A lost key or a shorter list would give an invalid value, which reads as 0 and fails the
    // comparison with 20.
    EXPECT_EQ(back->toMap().value(QStringLiteral("winPos")).toList().value(1).toInt(), 20);
    QString error;
    EXPECT_FALSE(PropertyList::readFile(path(QStringLiteral("prefs/missing.plist")), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
