/*
 * Checks how JPEG marker segments, Exif tags and shooting dates are read, partly from byte strings
 * built here and partly from picture files written to a test folder. Crafted streams go straight
 * to the marker walker, while exifTiff builds a small TIFF block that inJpeg wraps into a JPEG
 * head for the date cases. Two date readers get the same head and must both give the expected
 * date. With the tag reader order matters: CreateField must succeed before GetInfo finds a tag,
 * and CloseField ends that.
 */
#include "CIMAGETAG.h"
#include "CIntakery.h"
#include "ExifReader_p.h"
#include "IntakeryFixtures.h"
#include "IntakeryImageExt.h"
#include "JpegMarkerWalker_p.h"
#include "TempHome.h"

#include <cstring>

namespace {

// ---------------------------------------------------------- marker walker

struct WalkCase {
    const char* name;
    QByteArray bytes;
    // Depends on the SOI at the start alone: the damaged and cut streams below still expect true.
    bool isJpeg;
    QList<int> markers;         // segments given, in order
    // Set where the data ends inside a segment; a bad length or a missing marker stops the walk
    // with this still false.
    bool truncated;
    bool reachedScan;
};

class JpegWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(JpegWalk, GivesWholeSegmentsInsideTheDataOnly)
{
    const WalkCase& c = GetParam();
    JpegMarkerWalker walker(c.bytes);
    EXPECT_EQ(walker.isJpeg(), c.isJpeg);
    QList<int> markers;
    JpegSegment segment;
    while (walker.next(&segment)) {
        markers.append(segment.marker);
        // In segmentsUntilScan the first segment starts at 2 and has a 2-byte payload, so it ends
        // at 2 + 2 + 4 = 8 of 16 bytes.
        EXPECT_LE(segment.offset + segment.size(), c.bytes.size());
    }
    EXPECT_EQ(markers, c.markers);
    EXPECT_EQ(walker.truncated(), c.truncated);
    EXPECT_EQ(walker.reachedScan(), c.reachedScan);
}

// The size is passed because the streams hold zero bytes; a QByteArray built from the bare literal
// would end at the first of them.
QByteArray bytes(const char* data, qsizetype size)
{
    return QByteArray(data, size);
}

// The scan marker DA ends the walk without being listed itself. A length counts its own two bytes,
// so 2 means an empty payload and 1 is damage, not a cut; 0x4000 asks for 16384 bytes where 4
// remain, which is a cut. D0 has no length, so the next marker must be looked for directly after
// it.
INSTANTIATE_TEST_SUITE_P(Intakery, JpegWalk,
    ::testing::Values(
        WalkCase{"notJpeg", bytes("\x89PNG", 4), false, {}, false, false},
        WalkCase{"segmentsUntilScan",
                 bytes("\xFF\xD8" "\xFF\xE0\x00\x04\x01\x02" "\xFF\xDB\x00\x02" "\xFF\xDA\x00\x02", 16), true,
                 {0xE0, 0xDB}, false, true},
        WalkCase{"fillBytesBeforeAMarker", bytes("\xFF\xD8" "\xFF\xFF\xFF\xE1\x00\x02" "\xFF\xD9", 10), true,
                 {0xE1}, false, false},
        WalkCase{"standaloneMarkerHasNoLength", bytes("\xFF\xD8" "\xFF\xD0" "\xFF\xFE\x00\x03\x41" "\xFF\xD9", 11),
                 true, {0xD0, 0xFE}, false, false},
        WalkCase{"lengthPastTheEnd", bytes("\xFF\xD8" "\xFF\xE1\x40\x00\x45\x78", 8), true, {}, true, false},
        WalkCase{"lengthBelowTwo", bytes("\xFF\xD8" "\xFF\xE1\x00\x01" "\xFF\xD9", 8), true, {}, false, false},
        WalkCase{"noMarkerWhereOneBelongs", bytes("\xFF\xD8" "\x12\x34", 4), true, {}, false, false},
        WalkCase{"cutInsideTheLength", bytes("\xFF\xD8" "\xFF\xE1\x00", 5), true, {}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

class ExifTest : public TempHome {};

TEST_F(ExifTest, HeaderFindsTheExifSegmentAndGetApp1PtrGivesItWhole)
{
    const QString file = path(QStringLiteral("e/photo.jpg"));
    ExifSpec exif;
    exif.description = "harbour";
    exif.shootingDate = QDateTime(QDate(2022, 12, 31), QTime(23, 0, 1));
    writeJpeg(file, solidImage(QSize(32, 24), Qt::red), 72, &exif);
    const QByteArray data = readBytes(file);
    JpegHeader header;
    ASSERT_TRUE(readJpegHeader(data, &header));
    EXPECT_EQ(header.size, QSize(32, 24));
    EXPECT_EQ(header.components, 3);

    const QByteArray app1 = CIntakery::GetApp1Ptr(QUrl::fromLocalFile(file));
    // Marker, length and Exif identifier take 2 + 2 + 6 = 10 bytes; stopping here keeps the index
    // reads below inside the array.
    ASSERT_GT(app1.size(), 10);
    EXPECT_EQ(app1.left(2), QByteArray("\xFF\xE1", 2));
    // The casts matter where char is signed: a length byte of 0x80 or more would otherwise turn
    // negative and spoil the result.
    const int length = (std::uint8_t(app1[2]) << 8) | std::uint8_t(app1[3]);
    EXPECT_EQ(length + 2, app1.size()) << "the big-endian length counts itself, not the marker";
    EXPECT_EQ(app1.mid(4, 6), QByteArray("Exif\0\0", 6));
    EXPECT_TRUE(data.contains(app1));

    const QString plain = path(QStringLiteral("e/plain.jpg"));
    writeJpeg(plain, solidImage(QSize(8, 8), Qt::red), 72);
    EXPECT_TRUE(CIntakery::GetApp1Ptr(QUrl::fromLocalFile(plain)).isEmpty());
}

// ------------------------------------------------------------- tag reader

TEST_F(ExifTest, TagReaderGivesTypeCountAndBytesOfTheAskedDirectory)
{
    const QString file = path(QStringLiteral("e/tags.jpg"));
    ExifSpec exif;
    exif.description = "harbour";
    exif.xResolution = 300;
    exif.shootingDate = QDateTime(QDate(2022, 12, 31), QTime(23, 0, 1));
    writeJpeg(file, solidImage(QSize(32, 24), Qt::red), 72, &exif);

    CIMAGETAG reader;
    ASSERT_EQ(reader.CreateField(QUrl(), readBytes(file).left(65535)), kNoErr);
    IMAGETAG_INFO info;
    // 36864 is ExifVersion, four bytes of type 7 (UNDEFINED). They carry no terminator, so the
    // value must equal the four characters exactly.
    ASSERT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryExif, 36864, &info), kNoErr);
    EXPECT_EQ(info.type, 7);
    EXPECT_EQ(info.value, QByteArray("0230"));
    reader.ReleaseInfo(&info);
    EXPECT_TRUE(info.value.isEmpty());

    ASSERT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryImage, 270, &info), kNoErr);
    EXPECT_EQ(info.type, 2);
    // An ASCII value counts its closing NUL, so the stored bytes can be longer than the text;
    // rebuilding from the pointer stops at the NUL and compares the seven letters alone.
    EXPECT_EQ(QByteArray(info.value.constData()), QByteArray("harbour"));

