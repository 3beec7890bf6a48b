// Page files without a scanner: quarter turns of the raw page and the free
// names pages get in a folder that already holds files.

#include "PageImage_p.h"
#include "PageWriter_p.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A 3 x 2 grey page whose samples are 1..6 in reading order:
//   1 2 3
//   4 5 6
RawPage numberedPage()
{
    RawPage page;
    page.width = 3;
    page.height = 2;
    page.channels = 1;
    page.bytesPerLine = 3;
    page.data = {1, 2, 3, 4, 5, 6};
    return page;
}

struct TurnCase {
    const char* name;
    int quarterTurns;
    int width;
    std::vector<std::uint8_t> samples;
};

class QuarterTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(QuarterTurns, PageTurnsClockwise)
{
    const RawPage turned = PageImage::rotated(numberedPage(), GetParam().quarterTurns);
    EXPECT_EQ(turned.width, GetParam().width);
    EXPECT_EQ(turned.bytesPerLine, GetParam().width);
    EXPECT_EQ(turned.data, GetParam().samples);
}

// The same turns of a colour page: every pixel keeps its three samples in
// their order (pixel s of the grey page becomes s, s + 10, s + 20).
TEST_P(QuarterTurns, ColourPageTurnsWholePixels)
{
    const RawPage grey = numberedPage();
    RawPage colour = grey;
    colour.channels = 3;
    colour.bytesPerLine = 3 * grey.width;
    colour.data.clear();
    for (const std::uint8_t sample : grey.data)
        colour.data.insert(colour.data.end(), {sample, std::uint8_t(sample + 10), std::uint8_t(sample + 20)});
    std::vector<std::uint8_t> expected;
    for (const std::uint8_t sample : GetParam().samples)
        expected.insert(expected.end(), {sample, std::uint8_t(sample + 10), std::uint8_t(sample + 20)});

    const RawPage turned = PageImage::rotated(colour, GetParam().quarterTurns);
    EXPECT_EQ(turned.width, GetParam().width);
    EXPECT_EQ(turned.bytesPerLine, 3 * GetParam().width);
    EXPECT_EQ(turned.data, expected);
}

