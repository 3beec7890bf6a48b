/*
 * Checks the Exif reading behind the search on JPEGs built tag by tag and written to a temporary
 * folder. ExifAnalysisTest supplies the tag lists and the file writing; ExifSearchTest adds a
 * manual clock so that whole searches can run over such pictures. The user comment decoder and the
 * C functions are tested on values in memory instead. Tables of rows drive the loops, and a row's
 * name is printed when it fails.
 */
#include "ExifAnalysis.h"
#include "SearchEngine.h"
#include "SeekFixtures.h"

#include "CIMAGETAG.h"
#include "Clock.h"
#include "TempHome.h"

#include <QDateTime>
#include <QFile>

#include <cstring>

namespace {

// The explicit size keeps embedded zero bytes; built from the pointer alone, "ASCII\0\0\0hello"
// would end after ASCII.
QByteArray bytes(const char* data, int size)
{
    return QByteArray(data, size);
}

class ExifAnalysisTest : public TempHome {
protected:
    QString write(const char* name, const QByteArray& data)
    {
        const QString full = path(QStringLiteral("exif/") + QString::fromUtf8(name));
        writeTestFile(full, data);
        return full;
    }
    // Each entry is tag number, TIFF type and value; type 2 is ASCII text. These three are the
    // description, make and model.
    static std::vector<ExifTag> textTags()
    {
        return { { 270, 2, "harbour at dusk" }, { 271, 2, "Maker" }, { 272, 2, "Model 9" } };
    }
    static std::vector<ExifTag> exifTags(const QByteArray& date, const QByteArray& comment = {})
    {
        std::vector<ExifTag> tags { { 36864, 7, "0230" }, { 36867, 2, date } };
        // An empty comment leaves tag 37510 out altogether, so the default gives a picture without
        // one.
        if (!comment.isEmpty())
            tags.push_back({ 37510, 7, comment });
        return tags;
    }
};

TEST_F(ExifAnalysisTest, GivesTheTextsAndTheShootingDateOfAPicture)
{
    const QString file = write("a.jpg", exifJpeg(textTags(), exifTags("2020:05:06 07:08:09", bytes("ASCII\0\0\0hello", 13))));
    auto analysis = ExifAnalysis::startExifAnalysisAtPath(file);
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->getExifInfo(270), QStringLiteral("harbour at dusk"));
    EXPECT_EQ(analysis->getExifInfo(271), QStringLiteral("Maker"));
    EXPECT_EQ(analysis->getExifInfo(272), QStringLiteral("Model 9"));
    EXPECT_EQ(analysis->getExifInfo(36867), QStringLiteral("2020/05/06 07:08:09"));
    EXPECT_EQ(analysis->getExifInfo(37510), QStringLiteral("hello"));
    // 282 is in neither tag list, and an absent tag must give a null string rather than an empty
    // one.
    EXPECT_TRUE(analysis->getExifInfo(282).isNull());
    const auto shot = parseShotDate(analysis->getExifInfo(36867));
    ASSERT_TRUE(shot);
    // The Exif date has no time zone and is taken as local time, so the expected value is built
    // the same way and does not depend on the zone the test runs in.
    EXPECT_EQ(*shot, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::LocalTime).toSecsSinceEpoch());
}

TEST_F(ExifAnalysisTest, FilesWithoutAnAnalysis)
{
    // The first two rows do carry the text tags, so texts alone are not enough for an analysis.
    // The third has good tags, but 66000 puts them past the part of the file that is looked at.
    struct Row {
        const char* name;
        QByteArray data;
    } rows[] = {
        { "no tag the search reads in the Exif directory", exifJpeg(textTags(), { { 41990, 3, QByteArray("\1\0", 2) } }) },
        { "an empty Exif directory", exifJpeg(textTags(), {}) },
        { "Exif beyond the first 65535 bytes", exifJpeg(textTags(), exifTags("2020:05:06 07:08:09"), 66000) },
        { "empty file", QByteArray() },
        { "not a picture", QByteArray("hello, world") },
    };
    for (const Row& row : rows)
        EXPECT_FALSE(ExifAnalysis::startExifAnalysisAtPath(write("x.jpg", row.data))) << row.name;
    EXPECT_FALSE(ExifAnalysis::startExifAnalysisAtPath(path(QStringLiteral("missing.jpg"))));
}