    ASSERT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryExif, 36867, &info), kNoErr);
    DateTimeRec date;
    ASSERT_TRUE(CheckDateForCocoa(info.value, &date));
    EXPECT_EQ(date.year, 2022);
    EXPECT_EQ(date.second, 1);

    ASSERT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryImage, 282, &info), kNoErr);
    EXPECT_EQ(info.type, 5);
    // 282 is XResolution, a RATIONAL: two 32-bit numbers, numerator then denominator, here 300/1.
    // The size is asserted first so that the 8-byte memcpy stays inside the value.
    ASSERT_EQ(info.value.size(), 8);
    std::uint32_t rational[2];
    std::memcpy(rational, info.value.constData(), 8);
    EXPECT_EQ(rational[0], 300u) << "values in host byte order";
    EXPECT_EQ(rational[1], 1u);

    // ExifVersion sits in the Exif directory, so asking the image directory must fail. An absent
    // tag and the directory number 7 give the same kFnfErr, so the status does not tell these
    // cases apart.
    EXPECT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryImage, 36864, &info), kFnfErr) << "asked in the wrong directory";
    EXPECT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryExif, 37510, &info), kFnfErr);
    EXPECT_EQ(reader.GetInfo(7, 270, &info), kFnfErr);
    reader.CloseField();
    // Tag 270 was found above, so this failure shows that CloseField drops the loaded data. The
    // same object is then loaded anew, this time with a URL and no bytes.
    EXPECT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryImage, 270, &info), kFnfErr);

    EXPECT_EQ(reader.CreateField(QUrl::fromLocalFile(file), {}), kNoErr) << "the same from the file";
    EXPECT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryImage, 270, &info), kNoErr);
}

