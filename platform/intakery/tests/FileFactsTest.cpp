/*
 * Checks what can be told about a picture file from its URL without showing it: size, depth,
 * resolution, kind and the extension for a copy. Most tests write a small file into a test folder,
 * ask the static queries and compare the answers with a table row. Crafted files with huge
 * declared sizes show that the facts are still given while decoding is refused with kMemFullErr.
 * The last tests cover the temp folder and its sub-folders, and finding another running process of
 * the same executable. The tests share constant images and byte strings only, so they can run in
 * any order.
 */
#include "CIntakery.h"
#include "IntakeryFixtures.h"
#include "IntakeryImageExt.h"
#include "NSImageImporter.h"
#include "PlatformPaths.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QUrl urlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// ------------------------------------------------------------ header facts

struct FactsCase {
    const char* name;
    const char* fileName;
    // Writes the picture at the given path. A plain function pointer is enough because the lambdas
    // in the table capture nothing; they reach kRed as a namespace constant.
    void (*make)(const QString& path);
    QSize size;
    int depth;          // 0: the kind states none
    double dpi;
    FourCharCode type;
};

// TempHome is the fixture; the parameter interface is added beside it because TestWithParam would
// bring in a second test base class.
class FileFacts : public TempHome, public ::testing::WithParamInterface<FactsCase> {};

TEST_P(FileFacts, HeaderGivesSizeDepthResolutionAndType)
{
    const FactsCase& c = GetParam();
    const QString file = path(QStringLiteral("pics/") + QLatin1String(c.fileName));
    c.make(file);
    const QUrl url = urlOf(file);

    QRect bounds;
    qint64 bytes = 0;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(url, &bounds, &bytes), kNoErr);
    EXPECT_EQ(bounds, QRect(QPoint(0, 0), c.size));
    EXPECT_EQ(bytes, QFileInfo(file).size());

    std::int32_t depth = 0;
    // Two entry points answer the depth question, and both must give the same number. A kind
    // without a depth, such as PDF, must fail instead of answering 0 with kNoErr.
    if (c.depth > 0) {
        EXPECT_EQ(CIntakery::GetImageDepthFromURL(url, &depth), kNoErr);
        EXPECT_EQ(depth, c.depth);
        std::int32_t extDepth = 0;
        EXPECT_TRUE(ImageExt::imageDepthAtPath(file, &extDepth));
        EXPECT_EQ(extDepth, c.depth);
    } else {
        EXPECT_NE(CIntakery::GetImageDepthFromURL(url, &depth), kNoErr);
    }

    double horizontal = 0;
    double vertical = 0;
    ASSERT_EQ(CIntakery::GetFileResolutionFromURL(url, &horizontal, &vertical), kNoErr);
    // The tolerance is for units: PNG stores whole pixels per metre, so 150 dpi is 5905.5 and can
    // only be kept as 5905 or 5906, which reads back as about 149.99 or 150.01.
    EXPECT_NEAR(horizontal, c.dpi, 0.5);
    EXPECT_NEAR(vertical, c.dpi, 0.5);

    FourCharCode type = 0;
    ASSERT_EQ(CIntakery::GetFileTypeFromURL(url, &type), kNoErr);
    // Compared as text so that a failure shows the four characters of each code instead of two
    // large numbers.
    EXPECT_EQ(fourccText(type), fourccText(c.type));
}

// Base picture of most cases, converted where another format is wanted; its 40 x 30 pixels are the
// size those rows expect.
const QImage kRed = solidImage(QSize(40, 30), Qt::red);