// Writers that add one tag to a picture without Exif (exiv2 among them) leave
// the mandatory version tag out.
TEST_F(ExifAnalysisTest, WithoutTheVersionTagWhatTheSearchReadsIsStillRead)
{
    struct Row {
        const char* name;
        std::vector<ExifTag> exif;
        // The tag asked for, not the one written: the digitised row stores only 36868 and expects
        // its date when 36867 is asked for.
        std::uint16_t tag;
        QString text;
    } rows[] = {
        { "shot", { { 36867, 2, "2026:06:12 23:59:59" } }, 36867, QStringLiteral("2026/06/12 23:59:59") },
        { "digitised", { { 36868, 2, "2026:06:13 00:00:00" } }, 36867, QStringLiteral("2026/06/13 00:00:00") },
        { "comment", { { 37510, 7, bytes("ASCII\0\0\0quay", 12) } }, 37510, QStringLiteral("quay") },
    };
    for (const Row& row : rows) {
        auto analysis = ExifAnalysis::startExifAnalysisAtPath(write("v.jpg", exifJpeg(textTags(), row.exif)));
        ASSERT_TRUE(analysis) << row.name;
        EXPECT_EQ(analysis->getExifInfo(row.tag), row.text) << row.name;
        EXPECT_EQ(analysis->getExifInfo(270), QStringLiteral("harbour at dusk")) << row.name;
    }
}

TEST_F(ExifAnalysisTest, ShootingDatesTheCheckRefusesGiveTestAndNoDate)
{
    // A date that fails the check comes back as the word test, not as null, so a non-null text is
    // no proof of a date; parseShotDate has to refuse that word.
    struct Row {
        const char* name;
        QByteArray value;
        QString text;
    } rows[] = {
        { "30 February", "2021:02:30 10:00:00", QStringLiteral("test") },
        { "not a date", "yesterday", QStringLiteral("test") },
        { "valid", "2021:02:28 10:00:00", QStringLiteral("2021/02/28 10:00:00") },
    };
    for (const Row& row : rows) {
        auto analysis = ExifAnalysis::startExifAnalysisAtPath(write("d.jpg", exifJpeg({}, exifTags(row.value))));
        ASSERT_TRUE(analysis) << row.name;
        EXPECT_EQ(analysis->getExifInfo(36867), row.text) << row.name;
    }
    EXPECT_FALSE(parseShotDate(QStringLiteral("test")));
    EXPECT_FALSE(parseShotDate(QStringLiteral("2021/2/28 10:00:00")));
    EXPECT_FALSE(parseShotDate(QStringLiteral("2021/02/30 10:00:00")));
}

