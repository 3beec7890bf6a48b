// Pictures loaded for scene detection: 24-bit bottom-up BGR rows padded to
// 4 bytes, reduced to at most 4,096 pixels a side with their physical size
// kept, and files that declare more pixels than the budget refused.

#include "MFPConvertImageForSHWM.h"

#include "SceneSet.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "WarningCapture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using ConvertImage = TempHome;

struct Loaded {
    bool ok = false;
    IDXDSDATA data {};
    ~Loaded() { std::free(data.pixels); }
};

constexpr double kMetresPerInch = 0.0254;

QString save(const QString& file, const QImage& image, int dpi)
{
    QImage copy = image;
    if (dpi > 0) {
        copy.setDotsPerMeterX(int(dpi / kMetresPerInch + 0.5));
        copy.setDotsPerMeterY(int(dpi / kMetresPerInch + 0.5));
    }
    EXPECT_TRUE(copy.save(file));
    return file;
}

QImage filled(int width, int height, QImage::Format format, QRgb colour)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

struct SizeCase {
    const char* name;
    int width;
    int height;
    int dpi;           // written into a JPEG file; 0: a PPM file, which has no resolution
    int outWidth;
    int outHeight;
    int outDpi;
};

class ConvertImageSizes : public TempHome, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ConvertImageSizes, LongerSideAtMost4096AtTheSamePhysicalSize)
{
    const SizeCase& c = GetParam();
    const QString file = save(path(QLatin1String(c.name) + QLatin1String(c.dpi ? ".jpg" : ".ppm")),
        filled(c.width, c.height, QImage::Format_RGB32, qRgb(10, 20, 30)), c.dpi);
    IDXDSDATA data {};
    data.imageType = 13;
    ASSERT_TRUE(MFPConvertImageForSHWM::loadImageForIDX(file, &data));
    EXPECT_EQ(data.width, c.outWidth);
    EXPECT_EQ(data.height, c.outHeight);
    EXPECT_EQ(data.dpi, c.outDpi);
    EXPECT_EQ(data.bitsPerPixel, 24);
    EXPECT_EQ(data.rowBytes, (c.outWidth * 3 + 3) / 4 * 4);
    EXPECT_EQ(data.imageType, 13);
    std::free(data.pixels);
}

INSTANTIATE_TEST_SUITE_P(Wrapper, ConvertImageSizes,
    ::testing::Values(SizeCase {"wideAt300", 6000, 3000, 300, 4096, 2048, 204},
        SizeCase {"exactly4096", 4096, 4096, 150, 4096, 4096, 150},
        SizeCase {"oneOver", 4097, 10, 600, 4096, 9, 599},
        SizeCase {"noResolution", 40, 30, 0, 40, 30, 72}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertImage, RowsRunBottomUpInBlueGreenRedWithZeroPadding)
{
    // Width 5: 15 bytes of pixels and one zero byte in each 16-byte row.
    QImage image(5, 2, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 128));
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 1, qRgba(1, 2, 3, 255));
    const QString file = save(path(QStringLiteral("two-rows.png")), image, 0);
    Loaded loaded;
    loaded.ok = MFPConvertImageForSHWM::loadImageForIDX(file, &loaded.data);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.data.rowBytes, 16);
    const std::uint8_t* bottom = loaded.data.pixels;
    const std::uint8_t* top = loaded.data.pixels + 16;
    EXPECT_EQ(std::vector<int>(bottom, bottom + 3), (std::vector<int> {3, 2, 1}));
    EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int> {50, 100, 200}));
    EXPECT_EQ(bottom[15], 0);
    EXPECT_EQ(top[15], 0);
}

TEST_F(ConvertImage, GreyPicturesBecomeThreeEqualChannels)
{
    const QString file = save(path(QStringLiteral("grey.png")), filled(4, 4, QImage::Format_Grayscale8, qRgb(90, 90, 90)), 0);
    Loaded loaded;
    ASSERT_TRUE(MFPConvertImageForSHWM::loadImageForIDX(file, &loaded.data));
    EXPECT_EQ(std::vector<int>(loaded.data.pixels, loaded.data.pixels + 3), (std::vector<int> {90, 90, 90}));
    EXPECT_EQ(loaded.data.rowBytes, 12);
}