TEST_F(ExifTest, TagReaderRefusesDataWithoutExifAndReadsTiffHeads)
{
    CIMAGETAG reader;
    // One reader goes through all these refusals and must still load the TIFF at the end, so a
    // failed CreateField may not spoil the object.
    EXPECT_EQ(reader.CreateField(QUrl(), QByteArray("not a picture at all")), kParamErr);
    EXPECT_EQ(reader.CreateField(QUrl(), QByteArray()), kParamErr);
    const QString plain = path(QStringLiteral("e/plain.jpg"));
    writeJpeg(plain, solidImage(QSize(8, 8), Qt::red), 72);
    EXPECT_EQ(reader.CreateField(QUrl(), readBytes(plain)), kParamErr) << "a JPEG without Exif";
    // A TIFF whose directory offset points past the data.
    EXPECT_EQ(reader.CreateField(QUrl(), QByteArray("II\x2A\x00\xFF\xFF\x00\x00", 8)), kParamErr);

    const QString tiff = path(QStringLiteral("e/scan.tif"));
    writeTiff(tiff, solidImage(QSize(8, 8), Qt::red), TiffKind::Rgb8, 200);
    ASSERT_EQ(reader.CreateField(QUrl(), readBytes(tiff)), kNoErr);
    IMAGETAG_INFO info;
    ASSERT_EQ(reader.GetInfo(CIMAGETAG::kDirectoryImage, 256, &info), kNoErr);
    EXPECT_EQ(info.count, 1);
}

TEST(IntakeryExifDate, CheckDateAcceptsOnlyRealExifDateTimes)
{
    // 2024 is a leap year and 2023 is not, so 29 February passes once and fails once. Hour 24,
    // dashes in the date, missing seconds and a date left blank are refused too.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"2024:02:29 12:00:00", true}, {"2023:02:29 12:00:00", false}, {"2024:02:30 00:00:00", false},
                 {"2024-02-28 12:00:00", false}, {"2024:02:28 24:00:00", false}, {"2024:02:28 12:00", false},
                 {"    :  :     :  :  ", false}, {"2024:02:28 12:00:00\0", true}};
    for (const auto& c : cases) {
        DateTimeRec date;
        EXPECT_EQ(CheckDateForCocoa(QByteArrayView(c.text, qsizetype(std::strlen(c.text))), &date), c.valid)
            << c.text;
    }
    // The result pointer may be null when only the check is wanted.
    EXPECT_TRUE(CheckDateForCocoa("2000:01:01 00:00:00", nullptr));
}

