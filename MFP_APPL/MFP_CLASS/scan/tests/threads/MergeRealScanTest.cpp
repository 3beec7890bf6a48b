// A two-part merge from the document scan panel on the virtual multifunction
// scanner: the device's platen shows the left and then the turned right half
// of a picture, the merge window leads through its four steps, and Next
// writes the merged picture into part 1's file, which reaches the grid under
// part 1's page id; after a swap the part scanned second comes first and its
// file takes the merged picture.

#include "BookPanelScene.h"
#include "mfpMergeWindowController.h"

#include "MFPGlobalRecord.h"
#include "MergeGeometry.h"
#include "OutputLimits.h"
#include "ScriptedAlerts.h"
#include "VirtualScanner.h"
#include "mfpMessageDlgDelegate.h"

#include <QImage>
#include <QImageReader>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sheet type 0 of the platen settings with A3 in two A4 parts.
constexpr std::int64_t kA3InTwoParts = 21;

// An A3 sheet lying across, each half an upright A4 page. The halves differ
// everywhere, so halves put together in the wrong order or turned the wrong
// way show.
QImage a3Picture()
{
    QImage picture(840, 594, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 839, y * 255 / 593, (x / 70 + y / 70) % 2 ? 200 : 40));
    return picture;
}

// Which half the user puts on the platen first and whether the parts are
// swapped in the aligning step.
struct MergeOrder {
    const char* name;
    bool rightHalfFirst;
};

class MergeRealScan : public VirtualScannerTest, public ::testing::WithParamInterface<MergeOrder> {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        platenImage = path(QStringLiteral("platen.png"));
        writeConfig("device mfp-a4\n  platen A4\n  resolutions 75 150\n  platen-image "
                    + platenImage.toUtf8() + "\n");
        OutputLimits::setFreeBytesForTest([](const QString&) { return qint64(10'000'000'000); });
    }
    void TearDown() override
    {
        // Dialogs and windows must go before the application does.
        mfpPicViewControl_BOOK::releaseMergeWindow();
        mfpMessageDlgDelegate::releaseMessageDlg();
        OutputLimits::setFreeBytesForTest({});
        gMFPGlobal.mergeScanning = false;
        VirtualScannerTest::TearDown();
    }

    // What lies on the platen for the next part scan: A4 upright, one half
    // of the A3 sheet.
    void putOnPlaten(const QImage& half) { ASSERT_TRUE(half.save(platenImage, "PNG")); }

    QString platenImage;
};

TEST_P(MergeRealScan, TwoPartScansMergeIntoTheFixedPartsFileAndReachTheGrid)
{
    const MergeOrder order = GetParam();
    ScriptedAlerts::install();
    BookPanelScene scene;
    mfpPicViewControl_BOOK& panel = *scene.panel;
    mfpPicView* grid = scene.grid;
    scene.type().numSizes = 1;
    scene.type().sheetSize = 9;
    scene.type().sheetSize_Merge = kA3InTwoParts;
    scene.type().nowMerge = 1;
    const QImage sheet = a3Picture();
    // The user turns the sheet round for the half scanned second, which the
    // window turns back.
    const QTransform turned = QTransform().rotate(180);
    const QImage left = sheet.copy(0, 0, 420, 594);
    const QImage right = sheet.copy(420, 0, 420, 594);
    const QImage first = order.rightHalfFirst ? right : left;
    const QImage second = (order.rightHalfFirst ? left : right).transformed(turned);

    panel.mAct_ScanStart();
    mfpMergeWindowController* window = mfpPicViewControl_BOOK::mergeWindow();
    ASSERT_NE(window, nullptr) << "a merge size opens the merge window";
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(gMFPGlobal.mergeScanning);
    EXPECT_EQ(window->currentStep(), 0);

    const auto scanPart = [&](const QImage& half, int step) {
        putOnPlaten(half);
        window->scan();
        return waitUntil([&] { return window->currentStep() == step && !window->isScanning(); });
    };
    ASSERT_TRUE(scanPart(first, 1));
    EXPECT_EQ(grid->mGetNumOfItem(), 0) << "a part reached the grid";
    const QUrl part1 = window->fixedImageFileURL();
    ASSERT_TRUE(scanPart(second, 2));
    if (order.rightHalfFirst) {
        window->mAct_SwapImage();
        ASSERT_NE(window->fixedImageFileURL(), part1) << "the swap put the second part first";
    }
    const QUrl fixed = window->fixedImageFileURL();
    const QSize partPixels = QImageReader(fixed.toLocalFile()).size();
    ASSERT_TRUE(partPixels.isValid());

    window->next();
    ASSERT_EQ(window->currentStep(), 3);
    const QSize expected =
        MergeGeometry::mergedSize(partPixels, MergeGeometry::offset(window->part1Rect(), window->part2Rect()));
    window->next();
    ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning() && grid->mGetNumOfItem() == 1; }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(gMFPGlobal.mergeScanning);

    // The halves lie side by side with offset 0: twice a part's width.
    EXPECT_EQ(expected, QSize(2 * partPixels.width(), partPixels.height()));
    const QImage merged(fixed.toLocalFile());
    ASSERT_EQ(merged.size(), expected);
    const QImage source = sheet.scaled(merged.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 8; y < source.height() - 8; y += 9)
        for (int x = 8; x < source.width() - 8; x += 9)
            worst = std::max({worst, std::abs(qRed(merged.pixel(x, y)) - qRed(source.pixel(x, y))),
                              std::abs(qGreen(merged.pixel(x, y)) - qGreen(source.pixel(x, y)))});
    EXPECT_LE(worst, 40) << "the merged picture is not the sheet";
    EXPECT_EQ(mfpPicViewControlScan::sharedRoster()->path(0, true), fixed.toLocalFile());
}

INSTANTIATE_TEST_SUITE_P(, MergeRealScan,
                         ::testing::Values(MergeOrder {"leftHalfFirst", false}, MergeOrder {"rightHalfFirstThenSwapped", true}),
                         [](const ::testing::TestParamInfo<MergeOrder>& info) { return std::string(info.param.name); });

} // namespace
