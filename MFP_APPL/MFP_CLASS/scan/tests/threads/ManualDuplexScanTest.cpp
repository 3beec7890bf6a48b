// Manual duplex on the virtual multifunction scanner's feeder: the front
// sides are scanned, the duplex guide (scripted here) is where the user
// turns the stack over, and the back sides, arriving last page first, must
// land after their front sides in the grid and the selected-image list.
// Each sheet of the stack is one flat grey, so a scanned page tells which
// sheet it was.

#include "BookPanelScene.h"

#include "ScriptedAlerts.h"
#include "VirtualScanner.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPopUpButton.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One grey per sheet name, far enough apart to survive JPEG.
const QStringList kDuplexSheets {"E1", "E2", "E3", "E4", "E5", "F1", "F2", "F3", "B1", "B2", "B3", "B4"};

int greyOf(const QString& sheet)
{
    return 15 + 20 * int(kDuplexSheets.indexOf(sheet));
}

QString sheetOf(const QString& pagePath)
{
    const QImage page(pagePath);
    if (page.isNull())
        return QStringLiteral("?");
    const int grey = qGray(page.pixel(page.width() / 2, page.height() / 2));
    for (const QString& sheet : kDuplexSheets) {
        if (std::abs(grey - greyOf(sheet)) <= 8)
            return sheet;
    }
    return QStringLiteral("?%1").arg(grey);
}

QStringList sheetsOf(Rosterkeep* list)
{
    QStringList out;
    for (qint64 i = 0; list && i < list->numOfItems(); ++i)
        out << sheetOf(list->path(i, true));
    return out;
}

struct DuplexCase {
    const char* name;
    QStringList earlier;  // a one-sided feeder scan before the job
    QStringList fronts;
    QStringList backs;    // as the turned-over stack feeds them
    int pageCountAnswer;  // -1: no alert expected; 0 keep the pages; 1 take the job out
    QStringList expected;
};

class ManualDuplexScan : public VirtualScannerTest, public testing::WithParamInterface<DuplexCase> {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        stack = path(QStringLiteral("stack"));
        writeConfig("device mfp-a4\n  platen A4\n  feeder duplex\n  resolutions 75 150\n  feeder-stack "
                    + stack.toUtf8() + "\n");
    }
    void TearDown() override
    {
        // The failure panel is a dialog: it must go before the application does.
        mfpMessageDlgDelegate::releaseMessageDlg();
        VirtualScannerTest::TearDown();
    }

    // The feeder holds these sheets, first sheet first.
    void load(const QStringList& sheets)
    {
        QDir(stack).removeRecursively();
        QDir().mkpath(stack);
        for (int i = 0; i < sheets.size(); ++i) {
            QImage sheet(60, 85, QImage::Format_RGB32);
            const int grey = greyOf(sheets.at(i));
            sheet.fill(QColor(grey, grey, grey));
            ASSERT_TRUE(sheet.save(QStringLiteral("%1/%2.png").arg(stack).arg(i + 1, 2, 10, QLatin1Char('0'))));
        }
    }

    void useSheetType(BookPanelScene& scene, std::int64_t sheetType)
    {
        ScanPref& pref = *scene.panel->mGetScanPrefPtr();
        pref.sheetType = sheetType;
        ScanTypeInfo& type = scene.type(sheetType);
        type.nowADFAuto = 0;
        type.numResolusions = 2;
        type.resolution = 75;
        type.numSizes = -1;
        type.directionDetection = 0;
        type.tiltCorrection = 0;
    }

    QString stack;
};

TEST_P(ManualDuplexScan, BackSidesFollowTheirFrontSides)
{
    const DuplexCase& c = GetParam();
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    // The end of each pass sorts the grid by the pop-up's order, oldest
    // first; the pop-up outlives the panel.
    mfpPopUpButton sortPopUp;
    BookPanelScene scene;
    mfpPicViewControl_BOOK& panel = *scene.panel;
    int guides = 0;
    scene.questions.backSides = [&](std::int64_t, std::int64_t, const QString&) {
        ++guides;
        load(c.backs);
        return 1;
    };
    panel.setQuestions(scene.questions);
    mfpPicViewControl_BOOK::Views views;
    views.sortPopUp = &sortPopUp;
    panel.setViews(views);
    panel.mModeStart(1);
    ASSERT_EQ(sortPopUp.tagOfSelectedItem(), 0);

    if (!c.earlier.isEmpty()) {
        useSheetType(scene, 0);
        load(c.earlier);
        panel.mAct_ScanStart();
        ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); }));
        ASSERT_EQ(sheetsOf(mfpPicViewControlScan::sharedRoster()), c.earlier);
    }

    useSheetType(scene, 6);
    load(c.fronts);
    if (c.pageCountAnswer >= 0)
        alerts.expect(QStringLiteral("IDS_ERROR17_MSG_1"), c.pageCountAnswer);
    panel.mAct_ScanStart();
    ASSERT_TRUE(waitUntil([&] {
        return guides == 1 && !panel.mGetNowScanning()
            && panel.manualDuplexState() == mfpPicViewControl_BOOK::kNoDuplexJob;
    })) << "guides shown: " << guides;

    EXPECT_EQ(sheetsOf(mfpPicViewControlScan::sharedRoster()), c.expected);
    EXPECT_EQ(sheetsOf(&scene.neighbours.list), c.expected);
    EXPECT_EQ(scene.grid->mGetNumOfItem(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(VirtualFeeder, ManualDuplexScan,
    testing::Values(
        DuplexCase {"threeSheets", {}, {"F1", "F2", "F3"}, {"B3", "B2", "B1"}, -1,
                    {"F1", "B1", "F2", "B2", "F3", "B3"}},
        DuplexCase {"aFourthBackIsAppended", {}, {"F1", "F2", "F3"}, {"B3", "B2", "B1", "B4"}, 0,
                    {"F1", "B1", "F2", "B2", "F3", "B3", "B4"}},
        DuplexCase {"aMissingBackDeclinedLeavesTheEarlierPages", {"E1", "E2", "E3", "E4", "E5"},
                    {"F1", "F2", "F3"}, {"B3", "B2"}, 1, {"E1", "E2", "E3", "E4", "E5"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
