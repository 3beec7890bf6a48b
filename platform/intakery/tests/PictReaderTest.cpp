/*
 * Feeds PictReader pictures that pictBytes builds in memory and checks the header, the pixels and
 * the damage report it gives back. The images are coloured by quadrant, so corner pixels tell
 * whether rows and channels landed in the right place. One table goes through the pixel layouts,
 * another breaks a good picture at chosen byte offsets, and single tests cover skipped opcodes and
 * a frame in points. read is tried both after readHeader and without it, so it must not rely on
 * that call.
 */
#include "PictReader_p.h"

#include "IntakeryFixtures.h"

#include <gtest/gtest.h>

namespace {

// --------------------------------------------------------- pixel layouts

struct LayoutCase {
    const char* name;
    PictSpec spec;
    QSize size;
    int depth;
    int tolerance;      // 16-bit pixels keep 5 bits per channel
};

class PictLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictLayouts, ReadsEveryPixelLayoutOurWriterAndQuickDrawUse)
{
    const LayoutCase& c = GetParam();
    const QImage source = quadrantImage(c.size);
    const bool grey = c.spec.pixels == PictPixels::Indexed8Gray;
    const bool bilevel = c.spec.pixels == PictPixels::Bitmap1;
    const QByteArray bytes = pictBytes(bilevel ? solidImage(c.size, Qt::black) : source, c.spec);
    PictReader reader(bytes);
    PictHeader header;
    ASSERT_TRUE(reader.readHeader(&header));
    EXPECT_EQ(header.pixelSize, c.size);
    EXPECT_EQ(header.depth, c.depth);
    QImage image;
    bool damaged = true;
    ASSERT_TRUE(reader.read(&image, &damaged));
    EXPECT_FALSE(damaged);
    ASSERT_EQ(image.size(), c.size);
    // The source is all black, so a black last pixel shows that the data was read to its end. In a
    // row of 70 pixels that is bit 69, in the ninth byte, of which only 6 bits are used.
    if (bilevel) {
        EXPECT_EQ(image.pixelColor(c.size.width() - 1, c.size.height() - 1), QColor(Qt::black));
        return;
    }
    for (const QPoint at : {QPoint(0, 0), QPoint(c.size.width() - 1, 0), QPoint(0, c.size.height() - 1),
                            QPoint(c.size.width() - 1, c.size.height() - 1)}) {
        const QRgb wanted = source.pixel(at);
        // A grey picture keeps only qGray's value: pure red gives 255 * 11 / 32 = 87 in each
        // channel.
        const QColor expected = grey ? QColor(qGray(wanted), qGray(wanted), qGray(wanted)) : QColor(wanted);
        EXPECT_TRUE(nearColor(image.pixelColor(at), expected, c.tolerance))
            << at.x() << "," << at.y() << " " << qPrintable(image.pixelColor(at).name());
    }
}

PictSpec spec(PictPixels pixels, bool maskRegion = false)
{
    PictSpec s;
    s.pixels = pixels;
    s.maskRegion = maskRegion;
    return s;
}

