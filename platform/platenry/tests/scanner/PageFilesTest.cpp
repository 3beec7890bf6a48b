// The page files a scan leaves: format by colour mode, size, resolution and
// turns, and which of them the temporary-page registry deletes.

#include "CPlatenry.h"
#include "VirtualScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <tiffio.h>

namespace {

struct PageFileCase {
    const char* name;
    int colorMode;
    int orientation;
    const char* suffix;
    int components;     // JPEG components; 0 for the TIFF
    int width;
    int height;
};

class PageFiles : public VirtualScannerTest, public ::testing::WithParamInterface<PageFileCase> {};

TEST_P(PageFiles, PageIsWrittenInTheFormatOfItsModeWithItsResolution)
{
    const PageFileCase& c = GetParam();
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 0, 150);
    scanner.SetColorMode(c.colorMode);
    scanner.SetSize(24, nullptr);
    scanner.SetCustomRect(20, 30, 60, 50);   // 40 x 20 mm: 236 x 118 pixels at 150 dpi
    scanner.SetOrientation(c.orientation);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    ASSERT_EQ(recorder.pagePaths().size(), 1u);
    const QString path = recorder.pagePaths().front();
    EXPECT_TRUE(path.endsWith(QLatin1String(c.suffix))) << path.toStdString();

    if (c.components > 0) {
        const JpegInfo info = readJpegInfo(path);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.components, c.components);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.xDensity, 150);
        return;
    }
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0, height = 0;
    uint16_t compression = 0, bits = 0, photometric = 0, unit = 0;
    float xResolution = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // The page holds text: some pixels must be black, most white.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    std::size_t black = 0;
    for (uint32_t y = 0; y < height; ++y) {
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
        for (std::uint8_t byte : row)
            black += static_cast<std::size_t>(__builtin_popcount(byte));
    }
    TIFFClose(tiff);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(static_cast<int>(width), c.width);
    EXPECT_EQ(static_cast<int>(height), c.height);
    EXPECT_FLOAT_EQ(xResolution, 150.0f);
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_GT(black, 0u);
    EXPECT_LT(black, static_cast<std::size_t>(width) * height / 2);
}

INSTANTIATE_TEST_SUITE_P(CPlatenry, PageFiles,
    ::testing::Values(
        PageFileCase{"colourAsJpeg", 0, 0, ".jpg", 3, 236, 118},
        PageFileCase{"greyAsJpeg", 1, 0, ".jpg", 1, 236, 118},
        PageFileCase{"blackAndWhiteAsGroup4Tiff", 2, 0, ".tif", 0, 236, 118},
        PageFileCase{"turnedColourPage", 0, 3, ".jpg", 3, 118, 236},
        PageFileCase{"turnedBlackAndWhitePage", 2, 1, ".tif", 0, 118, 236}),
    [](const auto& info) { return std::string(info.param.name); });

// Samples per pixel and bits per sample of a page file, from its header.
struct PageKind {
    int samples = 0;
    int bits = 0;
};

PageKind pageKind(const QString& path)
{
    if (path.endsWith(QLatin1String(".jpg"))) {
        const JpegInfo info = readJpegInfo(path);
        return info.ok ? PageKind {info.components, 8} : PageKind {};
    }
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return {};
    uint16_t samples = 0, bits = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFClose(tiff);
    return {samples, bits};
}

// Each document type scans in its own colour mode; an explicit colour mode
// set after the type still wins, and film never keeps a type's line art.
struct SheetModeCase {
    const char* name;
    int scanType;
    int sheetType;
    int colorModeAfter;     // -1: none
    int samples;
    int bits;
};

class SheetTypeMode : public VirtualScannerTest, public ::testing::WithParamInterface<SheetModeCase> {};