TEST(ExifUserComment, DecodesByItsCharacterCode)
{
    // The first eight bytes name the character set and the rest is the text. Without a mark UTF-16
    // is read as little-endian, so 00 61 00 62 becomes U+6100 U+6200. The row with the
    // little-endian mark splits its literal because the a after \xFE would otherwise be read as
    // another hex digit.
    struct Row {
        const char* name;
        QByteArray value;
        // The count limits the text even when more bytes follow: 11 of 14 bytes leave 11 - 8 = 3
        // characters, abc.
        qint64 count;   // -1: the value's size
        QString text;   // null: none
    } rows[] = {
        { "ascii", bytes("ASCII\0\0\0abc", 11), -1, QStringLiteral("abc") },
        { "eight bytes only", bytes("ASCII\0\0\0", 8), -1, QString() },
        { "shorter than the code", bytes("ASC", 3), -1, QString() },
        { "UTF-16 with a big-endian mark", bytes("UNICODE\0\xFE\xFF\0a\0b", 14), -1, QStringLiteral("ab") },
        { "UTF-16 with a little-endian mark", bytes("UNICODE\0\xFF\xFE" "a\0b\0", 14), -1, QStringLiteral("ab") },
        { "big-endian without a mark reads as little-endian", bytes("UNICODE\0\0a\0b", 12), -1,
            QString::fromUtf16(u"\u6100\u6200") },
        { "UTF-8 behind its mark", bytes("UNICODE\0\xEF\xBB\xBFok", 13), -1, QStringLiteral("ok") },
        { "odd UTF-16 drops its last byte", bytes("UNICODE\0a\0b\0c", 13), -1, QStringLiteral("ab") },
        { "UNICODE with nothing after the code", bytes("UNICODE\0", 8), -1, QString() },
        { "undefined code", bytes("\0\0\0\0\0\0\0\0plain", 13), -1, QStringLiteral("plain") },
        { "unknown code", bytes("XYZ\0\0\0\0\0abc", 11), -1, QString() },
        { "count shorter than the bytes", bytes("ASCII\0\0\0abcdef", 14), 11, QStringLiteral("abc") },
        { "JIS", bytes("JIS\0\0\0\0\0\x1B$B$\"\x1B(B", 16), -1, QString::fromUtf16(u"\u3042") },
    };
    for (const Row& row : rows) {
        IMAGETAG_INFO info;
        info.type = 7;
        info.value = row.value;
        info.count = row.count < 0 ? row.value.size() : row.count;
        const QString text = ExifAnalysis::getUserComment(info);
        // Null is compared on its own, because Qt's == treats a null string and an empty one as
        // equal.
        EXPECT_EQ(text.isNull(), row.text.isNull()) << row.name;
        EXPECT_EQ(text, row.text) << row.name;
    }
}

TEST(ExifCInterface, DateCheckAndTypedCopyStayWithinTheirBuffers)
{
    FS_DATETIME date {};
    EXPECT_EQ(FS_CheckDate("2020:01:02 03:04:05", &date), 1);
    EXPECT_EQ(date.year, 2020);
    EXPECT_EQ(date.second, 5);
    EXPECT_EQ(FS_CheckDate("2020:02:30 03:04:05", &date), 0);
    EXPECT_EQ(FS_CheckDate(nullptr, &date), 0);

    // Three shorts are 6 bytes. A capacity of 8 holds them and 4 does not, and a count of 4 asks
    // for 8 bytes where only 6 are readable, so that row must fail although its capacity is 16.
    const std::uint16_t shorts[3] = { 1, 2, 3 };
    struct Row {
        const char* name;
        std::uint16_t type;
        std::int64_t count;
        std::int64_t capacity;
        std::int32_t unit;
    } rows[] = {
        { "three shorts", 3, 3, 8, 2 },
        { "buffer too small", 3, 3, 4, 0 },
        { "count beyond the value", 3, 4, 16, 0 },
        { "ascii copies nothing", 2, 6, 16, 0 },
        { "no values", 3, 0, 16, 0 },
        { "unknown type", 13, 1, 16, 0 },
    };
    for (const Row& row : rows) {
        FS_EXIF_VALUE value {};
        value.type = row.type;
        value.count = row.count;
        value.value = shorts;
        value.valueBytes = sizeof shorts;
        std::uint8_t buffer[16] = {};
        EXPECT_EQ(FS_Exif_GetValueFromType(buffer, row.capacity, &value), row.unit) << row.name;
        if (row.unit)
            EXPECT_EQ(std::memcmp(buffer, shorts, sizeof shorts), 0) << row.name;
    }
}