// The widths choose the row coding too. QuickDraw leaves rows under 8 bytes unpacked, as with one
// pixel of 4 bytes, and gives packed rows over 250 bytes a two-byte count, as with 300 pixels; the
// 40-pixel rows of the damage table have a one-byte count.
INSTANTIATE_TEST_SUITE_P(Intakery, PictLayouts,
    ::testing::Values(
        LayoutCase{"direct32PackedByComponent", spec(PictPixels::Direct32Planar), QSize(300, 20), 24, 0},
        LayoutCase{"direct32Unpacked", spec(PictPixels::Direct32Unpacked), QSize(6, 4), 24, 0},
        LayoutCase{"direct32PadDropped", spec(PictPixels::Direct32NoPad), QSize(6, 4), 24, 0},
        LayoutCase{"direct32NarrowRowsNeverPacked", spec(PictPixels::Direct32Planar), QSize(1, 2), 24, 0},
        LayoutCase{"direct16PackedByWord", spec(PictPixels::Direct16), QSize(20, 10), 16, 8},
        LayoutCase{"indexed8WithColourTable", spec(PictPixels::Indexed8Gray), QSize(20, 10), 8, 0},
        LayoutCase{"bitmap1", spec(PictPixels::Bitmap1), QSize(70, 3), 1, 0},
        LayoutCase{"regionVariantSkipsItsMask", spec(PictPixels::Direct32Planar, true), QSize(16, 8), 24, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictReaderTest, SkipsOpcodesOfKnownLengthIncludingOddSizedOnesBeforePixels)
{
    // The next opcode is read where the last one ended, so each length must be exact: LongComment
    // takes 2 + 2 + 2 + 3 + 1 = 10 bytes, and all six opcodes 46. That count is passed because the
    // string holds zero bytes, and abc is a separate literal because the hex escape before it
    // would swallow the letters as digits.
    PictSpec s;
    // LongComment of 3 bytes (then a pad byte), a ShortComment, PnSize,
    // RGBFgCol, a frameRect, and a reserved 0x8100-range opcode with a
    // 32-bit length.
    s.opcodesBefore = QByteArray("\x00\xA1\x00\x64\x00\x03" "abc" "\x00"
                                 "\x00\xA0\x00\x82"
                                 "\x00\x07\x00\x01\x00\x01"
                                 "\x00\x1A\xFF\xFF\x00\x00\x00\x00"
                                 "\x00\x30\x00\x00\x00\x00\x00\x02\x00\x02"
                                 "\x81\x00\x00\x00\x00\x02" "zz",
                                 46);
    const QByteArray bytes = pictBytes(quadrantImage(QSize(8, 4)), s);
    QImage image;
    bool damaged = true;
    ASSERT_TRUE(PictReader(bytes).read(&image, &damaged));
    EXPECT_FALSE(damaged);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
}

TEST(PictReaderTest, FrameInPointsIsDrawnAtTheHeadersPixelSize)
{
    PictSpec s;
    // At 300 dpi, 100 pixels are 100 * 72 / 300 = 24 points and 50 are 12, so the pixel size has
    // to come from frame and resolution together.
    s.dpi = 300;
    s.frameInPoints = true;
    const QByteArray bytes = pictBytes(quadrantImage(QSize(100, 50)), s);
    PictHeader header;
    PictReader reader(bytes);
    ASSERT_TRUE(reader.readHeader(&header));
    EXPECT_EQ(header.frame.size(), QSize(24, 12));
    EXPECT_EQ(header.pixelSize, QSize(100, 50));
    EXPECT_DOUBLE_EQ(header.dpi.x(), 300.0);
    QImage image;
    ASSERT_TRUE(reader.read(&image));
    EXPECT_EQ(image.size(), QSize(100, 50));
    EXPECT_EQ(image.pixelColor(99, 49), QColor(Qt::yellow));
}

// ------------------------------------------------------------ damaged data

struct DamageCase {
    const char* name;
    QByteArray (*bytes)();
    bool header;        // readHeader accepts it
    bool read;          // read gives a picture
    bool damaged;
    bool rowsLost;      // the bottom rows stay white
};

class PictDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PictDamage, SalvagesRowsBeforeTheDamageAndRefusesTheRest)
{
    const DamageCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    PictReader reader(bytes);
    PictHeader header;
    EXPECT_EQ(reader.readHeader(&header), c.header);
    QImage image;
    bool damaged = false;
    EXPECT_EQ(reader.read(&image, &damaged), c.read);
    // Outputs count only when read succeeds. The top row must always survive; the bottom one is
    // blue if it was read and white if it was lost.
    if (c.read) {
        EXPECT_EQ(damaged, c.damaged);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(0, image.height() - 1), c.rowsLost ? QColor(Qt::white) : QColor(Qt::blue));
    }
}

QByteArray redPicture(PictPixels pixels = PictPixels::Direct32Planar)
{
    PictSpec s;
    s.pixels = pixels;
    QImage image = quadrantImage(QSize(40, 40));
    return pictBytes(image, s);
}