TEST_P(SheetTypeMode, PageFileHasTheColourModeOfTheSheetType)
{
    const SheetModeCase& c = GetParam();
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 0);
    // A black-and-white document first, so a type that keeps the old mode shows.
    scanner.SetManuscriptType(2);
    scanner.SetScanType(c.scanType);
    scanner.SetManuscriptType(c.sheetType);
    if (c.colorModeAfter >= 0)
        scanner.SetColorMode(c.colorModeAfter);
    scanner.SetSize(24, nullptr);
    scanner.SetCustomRect(20, 30, 60, 50);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    ASSERT_FALSE(recorder.pagePaths().empty());
    for (const QString& path : recorder.pagePaths()) {
        const PageKind kind = pageKind(path);
        EXPECT_EQ(kind.samples, c.samples) << path.toStdString();
        EXPECT_EQ(kind.bits, c.bits) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(CPlatenry, SheetTypeMode,
    ::testing::Values(
        SheetModeCase{"platenColourDocument", 0, 0, -1, 3, 8},
        SheetModeCase{"platenColourPhoto", 0, 1, -1, 3, 8},
        SheetModeCase{"platenBlackAndWhiteDocument", 0, 2, -1, 1, 1},
        SheetModeCase{"platenBlackAndWhitePhoto", 0, 3, -1, 1, 8},
        SheetModeCase{"platenMagazine", 0, 4, -1, 3, 8},
        SheetModeCase{"platenText", 0, 5, -1, 1, 8},
        SheetModeCase{"feederColourOneSide", 1, 0, -1, 3, 8},
        SheetModeCase{"feederTextOneSide", 1, 5, -1, 1, 8},
        SheetModeCase{"feederBlackAndWhiteBothSides", 1, 7, -1, 1, 1},
        SheetModeCase{"feederTextBothSides", 1, 8, -1, 1, 8},
        SheetModeCase{"film", 2, 2, -1, 3, 8},
        SheetModeCase{"colourModeSetAfterwardsWins", 0, 2, 1, 1, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Mean darkness of a band of rows, 0 white .. 255 black.
double darkness(const QImage& image, double fromFraction, double toFraction)
{
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(image.height() * fromFraction); y < static_cast<int>(image.height() * toFraction); ++y) {
        for (int x = 0; x < image.width(); ++x, ++count)
            sum += 255 - qGray(image.pixel(x, y));
    }
    return count ? sum / count : 0;
}

struct FeederTurnCase {
    const char* name;
    bool deviceSaysUpright;     // the shipped device; else one that delivers pages as fed
    int orientation;            // quarter turns asked for every page
    int rearTurns;              // and further for back sides
    bool sideways;              // pages come out landscape
    bool backTitleAtTop;
};

// The turns asked for are those of a device that delivers its pages as
// fed; a device that says it turns them itself gets none.
class FeederTurns : public VirtualScannerTest, public ::testing::WithParamInterface<FeederTurnCase> {};

TEST_P(FeederTurns, OnlyPagesDeliveredAsFedAreTurned)
{
    const FeederTurnCase& c = GetParam();
    if (!c.deviceSaysUpright)
        writeConfig("device mfp-a4\n  platen A4\n  feeder duplex\n  upright-pages no\n  resolutions 75 150\n"
                    "  feeder-stack pages/feeder\n");
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    scanner.SetDuplex(1);
    scanner.SetOrientation(c.orientation);
    scanner.SetRotateRearImage(c.rearTurns);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    ASSERT_EQ(recorder.pagePaths().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const QImage page(recorder.pagePaths()[i]);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.width() > page.height(), c.sideways) << "page " << i + 1;
        if (c.sideways)
            continue;
        // The sheet's title is printed at its top edge; the lower part of
        // the feeder's length is empty.
        const bool titleAtTop = darkness(page, 0, 0.15) > darkness(page, 0.85, 1.0);
        EXPECT_EQ(titleAtTop, i % 2 == 0 || c.backTitleAtTop) << "page " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(CPlatenry, FeederTurns,
    ::testing::Values(
        FeederTurnCase{"asFed", false, 0, 0, false, true},
        FeederTurnCase{"asFedBacksHalfTurned", false, 0, 2, false, false},
        FeederTurnCase{"asFedSideways", false, 3, 0, true, true},
        FeederTurnCase{"uprightBacksLeftAlone", true, 0, 2, false, true},
        FeederTurnCase{"uprightSidewaysFeedLeftAlone", true, 3, 2, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualScannerTest, ClearingTemporaryPagesDeletesOnlyRegisteredPagesInTheWorkFolder)
{
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    scanner.CloseScanner();
    const std::vector<QString> pages = recorder.pagePaths();
    ASSERT_GE(pages.size(), 3u);

    const QString outside = path(QStringLiteral("elsewhere/keep.jpg"));
    writeTestFile(outside, "not ours");
    const QString link = pageFolder() + QStringLiteral("/link-to-elsewhere.jpg");
    ASSERT_TRUE(QFile::link(outside, link));
    scanner.AddVXSTemporaryFileAtPath(pages[0]);
    scanner.AddVXSTemporaryFileAtPath(pages[2]);
    scanner.AddVXSTemporaryFileAtPath(outside);
    scanner.AddVXSTemporaryFileAtPath(link);
    EXPECT_EQ(scanner.ClearVXSTemproraryFolder(), 0);

    EXPECT_FALSE(QFileInfo::exists(pages[0]));
    EXPECT_TRUE(QFileInfo::exists(pages[1])) << "not registered";
    EXPECT_FALSE(QFileInfo::exists(pages[2]));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "outside the work folder";
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "a link in the work folder is removed";
    EXPECT_TRUE(QFileInfo::exists(outside)) << "but never followed";

    // The list was emptied: a page registered again later is the only one cleared.
    scanner.AddVXSTemporaryFileAtPath(pages[1]);
    scanner.ClearVXSTemproraryFolder();
    EXPECT_FALSE(QFileInfo::exists(pages[1]));
    EXPECT_TRUE(QFileInfo::exists(pages[3]));
}

} // namespace
