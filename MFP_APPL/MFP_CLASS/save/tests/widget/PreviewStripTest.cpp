// The save preview strip: lazy thumbnail loading on the strip's timer,
// reordering by dragging, the cells' looks, and the save-files preview's
// quarter turns of a one-click job's pages.

#include "SaveDialogFixture.h"

#include "MFPExifListManager.h"
#include "MFPSavePreviewController.h"
#include "OneClickJobAccess.h"
#include "PreviewLabelMatrix.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFPreviewController.h"

#include "MFPGlobalRecord.h"

#include "ImageExt.h"
#include "PasteboardTypes.h"
#include "PdfTestFiles.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using States = std::map<std::int32_t, int>;

// How many cells of the matrix are in each loading state.
States statesOf(const ThumbnailMatrix& matrix)
{
    // A state that no cell is in gets no entry, so comparing the whole map also proves that no
    // cell is in some other state: with 100 cells, idle 94 and waiting 6 leave none loading or
    // done.
    States states;
    for (int column = 0; column < matrix.numberOfColumns(); ++column)
        ++states[matrix.cellAtColumn(column)->loadingState()];
    return states;
}

// The scan runs left to right, so the columns come back ascending and a test can compare them with
// a literal list to check which cells are in the state as well as how many.
std::vector<int> columnsIn(const ThumbnailMatrix& matrix, std::int32_t state)
{
    std::vector<int> columns;
    for (int column = 0; column < matrix.numberOfColumns(); ++column) {
        if (matrix.cellAtColumn(column)->loadingState() == state)
            columns.push_back(column);
    }
    return columns;
}

class PreviewStrip : public SaveDialogFixture {
protected:
    QStringList labels() const { return preview().previewTextMatrix()->labels(); }
};