// Offset of the first row's byte count: the end of the 0x009A header.
qsizetype firstRowOffset(const QByteArray& bytes)
{
    // Finds the opcode together with its base address 0x000000FF. After these 2 + 4 bytes come 46
    // more of the pixel map, two rectangles of 8 and a 2-byte transfer mode, 70 in all. The
    // picture must contain this opcode, since a failed search gives -1.
    const qsizetype op = bytes.indexOf(QByteArray("\x00\x9A\x00\x00\x00\xFF", 6));
    return op + 2 + 4 + 46 + 8 + 8 + 2;
}

INSTANTIATE_TEST_SUITE_P(Intakery, PictDamage,
    ::testing::Values(
        DamageCase{"whole", [] { return redPicture(); }, true, true, false, false},
        DamageCase{"cutAfterSomeRows", [] { return redPicture().left(firstRowOffset(redPicture()) + 200); }, true,
                   true, true, true},
        DamageCase{"rowCountPastTheEnd",
                   [] {
                       QByteArray b = redPicture();
                       b[firstRowOffset(b) + 14 * 8] = char(0xF0);   // a later row claims 240 bytes
                       // The cut leaves 19 bytes after the changed one, too few for a count of
                       // 240.
                       return b.left(firstRowOffset(b) + 14 * 8 + 20);
                   },
                   true, true, true, true},
        DamageCase{"packBitsRunOverflowsItsRow",
                   [] {
                       QByteArray b = redPicture();
                       const qsizetype row = firstRowOffset(b);
                       // Row 0 stays; row 1 becomes one run of 128 bytes, more than 3 x 40.
                       const int first = std::uint8_t(b[row]);
                       // This is the first flag byte of row 1, just after its count. As a signed
                       // byte 0x81 is -127, and PackBits then repeats the next byte 1 + 127 = 128
                       // times.
                       b[row + 1 + first + 1] = char(0x81);
                       return b;
                   },
                   true, true, true, true},
        DamageCase{"noEndOpcode", [] { return redPicture().chopped(2); }, true, true, true, false},
        DamageCase{"versionOne",
                   [] {
                       QByteArray b = redPicture();
                       // The 512-byte file header, a 2-byte size and the 8-byte frame (top, left,
                       // bottom, right from 514 on) come first, so the version starts at 522.
                       // Version 1 is the bytes 0x11 0x01, where version 2 has the word 0x0011.
                       b[522] = 0x11;
                       b[523] = 0x01;
                       return b;
                   },
                   false, false, false, false},
        DamageCase{"emptyFrame",
                   [] {
                       QByteArray b = redPicture();
                       b[518] = 0;     // frame bottom 0, the same as its top
                       b[519] = 0;
                       return b;
                   },
                   false, false, false, false},
        DamageCase{"unknownPixelDepth",
                   [] {
                       QByteArray b = redPicture();
                       const qsizetype op = b.indexOf(QByteArray("\x00\x9A\x00\x00\x00\xFF", 6));
                       // After opcode and base address come row bytes, bounds, version, packing
                       // type, packed size, resolution and pixel type; the last + 1 picks the low
                       // byte of pixelSize. readHeader still accepts the file, so the refusal has
                       // to come from read.
                       b[op + 6 + 2 + 8 + 2 + 2 + 4 + 8 + 2 + 1] = 24;   // pixelSize 24 is not QuickDraw's
                       return b;
                   },
                   true, false, false, false},
        DamageCase{"pixelMapOverBudget",
                   [] {
                       QByteArray b = redPicture();
                       const qsizetype op = b.indexOf(QByteArray("\x00\x9A\x00\x00\x00\xFF", 6));
                       // The picture's frame stays as it was, so readHeader still succeeds. The
                       // pixel map's own bounds now claim over a billion pixels, which read must
                       // refuse.
                       b[op + 6 + 2 + 4] = 0x7F;    // bounds bottom 32,512
                       b[op + 6 + 2 + 6] = 0x7F;    // bounds right 32,512
                       return b;
                   },
                   true, false, false, false},
        DamageCase{"truncatedHeader", [] { return redPicture().left(520); }, false, false, false, false},
        DamageCase{"empty", [] { return QByteArray(); }, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
