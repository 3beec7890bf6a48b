// The text the search reads from a PDF: every form a PDF shows text in, where
// the text breaks between words and lines, font maps and encodings, and the
// limits that end a hostile file with one log line.

#include "PdfFontText_p.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include "PdfTextReader.h"
#include "TempHome.h"
#include "TextPdfKinds.h"
#include "WarningCapture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests look for the word zebrafinch alone, not the whole sentence, so it must stay in here.
constexpr char kSentence[] = "Notes on the zebrafinch at dawn";

// Opening and reading are kept apart because a file can end at either step. Both statuses start as
// NotReadable, so a status that was never set cannot pass for Read.
struct ReadResult {
    PdfTextStatus opened = PdfTextStatus::NotReadable;
    PdfTextStatus read = PdfTextStatus::NotReadable;
    QStringList pages;
    QStringList lines;   // the reader's log lines
};

// The bytes of fonts without a map, read as Latin-1: plain ASCII reads as is.
QString latin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Runs one whole reading: open, then readPages, then the log. The capture is made first so that
// lines logged by either step are caught. readPages is called even when open failed, so a test
// that expects a failure should look at `opened` before `read`.
ReadResult readAll(const QString& path, const PdfTextLimits& limits = {},
    const PdfTextReader::RawDecoder& raw = latin1)
{
    WarningCapture capture;
    ReadResult result;
    PdfTextReader reader;
    result.opened = reader.open(QFile::encodeName(path), limits);
    result.read = reader.readPages([&](const QString& text) {
        result.pages << text;
        return true;
    }, raw);
    for (const QString& line : capture.warnings()) {
        // Warnings from other sources, Qt among them, are left out; otherwise they would upset the
        // tests that count exactly one line.
        if (line.startsWith(QLatin1String("tessaro.pdfquire.text")))
            result.lines << line;
    }
    return result;
}

class PdfTextReading : public TempHome {
protected:
    // Each call writes to the same path, so a file must be read before the next one is asked for.
    // The check is an EXPECT because gtest's ASSERT macros only work in functions that return
    // void.
    QString content(const QByteArray& data)
    {
        const QString at = path(QStringLiteral("content.pdf"));
        EXPECT_TRUE(TextPdfKinds::writeContent(at, data));
        return at;
    }
};

// Every form of PDF the search meets, each showing one sentence.
TEST_F(PdfTextReading, EveryKindShowsItsTextOrEndsWithOneLine)
{
    for (const TextPdfKinds::Row& row : TextPdfKinds::rows()) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("kinds/%1.pdf").arg(QLatin1String(row.name)));
        QString why;
        // A file that cannot be written ends the whole test, rows still to come included, since
        // reading it would say nothing about the reader.
        ASSERT_TRUE(TextPdfKinds::write(row.kind, file, kSentence, &why)) << qPrintable(why);
        const ReadResult result = readAll(file);
        // The newline between pages keeps a word from being found when half of it stands on one
        // page and half on the next.
        const bool found = result.pages.join(QLatin1Char('\n')).contains(QLatin1String("zebrafinch"));
        EXPECT_EQ(found, row.showsText) << qPrintable(result.pages.join(QLatin1Char('|')));
        // Only these two kinds may log. A row that shows no text for another reason must stay
        // silent, so showsText being false does not by itself mean a line is expected.
        const bool damaged = row.kind == TextPdfKinds::Kind::Truncated || row.kind == TextPdfKinds::Kind::PageTreeLoop;
        EXPECT_EQ(result.lines.size(), damaged ? 1 : 0) << qPrintable(result.lines.join(QLatin1Char('\n')));
        if (damaged)
            EXPECT_TRUE(result.lines.value(0).contains(file)) << "the line names the file";
    }
}

struct BreakCase {
    const char* name;
    const char* content;
    const char* expected;   // the page's text
};

// Pieces on one line join; a move to another line breaks the text; a wide
// TJ gap is a blank. Nothing but shown strings is text.
TEST_F(PdfTextReading, TextBreaksWhereTheShownTextMovesToAnotherLine)
{
    // In TJ a number moves the next piece back by thousandths of the font size, so a negative one
    // widens the gap: at size 12, -300 opens 3.6 units and reads as a blank, while -30 opens 0.36
    // and joins. 14 TL sets the line distance that T* and both quote operators move down by. In
    // the string case, 7A65627261 is zebra in hex and \143 is octal for c, which gives finch.
    const BreakCase cases[] = {
        { "piecesOnALineJoin", "BT /F1 12 Tf (zebra) Tj (finch) Tj ET", "zebrafinch" },
        { "aMoveAlongTheLineJoins", "BT /F1 12 Tf (zebra) Tj 40 0 Td (finch) Tj ET", "zebrafinch" },
        { "aMoveDownBreaks", "BT /F1 12 Tf (zebra) Tj 0 -14 Td (finch) Tj ET", "zebra\nfinch" },
        { "nextLineBreaks", "BT /F1 12 Tf 14 TL (zebra) Tj T* (finch) Tj ET", "zebra\nfinch" },
        { "quoteShowsOnTheNextLine", "BT /F1 12 Tf 14 TL (zebra) Tj (finch) ' ET", "zebra\nfinch" },
        { "doubleQuoteTakesSpacingFirst", "BT /F1 12 Tf 14 TL (zebra) Tj 1 2 (finch) \" ET", "zebra\nfinch" },
        { "matrixOnTheSameLineJoins", "BT /F1 12 Tf 1 0 0 1 10 700 Tm (zebra) Tj 1 0 0 1 80 700 Tm (finch) Tj ET",
            "zebrafinch" },
        { "matrixOnAnotherLineBreaks", "BT /F1 12 Tf 1 0 0 1 10 700 Tm (zebra) Tj 1 0 0 1 10 680 Tm (finch) Tj ET",
            "zebra\nfinch" },
        { "kerningJoins", "BT /F1 12 Tf [(zeb) -30 (ra) 20 (finch)] TJ ET", "zebrafinch" },
        { "aWideGapIsABlank", "BT /F1 12 Tf [(zebra) -300 (finch)] TJ ET", "zebra finch" },
        { "hexAndLiteralStrings", "BT /F1 12 Tf <7A65627261> Tj (fin\\143h) Tj ET", "zebrafinch" },
        { "stringsOfOtherOperatorsAreNoText", "BT /F1 12 Tf /Span << /Alt (hidden) >> BDC (shown) Tj EMC ET", "shown" },
        { "inlineImageDataIsNoText",
            "BI /W 10 /H 1 /CS /G /BPC 8 ID (hidden) Tj EI BT /F1 12 Tf (shown) Tj ET", "shown" },
        { "textOutsideATextObjectStillCounts", "/F1 12 Tf (loose) Tj", "loose" },
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readAll(content(c.content));
        ASSERT_EQ(result.read, PdfTextStatus::Read);
        // Must be an ASSERT: the next line indexes the first page.
        ASSERT_EQ(result.pages.size(), 1);
        EXPECT_EQ(result.pages[0], QString::fromLatin1(c.expected));
    }
}

// Bytes of a font with neither map nor encoding go to the caller's code page
// in one run, so a two-byte character split over two strings still decodes.
TEST_F(PdfTextReading, UnmappedFontBytesReachTheCallersDecodingInOneRun)
{
    // Keeps each run of bytes as the reader hands it over, so the test can tell one call from two
    // that happen to give the right text.
    std::vector<QByteArray> runs;
    const auto decode = [&](const QByteArray& bytes) {
        runs.push_back(bytes);
        iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
        // Four output bytes for each input byte are enough, since a Shift-JIS byte never yields
        // more than three in UTF-8.
        QByteArray out(bytes.size() * 4, '\0');
        char* in = const_cast<char*>(bytes.constData());
        char* at = out.data();
        size_t inLeft = size_t(bytes.size()), outLeft = size_t(out.size());
        const size_t done = iconv(cd, &in, &inLeft, &at, &outLeft);
        iconv_close(cd);
        // outLeft is what remains unused. The four bytes 82 A0 82 A2 get 16 bytes of room and fill
        // 6, so 10 are left and the text is 16 - 10 = 6 bytes long. An incomplete character makes
        // iconv fail, which gives an empty string here.
        return done == size_t(-1) ? QString() : QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft));
    };
    // The second character, 82 A2, is cut in the middle: its first byte ends one string and its
    // last byte is the whole of the next. Decoded string by string, neither part would be
    // complete.
    const ReadResult result = readAll(content("BT /F1 12 Tf <82A082> Tj <A2> Tj ET"), {}, decode);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages[0], QString::fromUtf8("\xE3\x81\x82\xE3\x81\x84"));
    EXPECT_EQ(runs.size(), 1u);
}