// Depth is bits per pixel over all channels: three of 8 bits give 24, alpha makes it 32, three of
// 16 bits give 48 and a bilevel TIFF has 1. Where a picture states no density, 72 dpi is expected.
INSTANTIATE_TEST_SUITE_P(Intakery, FileFacts,
    ::testing::Values(
        FactsCase{"jpegJfifDensity", "a.jpg", [](const QString& p) { writeJpeg(p, kRed, 300); },
                  QSize(40, 30), 24, 300, kFileTypeJPEG},
        FactsCase{"jpegAspectOnlyTakesExifResolution", "b.jpg",
                  [](const QString& p) {
                      // The density argument is 0 here, so the 200 dpi can only come from the Exif
                      // block; the next case has neither and falls back to 72.
                      ExifSpec exif;
                      exif.xResolution = 200;
                      writeJpeg(p, kRed, 0, &exif);
                  },
                  QSize(40, 30), 24, 200, kFileTypeJPEG},
        FactsCase{"jpegWithoutDensityIs72", "c.jpg", [](const QString& p) { writeJpeg(p, kRed, 0); },
                  QSize(40, 30), 24, 72, kFileTypeJPEG},
        FactsCase{"jpegGrey", "d.jpg",
                  [](const QString& p) { writeJpeg(p, kRed.convertToFormat(QImage::Format_Grayscale8), 96); },
                  QSize(40, 30), 8, 96, kFileTypeJPEG},
        FactsCase{"pngPhysDensity", "e.png", [](const QString& p) { writePng(p, kRed, 150); }, QSize(40, 30),
                  24, 150, kFileTypePNG},
        FactsCase{"pngWithAlpha", "f.png",
                  [](const QString& p) { writePng(p, solidImage(QSize(4, 3), QColor(0, 0, 255, 128),
                                                                QImage::Format_ARGB32), 72); },
                  QSize(4, 3), 32, 72, kFileTypePNG},
        FactsCase{"pngGrey16", "g.png",
                  [](const QString& p) { writePng(p, kRed.convertToFormat(QImage::Format_Grayscale16), 72); },
                  QSize(40, 30), 16, 72, kFileTypePNG},
        FactsCase{"tiffRgb", "h.tif", [](const QString& p) { writeTiff(p, kRed, TiffKind::Rgb8, 300); },
                  QSize(40, 30), 24, 300, kFileTypeTIFF},
        FactsCase{"tiffBilevelG4", "i.tif",
                  [](const QString& p) { writeTiff(p, solidImage(QSize(64, 16), Qt::black), TiffKind::BilevelG4,
                                                   600); },
                  QSize(64, 16), 1, 600, kFileTypeTIFF},
        FactsCase{"tiff48BitInCentimetres", "j.tif",
                  [](const QString& p) { writeTiff(p, kRed, TiffKind::Rgb16, 300, 0, true); }, QSize(40, 30), 48,
                  300, kFileTypeTIFF},
        FactsCase{"tiffGrey16", "k.tiff", [](const QString& p) { writeTiff(p, kRed, TiffKind::Gray16, 72); },
                  QSize(40, 30), 16, 72, kFileTypeTIFF},
        FactsCase{"pictDirect32", "l.pct",
                  [](const QString& p) {
                      PictSpec spec;
                      spec.dpi = 144;
                      writeBytes(p, pictBytes(kRed, spec));
                  },
                  QSize(40, 30), 24, 144, kFileTypePICT},
        FactsCase{"pictFrameInPointsPixelsFromHeader", "m.pct",
                  [](const QString& p) {
                      // At 144 dpi 40 x 30 pixels cover 20 x 15 points. The expected size is still
                      // the pixel count, so a frame in points must not be taken for the picture
                      // size.
                      PictSpec spec;
                      spec.dpi = 144;
                      spec.frameInPoints = true;
                      writeBytes(p, pictBytes(kRed, spec));
                  },
                  QSize(40, 30), 24, 144, kFileTypePICT},
        FactsCase{"pictGrey8", "n.pct",
                  [](const QString& p) {
                      PictSpec spec;
                      spec.pixels = PictPixels::Indexed8Gray;
                      writeBytes(p, pictBytes(kRed, spec));
                  },
                  QSize(40, 30), 8, 72, kFileTypePICT},
        FactsCase{"pdfFirstPageInPoints", "o.pdf",
                  [](const QString& p) {
                      // A PDF page has no pixel grid: its size is in points, 72 to the inch, which
                      // gives the 72 dpi, and the row's depth of 0 asks the depth query to fail.
                      writeBytes(p, pdfBytes({{fillContent(Qt::red)}, {fillContent(Qt::blue)}}));
                  },
                  QSize(200, 100), 0, 72, kFileTypePDF},
        FactsCase{"bmp", "p.bmp", [](const QString& p) { ASSERT_TRUE(kRed.save(p, "bmp")); }, QSize(40, 30), 24,
                  72, kFileTypeBMP}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-pixel TIFF that states 65,535 samples of 8 bits per pixel (TIFF 6.0
// section 8: one BitsPerSample value stands for every sample), 524,280 bits
// per pixel that no reader converts: the depth query refuses it instead of
// answering that number.
class ImpossibleDepth : public TempHome {};

TEST_F(ImpossibleDepth, IsRefusedByTheDepthQuery)
{
    // Seven entries in rising tag order, each of 12 bytes. Header, count, entries and next offset
    // take 8 + 2 + 84 + 4 = 98 bytes, so StripOffsets must be 98 (0x62) to point at the last byte;
    // adding an entry moves it by 12.
    static constexpr char kTiff[] =
        "II*\0\x08\0\0\0"                      // header, first directory at 8
        "\x07\0"                                  // 7 entries
        "\x00\x01\x03\0\x01\0\0\0\x01\0\0\0"   // ImageWidth 1
        "\x01\x01\x03\0\x01\0\0\0\x01\0\0\0"   // ImageLength 1
        "\x02\x01\x03\0\x01\0\0\0\x08\0\0\0"   // BitsPerSample 8
        "\x06\x01\x03\0\x01\0\0\0\x01\0\0\0"   // PhotometricInterpretation 1
        "\x11\x01\x04\0\x01\0\0\0\x62\0\0\0"   // StripOffsets 98
        "\x15\x01\x03\0\x01\0\0\0\xFF\xFF\0\0" // SamplesPerPixel 65535
        "\x17\x01\x04\0\x01\0\0\0\x01\0\0\0"   // StripByteCounts 1
        "\0\0\0\0"                              // no next directory
        "\x80";                                  // the one stored byte
    // The literal's own terminator is not part of the file, hence the - 1. The check catches an
    // escape that swallowed a neighbour or a byte left out, which would shift the offsets.
    static_assert(sizeof(kTiff) - 1 == 99);
    const QString file = path(QStringLiteral("pics/samples.tif"));
    writeBytes(file, QByteArray(kTiff, sizeof(kTiff) - 1));
    std::int32_t depth = 0;
    EXPECT_NE(CIntakery::GetImageDepthFromURL(urlOf(file), &depth), kNoErr);
    // A refusal must not leave the impossible number in the output, since a caller that ignores
    // the status would go on with it.
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(ImageExt::imageDepthAtPath(file, &depth));
}

// ------------------------------------------------------------ type by content

struct TypeCase {
    const char* name;
    const char* fileName;
    void (*make)(const QString& path);
    FourCharCode type;  // 0: refused
};

class FileTypeDetection : public TempHome, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FileTypeDetection, ContentWinsOverAMisleadingName)
{
    const TypeCase& c = GetParam();
    const QString file = path(QStringLiteral("t/") + QLatin1String(c.fileName));
    c.make(file);
    FourCharCode type = 0;
    const StatusCode status = CIntakery::GetFileTypeFromURL(urlOf(file), &type);
    if (c.type == 0) {
        EXPECT_NE(status, kNoErr);
    } else {
        // Stops here on failure, since the type is worth comparing only after kNoErr.
        ASSERT_EQ(status, kNoErr);
        EXPECT_EQ(fourccText(type), fourccText(c.type));
    }
}

// Content decides as long as it is recognised. 64 bytes of 0x01 match nothing, so the .tif name
// decides; text in a .txt gives no picture kind from either side and is refused.
INSTANTIATE_TEST_SUITE_P(Intakery, FileTypeDetection,
    ::testing::Values(
        TypeCase{"pngNamedJpg", "photo.jpg", [](const QString& p) { writePng(p, kRed, 72); }, kFileTypePNG},
        TypeCase{"jpegNamedPct", "scan.pct", [](const QString& p) { writeJpeg(p, kRed, 72); }, kFileTypeJPEG},
        TypeCase{"pictWithoutExtension", "picture", [](const QString& p) { writeBytes(p, pictBytes(kRed)); },
                 kFileTypePICT},
        TypeCase{"pdfNamedTif", "doc.tif",
                 [](const QString& p) { writeBytes(p, pdfBytes({{fillContent(Qt::red)}})); }, kFileTypePDF},
        TypeCase{"unknownContentFallsBackToName", "x.tif",
                 [](const QString& p) { writeBytes(p, QByteArray(64, '\x01')); }, kFileTypeTIFF},
        TypeCase{"textIsNoPicture", "notes.txt", [](const QString& p) { writeBytes(p, "hello\n"); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class SignatureKind : public TempHome {};

// Files told by their first bytes get the kind content sniffing gives them.
TEST_F(SignatureKind, AgreesWithContentSniffing)
{
    // The padding makes the data longer than a bare signature. The spaces stand where the rest of
    // the picture would be, so the kind must be told from the first bytes alone.
    const auto withSignature = [](const QByteArray& start) { return start + QByteArray(2048, '\x20'); };
    // The sizes are explicit because of the zero bytes. In the camera case the literal is split
    // before "Exif", since the E would otherwise be read as a further hex digit of the escape in
    // front of it.
    const std::pair<const char*, QByteArray> heads[] = {
        {"cameraJpeg", withSignature(QByteArray("\xFF\xD8\xFF\xE1\x1F\xFE" "Exif\0\0II*\0", 16))},
        {"jfifJpeg", withSignature(QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11))},
        {"png", withSignature(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16))},
        {"littleEndianTiff", withSignature(QByteArray("II*\0\x08\0\0\0", 8))},
        {"bigEndianTiff", withSignature(QByteArray("MM\0*\0\0\0\x08", 8))},
    };
    // Pairs each MIME type with the code expected for it; the loop below goes through them in this
    // order and keeps the first match.
    const std::pair<const char*, FourCharCode> sniffed[] = {{"image/jpeg", kFileTypeJPEG},
        {"image/tiff", kFileTypeTIFF}, {"image/png", kFileTypePNG}, {"image/bmp", kFileTypeBMP},
        {"image/x-pict", kFileTypePICT}, {"application/pdf", kFileTypePDF}};
    const QMimeDatabase database;
    for (const auto& [name, bytes] : heads) {
        // No extension: only the content can name the kind.
        const QString file = path(QStringLiteral("sig/") + QLatin1String(name));
        writeBytes(file, bytes);
        FourCharCode bySniffing = 0;
        const QMimeType mime = database.mimeTypeForData(bytes);
        for (const auto& [type, code] : sniffed) {
            // inherits also accepts subtypes, so a more special type that derives from image/tiff
            // still counts as TIFF. Data that matches no row leaves 0, which would then fail the
            // comparison.
            if (!bySniffing && mime.inherits(QLatin1String(type)))
                bySniffing = code;
        }
        FourCharCode type = 0;
        ASSERT_EQ(CIntakery::GetFileTypeFromURL(urlOf(file), &type), kNoErr) << name;
        EXPECT_EQ(fourccText(type), fourccText(bySniffing)) << name << " sniffed as " << mime.name().toStdString();
    }

    // Sniffing finds "%PDF-" anywhere in the first kilobyte, so a photo whose
    // comment holds it was taken for a PDF and failed to show; its signature
    // says JPEG.
    const QString photo = path(QStringLiteral("sig/photoWithPdfTextInItsComment"));
    // A comment segment (FF FE) with length 16 whose text starts with the PDF mark. The 16 bytes
    // taken are 15 written ones and the literal's closing NUL.
    writeBytes(photo, withSignature(QByteArray("\xFF\xD8\xFF\xFE\0\x10%PDF-1.4 ", 16)));
    FourCharCode type = 0;
    ASSERT_EQ(CIntakery::GetFileTypeFromURL(urlOf(photo), &type), kNoErr);
    EXPECT_EQ(fourccText(type), fourccText(kFileTypeJPEG));
}

TEST(IntakeryFileTypeStatic, GoesByTheExtensionAlone)
{
    // No file is made for these names, so nothing but the extension can decide. Upper and lower
    // case count alike, and an unknown or missing extension must fail and leave the type at 0.
    const struct {
        const char* name;
        FourCharCode type;
    } cases[] = {{"IMG_0001.JPG", kFileTypeJPEG}, {"a.jpeg", kFileTypeJPEG}, {"b.tiff", kFileTypeTIFF},
                 {"c.pct", kFileTypePICT},        {"d.PDF", kFileTypePDF},   {"e.png", kFileTypePNG},
                 {"f.txt", 0},                     {"noextension", 0}};
    for (const auto& c : cases) {
        Str255 name;
        ASSERT_TRUE(name.assign(QString::fromLatin1(c.name)));
        FourCharCode type = 0;
        const StatusCode status = CIntakery::GetFileTypeStatic(name, &type);
        EXPECT_EQ(status == kNoErr, c.type != 0) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

// ------------------------------------------------------- decoding budget

std::uint32_t crc32(const QByteArray& data)
{
    // The CRC that PNG puts after each chunk: start with all bits set, take the bytes low bit
    // first, invert at the end. For the bare chunk name IEND it gives AE426082.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : data) {
        // The cast keeps a byte of 0x80 or more from being sign-extended, which would flip the
        // upper 24 bits of the register as well.
        crc ^= std::uint8_t(byte);
        // Shifts one bit out at a time. 0 - (crc & 1) is all ones when that bit is set and 0
        // otherwise, so the polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray bigEndian32(std::uint32_t v)
{
    // High byte first, as PNG wants its numbers: 100000 is 0x000186A0 and becomes 00 01 86 A0.
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray hugePng()
{
    // Chunk name, width, height, then 8 bits per sample and colour type 2 (RGB). At 3 bytes a
    // pixel this declares 30 GB of picture.
    const QByteArray ihdr = "IHDR" + bigEndian32(100000) + bigEndian32(100000) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray idat = "IDAT";
    const QByteArray iend = "IEND";
    // A chunk is length, name, data and CRC. The length counts the data alone, 4 + 4 + 5 = 13,
    // while the CRC covers name and data; with correct CRCs the header cannot be turned down as
    // damaged before its size is looked at. IDAT and IEND are empty.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + bigEndian32(13) + ihdr + bigEndian32(crc32(ihdr)) + bigEndian32(0)
        + idat + bigEndian32(crc32(idat)) + bigEndian32(0) + iend + bigEndian32(crc32(iend));
}

// A little-endian TIFF directory declaring 70,000 x 70,000 pixels and no data.
QByteArray hugeTiff()
{
    QByteArray out("II\x2A\x00\x08\x00\x00\x00", 8);
    auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    // Low half first: 70000 is 0x00011170 and becomes 70 11 01 00.
    auto u32 = [&](std::uint32_t v) {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    };
    // Type 3 is SHORT and 4 is LONG. The sizes need LONG, as 70000 does not fit 16 bits. The strip
    // offset of 200 lies past the end, because the whole data is 8 + 2 + 9 x 12 + 4 = 122 bytes.
    const struct {
        int tag;
        int type;
        std::uint32_t value;
    } entries[] = {{256, 4, 70000}, {257, 4, 70000}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                   {273, 4, 200},   {277, 3, 1},     {278, 4, 70000}, {279, 4, 1}};
    u16(int(std::size(entries)));
    for (const auto& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(1);
        // SHORT values are written as 32 bits too: in little-endian order their two bytes come
        // first, where a SHORT is read, and the rest is zero padding.
        u32(e.value);
    }
    u32(0);
    return out;
}

// A picture header declaring 30,000 x 30,000 pixels, then the end opcode.
constexpr char kHugePictTail[] =
    "\x00\x0A"                              // picSize
    "\x00\x00\x00\x00\x75\x30\x75\x30"      // frame 0, 0, 30000, 30000
    "\x00\x11\x02\xFF"                      // version 2
    "\x0C\x00\xFF\xFE\x00\x00\x00\x48\x00\x00\x00\x48\x00\x00"
    "\x00\x00\x00\x00\x75\x30\x75\x30\x00\x00\x00\x00"  // extended header, 72 dpi
    "\x00\xFF";
// 2 + 8 + 4 + 14 + 12 + 2 bytes, line by line. The count guards against a slip in the escapes,
// which would move the frame that holds 0x7530, or 30000.
static_assert(sizeof(kHugePictTail) - 1 == 42);

// SOI, a baseline frame header of 60,000 x 60,000, EOI.
constexpr char kHugeJpeg[] =
    "\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01\xFF\xD9";
// SOI, a marker with its 17-byte segment and EOI make 2 + 2 + 17 + 2 = 23. 0xEA60 is 60000, given
// once for height and once for width.
static_assert(sizeof(kHugeJpeg) - 1 == 23);

struct BudgetCase {
    const char* name;
    const char* fileName;
    // A function and not the bytes themselves, so that each file is built when its test runs.
    QByteArray (*bytes)();
    QSize declared;
};

class DecodingBudget : public TempHome, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(DecodingBudget, OversizeHeaderIsRefusedBeforeDecoding)
{
    const BudgetCase& c = GetParam();
    const QString file = path(QStringLiteral("big/") + QLatin1String(c.fileName));
    writeBytes(file, c.bytes());
    QRect bounds;
    qint64 bytes = 0;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(urlOf(file), &bounds, &bytes), kNoErr) << "facts need no decoding";
    EXPECT_EQ(bounds.size(), c.declared);
    // The files hold no pixel data: a decoder that started would report
    // damage, not memory.
    QImage image;
    // The full picture and the thumbnail have the same limit, so asking for a small result does
    // not get round it. Even the smallest case, 30000 x 30000, would take 3.6 GB at 4 bytes a
    // pixel.
    EXPECT_EQ(NSImageImporter::getNSImagePhotoFromURL(urlOf(file), &image), kMemFullErr);
    EXPECT_EQ(NSImageImporter::getNSImageThumbnailFromURL(urlOf(file), &image), kMemFullErr);
    EXPECT_TRUE(image.isNull());
    CIntakery importer;
    // Loading through an importer object must give the same refusal as the static readers above.
    EXPECT_EQ(importer.LoadPhotoURL(urlOf(file), -1, -1), kMemFullErr);
}

// The PICT case puts 512 zero bytes in front, the file header that comes before the picture data
// in a PICT file.
INSTANTIATE_TEST_SUITE_P(Intakery, DecodingBudget,
    ::testing::Values(
        BudgetCase{"jpeg", "huge.jpg", [] { return QByteArray(kHugeJpeg, sizeof(kHugeJpeg) - 1); },
                   QSize(60000, 60000)},
        BudgetCase{"png", "huge.png", hugePng, QSize(100000, 100000)},
        BudgetCase{"tiff", "huge.tif", hugeTiff, QSize(70000, 70000)},
        BudgetCase{"pict", "huge.pct",
                   [] { return QByteArray(512, '\0') + QByteArray(kHugePictTail, sizeof(kHugePictTail) - 1); },
                   QSize(30000, 30000)}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ temp folders

class TempFolder : public TempHome {};

TEST_F(TempFolder, NamesTheCacheTempFolderAndMakesPlainSubFoldersPrivate)
{
    QUrl url;
    // Without a name the call gives the temp folder itself, the parent of the named folders asked
    // for below.
    ASSERT_EQ(CIntakery::GetTempFolderURL(&url), kNoErr);
    EXPECT_EQ(url.toLocalFile(), home() + QStringLiteral("/.cache/Tessaro/Temp"));
    EXPECT_EQ(url.toLocalFile(), PlatformPaths::tempDir());

    Str255 lineCache;
    ASSERT_TRUE(lineCache.assign(QStringLiteral("LINECACHE")));
    ASSERT_EQ(CIntakery::GetTempFolderURL(&url, &lineCache, 1), kNoErr);
    EXPECT_EQ(url.toLocalFile(), PlatformPaths::tempDir() + QStringLiteral("/LINECACHE"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(url.toLocalFile()).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masks out the file type bits and keeps the nine permission bits: the owner has full access,
    // group and others have none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    Str255 later;
    ASSERT_TRUE(later.assign(QStringLiteral("LATER")));
    ASSERT_EQ(CIntakery::GetTempFolderURL(&url, &later, 0), kNoErr);
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile())) << "flag 0 only names the folder";

    // A name must be one plain path component. "." and ".." would name the temp folder and its
    // parent, and a slash would lead into another folder.
    for (const char* bad : {"..", ".", "a/b", "../escape"}) {
        Str255 name;
        ASSERT_TRUE(name.assign(QString::fromLatin1(bad)));
        // A known value to start from shows that a refusal leaves the caller's URL as it was.
        QUrl refused(QStringLiteral("file:///unchanged"));
        EXPECT_EQ(CIntakery::GetTempFolderURL(&refused, &name, 1), kBadNameErr) << bad;
        EXPECT_EQ(refused, QUrl(QStringLiteral("file:///unchanged")));
    }
    // From the temp folder "../escape" would lead to its parent, so this looks there for a folder
    // made in spite of the error.
    EXPECT_FALSE(QFileInfo::exists(PlatformPaths::cacheDir() + QStringLiteral("/escape")));
}

// ---------------------------------------------------- copy extensions

class MatchExtension : public TempHome {};

TEST_F(MatchExtension, KeepsTheSourceKindWhenListedElseTakesTheFirstWritableKind)
{
    const QString jpegCaps = path(QStringLiteral("m/IMG.JPG"));
    const QString jpegLong = path(QStringLiteral("m/a.jpeg"));
    const QString png = path(QStringLiteral("m/b.png"));
    const QString jpegAsDat = path(QStringLiteral("m/d.dat"));
    writeJpeg(jpegCaps, kRed, 72);
    writeJpeg(jpegLong, kRed, 72);
    writePng(png, kRed, 72);
    writeJpeg(jpegAsDat, kRed, 72);
    const struct {
        QString source;
        QList<FourCharCode> types;
        const char* extension;
    } cases[] = {
        {jpegCaps, {kFileTypeJPEG, kFileTypeTIFF}, ".JPG"},
        {jpegLong, {kFileTypeTIFF, kFileTypePDF}, ".tif"},
        {png, {kFileTypePICT}, ".pct"},
        {png, {}, ".png"},
        {jpegAsDat, {kFileTypeJPEG}, ".jpg"},
        {jpegCaps, {fourcc("????"), kFileTypePDF}, ".pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CIntakery::GetMatchExtentionFromURL(urlOf(c.source), c.types), QLatin1String(c.extension))
            << qPrintable(c.source);
    }
}

// ------------------------------------------------------- other instances

TEST(IntakeryProcesses, AnotherLiveProcessOfOurExecutableIsFound)
{
    // The pipe keeps the child alive for as long as the parent holds the write end open, without
    // any sleeping or timing.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Same executable and user: waits until the parent closes the pipe.
        ::close(pipeFds[1]);
        char byte;
        // Nothing is ever written: read returns once the last write end is closed. The child
        // closed its own copy first, or it would wait for itself for ever. If the parent dies, its
        // end closes as well and the child does not linger.
        [[maybe_unused]] const auto ignored = ::read(pipeFds[0], &byte, 1);
        ::_exit(0);
    }
    ::close(pipeFds[0]);
    // EXPECT and not ASSERT, so that a failure still reaches the close and the waitpid below and
    // leaves no child behind.
    EXPECT_TRUE(CIntakery::FindSameProcessFromOutOfPSNListInAllDomains({}));
    // Listing the test's own process id must not hide the child, which is not in the list.
    EXPECT_TRUE(CIntakery::FindSameProcessFromOutOfPSNListInAllDomains({qint64(::getpid())}));
    ::close(pipeFds[1]);
    // Waiting comes after the close: the other way round, the parent would wait for a child that
    // is itself waiting for the pipe to close.
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace
