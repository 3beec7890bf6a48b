/*
 * Checks the PDF text reader from the whole file down to its line, token and encoding helpers.
 * Most file tests build a small PDF, damage or vary it by replacing text, and send it through
 * find(), which writes it to disk, opens it and searches it. A false answer there can mean a
 * failed open as well as an absent text, so several tests also count the log lines. The helper
 * tests call the functions directly on short literals with the expected offsets and sizes beside
 * them.
 */
#include "PdfText.h"
#include "SeekFixtures.h"

#include "TempHome.h"
#include "WarningCapture.h"

#include <QFile>

#include <cstring>

namespace {

class PdfTextTest : public TempHome {
protected:
    void TearDown() override
    {
        // Drops the languages a test has set, so that they do not carry over into the next one.
        setLocalesForTest({}, {});
        TempHome::TearDown();
    }
    std::string write(const char* name, const QByteArray& data)
    {
        const QString full = path(QStringLiteral("pdf/") + QString::fromUtf8(name));
        writeTestFile(full, data);
        return QFile::encodeName(full).toStdString();
    }
    bool find(const QByteArray& data, const QString& keyword, int caseSensitive = 0,
        std::uint32_t encoding = PdfEncoding::kMacRoman)
    {
        CPDFFile pdf;
        // Search runs only if the file opens. Each call overwrites the same file, so one test can
        // try several documents in turn.
        return pdf.Open(write("t.pdf", data).c_str()) && pdf.FindText(keyword, caseSensitive, encoding);
    }
};

// ------------------------------------------------------------ text finding

struct TextCase {
    const char* name;
    std::vector<QByteArray> lines;
    const char* keyword;
    int caseSensitive;
    std::uint32_t encoding;
    bool found;
};

// Takes the parameter interface alone, because TempHome already brings in the testing::Test base
// and a second one would be ambiguous.
class PdfTextFindTest : public PdfTextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PdfTextFindTest, AnswersForTheNarrowForm)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(find(narrowPdf(c.lines), QString::fromUtf8(c.keyword), c.caseSensitive, c.encoding), c.found);
}

// "Hello" split over two strings is found only if nothing is put between them. Text counts when a
// Tj shows it, even from the line before; the string under /Alt belongs to another operator and
// must not match. The keyword is UTF-8 while the page bytes follow the given encoding: the single
// byte E9 matches a keyword of two bytes, so both sides have to be decoded before they are
// compared.
INSTANTIATE_TEST_SUITE_P(Cases, PdfTextFindTest,
    ::testing::Values(
        TextCase { "JapaneseHexTextWithTheJapaneseEncoding", { "BT", "/F1 12 Tf", "<82A082A2> Tj", "ET" },
            "\xE3\x81\x82\xE3\x81\x84", 0, PdfEncoding::kMacJapanese, true },
        TextCase { "PlainTextWithTheRomanEncoding", { "BT", "<48656C6C6F> Tj", "ET" }, "ell", 0, PdfEncoding::kMacRoman, true },
        TextCase { "CaseIgnoredWithoutTheFlag", { "BT", "<48656C6C6F> Tj", "ET" }, "HELLO", 0, PdfEncoding::kMacRoman, true },
        TextCase { "CaseRespectedWithTheFlag", { "BT", "<48656C6C6F> Tj", "ET" }, "HELLO", 1, PdfEncoding::kMacRoman, false },
        TextCase { "TextOfSeveralStringsJoinsWithoutSeparators", { "BT", "<4865> Tj", "<6C6C6F> Tj", "ET" }, "Hello", 1,
            PdfEncoding::kMacRoman, true },
        TextCase { "LiteralStringsAreTextToo", { "BT", "<48656C6C6F> Tj", "(abc) Tj", "ET" }, "Helloabc", 1,
            PdfEncoding::kMacRoman, true },
        TextCase { "StreamOpeningWithAGraphicsOperatorStillGivesItsText", { "q", "BT", "<48656C6C6F> Tj", "ET", "Q" }, "Hello",
            0, PdfEncoding::kMacRoman, true },
        TextCase { "BytesThatAreNoOperatorArePassedOver", { "x\x9C\x4B\x4C\x4A\x06\x00", "BT", "<48656C6C6F> Tj", "ET" },
            "Hello", 0, PdfEncoding::kMacRoman, true },
        TextCase { "OperandOnALineOfItsOwnIsStillShown", { "BT", "<48656C6C6F>", "Tj", "ET" }, "Hello", 0,
            PdfEncoding::kMacRoman, true },
        TextCase { "TextOfOtherOperatorsIsNoText", { "BT", "/Span << /Alt <48656C6C6F> >> BDC", "EMC", "ET" }, "Hello", 0,
            PdfEncoding::kMacRoman, false },
        TextCase { "LatinTextWithTheLatinEncoding", { "BT", "<E9> Tj", "ET" }, "\xC3\xA9", 1, PdfEncoding::kLatin1, true }),
    [](const auto& info) { return std::string(info.param.name); });