// A null QString means that the map must not know the code. The number of hex digits matters too,
// as it sets how many bytes the code has.
struct MapCase {
    const char* name;
    const char* map;
    std::vector<std::pair<const char*, QString>> codes;   // code in hex, its text (null: none)
};

TEST(PdfFontMaps, ToUnicodeMapsReadTheirCharsRangesAndCodeSpace)
{
    // A range counts on from its first text: with 41 at U+0061, 5A lies 0x19 further and gives
    // U+007A, z. In the large range 2FFF gives U+4E00 + 0x1FFF = U+6DFF. Codes 61 and 3000 lie
    // inside the code space but past their range, so they have no text. In the last case 0203 has
    // no text beside it; it is dropped, and the entry before it and the section after it still
    // count.
    const MapCase cases[] = {
        { "charsOfTwoBytes", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                             "2 beginbfchar <0101> <007A> <0102> <00E9> endbfchar",
            { { "0101", QStringLiteral("z") }, { "0102", QString::fromUtf8("\xC3\xA9") }, { "0103", QString() } } },
        { "rangeCountsUp", "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <41> <5A> <0061> endbfrange",
            { { "41", QStringLiteral("a") }, { "5A", QStringLiteral("z") }, { "61", QString() } } },
        { "rangeOfListedTexts", "1 beginbfrange <01> <03> [<0078> <00660069> <0079>] endbfrange",
            { { "01", QStringLiteral("x") }, { "02", QStringLiteral("fi") }, { "03", QStringLiteral("y") } } },
        { "largeRangeKeptAsARange", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                    "1 beginbfrange <1000> <2FFF> <4E00> endbfrange",
            { { "1000", QString(QChar(0x4E00)) }, { "2FFF", QString(QChar(0x4E00 + 0x1FFF)) }, { "3000", QString() } } },
        { "brokenEntriesAreSkipped", "2 beginbfchar <01> <0061> <0203> endbfchar 1 beginbfchar <02> <0062> endbfchar",
            { { "01", QStringLiteral("a") }, { "02", QStringLiteral("b") } } },
    };
    const PdfTextLimits limits;
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Budget and map are new for each case, so neither spent budget nor entries carry over to
        // the next one.
        PdfTextBudget budget(limits);
        FontText::CMap map;
        map.parse(c.map, budget);
        for (const auto& [hex, expected] : c.codes) {
            const QByteArray bytes = QByteArray::fromHex(hex);
            std::uint32_t code = 0;
            // Builds the code with the first byte highest: 01 02 becomes 0x0102. Without the cast
            // to an unsigned byte, a value from 0x80 up could be sign-extended and overwrite the
            // higher bytes.
            for (char byte : bytes)
                code = code << 8 | std::uint8_t(byte);
            QString text;
            // The byte count goes in beside the code because 01 and 0001 are the same number but
            // different codes.
            EXPECT_EQ(map.find(int(bytes.size()), code, text), !expected.isNull()) << hex;
            EXPECT_EQ(text, expected.isNull() ? QString() : expected) << hex;
        }
    }
}

