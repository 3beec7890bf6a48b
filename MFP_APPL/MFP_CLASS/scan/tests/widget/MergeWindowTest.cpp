// The two-part merge window: the steps, back, swap, close and cancel, the
// free-space question, the merge into part 1's file and the hand-back, with
// a starter standing in for the document panel or the one-click engine.

#include "MFPMergeGuideView.h"
#include "TestPaths.h"
#include "MergeStarter.h"
#include "mfpMergeWindowController.h"
#include "mfpMergeWorkingView.h"

#include "Clock.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MergeGeometry.h"
#include "OutputLimits.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTransform>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stands for whoever opened the window. It has no scanner and no callback to give, so scan() gets
// as far as the prepare step and the cases bring in the part files themselves. What the window
// hands back is recorded for comparison.
class FakeStarter final : public MergeStarter {
public:
    CPlatenry* mergeScanner() override { return nullptr; }
    ScanCallbackProc mergeScanCallback() override { return nullptr; }
    void mergePrepareScan() override { ++prepared; }
    QString mergePageFolder() const override { return pageFolder; }
    std::int64_t mergeSheetType() const override { return 0; }
    void mergeSetScannedImage(const QImage& thumbnail, std::int32_t imageID, const QUrl& url) override
    {
        handedBack = true;
        thumbnailSize = thumbnail.size();
        handedBackID = imageID;
        handedBackURL = url;
    }
    // Codes are kept in order of arrival, so a missing or a doubled report shows. In the cases
    // below a finished merge reports 0 and a cancel reports 1.
    void mergeScanEnded(std::int32_t code) override { endCodes.push_back(code); }

    QString pageFolder;
    int prepared = 0;
    bool handedBack = false;
    QSize thumbnailSize;
    // Starts at -1, which differs from the ids 11 and 12 the cases deliver.
    std::int32_t handedBackID = -1;
    QUrl handedBackURL;
    std::vector<std::int32_t> endCodes;
};

// A picture whose left and right halves differ everywhere, so a merge that
// puts them together wrongly shows.
QImage sourcePicture()
{
    QImage picture(320, 200, QImage::Format_RGB32);
    // Red grows from left to right, green from top to bottom, and blue switches between 40 and 200
    // every 40 columns. At x = 160, where the right half begins, red is 160 * 255 / 319 = 127, so
    // the two halves cannot be taken for each other.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 199, (x / 40) % 2 ? 200 : 40));
    return picture;
}

