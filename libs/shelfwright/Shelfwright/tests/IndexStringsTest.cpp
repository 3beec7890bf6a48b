// The index's byte string and buffer: hash keys, code paths, searches, and
// the buffer's growth, terminating zeros and tokenizer.

#include "CIDXBuffer_p.h"
#include "CIDXString_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies exactly Length() bytes instead of stopping at a NUL, so a wrong length shows up in the
// comparison even when the terminator is in place.
std::string textOf(const CIDXString& s)
{
    return std::string(s.Text(), static_cast<std::size_t>(s.Length()));
}

struct HashCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold just
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string bytes;
    std::int32_t key;
};

// Bytes 0x80 to 0xa7, then "/x".
std::string highBytes()
{
    std::string bytes;
    // The 40 bytes from this loop and the two of "/x" make 42: two sixteen-byte steps and a
    // remainder of ten.
    for (int c = 0x80; c < 0xa8; ++c)
        bytes += static_cast<char>(c);
    return bytes + "/x";
}

class HashKey : public ::testing::TestWithParam<HashCase> {};

// Each step multiplies the running value by 137 and adds the next byte. For "abc": 97 x 137 + 98 =
// 13387, then 13387 x 137 + 99 = 1834118, which leaves 117 modulo 1987.
TEST_P(HashKey, IsTheSignedByteProductModulo1987)
{
    CIDXString s;
    s.CopyString(GetParam().bytes.c_str());
    EXPECT_EQ(s.GetHashKey(), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(IndexStrings, HashKey,
    ::testing::Values(HashCase {"emptyText", "", 0}, HashCase {"abc", "abc", 117},
        // Bytes above 127 count negative: (-61 x 137 - 87) as unsigned 32-bit, mod 1987.
        HashCase {"eAcute", "\xc3\xa9", 729},
        // Longer texts are summed several bytes at a time: whole blocks,
        // a remainder, and bytes above 127 inside a block.
        HashCase {"sevenBytes", "abcdefg", 727}, HashCase {"path", "/home/me/Pictures/IMG_0001.jpg", 1360},
        HashCase {"accentedPath", "/Bilder/\xc3\xa9t\xc3\xa9.jpg", 1264},
        // Sixteen-byte steps: several, with bytes above 127 at their ends
        // and all through one.
        HashCase {"longAccentedPath", "/home/me/Pictures/\xc3\xa9t\xc3\xa9 2024/Fr\xc3\xbchling am See/IMG_0001.jpg", 427},
        HashCase {"highBytes", highBytes(), 704}),
    [](const auto& info) { return std::string(info.param.name); });

// A string that was never given a text hashes like the empty text, so the key alone cannot tell
// the two apart.
TEST(IndexStrings, MissingTextHashesToZero)
{
    EXPECT_EQ(CIDXString().GetHashKey(), 0);
}

struct PathCase {
    const char* name;
    std::int32_t code;
    const char* path;
    // Differs from code just where a zero level cuts the path short.
    std::int32_t readBack;
};

class CodePath : public ::testing::TestWithParam<PathCase> {};

// SetIntValue splits the code into two-digit levels from the left and drops leading zeros: 2090000
// is 02 09 00 00 and becomes "2/9". GetIntValue fills the absent levels up to four with zeros,
// which gives 2090000 again.
TEST_P(CodePath, WritesNonZeroLevelsAndReadsThemBack)
{
    CIDXString s;
    s.SetIntValue(GetParam().code, 2, '/');
    EXPECT_EQ(textOf(s), GetParam().path);
    EXPECT_EQ(s.GetIntValue(4, 2, '/'), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(IndexStrings, CodePath,
    ::testing::Values(PathCase {"photosWithFaces", 1010000, "1/1", 1010000},
        PathCase {"otherDocuments", 2090000, "2/9", 2090000}, PathCase {"userRoot", 9000000, "9", 9000000},
        PathCase {"firstUserIndex", 9100000, "9/10", 9100000},
        PathCase {"fourLevels", 12345678, "12/34/56/78", 12345678},
        PathCase {"highest", 99999999, "99/99/99/99", 99999999},
        // A zero level ends the path, so a later level is lost.
        PathCase {"zeroLevelThenNonZero", 1000100, "1", 1000000}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntCase {
    const char* name;
    const char* path;
    std::int32_t value;
};

class PathValue : public ::testing::TestWithParam<IntCase> {};

// An empty path gives -1, while a text without digits gives 0, so callers can tell "no path" from
// "level zero". Five levels of 99 would make 9999999999, above the 32-bit maximum of 2147483647,
// and stop at that maximum.
TEST_P(PathValue, ReadsGroupsWithoutOverflow)
{
    CIDXString s;
    s.CopyString(GetParam().path);
    EXPECT_EQ(s.GetIntValue(4, 2, '/'), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(IndexStrings, PathValue,
    ::testing::Values(IntCase {"empty", "", -1}, IntCase {"noDigits", "x", 0},
        // A store may bring any text; the value saturates instead of overflowing.
        IntCase {"fiveLevels", "99/99/99/99/99", 2147483647},
        IntCase {"longerThanThirtyOneBytes", "1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18", 2147483647},
        IntCase {"hugeGroup", "99999999999999999999", 2147483647}),
    [](const auto& info) { return std::string(info.param.name); });

// The number after the last separator counts only if that separator is not the first character.
// "/7" has it at index 0 and gives 0; "/a/7" has its last one at index 2 and gives 7.
TEST(IndexStrings, LastIntTagNeedsASeparatorAfterTheStart)
{
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"2/3/15", 15}, {"/7", 0}, {"7", 0}, {"", 0}, {"/a/7", 7}};
    for (const auto& [path, tag] : cases) {
        CIDXString s;
        s.CopyString(path);
        EXPECT_EQ(s.GetLastIntTag('/'), tag) << path;
    }
}

TEST(IndexStrings, SearchesAndIndexing)
{
    CIDXString s;
    s.CopyString("abc");
    // A forward search that misses returns the length, here 3, while a backward miss returns -1. A
    // start of -1 means the whole text in both directions.
    EXPECT_EQ(s.Search('x', -1), 3);
    EXPECT_EQ(s.SearchReverse('x', -1), -1);
    EXPECT_EQ(s.Search('c', -1), 2);
    EXPECT_EQ(s.SearchReverse('a', -1), 0);
    EXPECT_EQ(s.Search("bc"), 1);
    // Unlike the search for a character, a search for a text reports a miss as -1.
    EXPECT_EQ(s.Search("cb"), -1);
    // Starting points inside, at and past the ends.
    struct From {
        char c;
        std::int32_t from;
        std::int32_t forward;
        std::int32_t backward;
    };
    // Forward from 1, 'a' is missed and gives the length 3; backward from 1 it is found at 0. A
    // start at or past the end comes back unchanged from the backward search, so 7 gives 7, and
    // the forward search hands back -2 as it is.
    for (const From row : {From {'a', 0, 0, 0}, From {'a', 1, 3, 0}, From {'b', 1, 1, 1}, From {'c', 1, 2, -1},
                           From {'c', 2, 2, 2}, From {'a', 3, 3, 3}, From {'a', 7, 3, 7}, From {'a', -2, -2, -1}}) {
        EXPECT_EQ(s.Search(row.c, row.from), row.forward) << row.c << " from " << row.from;
        EXPECT_EQ(s.SearchReverse(row.c, row.from), row.backward) << row.c << " from " << row.from;
    }
    // An index outside the text yields a pointer to a zero byte, so it can be dereferenced without
    // a range check first.
    EXPECT_EQ(*s[-1], 0);
    EXPECT_EQ(*s[3], 0);
    EXPECT_EQ(*s[1], 'b');
    CIDXString none;
    // With no text at all both directions give 0, so a backward result of 0 is not proof of a
    // match.
    EXPECT_EQ(none.Search('a', 0), 0);
    EXPECT_EQ(none.SearchReverse('a', -1), 0);
}

TEST(IndexStrings, CompareCountsTheLongerLength)
{
    CIDXString ab;
    ab.CopyString("ab");
    // The count of 3 goes past the two bytes held, and the result is -1 although both texts read
    // "ab". With a count of 2, "abc" and "abd" compare equal because the third byte is left out.
    EXPECT_EQ(ab.CompareString("ab", 3), -1);
    CIDXString abc;
    abc.CopyString("abc");
    EXPECT_GT(abc.CompareString("ab", 3), 0);
    EXPECT_EQ(abc.CompareString("abd", 2), 0);
}

TEST(IndexStrings, TrimsAndReplaces)
{
    CIDXString s;
    s.CopyString("a//");
    // One call takes off a single character, not the whole run, and returns the new length.
    EXPECT_EQ(s.TrimRight('/'), 2);
    EXPECT_EQ(textOf(s), "a/");

    s.CopyString("abcde");
    EXPECT_EQ(s.TrimMid(1, 2), 3);
    EXPECT_EQ(textOf(s), "ade");
    s.CopyString("abc");
    // A count that reaches past the end removes nothing and returns 0; it is not cut down to what
    // is there.
    EXPECT_EQ(s.TrimMid(0, 9), 0);
    EXPECT_EQ(textOf(s), "abc");

    s.CopyString("a/b/c");
    // The character forms return the index they changed, or -1 for a miss, while the text forms
    // below return the resulting length.
    EXPECT_EQ(s.ReplaceReverse('/', '#', -1), 3);
    EXPECT_EQ(textOf(s), "a/b#c");
    EXPECT_EQ(s.Replace('x', 'y', -1), -1);

    s.CopyString("abcdef");
    EXPECT_EQ(s.Replace("XY", 1), 6);
    EXPECT_EQ(textOf(s), "aXYdef");
    // Writing four characters at index 4 of a six-character text overwrites "ef" and extends the
    // text to 8.
    EXPECT_EQ(s.Replace("1234", 4), 8);
    EXPECT_EQ(textOf(s), "aXYd1234");

    s.CopyString("Path/ABC");
    s.StringLower();
    EXPECT_EQ(textOf(s), "path/abc");
}

TEST(IndexStrings, CopyAndCatKeepATerminatingNul)
{
    CIDXString s;
    EXPECT_EQ(s.CopyString("hello", 3), 3);
    EXPECT_EQ(textOf(s), "hel");
    EXPECT_EQ(s.Text()[3], 0);
    EXPECT_EQ(s.CatString("p!"), 5);
    EXPECT_STREQ(s.Text(), "help!");
    // A null source returns 0 but leaves the old text in place, so it does not work as a way to
    // clear the string.
    EXPECT_EQ(s.CopyString(static_cast<const char*>(nullptr)), 0);
    EXPECT_STREQ(s.Text(), "help!");
    // A shorter text keeps the block.
    const std::int32_t capacity = s.Capacity();
    s.CopyString("a");
    EXPECT_EQ(s.Capacity(), capacity);
}

TEST(IndexBuffer, GrowsInWholeStepsAboveTheLargestRequest)
{
    CIDXBuffer buffer;
    ASSERT_NE(buffer.AllocBuffer(18), nullptr);
    EXPECT_EQ(buffer.BlockSize(), 256u);
    EXPECT_EQ(buffer.Reserved(), 18u);
    ASSERT_NE(buffer.AllocBuffer(300), nullptr);
    // 530 is 18 + 2 x 256: one step above the earlier request of 18 gives 274, too little for 300,
    // so a second is added.
    EXPECT_EQ(buffer.BlockSize(), 530u);
    EXPECT_EQ(buffer.Reserved(), 300u);
    // A request for zero bytes gives the block up, so the null returned here is not an allocation
    // failure.
    EXPECT_EQ(buffer.AllocBuffer(0), nullptr);
    EXPECT_EQ(buffer.Data(), nullptr);
}

TEST(IndexBuffer, StoresTextsAndBytesWithAZeroBehind)
{
    CIDXBuffer buffer;
    buffer.StoreBuffer("a");
    buffer.StoreBuffer(",");
    // A byte is stored as its decimal digits, not as a raw value, and the return value is the
    // total number of bytes used.
    EXPECT_EQ(buffer.StoreBuffer(std::uint8_t(7)), 3u);
    EXPECT_EQ(std::string(buffer.Data(), 3), "a,7");
    EXPECT_EQ(buffer.Data()[3], 0);
    buffer.StoreBuffer(std::uint8_t(255));
    buffer.StoreBuffer(std::uint8_t(40));
    EXPECT_STREQ(buffer.Data(), "a,725540");
}

TEST(IndexBuffer, MadeBufferEndsInNulWhateverTheCallerFills)
{
    CIDXBuffer buffer;
    // The four bytes count as used at once, and the zero sits behind them at data[4], so filling
    // all four leaves the terminator intact.
    char* data = buffer.MakeBuffer(4);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, "abcd", 4);
    EXPECT_EQ(buffer.Used(), 4u);
    EXPECT_EQ(data[4], 0);
    EXPECT_STREQ(buffer.StartToken(","), "abcd");
    EXPECT_EQ(buffer.GetToken(","), nullptr);
}

TEST(IndexBuffer, TokensSkipRunsOfDelimiters)
{
    CIDXBuffer buffer;
    buffer.StoreBuffer("tag\n9/10,,0,name, with comma\nlast");
    std::vector<std::string> tokens;
    tokens.emplace_back(buffer.StartToken("\n"));
    // The delimiter set may change between calls. The comma calls step over the empty field
    // between "9/10" and "0", so field positions are not kept; switching to the newline then lets
    // the name keep its comma.
    for (const char* delimiters : {",", ",", "\n", "\n", "\n"}) {
        const char* token = buffer.GetToken(delimiters);
        tokens.emplace_back(token ? token : "<end>");
    }
    EXPECT_EQ(tokens, (std::vector<std::string> {"tag", "9/10", "0", "name, with comma", "last", "<end>"}));
    // Any character of the set delimits; only the NUL ends the text.
    CIDXBuffer mixed;
    mixed.StoreBuffer(",;a;,b;;");
    EXPECT_STREQ(mixed.StartToken(",;"), "a");
    EXPECT_STREQ(mixed.GetToken(";,"), "b");
    EXPECT_EQ(mixed.GetToken(";"), nullptr);
    EXPECT_EQ(mixed.GetToken(""), nullptr);
}

// Each buffer keeps its own reading position, unlike strtok with its single shared one, so two
// texts can be read in turn.
TEST(IndexBuffer, TwoBuffersTokenizeInterleaved)
{
    CIDXBuffer first;
    CIDXBuffer second;
    first.StoreBuffer("a,b,c");
    second.StoreBuffer("1,2,3");
    std::string order;
    order += first.StartToken(",");
    order += second.StartToken(",");
    order += first.GetToken(",");
    order += second.GetToken(",");
    order += first.GetToken(",");
    order += second.GetToken(",");
    EXPECT_EQ(order, "a1b2c3");
}

TEST(IndexStrings, StringReferencesRefuseBytesThatCannotBeText)
{
    // Texts with a NUL inside need the explicit length, or std::string would stop at it. In
    // nulLastOfSixteen the sixteenth byte is the literal's own terminator.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"embeddedNul", std::string("a\0b", 3)}, {"loneContinuation", "\x80"},
        {"overlong", "\xc0\xaf"}, {"surrogate", "\xed\xa0\x80"}, {"cut", "\xe2\x82"},
        // Past a run of plain ASCII, which is checked several bytes at a time.
        {"nulAfterAscii", std::string("/home/me/a\0b.jpg", 16)}, {"cutAfterAscii", "/home/me/Pictures/\xe2\x82"},
        {"continuationAfterAscii", "/home/me/\x80.jpg"},
        // In the last sixteen bytes, which are checked overlapping the run before.
        {"nulInTheLastSixteen", std::string("/home/me/Pictures/a\0.jpg", 24)},
        {"continuationLast", "/home/me/Pictures/IMG\x80"}, {"nulLastOfSixteen", std::string("/home/me/Pictu\0", 16)}};
    for (const auto& [name, bytes] : refused)
        EXPECT_EQ(IDXStringCreate(bytes.data(), bytes.size()), nullptr) << name;
    IDXStringRef euro = IDXStringCreate("\xe2\x82\xac", 3);
    ASSERT_NE(euro, nullptr);
    EXPECT_STREQ(IDXStringGetUTF8(euro), "\xe2\x82\xac");
    // The length counts bytes, not characters: one euro sign is 3.
    EXPECT_EQ(IDXStringGetLength(euro), 3u);
    IDXStringRelease(euro);
    const std::string path = "/home/me/Pictures/\xe2\x82\xac/IMG_0001.jpg";
    IDXStringRef mixed = IDXStringCreate(path.data(), path.size());
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(IDXStringGetUTF8(mixed), path);
    IDXStringRelease(mixed);
}

} // namespace