// The page lists two content objects, 4 and 6. The first shows no text, and stopping there would
// lose the second. The /Length values count the bytes of the stream lines with their line ends,
// here 3 + 10 + 3 = 16, and must follow any change to the text; a wrong one could add a log line,
// and none is expected.
TEST_F(PdfTextTest, ContentObjectsAfterASkippedOneAreStillRead)
{
    // Two content streams: the first a graphics stream, the second text.
    const QByteArray pdf = TextPdfKinds::classicPdf({ "<< /Type /Catalog /Pages 2 0 R >>\n",
        "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>\n",
        "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents [ 4 0 R 6 0 R ] >>\n",
        "<< /Length 4 >>\nstream\nq\nQ\nendstream\n", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n",
        "<< /Length 16 >>\nstream\nBT\n<4869> Tj\nET\nendstream\n" });
    WarningCapture capture;
    EXPECT_TRUE(find(pdf, QStringLiteral("Hi"), 1));
    EXPECT_TRUE(capture.warnings().isEmpty()) << qPrintable(capture.warnings().join(QLatin1Char('\n')));
}

TEST_F(PdfTextTest, SmallFileStillFindsItsLastTrailer)
{
    const QByteArray pdf = narrowPdf({ "BT", "<4869> Tj", "ET" });
    // Pins the case of a file shorter than a kilobyte, where stepping back that far from the end
    // would pass the beginning.
    ASSERT_LT(pdf.size(), 1024);
    EXPECT_TRUE(find(pdf, QStringLiteral("Hi")));
}

TEST_F(PdfTextTest, KidsArraySpreadOverLinesIsRead)
{
    QByteArray pdf = narrowPdf({ "BT", "<4869> Tj", "ET" });
    // The line break takes the place of a blank, so the length stays the same and the offsets in
    // the table remain right. The split array is then the only change.
    pdf.replace("/Kids [ 3 0 R ]", "/Kids [ 3 0 R\n]");
    EXPECT_TRUE(find(pdf, QStringLiteral("Hi")));
}

// ------------------------------------------------------ damaged structures

// A damaged cross-reference table or trailer is repaired by the reader
// underneath, which then reads the page as it stands; a file beyond repair
// is given up with one log line. Neither holds the search.
struct DamagedCase {
    // Each case replaces the text from by the text to in an otherwise sound file. The flag tells
    // whether the text must still be found, and lines is the exact number of log lines.
    const char* name;
    const char* from;
    const char* to;
    bool found;
    int lines;   // a harmless oddity leaves none
};