// Runs the real window against the fake starter, a clock moved by hand and a made-up amount of
// free space. Parts come in through deliver(), so no case depends on a device or on real time.
class MergeWindow : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        // Cutting off the last two characters turns ".../pages/x" into ".../pages", a folder name
        // without a slash at the end; writePart adds the slash itself.
        starter.pageFolder = path(QStringLiteral("pages/x")).chopped(2);
        // 4 GiB lies well above the 850 MiB limit, so the free-space question stays away unless a
        // case sets its own figure.
        OutputLimits::setFreeBytesForTest([](const QString&) { return qint64(4) << 30; });
        // The window is expected to clear this flag when it finishes or is cancelled, so it has to
        // be set before the window is shown.
        gMFPGlobal.mergeScanning = true;
        window.mergePlatenry().setPicViewBookController(&starter);
        window.resize(760, 560);
        window.showWindow();
    }
    void TearDown() override
    {
        // Hidden rather than closed: closing asks a question once a part has been scanned, and no
        // answer is scripted at this point.
        window.hide();
        OutputLimits::setFreeBytesForTest({});
        gMFPGlobal.mergeScanning = false;
        TempHome::TearDown();
    }

    // A part file as the starter's callback delivers it.
    QUrl writePart(const QString& name, const QImage& picture)
    {
        const QString file = starter.pageFolder + QLatin1Char('/') + name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. Quality 95 still loses a little, so merged pixels are
        // compared with a tolerance.
        EXPECT_TRUE(picture.save(file, "JPEG", 95));
        return QUrl::fromLocalFile(file);
    }
    void deliver(const QUrl& url, std::int32_t id)
    {
        // The file and its id have to be set before the notification, which tells the window that
        // the part is there.
        window.mergePlatenry().setFileURL(url, id);
        window.mergePlatenry().postScanCompleteNotification();
        // The window takes input again one second after a part scan ends, so moving the clock by
        // 1000 ms leaves its buttons usable for the next step.
        clock.advance(1000);
    }
    // Both halves of the source picture delivered as part 1 and part 2. On a
    // model without scanner buttons whose platen origin is at the front, the
    // turned sheet's second half arrives upside down.
    void scanBothHalves()
    {
        // The source is 320 x 200, so each part is 160 x 200. Part 2 is saved turned by 180
        // degrees, which puts the source's pixel (160, 0) at (159, 199) in the file; the window
        // has to turn it back for the merge to match.
        const QImage source = sourcePicture();
        part1 = writePart(QStringLiteral("IMG_0001.jpg"), source.copy(0, 0, 160, 200));
        part2 = writePart(QStringLiteral("IMG_0002.jpg"),
                          source.copy(160, 0, 160, 200).transformed(QTransform().rotate(180)));
        // Different ids let a case see which part's id the merged page is given.
        deliver(part1, 11);
        deliver(part2, 12);
        // A failed ASSERT in a helper leaves only the helper, so the calling case would carry on
        // from the wrong step.
        ASSERT_EQ(window.currentStep(), 2);
    }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    FakeStarter starter;
    // Declared after the clock and the starter it works with, and therefore destroyed before them.
    mfpMergeWindowController window;
    QUrl part1;
    QUrl part2;
};

