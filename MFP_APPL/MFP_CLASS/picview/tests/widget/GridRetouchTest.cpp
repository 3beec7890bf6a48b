// Turning, mirroring and trimming scanned pages: only the records change,
// and drawing renders the pages again from their files.

#include "GridActionFixture.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"

#include <QFile>

namespace {

// Gives the action fixture a list of scanned pages that the test owns itself, so a test can set a
// record's fields through record(i) and then see what one grid call did to them.
class GridRetouch : public GridActionFixture {
protected:
    // A document grid holding `count` scanned pages, all selected.
    void scanPages(int count)
    {
        makeGrid(QSize(300, 200), 1);
        grid->mInitPicData(mfpPicView::kModeBook, nullptr, 0);
        gMFPGlobal.mediaMode = MediaMode::Document;
        std::int32_t status = 0;
        list = std::make_unique<Rosterkeep>(0, &status, grid);
        grid->mSetRoster(list.get());
        QVariantList pages;
        // File numbers start at 1 and records at 0: record 0 is IMG_1.jpg once the names are
        // sorted ascending.
        for (int i = 0; i < count; ++i) {
            const QString file = path(QStringLiteral("SCN_MFP/IMG_%1.jpg").arg(i + 1));
            QImage page(30, 20, QImage::Format_RGB32);
            page.fill(Qt::white);
            EXPECT_TRUE(page.save(file));
            pages.append(file);
        }
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(list->addScanningFiles(pages), kNoErr);
        grid->mSort(mfpPicView::kSortNameAscending, false);
        // Each record is made to look already rendered, with a picture, the loaded state and an
        // old tool tip, so that a test can tell when the grid drops them.
        for (qint64 i = 0; i < count; ++i) {
            record(i).selected = true;
            record(i).image = QImage(30, 20, QImage::Format_RGB32);
            record(i).loadState = PicData::kLoaded;
            record(i).toolTip = QStringLiteral("old");
        }
    }
    void TearDown() override
    {
        // The grid has to let go of the list before the list is destroyed. The check covers a test
        // that ended before it made a grid.
        if (grid)
            grid->mSetRoster(nullptr);
        list.reset();
        GridActionFixture::TearDown();
    }
    std::unique_ptr<Rosterkeep> list;
};

enum Step { R, L, M };

struct TurnCase {
    const char* name;
    std::vector<Step> steps;
    // Quarter turns to the right, 0 to 3: one left turn from 0 gives 3, not -1.
    std::int32_t rotateKind;
    std::int8_t flipHorizontal;
    std::int8_t flipVertical;
};

class GridTurns : public GridRetouch, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(GridTurns, ChangeOnlyTheRecord)
{
    scanPages(1);
    // Listed before the turns, so the list holds a copy that the grid must keep in step.
    imageList.list({ record(0).path });
    const QByteArray before = fileBytes(record(0).path);
    for (Step step : GetParam().steps) {
        if (step == R)
            grid->mImageRotate_90Plus();
        else if (step == L)
            grid->mImageRotate_90Minus();
        else
            grid->mImageHoriInvert();
    }
    EXPECT_EQ(record(0).rotateKind, GetParam().rotateKind);
    EXPECT_EQ(record(0).flipHorizontal, GetParam().flipHorizontal);
    EXPECT_EQ(record(0).flipVertical, GetParam().flipVertical);
    EXPECT_EQ(fileBytes(record(0).path), before) << "the page file is not touched";
    // The selected-image list's copy follows the record.
    Rosterkeep* listed = imageList.model.rosterkeep();
    ASSERT_TRUE(listed && listed->numOfItems() == 1);
    // Copied out between lock and unlock, so the checks below no longer read through the handle's
    // pointer.
    const PicData copy = listed->getPicDataH()->lock()[0];
    listed->getPicDataH()->unlock();
    EXPECT_EQ(copy.rotateKind, GetParam().rotateKind);
    EXPECT_EQ(copy.flipHorizontal, GetParam().flipHorizontal);
    EXPECT_EQ(copy.flipVertical, GetParam().flipVertical);
}

// Four right turns count 1, 2, 3 and back to 0. A mirror toggles a flag, so the second M of the
// last case takes back the first, and the half turn leaves only rotateKind 2.
INSTANTIATE_TEST_SUITE_P(Picview, GridTurns,
    ::testing::Values(
        TurnCase{"fourRightTurns", {R, R, R, R}, 0, 0, 0},
        TurnCase{"rightThenLeft", {R, L}, 0, 0, 0},
        TurnCase{"leftOnce", {L}, 3, 0, 0},
        TurnCase{"mirrorUpright", {M}, 0, 1, 0},
        // The flags belong to the unturned page: left-right on screen is its top-bottom.
        TurnCase{"mirrorQuarterTurned", {R, M}, 1, 0, 1},
        TurnCase{"mirrorTwiceHalfTurned", {R, R, M, M}, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridRetouch, OnlySelectedPagesWithTheirFilesTurnAndTheRenderingIsDropped)
{
    scanPages(3);
    // One record for each case: 0 is selected and has its file, 1 is not selected, 2 is selected
    // but its file is gone.
    record(1).selected = false;
    QFile::remove(record(2).path);
    grid->mImageRotate_90Plus();
    EXPECT_EQ(record(0).rotateKind, 1);
    EXPECT_TRUE(record(0).image.isNull()) << "rendered again at the next drawing";
    EXPECT_FALSE(record(0).sizeKnown);
    EXPECT_TRUE(record(0).toolTip.isNull()) << "the shown size changed";
    EXPECT_EQ(record(1).rotateKind, 0);
    EXPECT_EQ(record(2).rotateKind, 0) << "its file is gone";

    // Drawing asks for the page again; its render makes the tool tip.
    scroll->grab();
    EXPECT_TRUE(record(0).toolTip.isNull()) << "drawing builds no tool tip";
    grid->drawTimer();
    EXPECT_FALSE(record(0).image.isNull());
    EXPECT_EQ(record(0).toolTip, LocalizedString(QStringLiteral("IDS_SCAN2_MSG_8")).arg(QStringLiteral("20"), QStringLiteral("30")))
        << "the turned page's size";

    // The page is still a quarter turned, so the mirror sets the vertical flag; mirroring swaps no
    // sides and the picture stays 20 by 30.
    grid->mImageHoriInvert();
    EXPECT_EQ(record(0).flipVertical, 1);
    grid->grab();
    clock.advance(100);
    EXPECT_EQ(record(0).image.size(), QSize(20, 30)) << "rendered turned";
}

// Drawing shows what is in memory; the pages it found without a picture are
// decoded on the next tick of the thumbnail timer, which also takes a page
// whose file is gone out of the selected-image list.
TEST_F(GridRetouch, PagesAreDecodedOnTheTimerNotWhileDrawing)
{
    scanPages(2);
    // loadState still says loaded here, so the empty image alone has to make the grid ask for the
    // page.
    record(0).image = QImage();
    record(1).image = QImage();
    imageList.list({ record(0).path, record(1).path });
    const QString gone = record(1).path;
    ASSERT_TRUE(QFile::remove(gone));
    {
        // The watch ends with this block, before the timer tick, whose reading of the files is
        // allowed.
        FileActivity activity({ path(QStringLiteral("SCN_MFP")) });
        grid->grab();
        EXPECT_EQ(activity.seen(), QStringList {});
    }
    EXPECT_EQ(record(0).pixelSize, QSizeF(32, 32)) << "the waiting icon meanwhile";
    EXPECT_TRUE(record(0).image.isNull());
    EXPECT_TRUE(imageList.removed.isEmpty()) << "drawing leaves the selected-image list alone";

    clock.advance(100);
    EXPECT_EQ(record(0).image.size(), QSize(30, 20));
    EXPECT_EQ(record(1).status, PicData::kStatusUnreadable);
    EXPECT_EQ(imageList.removed, QStringList { gone });
    EXPECT_EQ(imageList.listed(), QStringList { record(0).path });
    grid->grab();
    EXPECT_EQ(record(0).pixelSize, QSizeF(30, 20)) << "the page is drawn, not the waiting icon";
}

TEST_F(GridRetouch, TrimmingOffRestoresTheWholePageAndKeepsTheFormerRectangle)
{
    scanPages(1);
    // The rectangle is in fractions of the page: this one starts a tenth from the left and covers
    // half the width and half the height.
    record(0).trimRect = QRectF(0.1, 0.2, 0.5, 0.5);
    EXPECT_TRUE(grid->mImageTrimming(false));
    EXPECT_EQ(record(0).trimRect, PicData::wholeRect());
    EXPECT_EQ(record(0).savedTrimRect, QRectF(0.1, 0.2, 0.5, 0.5));
    EXPECT_TRUE(record(0).toolTip.isNull());
    EXPECT_TRUE(record(0).image.isNull());

    EXPECT_TRUE(grid->mImageTrimming(true));
    EXPECT_EQ(neighbours.detailItem, 0) << "the detail window trims the page";
    EXPECT_EQ(Rosterkeep::currentRosterkeep(), list.get());
}

TEST_F(GridRetouch, TrimmingNeedsOnePageOfAScanGrid)
{
    scanPages(2);
    record(0).selected = false;
    record(1).selected = false;
    EXPECT_FALSE(grid->mImageTrimming(false));
    EXPECT_EQ(alerts->beeps, 1) << "several pages, none selected";

    // The count stays at 1 from the refusal above, so this second refusal made no sound.
    grid->mInitPicData(mfpPicView::kModeDisk, nullptr, 0);
    EXPECT_FALSE(grid->mImageTrimming(false));
    EXPECT_EQ(alerts->beeps, 1) << "no trimming in a card or computer grid, silently";
}

} // namespace