TEST(PdfFontMaps, GlyphNamesAndBaseEncodings)
{
    // An unknown name gives 0, and zebra is a word, not a glyph name. Names made of uni or u with
    // hex digits are read as numbers, and a suffix after a dot, as in a.sc, is ignored.
    EXPECT_EQ(unicodeOfGlyphName("zebra"), 0u);
    EXPECT_EQ(unicodeOfGlyphName("z"), char32_t('z'));
    EXPECT_EQ(unicodeOfGlyphName("eacute"), char32_t(0xE9));
    EXPECT_EQ(unicodeOfGlyphName("quoteright"), char32_t(0x2019));
    EXPECT_EQ(unicodeOfGlyphName("uni4E00"), char32_t(0x4E00));
    EXPECT_EQ(unicodeOfGlyphName("u1F600"), char32_t(0x1F600));
    EXPECT_EQ(unicodeOfGlyphName("a.sc"), char32_t('a'));
    // One table is filled again by each call, so every check has to stand right after the call it
    // belongs to. The codes are picked where the encodings part: 0x27 is the straight apostrophe
    // in ASCII but the curly one, U+2019, in StandardEncoding.
    std::array<char16_t, 256> table {};
    ASSERT_TRUE(baseEncoding("WinAnsiEncoding", table));
    EXPECT_EQ(table[0x80], char16_t(0x20AC));
    ASSERT_TRUE(baseEncoding("MacRomanEncoding", table));
    EXPECT_EQ(table[0x8E], char16_t(0xE9));
    ASSERT_TRUE(baseEncoding("StandardEncoding", table));
    EXPECT_EQ(table[0x27], char16_t(0x2019));
    EXPECT_FALSE(baseEncoding("NoSuchEncoding", table));
}

// `set` changes one limit and leaves the others at their defaults, so the status can be traced to
// that limit.
struct LimitCase {
    const char* name;
    TextPdfKinds::Kind kind;
    std::function<void(PdfTextLimits&)> set;
    PdfTextStatus status;
};

// A hostile file ends with one line and its status; the reader gives up the
// file only.
TEST_F(PdfTextReading, LimitsEndTheFileWithOneLine)
{
    // Declared before the cases because the outOfTime function keeps a reference to it and is
    // called during the reading.
    int asked = 0;
    // Each limit is set just low enough to be crossed: no page is allowed at all, 16 decoded bytes
    // cannot hold a sentence of 31 characters, and the clock reports the end the first time it is
    // asked.
    const LimitCase cases[] = {
        { "largerThanAllowed", TextPdfKinds::Kind::LiteralStrings, [](PdfTextLimits& l) { l.maxFileBytes = 100; },
            PdfTextStatus::TooLarge },
        { "morePagesThanAllowed", TextPdfKinds::Kind::LiteralStrings, [](PdfTextLimits& l) { l.maxPages = 0; },
            PdfTextStatus::TooManyPages },
        { "moreDecodedThanAllowed", TextPdfKinds::Kind::Flate, [](PdfTextLimits& l) { l.maxDecodedBytes = 16; },
            PdfTextStatus::TooMuchData },
        { "formsNestedDeeperThanAllowed", TextPdfKinds::Kind::NestedForms, [](PdfTextLimits& l) { l.maxNesting = 1; },
            PdfTextStatus::TooDeep },
        { "outOfTime", TextPdfKinds::Kind::LiteralStrings,
            [&asked](PdfTextLimits& l) { l.outOfTime = [&asked] { return ++asked > 0; }; }, PdfTextStatus::OutOfTime },
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("limits/%1.pdf").arg(QLatin1String(c.name)));
        ASSERT_TRUE(TextPdfKinds::write(c.kind, file, kSentence));
        PdfTextLimits limits;
        c.set(limits);
        const ReadResult result = readAll(file, limits);
        // Some limits may end the file at open and others while pages are read. The status of open
        // counts unless it is Read; then the status of readPages does.
        EXPECT_EQ(result.opened == PdfTextStatus::Read ? result.read : result.opened, c.status);
        EXPECT_FALSE(result.pages.join(QString()).contains(QLatin1String("zebrafinch")));
        EXPECT_EQ(result.lines.size(), 1) << qPrintable(result.lines.join(QLatin1Char('\n')));
        // The same file within the limits reads whole.
        EXPECT_TRUE(readAll(file).pages.join(QString()).contains(QLatin1String("zebrafinch")));
    }
}