// The scanner pictures of the guide panels per model, each one drawn in
// the resources, as are the part numbers and the open-hand cursor.
TEST(MergeGuidePictures, EachModelGetsItsPairAndEveryPictureIsInTheResources)
{
    // One model, given by its button layout and platen origin, with the pair of picture names
    // expected for it.
    struct Case {
        const char* name;
        int buttonLayout;
        int originType;
        const char* left;   // nullptr: the panels keep what they showed
        const char* right;
    };
    // With layout 2 both origins tried give the MFP pair. With layouts 0 and 1 the origin decides:
    // 0 gives SFS_B, 2 gives SFS_A, 3 gives MFP, and 1 gives no pair at all.
    const Case cases[] = {
        {"NoButtonsFront", 2, 0, "MFP_1", "MFP_2"},
        {"NoButtonsLeftBack", 2, 1, "MFP_1", "MFP_2"},
        {"ButtonsOrigin0", 0, 0, "SFS_B_1", "SFS_B_2"},
        {"ButtonsOrigin2", 1, 2, "SFS_A_1", "SFS_A_2"},
        {"ButtonsOrigin3", 0, 3, "MFP_1", "MFP_2"},
        {"ButtonsOrigin1", 0, 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto names = MergeGeometry::guidePictures(c.buttonLayout, c.originType);
        // Both sides must agree: a pair exactly when the row names one. Rows without a pair then
        // leave the round before names is dereferenced.
        ASSERT_EQ(names.has_value(), c.left != nullptr);
        if (!names)
            continue;
        // STREQ compares the text; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(names->first, c.left);
        EXPECT_STREQ(names->second, c.right);
        EXPECT_FALSE(imageNamed(QLatin1String(names->first)).isNull());
        EXPECT_FALSE(imageNamed(QLatin1String(names->second)).isNull());
    }
    for (const char* name : {"MergeNumber_1", "MergeNumber_2"})
        EXPECT_FALSE(imageNamed(QLatin1String(name)).isNull()) << name;
    EXPECT_EQ(imageNamed(QStringLiteral("OpenHandCursor.tif")).size(), QSize(16, 16))
        << "the cursor's hot spot (8, 8) is its middle";
}

TEST_F(MergeWindow, TheFirstStepShowsPartOnesGuideAndAModelWithoutOwnPicturesKeepsThem)
{
    // No model: no scanner buttons.
    mfpMergeWorkingView& view = *window.workingView();
    // These names are there without any call to initScanGuide from the case, so they are what the
    // window sets up by itself.
    EXPECT_EQ(view.leftGuidePicture(), QStringLiteral("MFP_1"));
    EXPECT_EQ(view.rightGuidePicture(), QStringLiteral("MFP_2"));
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    // Saved to be looked at; the picture is not compared with anything, only the saving is
    // checked.
    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/merge-window-first-step.png")));
    // The left panel's scanner picture lies at a quarter of the working area.
    const QRectF area = window.workingArea();
    // Grabbed from the view, not the window, because toWidget gives positions in the view's own
    // coordinates.
    const QImage drawn = view.grab().toImage();
    // The centre lies at half the width, and taking off a quarter of the width leaves the middle
    // of the left panel at one quarter.
    const QPoint leftMiddle = view.toWidget(area).center().toPoint() - QPoint(int(area.width() / 4), 0);
    EXPECT_NE(drawn.pixelColor(leftMiddle + QPoint(0, 30)), QColor(0xB9, 0xB9, 0xB4)) << "no scanner picture drawn";

    // Layout 0 with origin 1 is the combination without a pair, so the names must stay as they
    // were. The call after it, layout 1 with origin 2, does change them, which shows that the view
    // follows this function.
    view.initScanGuide(0, 1);
    EXPECT_EQ(view.leftGuidePicture(), QStringLiteral("MFP_1"));
    view.initScanGuide(1, 2);
    EXPECT_EQ(view.leftGuidePicture(), QStringLiteral("SFS_A_1"));
}

TEST_F(MergeWindow, EachStepShowsTheGuidePanelOfThePartToScanWithItsOwnScanButton)
{
    mfpMergeWorkingView& view = *window.workingView();
    MFPMergeGuideView& left = *view.leftGuide();
    MFPMergeGuideView& right = *view.rightGuide();
    struct Shown {
        bool panel, picture, button;
    };
    // Checks the three states of one panel separately, since at step 0 part 2's panel is shown but
    // has neither picture nor button. isHidden is used so that the state of the parent widgets
    // does not matter.
    const auto expectShown = [](const MFPMergeGuideView& guide, Shown shown, const char* which) {
        SCOPED_TRACE(which);
        EXPECT_EQ(!guide.isHidden(), shown.panel);
        EXPECT_EQ(guide.scannerImgShown(), shown.picture);
        EXPECT_EQ(!guide.scanButton()->isHidden(), shown.button);
    };
    EXPECT_EQ(left.scanButton()->text(), LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_4")));
    EXPECT_EQ(left.scannerImgName(), QStringLiteral("MFP_1"));
    EXPECT_EQ(right.scannerImgName(), QStringLiteral("MFP_2"));

    SCOPED_TRACE("step 0");
    expectShown(left, {true, true, true}, "part 1");
    expectShown(right, {true, false, false}, "part 2");
    // scanButton() gives the button of the panel for the current step, so the pointer changes
    // between steps and must not be kept.
    EXPECT_EQ(window.scanButton(), left.scanButton());
    const QRectF area = view.toWidget(window.workingArea());
    // One pixel of tolerance covers the rounding from the area's fractional coordinates to whole
    // widget pixels.
    EXPECT_NEAR(left.geometry().center().x(), area.left() + area.width() / 4, 1) << "a quarter of the area";
    EXPECT_NEAR(right.geometry().center().x(), area.left() + area.width() * 3 / 4, 1);

    QTest::mouseClick(left.scanButton(), Qt::LeftButton);
    EXPECT_EQ(starter.prepared, 1) << "the panel's own Scan button scans part 1";
    EXPECT_FALSE(left.scanButton()->isEnabled()) << "no second scan while one runs";
    part1 = writePart(QStringLiteral("IMG_0001.jpg"), sourcePicture().copy(0, 0, 160, 200));
    deliver(part1, 11);
    ASSERT_EQ(window.currentStep(), 1);

    SCOPED_TRACE("step 1");
    expectShown(left, {false, false, false}, "part 1");
    expectShown(right, {true, true, true}, "part 2");
    EXPECT_EQ(window.scanButton(), right.scanButton());

    // Saved without the half turn that scanBothHalves applies; this case never merges, so only the
    // arrival of the part counts.
    part2 = writePart(QStringLiteral("IMG_0002.jpg"), sourcePicture().copy(160, 0, 160, 200));
    deliver(part2, 12);
    ASSERT_EQ(window.currentStep(), 2);
    SCOPED_TRACE("step 2");
    expectShown(left, {false, false, false}, "part 1");
    expectShown(right, {false, false, false}, "part 2");
}

TEST_F(MergeWindow, PartsLeadThroughTheStepsAndNextMergesIntoPartOnesFile)
{
    EXPECT_EQ(window.currentStep(), 0);
    EXPECT_FALSE(window.nextButton()->isEnabled());
    // Next is disabled until both parts are in; the first next() then goes from aligning (step 2)
    // to trimming (step 3), and the second starts the merge.
    scanBothHalves();
    EXPECT_TRUE(window.nextButton()->isEnabled());
    window.next();
    EXPECT_EQ(window.currentStep(), 3);
    window.next();
    // The results are read only after the clock has moved on; the cases that merge all advance it
    // by 100 ms first.
    clock.advance(100);

    const QImage merged(part1.toLocalFile());
    const QImage source = sourcePicture();
    ASSERT_EQ(merged.size(), source.size());
    // Takes the largest red or green difference over every seventh pixel in both directions. Blue
    // is left out, as it jumps by 160 at the stripe edges.
    int worst = 0;
    for (int y = 0; y < source.height(); y += 7)
        for (int x = 0; x < source.width(); x += 7)
            worst = std::max({worst, std::abs(qRed(merged.pixel(x, y)) - qRed(source.pixel(x, y))),
                              std::abs(qGreen(merged.pixel(x, y)) - qGreen(source.pixel(x, y)))});
    // 24 leaves room for two rounds of JPEG loss. Halves in the wrong order would differ by about
    // 127 in red, far above that.
    EXPECT_LE(worst, 24) << "the halves are not put back together";
    EXPECT_TRUE(starter.handedBack);
    EXPECT_EQ(starter.handedBackID, 11);
    EXPECT_EQ(starter.handedBackURL, part1);
    // The merged page is 320 pixels wide, so the starter must have been given a reduced copy and
    // not the page itself.
    EXPECT_LE(std::max(starter.thumbnailSize.width(), starter.thumbnailSize.height()), 240);
    EXPECT_EQ(starter.endCodes, std::vector<std::int32_t>{0});
    EXPECT_FALSE(gMFPGlobal.mergeScanning);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(mfpMergeWindowController::sharedInstance(), &window) << "only a close clears the shared window";
}

TEST_F(MergeWindow, AfterASwapTheMergedPageKeepsPartOnesIdInTheFixedPartsFile)
{
    scanBothHalves();
    // After the swap part 2 is the fixed part, and the merge is written into the fixed part's
    // file. The id does not follow: it stays 11, that of the part scanned first.
    window.mAct_SwapImage();
    EXPECT_EQ(window.fixedImageFileURL(), part2);
    window.next();
    window.next();
    clock.advance(100);
    EXPECT_EQ(starter.handedBackID, 11);
    EXPECT_EQ(starter.handedBackURL, part2);
    // The part scanned second now comes first: its left edge is the source's middle.
    const QImage merged(part2.toLocalFile());
    EXPECT_EQ(merged.size(), sourcePicture().size());
    // The column at x = 2 now comes from x = 162 of the source, where red is 162 * 255 / 319 =
    // 129. Without the swap it would be 1, so 100 separates the two with room for JPEG loss.
    EXPECT_GT(qRed(merged.pixel(2, 100)), 100);
}

TEST_F(MergeWindow, BackAfterASwapDeletesThePartScannedSecond)
{
    scanBothHalves();
    window.mAct_SwapImage();
    // The second argument is the scripted answer. For this question 0 goes ahead and deletes the
    // part, while 1 keeps everything.
    alerts->expect(QStringLiteral("IDS_ERROR18_MSG_1"), 0);
    window.back();
    EXPECT_EQ(window.currentStep(), 1);
    EXPECT_TRUE(QFile::exists(part1.toLocalFile()));
    // The choice goes by order of scanning, not by position: part 2 is deleted although the swap
    // had made it the fixed part. Part 1 takes that place again and the flip is reset.
    EXPECT_FALSE(QFile::exists(part2.toLocalFile()));
    EXPECT_EQ(window.fixedImageFileURL(), part1);
    EXPECT_FALSE(window.isFlipped());
}

TEST_F(MergeWindow, RefusedBackKeepsTheStepAndTheFiles)
{
    scanBothHalves();
    alerts->expect(QStringLiteral("IDS_ERROR18_MSG_1"), 1);
    window.back();
    EXPECT_EQ(window.currentStep(), 2);
    EXPECT_TRUE(QFile::exists(part2.toLocalFile()));

    // Goes on to step 3 so that the next back() starts from trimming. No alert is scripted for it,
    // in keeping with a step that deletes nothing.
    window.next();
    window.back();  // from trimming back to aligning needs no question
    EXPECT_EQ(window.currentStep(), 2);

    // Two steps back, from 2 to 1 and from 1 to 0, each ask once, so an answer is scripted before
    // each call. The first deletes part 2 and the second part 1.
    alerts->expect(QStringLiteral("IDS_ERROR18_MSG_1"), 0);
    window.back();
    alerts->expect(QStringLiteral("IDS_ERROR18_MSG_1"), 0);
    window.back();
    EXPECT_EQ(window.currentStep(), 0);
    EXPECT_FALSE(QFile::exists(part1.toLocalFile()));
}

TEST_F(MergeWindow, APartScanWithoutAPartKeepsTheStepAndReenablesTheWindowOneSecondAfterTheScannerClosed)
{
    part1 = writePart(QStringLiteral("IMG_0001.jpg"), sourcePicture().copy(0, 0, 160, 200));
    deliver(part1, 11);
    ASSERT_EQ(window.currentStep(), 1);

    // The scan of part 2 ends without a page: the scanner closes and no part arrives.
    window.scan();
    // The count is 1, not 2, because part 1 came in through deliver(), which does not call scan().
    EXPECT_EQ(starter.prepared, 1);
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    EXPECT_FALSE(window.scanButton()->isEnabled());
    // QWidget::close returns false when the close event is refused.
    EXPECT_FALSE(window.close()) << "the window cannot close while a part scan ends";
    // 999 ms and then 1 ms more pin the delay to exactly 1000 ms: everything is still disabled
    // just before and enabled at the mark.
    clock.advance(999);
    EXPECT_FALSE(window.cancelButton()->isEnabled());
    clock.advance(1);
    EXPECT_TRUE(window.cancelButton()->isEnabled());
    EXPECT_TRUE(window.scanButton()->isEnabled());
    EXPECT_TRUE(window.backButton()->isEnabled());
    EXPECT_EQ(window.currentStep(), 1);
    // The failed scan of part 2 must leave part 1 in place, both its file and the picture loaded
    // from it, so the scan can simply be tried again.
    EXPECT_EQ(window.fixedImageFileURL(), part1);
    EXPECT_FALSE(window.fixedImage().isNull());
}

TEST_F(MergeWindow, AFailedMergeShowsTheWriteErrorAndStaysAtTrimmingWithBothParts)
{
    scanBothHalves();
    window.next();
    QFile file1(part1.toLocalFile());
    ASSERT_TRUE(file1.open(QIODevice::ReadOnly));
    // Part 1's file is the target of the merge, so its bytes are kept to show that a failed merge
    // has not written into it.
    const QByteArray before = file1.readAll();
    file1.close();
    // Part 2's file goes missing under the window: the merge cannot read it.
    ASSERT_TRUE(QFile::remove(part2.toLocalFile()));

    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    window.next();
    clock.advance(100);
    // The window remains at trimming with both parts still assigned, and the starter hears
    // nothing: no page is handed back and no end code is sent.
    EXPECT_EQ(window.currentStep(), 3);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.fixedImageFileURL(), part1);
    EXPECT_EQ(window.movableImageFileURL(), part2);
    EXPECT_FALSE(starter.handedBack) << "an unmerged part was handed back as the merge";
    EXPECT_TRUE(starter.endCodes.empty());
    // The same QFile is opened again, which works only because it was closed after the first read.
    ASSERT_TRUE(file1.open(QIODevice::ReadOnly));
    EXPECT_EQ(file1.readAll(), before) << "part 1's file changed";
}

TEST_F(MergeWindow, ClosingAsksOnceAPartIsScannedAndDeletesTheParts)
{
    // Nothing scanned: the cancel is reported without a question.
    window.cancel();
    EXPECT_FALSE(window.isVisible());
    // Code 1 tells the starter that the window was cancelled.
    EXPECT_EQ(starter.endCodes, std::vector<std::int32_t>{1});
    // A cancel clears the shared window, whereas after a finished merge it is still set.
    EXPECT_EQ(mfpMergeWindowController::sharedInstance(), nullptr);
    EXPECT_FALSE(gMFPGlobal.mergeScanning);

    // The first cancel cleared the flag, so it is set again before the window is used a second
    // time.
    gMFPGlobal.mergeScanning = true;
    window.showWindow();
    scanBothHalves();
    // Answer 1 keeps the window open with its parts; answer 0, scripted further down, lets the
    // cancel go through and deletes both files.
    alerts->expect(QStringLiteral("IDS_ERROR19_MSG_1"), 1);
    window.cancel();
    EXPECT_TRUE(window.isVisible());
    alerts->expect(QStringLiteral("IDS_ERROR19_MSG_1"), 0);
    window.cancel();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QFile::exists(part1.toLocalFile()));
    EXPECT_FALSE(QFile::exists(part2.toLocalFile()));
    // One code for each cancel that went through; the refused one in between added none.
    EXPECT_EQ(starter.endCodes, (std::vector<std::int32_t>{1, 1}));
}