TEST_F(ExifTest, DateInExifIsTheShootingDateOrInvalid)
{
    const QString dated = path(QStringLiteral("d/dated.jpg"));
    ExifSpec exif;
    exif.shootingDate = QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9));
    writeJpeg(dated, solidImage(QSize(8, 8), Qt::red), 72, &exif);
    EXPECT_EQ(ImageExt::dateInExif(dated), exif.shootingDate);

    const QString plain = path(QStringLiteral("d/plain.png"));
    writePng(plain, solidImage(QSize(8, 8), Qt::red), 72);
    EXPECT_FALSE(ImageExt::dateInExif(plain).isValid());
    // Nothing was written at this path: a missing file gives an invalid date, just as a picture
    // without Exif does.
    EXPECT_FALSE(ImageExt::dateInExif(path(QStringLiteral("d/none.jpg"))).isValid());
}

// ------------------------------------------------------ date from the head

// One directory entry as written into crafted Exif data.
struct TagSpec {
    std::uint16_t tag;
    std::uint16_t type;
    // Written into the entry as given and not derived from the value, so the two can be made to
    // disagree.
    std::uint32_t count;
    QByteArray value; // placed after the directories when longer than 4 bytes
    std::int64_t offsetOverride = -1; // an offset pointing elsewhere, for damaged files
};

// TIFF-structured Exif data: IFD0 holding the Exif pointer (unless
// `exifPointer` is 0), then the Exif IFD with `tags`, then the long values.
QByteArray exifTiff(bool little, const QList<TagSpec>& tags, std::int64_t exifPointer = -1)
{
    // Overwrites bytes already in the array, which must reach at + 1. 0x8769 becomes 69 87 in
    // little-endian data and 87 69 in big-endian.
    const auto put16 = [little](QByteArray& out, qsizetype at, std::uint16_t v) {
        out[at] = char(little ? v & 0xFF : v >> 8);
        out[at + 1] = char(little ? v >> 8 : v & 0xFF);
    };
    const auto put32 = [little](QByteArray& out, qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char(v >> (little ? 8 * i : 24 - 8 * i));
    };
    // A directory is a 2-byte entry count, 12 bytes per entry and a 4-byte offset of the next
    // directory. With one tag the Exif directory starts at 8 + 2 + 12 + 4 = 26 and the values at
    // 26 + 2 + 12 + 4 = 44; with two tags the values start at 56.
    const int ifd0 = 8;
    const int exifIfd = ifd0 + 2 + 12 + 4;
    const int values = exifIfd + 2 + 12 * int(tags.size()) + 4;
    // The zero filling also leaves both next-directory offsets at 0, which says that no directory
    // follows.
    QByteArray out(values, '\0');
    out.replace(0, 4, little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4));
    put32(out, 4, ifd0);
    put16(out, ifd0, 1);
    // For an exifPointer of 0 the entry gets another tag, so the Exif directory is still in the
    // data but nothing leads to it.
    put16(out, ifd0 + 2, exifPointer == 0 ? 0x010E : 0x8769);
    put16(out, ifd0 + 4, 4);
    put32(out, ifd0 + 6, 1);
    put32(out, ifd0 + 10, exifPointer > 0 ? std::uint32_t(exifPointer) : std::uint32_t(exifIfd));
    put16(out, exifIfd, std::uint16_t(tags.size()));
    for (int i = 0; i < tags.size(); ++i) {
        const TagSpec& t = tags[i];
        const int at = exifIfd + 2 + 12 * i;
        put16(out, at, t.tag);
        put16(out, at + 2, t.type);
        put32(out, at + 4, t.count);
        // TIFF keeps values of up to 4 bytes in the entry itself, such as "2021". A longer one
        // goes to the end of the data, and its offset must be taken from out.size() before the
        // append: two 20-byte dates land at 56 and 76.
        if (t.value.size() <= 4 && t.offsetOverride < 0) {
            out.replace(at + 8, t.value.size(), t.value);
        } else {
            put32(out, at + 8, t.offsetOverride >= 0 ? std::uint32_t(t.offsetOverride) : std::uint32_t(out.size()));
            if (t.offsetOverride < 0)
                out += t.value;
        }
    }
    return out;
}