TEST_F(PdfTextTest, DamagedStructuresAreRepairedOrGivenUpWithOneLine)
{
    const DamagedCase cases[] = {
        { "sizeOfTwoToThe31Less1", "/Size 6", "/Size 2147483647", true, 1 },
        { "sizeNegative", "/Size 6", "/Size -6", true, 1 },
        { "sizeBeyondWhatTheFileHolds", "/Size 6", "/Size 100000", true, 1 },
        { "countOfTwoToThe31", "/Count 1", "/Count 2147483648", true, 1 },
        { "countZero", "/Count 1", "/Count 0", true, 0 },
        { "countBeyondTheListedKids", "/Count 1", "/Count 2000000", true, 1 },
        { "negativeStartOffset", "startxref\n", "startxref\n-", true, 1 },
        { "noRoot", "/Root 1 0 R", "", false, 1 },
        { "kidsThatAreNoPages", "/Kids [ 3 0 R ]", "/Kids [ 4 0 R ]", false, 1 },
        { "noPageTree", "/Pages 2 0 R", "/Pages 9 0 R", false, 1 },
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray pdf = narrowPdf({ "BT", "<4869> Tj", "ET" });
        // Without this a pattern that no longer occurs would leave the file whole, and the case
        // would test nothing.
        ASSERT_TRUE(pdf.contains(c.from));
        // A replacement of another length also moves whatever follows it away from its recorded
        // offset. "/Count 0" is as long as "/Count 1", so there the odd count is the only change,
        // and no line is expected.
        pdf.replace(c.from, c.to);
        // Made afresh for each case, so the count covers this file alone.
        WarningCapture capture;
        EXPECT_EQ(find(pdf, QStringLiteral("Hi")), c.found);
        EXPECT_EQ(capture.warnings().size(), c.lines) << qPrintable(capture.warnings().join(QLatin1Char('\n')));
    }
}

// Every picture meets the PDF test in an easy search: a file without the PDF
// header is no PDF, has no text and leaves no line.
TEST_F(PdfTextTest, FilesWithoutThePdfHeaderAreQuietlyNoPdfs)
{
    QByteArray pdf = narrowPdf({ "BT", "<4869> Tj", "ET" });
    WarningCapture capture;
    EXPECT_FALSE(find(QByteArray("\xFF\xD8\xFF\xE0 a JPEG"), QStringLiteral("Hi")));
    // Same length again, so the header is all that differs from a readable file.
    pdf.replace("%PDF-1.4", "%XDF-1.4");
    EXPECT_FALSE(find(pdf, QStringLiteral("Hi")));
    // The blanks move everything 600 bytes away from the offsets in the table, and the text must
    // still be found without a log line.
    EXPECT_TRUE(find(QByteArray(600, ' ') + narrowPdf({ "BT", "<4869> Tj", "ET" }), QStringLiteral("Hi")))
        << "a header within the first kilobyte is one";
    EXPECT_TRUE(capture.warnings().isEmpty()) << qPrintable(capture.warnings().join(QLatin1Char('\n')));
}

TEST_F(PdfTextTest, TableChainComingBackToATableEnds)
{
    QByteArray pdf = narrowPdf({ "BT", "<4869> Tj", "ET" });
    // An appended trailer leads to the first table, whose own trailer leads
    // back to it again.
    const QByteArray xref = QByteArray::number(pdf.indexOf("xref\n"));
    // The appended part brings a trailer but no table of its own. The first match for "xref\n" is
    // the table itself, since startxref comes after it. A reader that did not notice the repeat
    // would hang here instead of failing.
    pdf += "trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n" + xref + "\n%%EOF\n";
    EXPECT_TRUE(find(pdf, QStringLiteral("Hi")));
}

// ----------------------------------------------------------- the marker

