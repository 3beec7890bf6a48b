// Pages the document scan panel scans on the virtual multifunction scanner
// come out in the colour mode of their sheet type and turned as the settings
// ask of a device that delivers its pages as fed (this one does not say they
// arrive upright): a single-sided feeder type keeps every sheet as fed even
// though new records leave automatic duplex on for it; only a two-sided type
// turns its backs.
// Each sheet of the feeder stack is white with a black band along its top.

#include "BookPanelScene.h"

#include "ScriptedAlerts.h"
#include "VirtualScanner.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPopUpButton.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <tiffio.h>

#include <gtest/gtest.h>

namespace {

constexpr int kSheets = 4;

// Samples per pixel and bits per sample, from the page file's header.
struct PageKind {
    int samples = 0;
    int bits = 0;
};

PageKind pageKind(const QString& path)
{
    if (path.endsWith(QLatin1String(".jpg")))
        return {readJpegInfo(path).components, 8};
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return {};
    uint16_t samples = 0, bits = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFClose(tiff);
    return {samples, bits};
}

// True when the page's top tenth is darker than its bottom tenth.
bool bandAtTop(const QString& path)
{
    const QImage page(path);
    const auto darkness = [&](int from, int to) {
        double sum = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < page.width(); ++x)
                sum += 255 - qGray(page.pixel(x, y));
        }
        return sum;
    };
    const int tenth = page.height() / 10;
    return darkness(0, tenth) > darkness(page.height() - tenth, page.height());
}

struct PageCase {
    const char* name;
    std::int32_t mode;          // 0 platen, 1 feeder
    std::int64_t sheetType;
    int pages;
    int samples;
    int bits;
    bool backsTurned;           // odd pages upside down
};

class BookPageKinds : public VirtualScannerTest, public testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        const QString stack = path(QStringLiteral("stack"));
        QDir().mkpath(stack);
        for (int i = 0; i < kSheets; ++i) {
            QImage sheet(60, 85, QImage::Format_RGB32);
            sheet.fill(Qt::white);
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < sheet.width(); ++x)
                    sheet.setPixel(x, y, qRgb(0, 0, 0));
            }
            ASSERT_TRUE(sheet.save(QStringLiteral("%1/%2.png").arg(stack).arg(i + 1)));
        }
        writeConfig("device mfp-a4\n  platen A4\n  feeder duplex\n  resolutions 75 150\n  feeder-stack "
                    + stack.toUtf8() + "\n");
    }
    void TearDown() override
    {
        mfpMessageDlgDelegate::releaseMessageDlg();
        VirtualScannerTest::TearDown();
    }
};

TEST_P(BookPageKinds, PagesHaveTheModeOfTheirTypeAndOnlyBackSidesAreTurned)
{
    const PageCase& c = GetParam();
    ScriptedAlerts::install();
    mfpPopUpButton sortPopUp;
    BookPanelScene scene;
    mfpPicViewControl_BOOK& panel = *scene.panel;
    mfpPicViewControl_BOOK::Views views;
    views.sortPopUp = &sortPopUp;
    panel.setViews(views);
    panel.mModeStart(c.mode);
    ScanPref& pref = *panel.mGetScanPrefPtr();
    pref.sheetType = c.sheetType;
    ScanTypeInfo& type = scene.type(c.sheetType);
    type.nowADFAuto = 1;   // as new records leave it for every feeder type
    type.bindDirection = 0;
    type.numResolusions = 2;
    type.resolution = 75;
    type.numSizes = -1;
    type.numSizes_ADFAuto = -1;
    type.directionDetection = 0;
    type.tiltCorrection = 0;

    panel.mAct_ScanStart();
    ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); }));

    Rosterkeep* roster = mfpPicViewControlScan::sharedRoster();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->numOfItems(), c.pages);
    for (int i = 0; i < c.pages; ++i) {
        const QString page = roster->path(i, true);
        const PageKind kind = pageKind(page);
        EXPECT_EQ(kind.samples, c.samples) << page.toStdString();
        EXPECT_EQ(kind.bits, c.bits) << page.toStdString();
        if (c.mode == 1 && kind.bits == 8) {
            EXPECT_EQ(bandAtTop(page), !(c.backsTurned && i % 2 == 1)) << "page " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panel, BookPageKinds,
    testing::Values(
        PageCase {"platenColourDocument", 0, 0, 1, 3, 8, false},
        PageCase {"platenBlackAndWhiteDocument", 0, 2, 1, 1, 1, false},
        PageCase {"platenBlackAndWhitePhoto", 0, 3, 1, 1, 8, false},
        PageCase {"platenText", 0, 5, 1, 1, 8, false},
        PageCase {"feederColourOneSide", 1, 0, kSheets, 3, 8, false},
        PageCase {"feederTextOneSide", 1, 5, kSheets, 1, 8, false},
        PageCase {"feederColourBothSides", 1, 6, kSheets, 3, 8, true},
        PageCase {"feederTextBothSides", 1, 8, kSheets, 1, 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
