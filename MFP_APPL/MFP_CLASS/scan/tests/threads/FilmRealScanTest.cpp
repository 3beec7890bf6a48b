// Two film scans of the film panel on the virtual multifunction scanner:
// the film holder moves on by one frame per scan, each frame is filed as a
// photograph taken by transmitted light, and both frames are shown by the
// film and the document panel. The empty film panel is written to
// build/test-output/film-scan-guidance.png and the panel with its frames to
// build/test-output/film-scan-panel.png for a look.

#include "BookPanelScene.h"
#include "TestPaths.h"
#include "mfpPicViewControl_FILM.h"

#include "../FilingRecorder.h"

#include "MFPGlobalRecord.h"
#include "ScriptedAlerts.h"
#include "VirtualScanner.h"
#include "mfpBookGuidanceView.h"
#include "mfpMessageDlgDelegate.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class FilmRealScan : public VirtualScannerTest {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        auto recorder = std::make_unique<FilingRecorder>();
        recorder->filings = &filings;
        MFPIndexManager::setSharedForTest(std::move(recorder));
        gMFPGlobal.mediaMode = MediaMode::Film;
    }
    void TearDown() override
    {
        // The failure panel is a dialog: it must go before the application does.
        mfpMessageDlgDelegate::releaseMessageDlg();
        MFPIndexManager::setSharedForTest(nullptr);
        gMFPGlobal.mediaMode = MediaMode::None;
        VirtualScannerTest::TearDown();
    }

    std::vector<FilingRecorder::Filing> filings;
};

// The film panel on its own view beside the document panel of the scene.
struct FilmPanelScene {
    explicit FilmPanelScene(bool adapterUnit = false)
    {
        view.resize(520, 400);
        auto* layout = new QVBoxLayout(&view);
        views.platenGuidance = new mfpBookGuidanceView(&view);
        layout->addWidget(views.platenGuidance, 1);
        views.scanningView = new QLabel(&view);
        views.scanningView->setAlignment(Qt::AlignCenter);
        layout->addWidget(views.scanningView, 1);
        scroll = new mfpPicScrollView(&view);
        scroll->setGrid(grid);
        layout->addWidget(scroll, 1);
        views.gridView = scroll;
        view.show();
        panel = std::make_unique<mfpPicViewControl_FILM>(grid);
        panel->setViews(views);
        mfpPicViewControl_BOOK::Questions questions;
        questions.freeBytes = [](const QString&) { return qint64(891'289'600); };
        questions.continueScanning = [] { return false; };
        questions.dataSource = [](std::int32_t) { return QStringLiteral("tessaro:mfp-a4"); };
        panel->setQuestions(questions);
        panel->setFilmAdapterUnitQuestion([adapterUnit] { return adapterUnit; });
        panel->mModeStart();
        ScanPref& pref = *panel->mGetScanPrefPtr();
        pref.sheetType = 1;
        pref.typeInfo[1].numSizes = -1;
        pref.typeInfo[1].numResolusions = 3;
        pref.typeInfo[1].resolution = 300;
    }

    QWidget view;
    mfpPicViewControl_BOOK::Views views;
    mfpPicScrollView* scroll = nullptr;
    mfpPicView* grid = new mfpPicView;   // owned by the scroll view
    std::unique_ptr<mfpPicViewControl_FILM> panel;
};

// What a squeezed or stale layout draws: the picture cut at the top, a step
// label narrower than its word, a line over the one above it. Checked as
// the panel leaves it, before the event loop runs: during a scan it is
// drawn so.
void expectLaidOut(const mfpBookGuidanceView& guidance)
{
    const QRect inside = guidance.rect();
    const auto* picture = guidance.findChild<QLabel*>(QStringLiteral("IMG"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(inside.contains(picture->geometry())) << "the picture lies inside the view";
    EXPECT_GE(picture->height(), picture->pixmap().height()) << "the picture is not cut";
    int lastBottom = picture->geometry().bottom();
    for (int line = 0; line < 4; ++line) {
        const auto* message = guidance.findChild<QLabel*>(QStringLiteral("MSG%1").arg(line + 1));
        ASSERT_NE(message, nullptr);
        if (message->isHidden())
            continue;
        SCOPED_TRACE(message->text().toStdString());
        EXPECT_TRUE(inside.contains(message->geometry()));
        EXPECT_GT(message->y(), lastBottom) << "line " << line + 1 << " is drawn below the one above it";
        EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "the message is not cut";
        lastBottom = message->geometry().bottom();
        if (line == 3)
            continue;
        const auto* label = guidance.findChild<QLabel*>(QStringLiteral("Label%1").arg(line + 1));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->sizeHint().width()) << "the step label shows its whole word";
    }
}

TEST_F(FilmRealScan, TheEmptyPanelLaysItsGuidanceOutAtOnce)
{
    struct Case {
        const char* name;
        bool adapterUnit;
        bool closingNote;
    };
    const Case cases[] = {
        {"film holder", false, true},
        {"film adapter unit", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilmPanelScene film(c.adapterUnit);
        const mfpBookGuidanceView& guidance = *film.views.platenGuidance;
        ASSERT_TRUE(guidance.isVisible());
        EXPECT_EQ(guidance.fourthLineShown(), c.closingNote);
        expectLaidOut(guidance);
    }
}

TEST_F(FilmRealScan, TwoScansGiveTwoFramesFiledAsPhotographsInBothPanels)
{
    ScriptedAlerts::install();
    BookPanelScene document;
    FilmPanelScene film;
    mfpPicViewControl_FILM& panel = *film.panel;
    ASSERT_TRUE(film.views.platenGuidance->isVisible()) << "an empty film panel shows its guidance";
    EXPECT_EQ(film.views.platenGuidance->imageName(), QStringLiteral("ScanImageFILM"));
    EXPECT_TRUE(film.views.platenGuidance->pictureShown()) << "the film guidance picture is in the resources";
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(film.view.grab().toImage().save(folder + QStringLiteral("/film-scan-guidance.png")));

    for (int i = 0; i < 2; ++i) {
        panel.mAct_ScanStart();
        ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); })) << "scan " << i + 1;
    }

    Rosterkeep* shared = mfpPicViewControlScan::sharedRoster();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->numOfItems(), 2);
    EXPECT_EQ(film.grid->mGetNumOfItem(), 2);
    EXPECT_EQ(document.grid->mGetNumOfItem(), 2);
    EXPECT_EQ(document.neighbours.list.numOfItems(), 2) << "the selected-image list takes both frames";
    ASSERT_EQ(filings.size(), 2U);
    for (const auto& filing : filings) {
        EXPECT_EQ(filing.imageType, 2) << filing.name.toStdString();
        EXPECT_EQ(filing.fileSource, 1) << filing.name.toStdString();
    }
    const QImage first(shared->path(0, true));
    const QImage second(shared->path(1, true));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second) << "the holder moves on by one frame per scan";
    EXPECT_TRUE(film.scroll->isVisible());
    EXPECT_FALSE(film.views.platenGuidance->isVisible());

    film.grid->repaint();
    const QImage shot = film.view.grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/film-scan-panel.png")));
}

} // namespace