TEST_F(PdfTextTest, MakersMarkerInEitherFormIsRecognised)
{
    // The marker counts as the first line of the content stream, either joined to its percent sign
    // or parted from it by a blank. Another comment or an operator in that place is no marker.
    struct Row {
        const char* name;
        QByteArray first;
        bool marker;
    } rows[] = {
        { "one token", "%MORIX_PFINF_TYPE", true },
        { "percent then word", "% MORIX_PFINF_TYPE", true },
        { "other comment", "%Other", false },
        { "text first", "BT", false },
    };
    for (const Row& row : rows) {
        CPDFFile file;
        ASSERT_TRUE(file.Open(write("m.pdf", narrowPdf({ row.first, "BT", "<4869> Tj", "ET" })).c_str())) << row.name;
        EXPECT_EQ(file.IsMorixPDF(), row.marker) << row.name;
    }
}

// ---------------------------------------------------- line and token kit

TEST(PdfLineFunctions, LineContentCutsCommentsAndBlanks)
{
    // In the first row the content starts at 2 and is 7 long: the blanks around it go, and the
    // text after the line break is not looked at. A comment is cut along with the blank before it,
    // except that "%%EOF" and a percent sign with nothing behind it stay.
    struct Row {
        const char* line;
        const char* content;
        const char* withComment;
    } rows[] = {
        { "  abc def \t\r\nnext", "abc def", "abc def" },
        { "abc % note", "abc", "abc % note" },
        { "%%EOF", "%%EOF", "%%EOF" },
        { "%comment", "", "%comment" },
        { "end %", "end %", "end %" },
    };
    for (const Row& row : rows) {
        std::uint32_t start = 0, length = 0;
        GetLineInfo(row.line, std::uint32_t(std::strlen(row.line)), &start, &length);
        // The start is an offset from the beginning of the line, and the length excludes what was
        // trimmed.
        EXPECT_EQ(std::string(row.line + start, length), row.content) << row.line;
        GetLineInfo_WithComment(row.line, std::uint32_t(std::strlen(row.line)), &start, &length);
        EXPECT_EQ(std::string(row.line + start, length), row.withComment) << row.line;
    }
}

TEST(PdfLineFunctions, CursorWalksLinesBothWaysAndKeywordSearchFindsTheLast)
{
    // Holds the three kinds of line end: CR LF, CR and LF. The pair must count as one break, or an
    // extra empty line would put another character between "a" and "b".
    const char data[] = "a\r\nb\rc\nd";
    const std::uint32_t n = sizeof data - 1;
    std::string forward, backward;
    const char* line = nullptr;
    PDFLineCursor* c = FindLine(data, n, &line);
    // The cursor remembers its direction, so the same FindNextLine serves both walks.
    for (bool more = c != nullptr; more; more = FindNextLine(c, &line))
        forward += line[0];
    // Closed before the variable is reused, as the second search returns a cursor of its own.
    FindLineClose(c);
    c = RevFindLine(data, n, &line);
    for (bool more = c != nullptr; more; more = FindNextLine(c, &line))
        backward += line[0];
    FindLineClose(c);
    EXPECT_EQ(forward, "abcd");
    EXPECT_EQ(backward, "dcba");

    const char pdf[] = "trailer\n<<\n>>\n% trailer\n  trailer %x\ntrailers\n";
    // The last two occurrences to be passed over are the longer word "trailers" and, further up,
    // the one inside a comment. The match lies after 24 bytes of earlier lines and two blanks, at
    // offset 26, and not at the start of its line.
    EXPECT_EQ(FindKeyWordRev(pdf, sizeof pdf - 1, "trailer"), std::int64_t(std::strstr(pdf, "  trailer %") - pdf + 2));
}