// A file locked with a user password has no text for the search: it is told
// once, by its reason, and the search goes on.
TEST_F(PdfTextReading, AFileLockedWithAPasswordEndsWithOneLine)
{
    const QString plain = path(QStringLiteral("plain.pdf"));
    const QString locked = path(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(TextPdfKinds::write(TextPdfKinds::Kind::LiteralStrings, plain, kSentence));
    QPDF pdf;
    pdf.processFile(QFile::encodeName(plain).constData());
    // The writer keeps the name's pointer: the bytes must outlive it.
    const QByteArray lockedName = QFile::encodeName(locked);
    QPDFWriter writer(pdf, lockedName.constData());
    // The user password is not empty, so the file does not open without one, and readAll has none
    // to give. The owner password alone would not stop a reader from opening it.
    writer.setR6EncryptionParameters("secret", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    // QPDF fetches objects from its source as they are needed, so the plain file has to stay in
    // place until this call is done.
    writer.write();
    const ReadResult result = readAll(locked);
    EXPECT_EQ(result.opened, PdfTextStatus::NeedsPassword);
    EXPECT_TRUE(result.pages.isEmpty());
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_TRUE(result.lines[0].contains(QLatin1String("encrypted with a password")));
}

// A form that draws itself, and forms drawing one another, are read once each.
TEST_F(PdfTextReading, FormsThatDrawThemselvesAreReadOnce)
{
    // The page draws Fm1, and Fm1 shows the word and then draws Fm1 again, which its own resources
    // map back to object 6. A reader that followed this would never finish or would repeat the
    // word.
    const QByteArray page = "q /Fm1 Do Q";
    const QByteArray form = "BT /F1 12 Tf (zebrafinch) Tj ET /Fm1 Do";
    // The objects refer to each other by their place in this list, counted from 1: 5 is the font
    // and 6 the form. Adding or moving one means changing the references as well.
    const QByteArray pdf = TextPdfKinds::classicPdf({ "<< /Type /Catalog /Pages 2 0 R >>\n",
        "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>\n",
        "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 4 0 R /Resources << /XObject << /Fm1 6 0 R >> >> >>\n",
        "<< /Length " + QByteArray::number(page.size()) + " >>\nstream\n" + page + "\nendstream\n",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n",
        "<< /Type /XObject /Subtype /Form /BBox [ 0 0 612 792 ] /Resources << /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >> "
        "/Length " + QByteArray::number(form.size()) + " >>\nstream\n" + form + "\nendstream\n" });
    const QString file = path(QStringLiteral("self.pdf"));
    writeTestFile(file, pdf);
    const ReadResult result = readAll(file);
    ASSERT_EQ(result.read, PdfTextStatus::Read);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages[0].count(QLatin1String("zebrafinch")), 1);
}

// The reader opens a file by the bytes of its name, whatever they are, and
// never waits on something that is not a regular file.
TEST_F(PdfTextReading, NamesAreBytesAndOnlyRegularFilesAreRead)
{
    // FF and FE never occur in valid UTF-8, so such a name may not survive a trip through QString.
    // The file is therefore written under a plain name and renamed with the system call, and the
    // reader gets the raw bytes.
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("names")));
    const QByteArray name = folder + "/kestrel_\xFF\xFE.pdf";
    ASSERT_TRUE(TextPdfKinds::write(TextPdfKinds::Kind::LiteralStrings, path(QStringLiteral("names/plain.pdf")), kSentence));
    ASSERT_EQ(::rename((folder + "/plain.pdf").constData(), name.constData()), 0);
    PdfTextReader reader;
    ASSERT_EQ(reader.open(name), PdfTextStatus::Read);
    QString text;
    EXPECT_EQ(reader.readPages([&](const QString& page) { text += page; return true; }, latin1), PdfTextStatus::Read);
    EXPECT_TRUE(text.contains(QLatin1String("zebrafinch")));

    ::unlink(name.constData());   // the temporary folder's removal goes by Qt's names

    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A reader that waited would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder + "/fifo.pdf").constData(), 0600), 0);
    PdfTextReader fifo;
    EXPECT_EQ(fifo.open(folder + "/fifo.pdf"), PdfTextStatus::NotReadable);
}

} // namespace