// The fake clock is moved in steps that stop between a tick and the request it posts, because the
// loading state exists only in that gap. A cell goes idle, waiting, loading, done, and only
// scrolling into view makes it wait.
TEST_F(PreviewStrip, OfAHundredPicturesOnlyTheSixVisibleLoadOnePerTick)
{
    makePictures(100, true);
    initDialog();
    showStrip();
    EXPECT_EQ(statesOf(strip()), (States{{kThumbnailIdle, 94}, {kThumbnailWaiting, 6}}));
    EXPECT_EQ(columnsIn(strip(), kThumbnailWaiting), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(strip().cellAtColumn(0)->isSelected()) << "the first thumbnail is selected";

    preview().startTimer();
    for (int tick = 1; tick <= 6; ++tick) {
        // Ticks are 100 apart and the request runs 10 after its tick. The first tick needs the
        // full 100; afterwards 10 have already been spent on the request, so 90 reach the next
        // one: ticks at 100, 200, 300, requests at 110, 210, 310.
        clock.advance(tick == 1 ? 100 : 90);   // the tick asks for the first waiting cell
        EXPECT_EQ(columnsIn(strip(), kThumbnailLoading), std::vector<int>{tick - 1});
        EXPECT_EQ(preview().previewThumbnailLoadingCount(), 1);
        clock.advance(10);    // the request runs
        EXPECT_EQ(columnsIn(strip(), kThumbnailDone).size(), std::size_t(tick));
        // The count falls back to 0 with each finished request; together with the 1 above it shows
        // that no second thumbnail is asked for while one is under way.
        EXPECT_EQ(preview().previewThumbnailLoadingCount(), 0);
    }
    clock.advance(1000);
    EXPECT_EQ(statesOf(strip()), (States{{kThumbnailIdle, 94}, {kThumbnailDone, 6}})) << "nothing else is asked for";
    // The smaller scale wins: 72/160 is 0.45 and 88/220 is 0.4, so 160 x 220 becomes 64 x 88.
    EXPECT_EQ(strip().cellAtColumn(0)->image().size(), QSize(64, 88)) << "160 x 220 fitted to the card's 72 x 88";

    // Scrolled to the end: the new visible cells wait, the done ones stay done.
    QScrollBar* bar = preview().scrollView()->horizontalScrollBar();
    // The loop ended at 610 and the idle second brought the clock to 1610, so 90 more land exactly
    // on the tick at 1700. That tick finds no waiting cell, and the next advance of 100 stops
    // right on a tick with its request still outstanding.
    clock.advance(90);
    ASSERT_EQ(columnsIn(strip(), kThumbnailLoading), std::vector<int>{});
    bar->setValue(bar->maximum());
    EXPECT_EQ(columnsIn(strip(), kThumbnailWaiting), (std::vector<int>{94, 95, 96, 97, 98, 99}));
    EXPECT_EQ(columnsIn(strip(), kThumbnailDone), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    clock.advance(100);   // on the next tick, before its request runs
    ASSERT_EQ(columnsIn(strip(), kThumbnailLoading), std::vector<int>{94});
    // Scrolled back before the request ran: every unloaded cell behind goes idle.
    bar->setValue(0);
    EXPECT_EQ(columnsIn(strip(), kThumbnailWaiting), std::vector<int>{});
    // The 94 include column 94, which was loading a moment ago: a cell scrolled out of view loses
    // its loading state too, and only the six finished ones keep theirs.
    EXPECT_EQ(columnsIn(strip(), kThumbnailIdle).size(), 94u);
    preview().stopTimer();
}

// A request remembers the item it was made for, not just the column. When it runs and the column
// holds another item, nothing is loaded into the cell; otherwise a picture would appear on the
// wrong page.
TEST_F(PreviewStrip, ReorderBetweenRequestAndLoadSendsTheCellsBackToWaiting)
{
    makePictures(3);
    initDialog();
    showStrip();
    // Calling the timer's handler directly gives one tick without starting the timer, so no second
    // tick can interfere while the clock is advanced below.
    preview().firedByTimer();
    ASSERT_EQ(columnsIn(strip(), kThumbnailLoading), std::vector<int>{0});
    // The second argument is a gap between cells counted before the move, from 0 in front of the
    // first to 3 behind the last of three. Item 0 put into gap 3 turns 0, 1, 2 into 1, 2, 0.
    preview().arrangeCellPosition(0, 3);
    ASSERT_EQ(order(), (QList<std::int32_t>{1, 2, 0}));
    clock.advance(10);   // the request for item 0 finds item 1 in column 0
    EXPECT_EQ(columnsIn(strip(), kThumbnailWaiting), (std::vector<int>{0, 1, 2}));
    // The abandoned request must give its count back as well, or the loading that follows would
    // still see one under way.
    EXPECT_EQ(preview().previewThumbnailLoadingCount(), 0);
    loadVisibleThumbnails();
    for (int column = 0; column < 3; ++column) {
        const QImage& image = strip().cellAtColumn(column)->image();
        ASSERT_FALSE(image.isNull()) << column;
        // The expected colour is looked up by item and not by column: after the move, column 0 has
        // to show the colour of item 1.
        EXPECT_TRUE(near(image.pixel(image.width() - 3, image.height() - 3), colourOf(order()[column])))
            << "column " << column << " shows its own picture";
    }
}

struct DropCase {
    const char* name;
    int dragged;
    // The matrix starts at 5, so 250 is 245 into it, inside the third cell (176 to 264), and 60 is
    // 55 into it, past the middle of the first cell at 44. Putting a picture directly behind
    // itself is no move.
    int left;   // the dragged image's left edge over the strip
    QList<std::int32_t> order;
};

class PreviewDrop : public PreviewStrip, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PreviewDrop, PictureGoesWhereItsImageIsDroppedAndLabelsStay)
{
    const DropCase& c = GetParam();
    makePictures(3);
    initDialog();
    showStrip();
    loadVisibleThumbnails();
    // Taken before the drag, since the labels are expected to be the same list afterwards even
    // where the pictures have changed places.
    const QStringList before = labels();
    pressThumbnail(c.dragged);
    // beginDrag takes no column, so the press has to have settled which picture is dragged.
    ASSERT_EQ(strip().selectedColumn(), c.dragged);
    std::unique_ptr<QMimeData> data = strip().beginDrag();
    ASSERT_TRUE(data);
    EXPECT_TRUE(strip().isDragging());
    dropOnStrip(*data, c.left);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(labels(), before) << "labels belong to places";
    EXPECT_FALSE(strip().isDragging());
    // The drop has to clear the insertion line along with the dragging state, even in the cases
    // where the order does not change.
    EXPECT_FALSE(strip().isDrawLine());
}

// The strip's own matrix is at x 5; cells are 88 wide.
INSTANTIATE_TEST_SUITE_P(PreviewStrip, PreviewDrop,
    ::testing::Values(DropCase{"firstBehindTheLast", 0, 250, {1, 2, 0}},
                      DropCase{"lastToTheFront", 2, 10, {2, 0, 1}},
                      DropCase{"justBehindItself", 0, 60, {0, 1, 2}},
                      DropCase{"onItsOwnPlace", 1, 90, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A drop is taken only if type, token, strip and column all match the drag in progress. Each row
// spoils one of these, and the last check keeps the content right but ends the drag.
TEST_F(PreviewStrip, OnlyItsOwnDragsAreTaken)
{
    makePictures(3);
    initDialog();
    showStrip();
    loadVisibleThumbnails();
    pressThumbnail(0);
    // This drag stays open during all the rows, so each foreign drop is refused for its content
    // and not merely because no drag is running.
    std::unique_ptr<QMimeData> own = strip().beginDrag();
    ASSERT_TRUE(own);
    const QByteArray content = own->data(QString::fromLatin1(kMFPThumbnailDragPboard));

    struct Row {
        const char* name;
        std::function<void(QMimeData&)> make;
    };
    const std::vector<Row> foreign = {
        {"textFromAnotherProgram", [](QMimeData& d) { d.setText(QStringLiteral("0")); }},
        {"ourTypeWithoutOurToken",
         [](QMimeData& d) { d.setData(QString::fromLatin1(kMFPThumbnailDragPboard), "0123456789abcdef\n1\n0"); }},
        {"ourTokenFromAnotherStrip",
         [](QMimeData& d) {
             // The content is built with the program's own token, so the refusal has to come from
             // the fields behind it.
             d.setData(QString::fromLatin1(kMFPThumbnailDragPboard), PrivatePasteboard::content({"999999", "0"}));
         }},
        {"anotherColumnThanTheDragged",
         [&content](QMimeData& d) {
             // The content ends with the dragged column, here the single digit 0. Replacing that
             // last character names column 2 and leaves token and strip intact.
             QByteArray changed = content;
             changed.chop(1);
             d.setData(QString::fromLatin1(kMFPThumbnailDragPboard), changed + "2");
         }},
    };
    for (const Row& row : foreign) {
        // A fresh object for each row, so that no format set by an earlier row is still present.
        QMimeData data;
        row.make(data);
        // 250 is a place where an accepted drop would give 1, 2, 0, so the unchanged order below
        // really shows a refusal.
        EXPECT_FALSE(dropOnStrip(data, 250)) << row.name;
        EXPECT_EQ(order(), (QList<std::int32_t>{0, 1, 2})) << row.name;
    }
    // Our own content once the drag has ended does nothing either.
    strip().setDragging(false);
    EXPECT_FALSE(dropOnStrip(*own, 250));
    EXPECT_EQ(order(), (QList<std::int32_t>{0, 1, 2}));
}

TEST_F(PreviewStrip, InvalidThumbnailIsNeitherSelectedNorDraggedAndTellsWhenZoomed)
{
    makePictures(2);
    // The file is cut before the dialog is set up, so the loader meets the damaged picture on its
    // first attempt.
    QFile::resize(pictureFiles[1], 10);   // cut short: no thumbnail can be made
    initDialog();
    showStrip();
    loadVisibleThumbnails();
    mfpSavePDFThumbnailCell* broken = strip().cellAtColumn(1);
    ASSERT_TRUE(broken->isInvalid());
    // A failed load counts as done. Ticks ask only for waiting cells, so a broken picture is not
    // tried again on each of them.
    EXPECT_EQ(broken->loadingState(), kThumbnailDone);
    // Selection is refused at two levels: by the cell itself here, and by the matrix on a mouse
    // press below, which leaves the first cell selected.
    broken->setSelected(true);
    EXPECT_FALSE(broken->isSelected());
    pressThumbnail(1);
    EXPECT_TRUE(strip().cellAtColumn(0)->isSelected()) << "selecting it is refused";
    EXPECT_EQ(strip().beginDrag(), nullptr);
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    // The point is in the matrix's own coordinates, without the margin of 5: x 128 is 40 into the
    // second cell.
    QTest::mouseDClick(&strip(), Qt::LeftButton, Qt::NoModifier, QPoint(88 + 40, 60));
}

TEST_F(PreviewStrip, TrimRectangleCountsInScanModesOnly)
{
    makePictures(3);
    // The pointer is good only between lock and unlock. The records are changed before initDialog,
    // so the preview is set up with the trimmed and turned values.
    PicData* records = list->getPicDataH()->lock().data();
    records[0].trimRect = QRectF(0.1, 0, 0.8, 1);
    // A rectangle without any size stands for no trimming, unlike the full rectangle 0, 0, 1, 1,
    // which trimRatio gives for a whole picture.
    records[1].trimRect = QRectF(0, 0, 0, 0);
    records[2].rotateKind = 2;
    list->getPicDataH()->unlock();
    initDialog();
    EXPECT_TRUE(preview().isRetouchedImage(0));
    EXPECT_FALSE(preview().isRetouchedImage(1)) << "never trimmed";
    EXPECT_TRUE(preview().isRetouchedImage(2));
    EXPECT_EQ(preview().trimRatio(0), QRectF(0.1, 0, 0.8, 1));
    // The mode is switched without setting the dialog up again, so trimRatio has to look at it on
    // each call. The retouched mark does not depend on it.
    gMFPGlobal.mediaMode = MediaMode::MemoryCard;
    EXPECT_TRUE(preview().isRetouchedImage(0));
    EXPECT_EQ(preview().trimRatio(0), QRectF(0, 0, 1, 1)) << "a card picture is asked for whole";
}

TEST_F(PreviewStrip, WhileDraggingOnlyTheAddStripLoads)
{
    makePictures(2);
    const QString pdf = writePdf(QStringLiteral("three.pdf"), 3);
    initDialog();
    showStrip();
    // Both answers are scripted before the kind changes, because the question and the file chooser
    // come up inside mAct_ChangeFileKindPop.
    alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
    dialogs->expectOpenChooser({pdf});
    dialog->fileTypePopUp()->setCurrentIndex(2);
    dialog->mAct_ChangeFileKindPop();
    ASSERT_TRUE(preview().addViewShown());
    strip().setDragging(true);
    // Both strips have unloaded cells at this tick. The strip being dragged is passed over, and
    // the tick's one request goes to the strip of existing pages.
    preview().firedByTimer();
    EXPECT_EQ(columnsIn(strip(), kThumbnailLoading), std::vector<int>{});
    EXPECT_EQ(columnsIn(*preview().addImageMatrix(), kThumbnailLoading).size(), 1u);
}

// ---- The save-files preview --------------------------------------------------------

class FakeJob final : public OneClickJobAccess {
public:
    QList<QUrl> pages;
    int pictLimit = 0;   // pages wider than this do not fit PICT
    std::int32_t scannedFileCount() const override { return std::int32_t(pages.size()); }
    QUrl scannedFileURL(std::int32_t position) const override { return pages.value(position); }
    // Only PICT together with a list of turns can be refused. Without turns, or for another kind,
    // the answer is yes whatever the page sizes are.
    bool fitsFileKind(SaveFileKind kind, std::uint8_t*, const QList<int>* rotate) override
    {
        if (kind != SaveFileKind::Pict || !rotate)
            return true;
        for (int i = 0; i < pages.size(); ++i) {
            const QSize size = ImageExt::pixelSize(pages[i].toLocalFile());
            // An odd number of quarter turns swaps the sides: a 300 x 200 page with a limit of 250
            // is too wide at 0 or 2 and fits at 1 or 3. A page missing from the list counts as 0.
            if ((rotate->value(i) % 2 ? size.height() : size.width()) > pictLimit)
                return false;
        }
        return true;
    }
};

// Runs the ordinary save dialog with the save-files preview in place of the PDF one, and records
// what the preview reports about PICT and PDF instead of acting on it.
class SaveFilesDialog final : public mfpSavePDFDlog {
public:
    SaveFilesDialog() : mfpSavePDFDlog(&make) {}
    void mSetLimitSize(bool pictOK, bool pdfOK) override { limits = {pictOK, pdfOK}; }
    // Both start as true, so a false seen in a test proves that the preview has called
    // mSetLimitSize.
    std::pair<bool, bool> limits {true, true};

private:
    static std::unique_ptr<mfpSavePDFPreviewController> make(mfpSavePDFDlog* dialog)
    {
        return std::make_unique<MFPSavePreviewController>(dialog);
    }
};

class SaveFilesPreview : public SaveDialogFixture {
protected:
    void SetUp() override
    {
        SaveDialogFixture::SetUp();
        MFPExifListManager::setSharedForTest(std::make_unique<MFPExifListManager>());
        for (int page = 0; page < 3; ++page) {
            const QString file = writeQtJpeg(path(QStringLiteral("OSCN_MFP/IMG_%1.jpg").arg(page + 1, 4, 10, QLatin1Char('0'))),
                                             markedPicture(300, 200, colourOf(page), 72));
            job.pages << QUrl::fromLocalFile(file);
            // The pages are entered in the same order as in the job, so item ID 0 in the Exif list
            // and the job's page 0 are the same file.
            MFPExifListManager::sharedMFPExifListManager().addExifDataAtPath(file, false, false);
        }
        // Between the two sides of the 300 x 200 pages, so that a quarter turn decides whether a
        // page fits.
        job.pictLimit = 250;
        OneClickJobAccess::setRunning(&job);
        files = std::make_unique<SaveFilesDialog>();
        files->mInitDlog(QStringLiteral("IMG"), destination(), false, SaveFileKind::Jpeg, false, false, false, 0);
        files->show();
        files->setSavePDFFileKind(SaveFileKind::Jpeg);
        controller().changeMode(SaveFileKind::Jpeg, true);
    }
    void TearDown() override
    {
        // The dialog goes first, while the job and the Exif list its preview works with still
        // exist. The job is a member of the fixture, so its registration is withdrawn before it is
        // destroyed.
        files.reset();
        OneClickJobAccess::setRunning(nullptr);
        MFPExifListManager::setSharedForTest(nullptr);
        SaveDialogFixture::TearDown();
    }
    MFPSavePreviewController& controller() const
    {
        // The cast holds because the factory handed to the dialog creates nothing but an
        // MFPSavePreviewController.
        return static_cast<MFPSavePreviewController&>(*files->previewController());
    }
    std::int32_t rotateOf(int column) const { return controller().dataArray().at(column).rotate; }
    void select(int column) { controller().previewImageMatrix()->selectCellAtColumn(column); }

    FakeJob job;
    std::unique_ptr<SaveFilesDialog> files;
};

TEST_F(SaveFilesPreview, QuarterTurnsAddUpAndPictRefusesATooWidePage)
{
    ASSERT_EQ(controller().dataArray().size(), 3);
    // The first file takes the bare name, and numbering starts at 0001 with the second one.
    EXPECT_EQ(controller().getFileNames(), (QStringList{QStringLiteral("IMG"), QStringLiteral("IMG_0001"),
                                                        QStringLiteral("IMG_0002")}));
    select(0);
    // Turns add up modulo 4, so the fourth one brings the page back to 0.
    for (const std::int32_t expected : {1, 2, 3, 0}) {
        controller().setRotate(1, SaveFileKind::Jpeg);
        EXPECT_EQ(rotateOf(0), expected);
    }
    controller().setRotate(3, SaveFileKind::Jpeg);
    EXPECT_EQ(rotateOf(0), 3) << "left once from 0";
    // Turned, the page is 200 x 300. The height decides the scale, 88/300, and the width of 58.7
    // is rounded to 59.
    EXPECT_EQ(controller().previewImageMatrix()->cellAtColumn(0)->image().size(), QSize(59, 88))
        << "the thumbnail shows the turn";
    // Pages are 300 wide, PICT takes 250: turned upright a page fits, flat it does not.
    EXPECT_EQ(files->limits, (std::pair<bool, bool>{false, true})) << "two pages are still flat: the dialog is told";
    select(1);
    controller().setRotate(1, SaveFileKind::Jpeg);
    EXPECT_EQ(files->limits, (std::pair<bool, bool>{false, true})) << "page 3 is still flat";
    EXPECT_EQ(rotateOf(1), 1) << "the kind is JPEG: the turn is taken";
    job.pictLimit = 1000;
    controller().setRotate(1, SaveFileKind::Pict);
    EXPECT_EQ(rotateOf(1), 2);
    job.pictLimit = 250;
    alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2"));
    // The page itself would fit, since going from 2 to 3 leaves it upright and 200 wide. The turn
    // is refused because page 3 is still flat at 300: the limit is judged for the whole job.
    controller().setRotate(1, SaveFileKind::Pict);
    EXPECT_EQ(rotateOf(1), 2) << "refused: the page keeps its turn";
}

TEST_F(SaveFilesPreview, LabelsStayWithTheirPlacesAfterAReorder)
{
    controller().arrangeCellPosition(0, 3);
    QList<std::int32_t> pages;
    for (const auto& element : controller().dataArray())
        pages << element.itemID;
    EXPECT_EQ(pages, (QList<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(controller().getFileNames(), (QStringList{QStringLiteral("IMG"), QStringLiteral("IMG_0001"),
                                                        QStringLiteral("IMG_0002")}));
}

// Turns are pending numbers until rotateImage writes them to the files. Each page is settled
// separately, so one failure neither undoes a finished page nor loses the turn of the failed one.
TEST_F(SaveFilesPreview, TurnedPagesReplaceTheirFilesOnlyWhenTheTurnIsComplete)
{
    select(0);
    controller().setRotate(1, SaveFileKind::Jpeg);
    select(2);
    controller().setRotate(1, SaveFileKind::Jpeg);
    // The third page can no longer be read when OK turns it.
    const QString third = job.pages[2].toLocalFile();
    QFile::resize(third, 100);
    // Read after the cut, so that the later comparison shows the failed attempt left even the
    // damaged file alone.
    const QByteArray damaged = fileBytes(third);
    alerts->expect(QStringLiteral("IDS_ERROR1_MSG_4"));
    const StatusCode status = controller().rotateImage();
    EXPECT_NE(status, kNoErr) << "the failure goes back to the dialog";
    EXPECT_EQ(fileBytes(third), damaged) << "the page is left as it was";
    EXPECT_EQ(rotateOf(2), 1) << "its turn is still pending";
    EXPECT_EQ(ImageExt::pixelSize(job.pages[0].toLocalFile()), QSize(200, 300)) << "the first page was turned";
    // The pending turn is cleared once the file is written. If it stayed at 1, the second
    // rotateImage below would turn this page again.
    EXPECT_EQ(rotateOf(0), 0) << "and is not turned again";
    EXPECT_EQ(MFPExifListManager::sharedMFPExifListManager().exifDataAtItemID(0)->imageSize(), QSizeF(200, 300));
    // Hidden files are counted too, so a temporary file with a leading dot would show up as a
    // fourth entry.
    EXPECT_EQ(QDir(QFileInfo(third).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "no half-written file is left beside the pages";

    writeQtJpeg(third, markedPicture(300, 200, Qt::blue, 72));
    // No new turn is set here: the 1 still pending for the third page is what makes it 200 x 300
    // now.
    EXPECT_EQ(controller().rotateImage(), kNoErr);
    EXPECT_EQ(ImageExt::pixelSize(third), QSize(200, 300));
}

} // namespace