TEST(PdfLineFunctions, HexStringsDecodeInPairs)
{
    // The size includes a terminator: three pairs need 4 bytes. A blank between digits is skipped,
    // and a lone last digit is filled up with 0, so "4" becomes 0x40, the "@". In the third row a
    // zero byte is decoded too: the size is 4, but read as a C string the text ends after "A". A
    // literal in round brackets and an unclosed string are refused.
    struct Row {
        const char* token;
        bool ok;
        std::uint32_t size;
        std::string text;
    } rows[] = {
        { "<414243>", true, 4, "ABC" },
        { "<41 4>", true, 3, "A@" },
        { "<4100 42>", true, 4, "A" },
        { "(abc)", false, 0, "" },
        { "<", false, 0, "" },
    };
    for (const Row& row : rows) {
        std::uint32_t size = 0;
        // A null output asks for the size alone; the second call fills a buffer of that size.
        EXPECT_EQ(ConvertStringObjectToString(row.token, nullptr, &size), row.ok) << row.token;
        if (!row.ok)
            continue;
        EXPECT_EQ(size, row.size) << row.token;
        // Filled with x so that a terminator left out would show as extra letters.
        std::string out(size, 'x');
        ConvertStringObjectToString(row.token, out.data(), &size);
        EXPECT_EQ(std::string(out.c_str()), row.text) << row.token;
    }
}

TEST(PdfLineFunctions, ArrayLengthCountsNestedBracketsAndNeedsTheClose)
{
    CParamArray tokens;
    tokens.Parse("/Kids [ [ 1 0 R ] 2 0 R ] x", 27);
    // Counting starts at the outer bracket, token 1, and includes both brackets, which makes 10
    // tokens. Stopping at the first closing bracket would give 6.
    EXPECT_EQ(GetArrayLength(tokens, 1), 10);
    CParamArray open;
    open.Parse("/Kids [ 1 0 R", 13);
    // Zero stands for an array that does not end, so a caller must not take it for a length.
    EXPECT_EQ(GetArrayLength(open, 1), 0);
}

// ------------------------------------------------------------- encodings

TEST_F(PdfTextTest, LocaleIdFollowsThePreferredLanguageAmongTheTables)
{
    // A preferred language is matched with the tables although one writes a dash and the other an
    // underscore. "en-US" falls back to "en" with id 2, while "en-GB" has a table and an id of its
    // own. With no table for the language, as for "sv-SE", the id is 0, the same as for Japanese,
    // even though "en" is there.
    struct Row {
        QStringList preferred;
        QStringList tables;
        std::int32_t id;
        std::uint32_t encoding;
    } rows[] = {
        { { "ja-JP" }, { "ja", "en" }, 0, PdfEncoding::kMacJapanese },
        { { "en-GB" }, { "en_GB", "en" }, 1, PdfEncoding::kMacRoman },
        { { "en-US" }, { "en" }, 2, PdfEncoding::kMacRoman },
        { { "de-DE", "en" }, { "de", "en" }, 3, PdfEncoding::kLatin1 },
        { { "zh-CN" }, { "zh_CN", "en" }, 8, PdfEncoding::kDosChineseSimplified },
        { { "sv-SE" }, { "en" }, 0, PdfEncoding::kMacJapanese },
    };
    for (const Row& row : rows) {
        setLocalesForTest(row.preferred, row.tables);
        EXPECT_EQ(GetCurrentLocaleID(), row.id) << qPrintable(row.preferred.join(','));
        EXPECT_EQ(encodingForLocaleID(GetCurrentLocaleID()), row.encoding);
    }
}

TEST(PdfEncodingTest, UndecodableBytesGiveNoStringAndTheReaderRetries)
{
    // 0x80 alone is no Shift-JIS lead byte; the X0213 retry reads it neither.
    EXPECT_TRUE(PdfEncoding::decode("\x82\xA0", 2, PdfEncoding::kMacJapanese) == QStringLiteral("\u3042"));
    // Half of a two-byte character gives a null string, not an empty one, so a caller can tell
    // failure from a text without characters.
    EXPECT_TRUE(PdfEncoding::decode("\x82", 1, PdfEncoding::kMacJapanese).isNull());
    EXPECT_FALSE(PdfEncoding::decode("\xB0\xA1", 2, PdfEncoding::kEUC_CN).isNull());
}

} // namespace