TEST_F(MergeWindow, FreeSpaceIsAskedAboutOnThePageFoldersVolumeBelow850MiB)
{
    struct Row {
        const char* name;
        qint64 freeBytes;
        bool asks;
    };
    // 850 * 1024 * 1024 = 891,289,600 bytes. The limit itself still counts as enough, and one byte
    // less brings the question.
    const Row rows[] = {
        {"one byte short asks", 891'289'599, true},
        {"exactly 850 MiB scans", 891'289'600, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString askedFolder;
        // Also notes the folder it is asked about, to show that the space is measured where the
        // pages will be written.
        OutputLimits::setFreeBytesForTest([&](const QString& folder) {
            askedFolder = folder;
            return row.freeBytes;
        });
        if (row.asks)
            alerts->expect(QStringLiteral("IDS_TESRX_MSG_133"), 1);
        // The starter counts over both rows, so each row looks at the difference and not the
        // total.
        const int preparedBefore = starter.prepared;
        window.scan();
        EXPECT_EQ(askedFolder, starter.pageFolder);
        // A refused question ends the attempt before the scan is prepared.
        EXPECT_EQ(starter.prepared - preparedBefore, row.asks ? 0 : 1);
        // In the second row a scan was started that brings no part, so the buttons come back only
        // after the one-second delay. In both rows the step stays at 0.
        clock.advance(1000);
        EXPECT_TRUE(window.scanButton()->isEnabled());
        EXPECT_EQ(window.currentStep(), 0);
    }
}

TEST_F(MergeWindow, DraggedPartTwoStaysWithinTheMoveLimit)
{
    scanBothHalves();
    const QRectF start = window.part2Rect();
    // Ten widths to the left and ten heights along y, far beyond what is allowed, so the result
    // shows the limits themselves.
    window.movePart2To(start.translated(-10 * start.width(), 10 * start.height()));
    // To the left, part 2 can go no further than part 1's own x, where it covers it fully. Along y
    // the offset stops at an eighth of the height; y grows upwards in these coordinates.
    EXPECT_DOUBLE_EQ(window.part2Rect().x(), window.part1Rect().x());
    EXPECT_NEAR(window.part2Rect().y() - window.part1Rect().y(), start.height() / 8, 0.01);
    window.next();
    window.next();
    clock.advance(100);
    // Part 2 on part 1 and an eighth higher: part 1's width, and the default
    // trim keeps only the seven eighths of the rows both parts cover.
    const QImage merged(part1.toLocalFile());
    EXPECT_EQ(merged.width(), 160);
    // Part 1 is 200 rows high and an eighth of it, 25 rows, is not covered by part 2: 200 - 25 =
    // 175, give or take one row for rounding.
    EXPECT_NEAR(merged.height(), 175, 1);
}

TEST_F(MergeWindow, TheTrimmingFrameStaysInsideItsLimitAndAboveItsMinimum)
{
    scanBothHalves();
    window.next();
    mfpMergeWorkingView* view = window.workingView();
    const QRectF limit = window.trimLimit();
    ASSERT_EQ(window.trimFrame(), limit) << "level parts: the default keeps the whole pair";
    // Turns a point of the working area into a widget position for the mouse events. toWidget
    // takes a rectangle, so the point is passed as one of size zero.
    const auto at = [&](qreal x, qreal y) { return view->toWidget(QRectF(x, y, 0, 0)).topLeft().toPoint(); };

    // The left band dragged past the right band stops short of the minimum.
    const qreal middle = limit.center().y();
    // Pressed one unit outside the limit, where the left band lies; a press inside the frame would
    // move the whole frame, as in the second half of this case.
    QTest::mousePress(view, Qt::LeftButton, {}, at(limit.left() - 1, middle));
    // Moves in steps of 5 to well past the right edge, so the drag goes through the minimum width
    // instead of jumping over it.
    for (qreal x = limit.left(); x <= limit.right() + 20; x += 5)
        QTest::mouseMove(view, at(x, middle));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(limit.right(), middle));
    EXPECT_GT(window.trimFrame().width(), window.trimMinimum().width());
    // A move that would make the frame too narrow has no effect, so the last accepted step of 5
    // may leave the width a little above the minimum. The 6 allows for that step and pixel
    // rounding.
    EXPECT_LE(window.trimFrame().width(), window.trimMinimum().width() + 6);
    // Dragging the left band must leave the right edge where it was.
    EXPECT_DOUBLE_EQ(window.trimFrame().right(), limit.right());

    // Moved whole towards the far left, it stops at the limit's edge.
    const QPointF inside = window.trimFrame().center();
    QTest::mousePress(view, Qt::LeftButton, {}, at(inside.x(), inside.y()));
    // A single jump far past the limit. Unlike the narrowing above, the move is not dropped but
    // cut short, so the frame ends exactly on the limit's left edge.
    QTest::mouseMove(view, at(limit.left() - 200, inside.y()));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(limit.left() - 200, inside.y()));
    EXPECT_DOUBLE_EQ(window.trimFrame().left(), limit.left());
    EXPECT_TRUE(limit.contains(window.trimFrame()));
}

