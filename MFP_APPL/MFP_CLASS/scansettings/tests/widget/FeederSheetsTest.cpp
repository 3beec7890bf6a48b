// The feeder direction sheet, the manual-duplex guide with its free-space
// question, the scanning panel and the guide view.

#include "mfpScanADFDirectionDlogDelegate.h"
#include <QLabel>
#include <QGroupBox>
#include "OutputLimits.h"
#include "mfpScanADFDuplexDlogDelegate.h"
#include "mfpScanGuideView.h"
#include "mfpScanningDlogDelegate.h"

#include "LocalizedString.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Feeder row 1 swaps the UL and LR pictures and adds _R; a binding that is not offered puts _GRAY
// before that ending. Row 1 without binding thus gives FEEDER_UL_GRAY_R.tif for the long edge.
TEST(FeederDirectionSheet, BindingPicturesFollowTheFeederRowAndWhetherBindingIsOffered)
{
    struct Case {
        int feederRow;
        bool enabled;
        const char* longEdge;
        const char* shortEdge;
    };
    const Case cases[] = {
        {0, true, "FEEDER_LR.tif", "FEEDER_UL.tif"},
        {1, true, "FEEDER_UL_R.tif", "FEEDER_LR_R.tif"},
        {0, false, "FEEDER_LR_GRAY.tif", "FEEDER_UL_GRAY.tif"},
        {1, false, "FEEDER_UL_GRAY_R.tif", "FEEDER_LR_GRAY_R.tif"},
    };
    for (const Case& c : cases) {
        QString longEdge;
        QString shortEdge;
        ASSERT_TRUE(feederBindingPictures(c.feederRow, c.enabled, &longEdge, &shortEdge));
        EXPECT_EQ(longEdge, QLatin1String(c.longEdge));
        EXPECT_EQ(shortEdge, QLatin1String(c.shortEdge));
    }
    // A row outside 0 and 1 must answer false and write nothing. One string serves as both
    // outputs, so a write to either would show.
    QString unchanged = QStringLiteral("kept");
    EXPECT_FALSE(feederBindingPictures(2, true, &unchanged, &unchanged));
    EXPECT_EQ(unchanged, QStringLiteral("kept"));
}

// Every title of the sheet shows once: a box's frame title and the title
// text above its rows said the same twice.
TEST(FeederDirectionSheet, EachTitleShowsOnce)
{
    mfpScanADFDirectionDlogDelegate sheet;
    // Titles may sit in labels or in group-box frames, so both are gathered into one list. A count
    // of exactly 1 catches a missing title as well as a doubled one.
    QStringList shown;
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        shown << label->text();
    for (const QGroupBox* box : sheet.findChildren<QGroupBox*>())
        shown << box->title();
    for (const char* key : {"IDS_READ1_MSG_282", "IDS_READ1_MSG_285"})
        EXPECT_EQ(shown.count(LocalizedString(QLatin1String(key))), 1) << key;
}

TEST(FeederDirectionSheet, SimplexShowsTheBindingDisabledAndKeepsItsRow)
{
    // The installed script stays the shared dialog service until the last line of the test resets
    // it, so later tests do not inherit it.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    // One sheet serves both runs, which shows that each start sets it up from its arguments and
    // not from what the run before left.
    mfpScanADFDirectionDlogDelegate sheet;
    QWidget parent;
    dialogs.expectDialog(QStringLiteral("mfpScanADFDirectionDlogDelegate"), [&](QDialog&) {
        EXPECT_FALSE(sheet.bindingEnabled());
        // Feeder row 1 with binding disabled gives the grey long-edge picture; the second run, row
        // 0 with binding offered, gives the plain FEEDER_LR.tif.
        EXPECT_EQ(sheet.bindLongPicture(), QStringLiteral("FEEDER_UL_GRAY_R.tif"));
        sheet.ok();
        return sheet.result();
    });
    EXPECT_EQ(sheet.mStartDlogR(&parent, false, 1, 1), 1);
    EXPECT_EQ(sheet.mGetFeederDirection(), 1);
    // The binding row passed in comes back although it could not be changed, so a simplex scan
    // does not lose the user's duplex setting.
    EXPECT_EQ(sheet.mGetBindDirection(), 1);

    dialogs.expectDialog(QStringLiteral("mfpScanADFDirectionDlogDelegate"), [&](QDialog&) {
        EXPECT_TRUE(sheet.bindingEnabled());
        EXPECT_EQ(sheet.bindLongPicture(), QStringLiteral("FEEDER_LR.tif"));
        sheet.cancel();
        return sheet.result();
    });
    EXPECT_EQ(sheet.mStartDlogR(&parent, true, 0, 0), 0);
    DialogService::setSharedForTest(nullptr);
}