// The engine's Exif test: keyword in any of the four texts, the date bounds.
class ExifSearchTest : public ExifAnalysisTest {
protected:
    void SetUp() override
    {
        ExifAnalysisTest::SetUp();
        Clock::setCurrentForTest(&clock);
    }
    void TearDown() override
    {
        installRun(nullptr);
        // The clock is a member of this fixture, so the global setting is cleared before the
        // fixture goes away.
        Clock::setCurrentForTest(nullptr);
        ExifAnalysisTest::TearDown();
    }
    ManualClock clock;
};

TEST_F(ExifSearchTest, KeywordInAnyTextAndShootingDateWithinTheBounds)
{
    const std::string root = QFile::encodeName(path(QStringLiteral("photos"))).toStdString();
    // The pictures differ in what they match: the capital N here fails the case-sensitive search,
    // needle-9 is dated outside the bounds, and 30 February can match by keyword but never by
    // date.
    writeTestFile(path(QStringLiteral("photos/desc.jpg")), exifJpeg({ { 270, 2, "a Needle here" } }, exifTags("2020:05:06 07:08:09")));
    writeTestFile(path(QStringLiteral("photos/model.jpg")), exifJpeg({ { 272, 2, "needle-9" } }, exifTags("2019:01:01 00:00:00")));
    writeTestFile(path(QStringLiteral("photos/comment.jpg")), exifJpeg({}, exifTags("2020:05:07 00:00:00", bytes("ASCII\0\0\0needle", 14))));
    writeTestFile(path(QStringLiteral("photos/badday.jpg")), exifJpeg({ { 271, 2, "needle" } }, exifTags("2020:02:30 00:00:00")));
    writeTestFile(path(QStringLiteral("photos/none.jpg")), exifJpeg({ { 270, 2, "nothing" } }, exifTags("2020:05:06 12:00:00")));

    // The bounds are inclusive and cover 6 May 2020 in local time; comment.jpg, dated 00:00:00 on
    // 7 May, lies one second past the upper one.
    const std::int64_t from = QDateTime(QDate(2020, 5, 6), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
    const std::int64_t to = QDateTime(QDate(2020, 5, 6), QTime(23, 59, 59), Qt::LocalTime).toSecsSinceEpoch();
    // Ignoring case, the keyword finds desc, model, comment and badday, and the dates find desc
    // and none. With matchAll the result is what both share, desc; without it, all five.
    struct Row {
        const char* name;
        bool keyword;
        bool caseSensitive;
        bool dates;
        bool matchAll;
        std::set<std::string> expected;
    } rows[] = {
        { "keyword ignoring case", true, false, false, true, { "desc.jpg", "model.jpg", "comment.jpg", "badday.jpg" } },
        { "keyword with case", true, true, false, true, { "model.jpg", "comment.jpg", "badday.jpg" } },
        { "shooting date", false, false, true, true, { "desc.jpg", "none.jpg" } },
        { "keyword and date", true, false, true, true, { "desc.jpg" } },
        { "keyword or date", true, false, true, false, { "desc.jpg", "model.jpg", "comment.jpg", "badday.jpg", "none.jpg" } },
    };
    for (const Row& row : rows) {
        SEARCH_PREDICATE p {};
        p.rootPath = root.c_str();
        p.contentKeyword = row.keyword ? "needle" : nullptr;
        // The row with dates alone leaves searchExif at 0 and still expects hits, so the shooting
        // date must be read without it.
        p.searchExif = row.keyword;
        p.caseSensitive = row.caseSensitive;
        p.shotFrom = row.dates ? &from : nullptr;
        p.shotTo = row.dates ? &to : nullptr;
        p.matchAll = row.matchAll;
        SearchRun run;
        // The search needs p unchanged until its end arrives, so runSearch must not return
        // earlier: p goes out of scope with this pass of the loop.
        runSearch(clock, p, run);
        std::set<std::string> names;
        for (const std::string& hit : run.hits)
            names.insert(hit.substr(root.size() + 1));
        EXPECT_EQ(names, row.expected) << row.name;
        EXPECT_EQ(run.ends, 1) << row.name;
    }
}

} // namespace