TEST_F(MergeWindow, ZoomStepsThroughTheTableAndItsButtonsFollowTheFactor)
{
    EXPECT_FALSE(window.zoomInButton()->isEnabled()) << "no zoom before both parts are in";
    scanBothHalves();
    ASSERT_TRUE(window.isZoomToFit());
    EXPECT_TRUE(window.fitButton()->isChecked());
    // Kept so that leaving fit mode, and returning to it at the end, can be compared with the very
    // same scale.
    const float fit = window.currentScale();

    // The fit button leaves fit mode at the fit scale; zoom out steps to the table factor below it.
    window.mAct_ZoomToFit();
    // mAct_ZoomToFit is a toggle: called in fit mode it leaves that mode without changing the
    // scale, and called outside it fits again.
    EXPECT_FALSE(window.isZoomToFit());
    EXPECT_FALSE(window.fitButton()->isChecked());
    EXPECT_FLOAT_EQ(window.currentScale(), fit);
    EXPECT_FALSE(window.swapButton()->isEnabled()) << "swap only in fit mode";
    EXPECT_FALSE(window.rotateButton()->isEnabled());
    window.mAct_ZoomOut();
    // The fit scale need not be a factor of the table, so the expected value comes from the same
    // table function and not from a fixed number.
    EXPECT_FLOAT_EQ(window.currentScale(), MergeGeometry::zoomOut(fit));

    // The button's state ends the loop: zoom in is disabled at the largest factor, 8, and the
    // second loop uses zoom out in the same way down to 0.0833.
    while (window.zoomInButton()->isEnabled())
        window.mAct_ZoomIn();
    EXPECT_FLOAT_EQ(window.currentScale(), 8.0f);
    EXPECT_TRUE(window.zoomOutButton()->isEnabled());
    // At 8 the pair is 16 times a part's display copy across: the working view scrolls.
    EXPECT_GT(window.workingView()->width(), window.scrollView()->viewport()->width());
    // The scale refers to the display copy of a part, not to its file, so the expected width is 8
    // times that of fixedImage().
    EXPECT_NEAR(window.part1Rect().width(), 8.0 * window.fixedImage().width(), 0.5);

    while (window.zoomOutButton()->isEnabled())
        window.mAct_ZoomOut();
    EXPECT_FLOAT_EQ(window.currentScale(), 0.0833f);
    EXPECT_TRUE(window.zoomInButton()->isEnabled());

    window.mAct_ZoomToFit();
    EXPECT_TRUE(window.isZoomToFit());
    EXPECT_FLOAT_EQ(window.currentScale(), fit);
    EXPECT_TRUE(window.swapButton()->isEnabled());
}

