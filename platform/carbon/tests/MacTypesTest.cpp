/*
 * Pins down three conversions: four-character codes to and from text, QString to the byte-limited
 * Str255, and errno values to status codes. The first two are plain tests, partly settled at
 * compile time; the third runs ErrnoStatus once for each row of its table.
 */
#include "MacTypes.h"
#include "StatusCode.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

TEST(FourCharCodes, MatchTheClassicMultiCharacterValues)
{
    // The first character lands in the highest byte: S is 0x53, 8 is 0x38 and each 0 is 0x30.
    static_assert(fourcc("S800") == 0x53383030u);
    static_assert(fourcc("PDF ") == 0x50444620u);
    EXPECT_EQ(fourccText(fourcc("MSIT")), QStringLiteral("MSIT"));
    FourCharCode code = 0;
    EXPECT_TRUE(fourccFromText(QStringLiteral("OSIT"), &code));
    EXPECT_EQ(code, fourcc("OSIT"));
    EXPECT_FALSE(fourccFromText(QStringLiteral("PDF"), &code)) << "three bytes are not a code";
    EXPECT_FALSE(fourccFromText(QStringLiteral("PDF€"), &code)) << "a non-Latin-1 text is not a code";
}

TEST(Str255Strings, HoldAtMost255BytesOfUtf8)
{
    Str255 text;
    EXPECT_TRUE(text.assign(QString(255, QLatin1Char('a'))));
    EXPECT_EQ(text.length(), 255u);
    EXPECT_FALSE(text.assign(QString(256, QLatin1Char('b'))));
    EXPECT_EQ(text.toString(), QString(255, QLatin1Char('a'))) << "a refused assignment leaves the string unchanged";
    // 128 two-byte characters are 256 bytes: refused although only 128 characters.
    EXPECT_FALSE(text.assign(QString(128, QChar(0xE9))));
    EXPECT_TRUE(text.assign(QStringLiteral("Scanner ä")));
    EXPECT_EQ(text.toString(), QStringLiteral("Scanner ä"));
    // Nine characters, but ä takes two bytes in UTF-8, so the length is 10.
    EXPECT_EQ(text.length(), 10u);
}

struct ErrnoCase {
    const char* name;
    int error;
    StatusCode status;
};

class ErrnoStatus : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoStatus, MapsToTheCodeTheAlertsKnow)
{
    EXPECT_EQ(statusFromErrno(GetParam().error), GetParam().status);
}

// ENOSPC and EDQUOT share -34, so a status cannot be turned back into one errno. The last row
// takes an error without a code of its own, which ends up as -36.
INSTANTIATE_TEST_SUITE_P(Carbon, ErrnoStatus,
    ::testing::Values(
        ErrnoCase{"diskFull", ENOSPC, -34},
        ErrnoCase{"quota", EDQUOT, -34},
        ErrnoCase{"nameTooLong", ENAMETOOLONG, -37},
        ErrnoCase{"notFound", ENOENT, -43},
        ErrnoCase{"readOnlyVolume", EROFS, -44},
        ErrnoCase{"exists", EEXIST, -48},
        ErrnoCase{"notPermitted", EPERM, -54},
        ErrnoCase{"noMemory", ENOMEM, -108},
        ErrnoCase{"accessDenied", EACCES, -5000},
        ErrnoCase{"unlistedIsIoError", EXDEV, -36}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
