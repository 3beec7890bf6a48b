// The size of a scanned page: an automatic size code lets the virtual device
// find the document's size (a stack or platen picture at the resolution its
// file records, clipped to the scan area); a fixed size spreads the picture
// over the platen's sheet and cuts the chosen size from it.

#include "CPlatenry.h"
#include "VirtualScanner.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QtEndian>

#include <ostream>

namespace {

struct SheetSizeCase {
    const char* name;
    int scanType;       // 0 platen, 1 feeder
    const char* file;   // the picture, in the stack or on the platen
    int width;          // its pixels
    int height;
    int dpi;            // recorded in the file; 0 none
    int sizeCode;       // 0 and 25 automatic, 9 A4
    int pageWidth;      // the page at 150 dpi
    int pageHeight;
};

void PrintTo(const SheetSizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SheetSize : public VirtualScannerTest, public ::testing::WithParamInterface<SheetSizeCase> {};

// A PNG file without its pHYs chunk: Qt records a resolution in every file.
QByteArray withoutResolution(const QByteArray& png)
{
    QByteArray out = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
        const qsizetype chunk = 12 + length;
        if (png.mid(at + 4, 4) != "pHYs")
            out += png.mid(at, chunk);
        at += chunk;
    }
    return out;
}

// Quarters of four colours: the page's corners show how the picture lies.
QImage quarteredPicture(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QColor quarters[] = {Qt::red, Qt::blue, Qt::green, Qt::black};
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = quarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)].rgb();
    }
    if (dpi > 0) {
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    return image;
}

TEST_P(SheetSize, PageHasTheDocumentsSizeOnlyWhenTheSizeIsAutomatic)
{
    const SheetSizeCase& c = GetParam();
    const QString stack = home() + QStringLiteral("/stack");
    ASSERT_TRUE(QDir().mkpath(stack));
    const QString picture = stack + QLatin1Char('/') + QLatin1String(c.file);
    const QImage image = quarteredPicture(c.width, c.height, c.dpi);
    if (c.dpi > 0) {
        ASSERT_TRUE(image.save(picture));
    } else {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        writeTestFile(picture, withoutResolution(buffer.data()));
    }
    const QByteArray where = c.scanType == 0 ? "  platen-image " + picture.toUtf8() : "  feeder-stack " + stack.toUtf8();
    writeConfig("device sheets\n  platen A4\n  feeder simplex\n  resolutions 75 150 300\n" + where + "\n");

    CPlatenry scanner;
    prepare(scanner, "tessaro:sheets", c.scanType, 150);
    scanner.SetSize(c.sizeCode, nullptr);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    ASSERT_EQ(recorder.pagePaths().size(), 1u);
    const QImage page(recorder.pagePaths().front());
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), c.pageWidth);
    EXPECT_EQ(page.height(), c.pageHeight);
    // The top-left corner is the picture's; the bottom-right one is the
    // picture's last quarter, never the lid beyond a sheet.
    EXPECT_GT(QColor(page.pixel(2, 2)).red(), 200);
    EXPECT_LT(QColor(page.pixel(page.width() - 3, page.height() - 3)).lightness(), 60);
}

INSTANTIATE_TEST_SUITE_P(CPlatenry, SheetSize,
    ::testing::Values(
        // 55 x 91 mm at 300 dpi.
        SheetSizeCase{"cardAutomatic", 1, "card.jpg", 650, 1076, 300, 25, 325, 538},
        SheetSizeCase{"cardOnA4", 1, "card.jpg", 650, 1076, 300, 9, 1240, 1754},
        SheetSizeCase{"cardOnThePlatenAutomatic", 0, "card.png", 650, 1076, 300, 0, 325, 538},
        // A4 is 210 x 297 mm, found or chosen.
        SheetSizeCase{"a4Automatic", 1, "a4.png", 2480, 3508, 300, 25, 1240, 1754},
        SheetSizeCase{"a4OnA4", 1, "a4.png", 2480, 3508, 300, 9, 1240, 1754},
        // 304.8 x 508 mm: the feeder's 215.9 x 355.6 mm is all it scans.
        SheetSizeCase{"largerThanTheFeederAutomatic", 1, "large.png", 1200, 2000, 100, 25, 1275, 2100},
        // Without a resolution the picture covers a whole A4 sheet.
        SheetSizeCase{"withoutResolutionAutomatic", 1, "photo.png", 512, 512, 0, 25, 1240, 1754},
        SheetSizeCase{"withoutResolutionOnA4", 1, "photo.png", 512, 512, 0, 9, 1240, 1754}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