TEST_F(ConvertImage, RefusalsLeaveTheRecordAlone)
{
    // A 54-byte bitmap header claiming 60000 x 60000 pixels and no pixel data.
    static constexpr unsigned char kHuge[54] = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
        0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0, 1, 0, 24, 0};
    static_assert(sizeof kHuge == 54);
    const QString huge = path(QStringLiteral("claims-60000x60000.bmp"));
    writeTestFile(huge, QByteArray(reinterpret_cast<const char*>(kHuge), sizeof kHuge));
    const QString broken = path(QStringLiteral("not-an-image.jpg"));
    writeTestFile(broken, "hello");
    for (const QString& file : {huge, broken, path(QStringLiteral("missing.png"))}) {
        IDXDSDATA data {};
        data.width = 7;
        EXPECT_FALSE(MFPConvertImageForSHWM::loadImageForIDX(file, &data)) << qPrintable(file);
        EXPECT_EQ(data.pixels, nullptr);
        EXPECT_EQ(data.width, 7);
    }
    EXPECT_FALSE(MFPConvertImageForSHWM::loadImageForIDX(broken, nullptr));
}

// Every kind of picture file the importer reads reaches detection with its
// pixels and its resolution: TIFF as scanners and cameras write it (8 and 16
// bits a sample, grey, black and white in Group 4, LZW and Deflate), PICT,
// PNG and JPEG. Before, only the kinds Qt's own readers know were read, and
// every TIFF and PICT stayed unclassified.
struct KindCase {
    const char* name;
    SceneSet::Format format;
    int dpi;
};

class ConvertImageKinds : public TempHome, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ConvertImageKinds, PixelsAndResolutionAreRead)
{
    const KindCase& c = GetParam();
    // A white page with a black bar across its upper third.
    QImage page(300, 200, QImage::Format_RGB888);
    page.fill(Qt::white);
    for (int y = 60; y < 80; ++y)
        for (int x = 0; x < 300; ++x)
            page.setPixel(x, y, qRgb(0, 0, 0));
    SceneSet::Sample sample {QString::fromLatin1(c.name), SceneSet::Kind::A4, page, c.dpi, c.format, false, {}};
    const QString file = SceneSet::write(sample, path(QStringLiteral("kinds")));
    ASSERT_FALSE(file.isEmpty());
    Loaded loaded;
    ASSERT_TRUE(MFPConvertImageForSHWM::loadImageForIDX(file, &loaded.data)) << qPrintable(file);
    EXPECT_EQ(loaded.data.width, 300);
    EXPECT_EQ(loaded.data.height, 200);
    EXPECT_EQ(loaded.data.dpi, c.dpi > 0 ? c.dpi : 72);
    // Bottom-up rows: the bar's row 70 from the top is stored as row 129.
    const auto at = [&](int row, int x) { return int(loaded.data.pixels[std::size_t(row) * loaded.data.rowBytes + 3 * x]); };
    EXPECT_LT(at(129, 150), 40);
    EXPECT_GT(at(10, 150), 215);
    EXPECT_GT(at(190, 150), 215);
}

INSTANTIATE_TEST_SUITE_P(Wrapper, ConvertImageKinds,
    ::testing::Values(KindCase {"tiffRgb", SceneSet::Format::TiffRgb, 300},
        KindCase {"tiffRgbLzw", SceneSet::Format::TiffRgbLzw, 200},
        KindCase {"tiffGreyDeflate", SceneSet::Format::TiffGrey, 150},
        KindCase {"tiffBilevelGroup4", SceneSet::Format::TiffBilevel, 600},
        KindCase {"tiffRgb16", SceneSet::Format::TiffRgb16, 400},
        KindCase {"tiffWithoutResolution", SceneSet::Format::TiffRgb, 0},
        KindCase {"png", SceneSet::Format::Png, 300},
        KindCase {"jpegWithoutResolution", SceneSet::Format::Jpeg, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertImage, PictFilesAreRead)
{
    const QString file = tessaroSourcePath("/platform/intakery/fuzz/corpus/pict_reader/direct32-unpacked.pct");
    Loaded loaded;
    ASSERT_TRUE(MFPConvertImageForSHWM::loadImageForIDX(file, &loaded.data));
    EXPECT_GT(loaded.data.width, 0);
    EXPECT_GT(loaded.data.height, 0);
    EXPECT_EQ(loaded.data.bitsPerPixel, 24);
}

TEST_F(ConvertImage, AnUnreadablePictureIsReportedOnce)
{
    const QString file = path(QStringLiteral("cut-short.tif"));
    writeTestFile(file, QByteArray("II*\0\x08\0\0\0\x01\0", 10));
    WarningCapture capture;
    IDXDSDATA data {};
    EXPECT_FALSE(MFPConvertImageForSHWM::loadImageForIDX(file, &data));
    EXPECT_EQ(data.pixels, nullptr);
    const QStringList warnings = capture.warnings().filter(QStringLiteral("cut-short.tif"));
    ASSERT_EQ(warnings.size(), 1) << qPrintable(capture.warnings().join(QLatin1Char('\n')));
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("cannot be read"))) << qPrintable(warnings.front());
}

} // namespace