INSTANTIATE_TEST_SUITE_P(PageImage, QuarterTurns,
    ::testing::Values(
        TurnCase{"none", 0, 3, {1, 2, 3, 4, 5, 6}},
        TurnCase{"quarter", 1, 2, {4, 1, 5, 2, 6, 3}},
        TurnCase{"half", 2, 3, {6, 5, 4, 3, 2, 1}},
        TurnCase{"threeQuarters", 3, 2, {3, 6, 2, 5, 1, 4}},
        TurnCase{"fiveIsOne", 5, 2, {4, 1, 5, 2, 6, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turning the page itself gives what a turned copy gives, whether the half
// turn is made in place or the page is one it leaves to the copy.
TEST(PageImage, TurnInPlaceMatchesTheTurnedCopy)
{
    const struct {
        const char* name;
        int width, height, channels, bits, padding, extra, quarterTurns;
    } rows[] = {
        {"grey half, odd pixels", 5, 3, 1, 8, 0, 0, 2},
        {"colour half, odd pixels", 5, 3, 3, 8, 0, 0, 2},
        {"colour half, even pixels", 4, 2, 3, 8, 0, 0, -2},
        {"one pixel", 1, 1, 3, 8, 0, 0, 2},
        {"padded rows", 5, 3, 3, 8, 2, 0, 2},
        {"data beyond the page", 5, 3, 1, 8, 0, 4, 2},
        {"quarter", 5, 3, 3, 8, 0, 0, 1},
        {"none", 5, 3, 3, 8, 0, 0, 4},
        {"black and white half", 10, 3, 1, 1, 0, 0, 2},
    };
    for (const auto& row : rows) {
        RawPage page;
        page.width = row.width;
        page.height = row.height;
        page.channels = row.channels;
        page.bits = row.bits;
        page.dpi = 300;
        page.bytesPerLine = (row.bits == 1 ? (row.width + 7) / 8 : row.width * row.channels) + row.padding;
        page.data.resize(std::size_t(page.bytesPerLine) * std::size_t(row.height) + std::size_t(row.extra));
        for (std::size_t i = 0; i < page.data.size(); ++i)
            page.data[i] = std::uint8_t(i * 37 + 11);
        const RawPage expected = PageImage::rotated(page, row.quarterTurns);
        PageImage::turn(page, row.quarterTurns);
        EXPECT_EQ(page.width, expected.width) << row.name;
        EXPECT_EQ(page.height, expected.height) << row.name;
        EXPECT_EQ(page.bytesPerLine, expected.bytesPerLine) << row.name;
        EXPECT_EQ(page.dpi, expected.dpi) << row.name;
        EXPECT_EQ(page.data, expected.data) << row.name;
    }
}

TEST(PageImage, BlackAndWhitePageTurnsWithItsPadding)
{
    // 10 x 2 pixels, 2 bytes per line: only the first pixel of row 0 is black.
    RawPage page;
    page.width = 10;
    page.height = 2;
    page.bits = 1;
    page.bytesPerLine = 2;
    page.data = {0x80, 0x00, 0x00, 0x00};
    const RawPage turned = PageImage::rotated(page, 1);
    ASSERT_EQ(turned.width, 2);
    ASSERT_EQ(turned.height, 10);
    EXPECT_EQ(turned.bytesPerLine, 1);
    ASSERT_EQ(turned.data.size(), 10u);
    // Turned clockwise the top-left pixel becomes the top-right one.
    EXPECT_EQ(turned.data[0], 0x40);
    for (std::size_t i = 1; i < turned.data.size(); ++i)
        EXPECT_EQ(turned.data[i], 0x00) << i;
}

class PageNames : public TempHome {};

TEST_F(PageNames, NumberIsSkippedWhenAnyPictureOrPdfHoldsIt)
{
    const QString folder = root() + QStringLiteral("/pages");
    QDir().mkpath(folder);
    writeTestFile(folder + QStringLiteral("/IMG_0001.pdf"), "earlier");
    writeTestFile(folder + QStringLiteral("/IMG_0002.TIF"), "other case: a different name");
    writeTestFile(folder + QStringLiteral("/IMG_0003.jpeg"), "earlier");
    PageWriter writer(folder, QStringLiteral("IMG"), 80);
    RawPage page = numberedPage();
    page.dpi = 300;
    StatusCode status = kNoErr;
    EXPECT_EQ(QFileInfo(writer.write(page, &status)).fileName(), QStringLiteral("IMG_0002.jpg"));
    EXPECT_EQ(QFileInfo(writer.write(page, &status)).fileName(), QStringLiteral("IMG_0004.jpg"));
    page.bits = 1;
    page.data = {0xA0, 0x40};
    page.bytesPerLine = 1;
    EXPECT_EQ(QFileInfo(writer.write(page, &status)).fileName(), QStringLiteral("IMG_0005.tif"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file left";
}

TEST_F(PageNames, WriteIntoAMissingFolderFailsWithACode)
{
    PageWriter writer(root() + QStringLiteral("/missing"), QStringLiteral("IMG"), 80);
    StatusCode status = kNoErr;
    EXPECT_TRUE(writer.write(numberedPage(), &status).isEmpty());
    EXPECT_EQ(status, kFnfErr);
}

// What the child reports when the system makes no volume of its own for it.
constexpr int kNoVolume = 77;

bool writeProcFile(const char* file, const std::string& text)
{
    std::FILE* out = std::fopen(file, "w");
    if (!out)
        return false;
    const bool written = std::fputs(text.c_str(), out) >= 0;
    return std::fclose(out) == 0 && written;
}

// Runs `body` in a child process that sees `folder` as a fresh tmpfs volume
// of `bytes`, mounted in a mount namespace of its own (in a user namespace
// of its own too where the user may not mount). The child's exit code, or
// -1 when the system lets no such volume be made.
int onSmallVolume(const QString& folder, std::size_t bytes, const std::function<int()>& body)
{
    const QByteArray where = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(kNoVolume);
            writeProcFile("/proc/self/setgroups", "deny");
            if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
                || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                ::_exit(kNoVolume);
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", where.constData(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(kNoVolume);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == kNoVolume ? -1 : WEXITSTATUS(status);
}

// A page the work folder's volume has no room for is told as a full disk,
// not as a page that could not be written for no reason; nothing is left.
struct FullVolumeCase {
    const char* name;
    bool bilevel;
};

class FullWorkFolder : public TempHome, public ::testing::WithParamInterface<FullVolumeCase> {};

TEST_P(FullWorkFolder, APageThatDoesNotFitSaysTheDiskIsFull)
{
    const QString folder = root() + QStringLiteral("/pages");
    ASSERT_TRUE(QDir().mkpath(folder));
    const bool bilevel = GetParam().bilevel;
    const int result = onSmallVolume(folder, 64 * 1024, [&] {
        // Noise, which no compression makes small.
        RawPage page;
        page.width = 1200;
        page.height = 1200;
        page.channels = bilevel ? 1 : 3;
        page.bits = bilevel ? 1 : 8;
        page.bytesPerLine = bilevel ? page.width / 8 : page.width * 3;
        page.dpi = 300;
        page.data.resize(std::size_t(page.bytesPerLine) * std::size_t(page.height));
        std::uint32_t seed = 12345;
        for (std::uint8_t& sample : page.data) {
            seed = seed * 1664525u + 1013904223u;
            sample = std::uint8_t(seed >> 24);
        }
        PageWriter writer(folder, QStringLiteral("IMG"), 90);
        StatusCode status = kNoErr;
        const QString written = writer.write(page, &status);
        if (!written.isEmpty())
            return 1;
        if (status != kDskFulErr) {
            std::fprintf(stderr, "status %d\n", int(status));
            return 2;
        }
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty() ? 0 : 3;
    });
    if (result == -1)
        GTEST_SKIP() << "no small volume can be mounted here";
    EXPECT_EQ(result, 0) << "1: written anyway, 2: not told as a full disk, 3: a file left behind";
}

INSTANTIATE_TEST_SUITE_P(PageWriter, FullWorkFolder,
    ::testing::Values(FullVolumeCase{"colourJpeg", false}, FullVolumeCase{"blackAndWhiteTiff", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