TEST_F(MergeWindow, PartTwoDraggedWhileZoomedKeepsItsPlaceWhenNextFits)
{
    scanBothHalves();
    // Zooming in leaves fit mode, so the drag below is made at a scale other than the one the next
    // step uses.
    window.mAct_ZoomIn();
    window.mAct_ZoomIn();
    ASSERT_FALSE(window.isZoomToFit());
    // Dragged onto part 1 and as high as it may go, at the zoomed size.
    const QRectF fixed = window.part1Rect();
    // Asks for a place directly over part 1 in x and a full height up in y; the move limit cuts
    // the latter to an eighth.
    window.movePart2To(QRectF(fixed.x(), fixed.y() + fixed.height(), fixed.width(), fixed.height()));
    window.next();
    EXPECT_TRUE(window.isZoomToFit()) << "trimming starts fitted";
    // next() changes the scale, so the place is checked relative to part 1's new rectangle: same
    // x, and still an eighth of the height up.
    EXPECT_DOUBLE_EQ(window.part2Rect().x(), window.part1Rect().x());
    EXPECT_NEAR(window.part2Rect().y() - window.part1Rect().y(), window.part1Rect().height() / 8, 0.01);
    window.next();
    clock.advance(100);
    const QImage merged(part1.toLocalFile());
    // The same 160 x 175 as for a drag to this place in fit mode, so the zoom during the drag
    // leaves no trace in the merged file.
    EXPECT_EQ(merged.width(), 160);
    EXPECT_NEAR(merged.height(), 175, 1);
}

} // namespace
