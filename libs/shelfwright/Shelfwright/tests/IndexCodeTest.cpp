// Index codes and paths: the conversions both ways, their refusals, and
// which paths an index text may bring in.

#include "IndexCode_p.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(IndexCodes, CodeToPathAndBack)
{
    struct Case {
        std::int32_t code;
        IDXRESULT result;
        const char* path;
        std::int32_t back;
    };
    // A code is four two-digit groups, and the path ends at the first zero group. 2090000 is 02 09
    // 00 00, hence "2/9"; 1000100 is 01 00 01 00, hence "1", which converts back to 1000000. The
    // root is -1, written ".".
    const Case cases[] = {
        {1010000, 0, "1/1", 1010000},
        {2090000, 0, "2/9", 2090000},
        {9100000, 0, "9/10", 9100000},
        {99999999, 0, "99/99/99/99", 99999999},
        {-1, 0, ".", -1},
        {1000100, 0, "1", 1000000},
        {999999, kIDXBadArgument, "untouched", 0},
        {0, kIDXBadArgument, "untouched", 0},
        {100000000, kIDXBadArgument, "untouched", 0},
    };
    for (const Case& c : cases) {
        CIDXString path;
        // The text set beforehand proves that a refused code leaves the caller's path alone.
        path.CopyString("untouched");
        EXPECT_EQ(ConvertINTToPath(path, c.code), c.result) << c.code;
        EXPECT_STREQ(path.Text(), c.path) << c.code;
        if (c.result == kIDXNoErr) {
            std::int32_t back = 0;
            EXPECT_EQ(ConvertPathToINT(back, path), kIDXNoErr);
            EXPECT_EQ(back, c.back) << c.code;
        }
    }
    CIDXString path;
    // Two digits on each of the four levels fill the code completely: 12, 34, 56 and 78 give
    // 12345678.
    path.CopyString("12/34/56/78");
    std::int32_t code = 0;
    ConvertPathToINT(code, path);
    EXPECT_EQ(code, 12345678);
}

// The fixed-block conversion writes the digit-group path of the general
// string conversion: every first level, and the levels around the zero that
// ends a path and the change from one digit to two.
TEST(IndexCodes, FixedBlockPathIsTheDigitGroupPath)
{
    // The lambda returns nothing because ASSERT_EQ needs a void function; a failure there leaves
    // only this call, and the loops go on.
    const auto expectSame = [](std::int32_t code) {
        CIDXString groups;
        groups.SetIntValue(code, 2, '/');
        IndexPathText text;
        ASSERT_EQ(ConvertINTToPath(text, code), kIDXNoErr) << code;
        EXPECT_EQ(text.View(), std::string_view(groups.Text())) << code;
    };
    const int levels[] = {0, 1, 9, 10, 11, 99};
    for (int first = 1; first <= 99; ++first) {
        for (const int second : levels) {
            for (const int third : levels) {
                for (const int fourth : levels)
                    expectSame(first * 1000000 + second * 10000 + third * 100 + fourth);
            }
        }
    }
    // The step is no multiple of 100, so the lower groups change from sample to sample: 1009973 is
    // 01 00 99 73 and must still give "1".
    for (std::int32_t code = kMinIndexCode; code <= kMaxIndexCode; code += 9973)
        expectSame(code);
    IndexPathText text;
    // Bytes and length are both set beforehand, so a refusal that touched either one would change
    // the view.
    text.bytes[0] = 'x';
    text.length = 1;
    for (const std::int32_t code : {0, kMinIndexCode - 1, kMaxIndexCode + 1, -2}) {
        EXPECT_EQ(ConvertINTToPath(text, code), kIDXBadArgument) << code;
        EXPECT_EQ(text.View(), "x") << code;
    }
}

TEST(IndexCodes, PathsAnIndexTextMayBring)
{
    // A stored path has one to four steps, each from 1 to 99 without a leading zero. The root "."
    // is refused here, although the conversion above accepts it.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"9/10", true}, {"99/99/99/99", true}, {"2/4", true},
        {"1/2/3/4/5", false}, {"100", false}, {"09", false}, {"9/0", false}, {"0", false},
        {"9/", false}, {"/9", false}, {"9//1", false}, {"", false}, {".", false}, {"9/1a", false},
        {" 9", false},
    };
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ(IsStoredIndexPath(path), accepted) << '"' << path << '"';
}

} // namespace