TEST(DuplexGuide, PicturesAndTextsFollowFeederDirectionAndBindingEdge)
{
    struct Case {
        int feeder;
        int binding;
        const char* stem;
        const char* step2;
        const char* step3;
    };
    // The binding alone picks the texts: 1 gives keys 4 and 6, 0 gives 5 and 60. The picture stem
    // needs both values.
    const Case cases[] = {
        {1, 1, "Land_SSStapling_Left", "IDS_DUPLEX1_MSG_4", "IDS_DUPLEX1_MSG_6"},
        {0, 1, "Port_SSStapling_Top", "IDS_DUPLEX1_MSG_4", "IDS_DUPLEX1_MSG_6"},
        {1, 0, "Land_LSStapling_Top", "IDS_DUPLEX1_MSG_5", "IDS_DUPLEX1_MSG_60"},
        {0, 0, "Port_LSStapling_Left", "IDS_DUPLEX1_MSG_5", "IDS_DUPLEX1_MSG_60"},
    };
    for (const Case& c : cases) {
        const DuplexGuideContent content = duplexGuideContent(c.feeder, c.binding);
        const QString stem = QLatin1String(c.stem);
        // The guide has three steps, and the stem gets the digits 1 to 3:
        // Land_SSStapling_Left1.tif, then 2, then 3.
        EXPECT_EQ(content.pictures,
                  (QStringList {stem + QStringLiteral("1.tif"), stem + QStringLiteral("2.tif"),
                                stem + QStringLiteral("3.tif")}));
        EXPECT_EQ(content.step2Key, QLatin1String(c.step2));
        EXPECT_EQ(content.step3Key, QLatin1String(c.step3));
    }
}

TEST(DuplexGuide, OkAsksAboutLowFreeSpaceInThePageFolderAndTheOtherButtonKeepsTheGuideOpen)
{
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    mfpScanADFDuplexDlogDelegate guide;
    const QString pages = QStringLiteral("/media/scans/OSCN_MFP");
    // 850 x 1,048,576 is 891,289,600 bytes, the smallest amount that passes without a question.
    qint64 free = qint64(850) * 1024 * 1024;
    QStringList asked;
    OutputLimits::setFreeBytesForTest([&](const QString& folder) {
        asked << folder;
        return free;
    });

    // 850 MiB in the page folder's volume: OK ends the guide at once.
    dialogs.expectDialog(QStringLiteral("mfpScanADFDuplexDlogDelegate"), [&](QDialog&) {
        EXPECT_EQ(guide.shownPictures().front(), QStringLiteral("Land_LSStapling_Top1.tif"));
        EXPECT_EQ(guide.step3Text(), LocalizedString(QStringLiteral("IDS_DUPLEX1_MSG_60")));
        guide.ok();
        return guide.result();
    });
    EXPECT_EQ(guide.mStartDlogR(1, 0, pages), 1);
    EXPECT_TRUE(alerts.shown.empty());
    // One question, about the page folder itself and no other place.
    EXPECT_EQ(asked, QStringList {pages});

    // A byte less: the other button leaves the guide up, a second OK asks again.
    free -= 1;
    // The answers are used in order: 1 returns to the guide, 0 carries on. At 891,289,599 bytes
    // two presses of OK need two answers.
    alerts.expect(QStringLiteral("IDS_TESRX_MSG_133"), 1).expect(QStringLiteral("IDS_TESRX_MSG_133"), 0);
    dialogs.expectDialog(QStringLiteral("mfpScanADFDuplexDlogDelegate"), [&](QDialog&) {
        // -1 is neither the OK nor the Cancel result, so finding it unchanged after ok() proves
        // that the guide was not ended.
        guide.setResult(-1);
        guide.ok();
        EXPECT_EQ(guide.result(), -1) << "still open";
        guide.ok();
        return guide.result();
    });
    EXPECT_EQ(guide.mStartDlogR(0, 0, pages), 1);

    dialogs.expectDialog(QStringLiteral("mfpScanADFDuplexDlogDelegate"), [&](QDialog&) {
        // Space is still short here, but no alert is queued: Cancel must leave without asking.
        guide.cancel();
        return guide.result();
    });
    EXPECT_EQ(guide.mStartDlogR(0, 0, pages), 0);
    // The free-space hook refers to local variables of this test, so it has to be removed before
    // they go; the two services are reset for the next test.
    OutputLimits::setFreeBytesForTest({});
    AlertService::setSharedForTest(nullptr);
    DialogService::setSharedForTest(nullptr);
}

TEST(ScanGuideView, HideOutsideAWindowOnlyClearsTheFlagAndShowReturnsToTheLastParent)
{
    // Without a parent there is no window to leave or return to, so hiding may touch nothing but
    // the flag.
    mfpScanGuideView loose;
    loose.mShow();
    loose.mHide();
    EXPECT_FALSE(loose.isGuideVisible());
    EXPECT_EQ(loose.parentWidget(), nullptr);

    QWidget window;
    // mHide takes the view out of its window but remembers that window, and mShow goes back to it.
    // While hidden the view has no parent to delete it; once shown again, Qt deletes it together
    // with the window.
    auto* view = new mfpScanGuideView(&window);
    view->mHide();
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_FALSE(view->isGuideVisible());
    view->mShow();
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_TRUE(view->isGuideVisible());
}

// The panel is itself the dialog it hands out, so mGetDialog must return the same object that
// mInit gave the text to.
TEST(ScanningPanel, KeepsItsMessage)
{
    mfpScanningDlogDelegate panel;
    panel.mInit(LocalizedString(QStringLiteral("IDS_ERROR2_MSG_2")));
    EXPECT_EQ(panel.message(), LocalizedString(QStringLiteral("IDS_ERROR2_MSG_2")));
    EXPECT_EQ(panel.mGetDialog(), &panel);
}

} // namespace