QByteArray inJpeg(const QByteArray& tiff)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts itself but not the marker. One 20-byte date makes 44 + 20 = 64 bytes of
    // TIFF and 70 of payload, so 72 is written, high byte first.
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF\xD8\xFF\xE1", 4) + char(length >> 8) + char(length & 0xFF) + payload
        + QByteArray("\xFF\xDA\x00\x02", 4);
}

struct DateHeadCase {
    const char* name;
    QByteArray head;
    QDateTime date; // invalid: no date
};

class DateFromHead : public ::testing::TestWithParam<DateHeadCase> {};

// The light reader gives the date the whole Exif decoding gives.
TEST_P(DateFromHead, AgreesWithTheWholeExifDecoding)
{
    const DateHeadCase& c = GetParam();
    // A head without an Exif block counts as no date. Invalid QDateTime values compare equal, so
    // the cases without a date need no branch of their own.
    const auto block = ExifBlock::fromFileHead(c.head);
    const QDateTime decoded = block ? block->shootingDate() : QDateTime();
    EXPECT_EQ(decoded, c.date) << "the whole decoding gives " << decoded.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(exifShootingDate(c.head), c.date);
}

// 19 characters and the closing NUL make the 20 bytes that the entries state as their count; the
// explicit size keeps that NUL.
const QByteArray kOriginal("2021:07:08 09:10:11\0", 20);
const QByteArray kDigitized("2020:01:02 03:04:05\0", 20);
const QDateTime kOriginalDate(QDate(2021, 7, 8), QTime(9, 10, 11));
const QDateTime kDigitizedDate(QDate(2020, 1, 2), QTime(3, 4, 5));

// 0x9003 holds the original date and wins; 0x9004, the digitized one, counts when the first is
// absent, malformed (month 13) or not of type 2. An offset of 5000 lies past the end of these
// small heads and must give no date instead of a read outside them.
INSTANTIATE_TEST_SUITE_P(Intakery, DateFromHead,
    ::testing::Values(
        DateHeadCase {"littleEndianOriginal", inJpeg(exifTiff(true, {{0x9003, 2, 20, kOriginal}})), kOriginalDate},
        DateHeadCase {"bigEndianOriginal", inJpeg(exifTiff(false, {{0x9003, 2, 20, kOriginal}})), kOriginalDate},
        DateHeadCase {"originalBeforeDigitized",
            inJpeg(exifTiff(true, {{0x9003, 2, 20, kOriginal}, {0x9004, 2, 20, kDigitized}})), kOriginalDate},
        DateHeadCase {"digitizedWhenOriginalIsMalformed",
            inJpeg(exifTiff(false, {{0x9003, 2, 20, QByteArray("2021:13:08 09:10:11\0", 20)},
                {0x9004, 2, 20, kDigitized}})),
            kDigitizedDate},
        DateHeadCase {"digitizedAlone", inJpeg(exifTiff(true, {{0x9004, 2, 20, kDigitized}})), kDigitizedDate},
        DateHeadCase {"originalOfAnotherType",
            inJpeg(exifTiff(true, {{0x9003, 7, 20, kOriginal}, {0x9004, 2, 20, kDigitized}})), kDigitizedDate},
        DateHeadCase {"dateTooShortToHoldOne", inJpeg(exifTiff(true, {{0x9003, 2, 4, QByteArray("2021")}})), {}},
        DateHeadCase {"dateOffsetPastTheEnd",
            inJpeg(exifTiff(true, {{0x9003, 2, 20, kOriginal, 5000}})), {}},
        DateHeadCase {"exifPointerPastTheEnd", inJpeg(exifTiff(true, {{0x9003, 2, 20, kOriginal}}, 5000)), {}},
        DateHeadCase {"noExifPointer", inJpeg(exifTiff(true, {{0x9003, 2, 20, kOriginal}}, 0)), {}},
        DateHeadCase {"tiffFileHead", exifTiff(false, {{0x9003, 2, 20, kOriginal}}), kOriginalDate},
        DateHeadCase {"jpegWithoutExif", QByteArray("\xFF\xD8\xFF\xDA\x00\x02", 6), {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
