// The arithmetic of the save preview strip and the save-as-PDF dialog's name
// rules: where a dragged picture goes, where the insertion line is, how a
// thumbnail and a zoomed picture are fitted, how wide the strip is, which
// names the labels preview, and which typed names OK refuses.

#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFPreviewController.h"
#include "mfpSavePDFZoomImageView.h"

#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cell width for the strip tests: half a cell is 44 and three cells are 264, which is where the
// expected positions below come from.
constexpr float kCell = 88;

TEST(StripDrop, InsertionPointsAndLinesInThreeCellsWithoutSpacing)
{
    // An empty point means that the position belongs to no insertion point, as for x = -1 left of
    // the strip.
    struct Row {
        float x;
        std::optional<int> point;
    };
    // The middle of a cell still counts as its left half: 44 gives point 0 while 50 gives 1. For
    // 150 the offset into the second cell is 150 - 88 = 62, past 44, so the point is 2. At 263 the
    // offset into the third cell is 87, so the picture goes after the last one, at point 3.
    for (const Row& row : {Row{40, 0}, Row{44, 0}, Row{50, 1}, Row{87, 1}, Row{88, 1}, Row{150, 2}, Row{263, 3},
                           Row{-1, std::nullopt}}) {
        EXPECT_EQ(mfpSavePDFImageMatrix::insertionPoint(row.x, kCell, 0), row.point) << row.x;
    }
    // The line for point 0 would start at -2, and the last one must stay inside.
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionLineX(0, kCell, 0, 264), 0);
    // The boundary between the first two cells is at 88 and the line starts 2 before it. At the
    // far end that would give 262, but 260 is expected, which leaves 4 for the line inside the
    // width of 264.
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionLineX(1, kCell, 0, 264), 86);
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionLineX(3, kCell, 0, 264), 260);
}

TEST(StripDrop, SpacingBetweenCellsTakesNoPicture)
{
    // Cells 88 wide with 10 between them: a left edge in the gap gives nothing.
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionPoint(20, kCell, 10), 0);
    // With spacing 10 the second cell starts at 98, so 95 lies between the cells. It is expected
    // to give point 1, the same as 100, which is only 2 into the second cell.
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionPoint(95, kCell, 10), 1);
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionPoint(100, kCell, 10), 1);
    // The line is centred in the gap: from the second cell's start at 98 go back half the spacing,
    // 5, and then 2 for half the line, which gives 91.
    EXPECT_EQ(mfpSavePDFImageMatrix::insertionLineX(1, kCell, 10, 500), 98 - 5 - 2);
}

TEST(ZoomFit, PictureFillsTheViewWithAMarginOfEightOnItsLimitingSide)
{
    struct Row {
        QSizeF picture;
        QRectF drawn;
    };
    const QSizeF view(600, 400);
    // The margins leave 584 x 384 of the view. For 4000 x 3000 the smaller scale is 384 / 3000 =
    // 0.128, so the picture is drawn 512 x 384 and centred at x = (600 - 512) / 2 = 44. The 100 x
    // 100 row shows that small pictures are enlarged, and the 1200 x 100 row is limited by its
    // width instead.
    for (const Row& row : {Row{QSizeF(4000, 3000), QRectF(44, 8, 512, 384)},
                           Row{QSizeF(100, 100), QRectF(108, 8, 384, 384)},
                           Row{QSizeF(300, 600), QRectF(204, 8, 192, 384)},
                           Row{QSizeF(1200, 100), QRectF(8, 175.6666667, 584, 48.6666679)}}) {
        const QRectF drawn = mfpSavePDFZoomImageView::pictureRect(view, row.picture);
        // The last row has thirds in it, which binary floating point can't hold exactly, so each
        // side is compared with a tolerance.
        EXPECT_NEAR(drawn.x(), row.drawn.x(), 1e-3);
        EXPECT_NEAR(drawn.y(), row.drawn.y(), 1e-3);
        EXPECT_NEAR(drawn.width(), row.drawn.width(), 1e-3);
        EXPECT_NEAR(drawn.height(), row.drawn.height(), 1e-3);
    }
}

TEST(ThumbnailFit, FittedIntoTheCardsPictureAreaUpOrDown)
{
    const QSizeF area(72, 88);
    EXPECT_EQ(mfpSavePDFPreviewController::fittedSize(QSize(100, 50), area), QSize(72, 36));
    EXPECT_EQ(mfpSavePDFPreviewController::fittedSize(QSize(10, 10), area), QSize(72, 72));
    // The height limits here: 88 / 3508 x 2480 is about 62.2, which becomes 62.
    EXPECT_EQ(mfpSavePDFPreviewController::fittedSize(QSize(2480, 3508), area), QSize(62, 88));
    // 72 / 5000 x 1 is about 0.014 and would round to 0, so the height is held at one pixel.
    EXPECT_EQ(mfpSavePDFPreviewController::fittedSize(QSize(5000, 1), area), QSize(72, 1)) << "never 0 high";
}

TEST(StripWidth, PagesFirstThenPicturesAndTheLastPageCanReachTheLeftEdge)
{
    // An empty width means that there is no document to lay out, as with no pictures or a negative
    // page count.
    struct Row {
        const char* name;
        int pictures;
        int pages;
        std::optional<float> width;
    };
    // Five whole cells take 440 of this, which leaves 80.
    const float visible = 520;   // six cells and a bit
    // Without pages the width is just the cells plus 10: 3 x 88 + 10 = 274, even though more is
    // visible. With three pages and two pictures the cells alone would give 450, too short to
    // scroll the last page to the left edge, so the width becomes 264 + 432 + 5 = 701. Thirteen
    // cells give 1154, which is already long enough.
    for (const Row& row : {Row{"picturesOnly", 3, 0, 3 * kCell + 10},
                           Row{"manyPicturesAfterPages", 10, 3, 13 * kCell + 10},
                           Row{"onePageAndFewPictures", 2, 1, visible},
                           Row{"pagesAndFewPictures", 2, 3, 3 * kCell + (visible - kCell) + 5},
                           Row{"noPicture", 0, 3, std::nullopt},
                           Row{"negativePages", 2, -1, std::nullopt}}) {
        // Exact comparison works because these widths are whole numbers that a float holds without
        // rounding.
        EXPECT_EQ(mfpSavePDFPreviewController::documentWidth(row.pictures, row.pages, visible, kCell), row.width)
            << row.name;
    }
}

// Gives the name tests a real folder on disk, since the labels depend on which files exist there.
class PreviewNames : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        folder = path(QStringLiteral("Saved"));
        QDir().mkpath(folder);
    }
    QString folder;
};

TEST_F(PreviewNames, FourExtensionsTakeANameAndTheCounterGoesOn)
{
    // The files are created before the call, and the labels are the three names expected in order.
    struct Row {
        const char* name;
        std::vector<const char*> files;
        QStringList labels;
    };
    const std::vector<Row> rows = {
        {"emptyFolder", {}, {QStringLiteral("Scan"), QStringLiteral("Scan_0001"), QStringLiteral("Scan_0002")}},
        {"pictTaken", {"Scan.pct"}, {QStringLiteral("Scan_0001"), QStringLiteral("Scan_0002"), QStringLiteral("Scan_0003")}},
        {"jpegTaken", {"Scan.jpg"}, {QStringLiteral("Scan_0001"), QStringLiteral("Scan_0002"), QStringLiteral("Scan_0003")}},
        {"pictAndFirstTiffTaken", {"Scan.pct", "Scan_0001.tif"},
         {QStringLiteral("Scan_0002"), QStringLiteral("Scan_0003"), QStringLiteral("Scan_0004")}},
        {"gapIsUsedLater", {"Scan.pdf", "Scan_0002.pdf"},
         {QStringLiteral("Scan_0001"), QStringLiteral("Scan_0003"), QStringLiteral("Scan_0004")}},
        // The preview checks four extensions only, whatever the kind.
        {"bmpAndJpegDoNotCount", {"Scan.bmp", "Scan.jpeg", "Scan.tiff"},
         {QStringLiteral("Scan"), QStringLiteral("Scan_0001"), QStringLiteral("Scan_0002")}},
    };
    for (const Row& row : rows) {
        // Each row must see only its own files. If Scan.pct stayed from an earlier row, the name
        // Scan would still be taken in the last one.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const char* file : row.files)
            writeTestFile(folder + QLatin1Char('/') + QLatin1String(file), "x");
        // In the gap row Scan and Scan_0002 are taken, so the counter gives 0001, skips 0002 and
        // goes on with 0003 and 0004.
        EXPECT_EQ(mfpSavePDFPreviewController::sequentialNames(folder, QStringLiteral("Scan"), 3), row.labels)
            << row.name;
    }
}

TEST_F(PreviewNames, TypedNamesAreCheckedInOrder)
{
    // An empty problem means that the name is accepted; otherwise it is the key of the message.
    struct Row {
        const char* name;
        QString typed;
        const char* problem;
    };
    const QString sixtyFour(64, QLatin1Char('n'));
    // Each of these takes two UTF-16 units: 32 make 64.
    QString astral;
    // The limit counts UTF-16 units, so these 32 characters are exactly as long as the 64 letters
    // above and must pass.
    for (int i = 0; i < 32; ++i)
        astral += QString::fromUcs4(U"\U0001F4C4");
    // The order shows in the last row: 64 letters and a colon break both the length rule and the
    // character rule, and the length is what gets reported. A dot is refused only at the start.
    const std::vector<Row> rows = {
        {"empty", QString(), "IDS_ERROR9_MSG_9"},
        {"sixtyFourUnits", sixtyFour, ""},
        {"sixtyFiveUnits", sixtyFour + QLatin1Char('n'), "IDS_ERROR9_MSG_8"},
        {"sixtyFourUnitsOfPairs", astral, ""},
        {"slash", QStringLiteral("a/b"), "IDS_ERROR4_MSG_11"},
        {"colon", QStringLiteral("a:b"), "IDS_ERROR4_MSG_11"},
        {"leadingDot", QStringLiteral(".hidden"), "IDS_ERROR4_MSG_11"},
        {"dotInside", QStringLiteral("report.v2"), ""},
        {"tooLongBeforeBadCharacter", sixtyFour + QStringLiteral(":"), "IDS_ERROR9_MSG_8"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(mfpSavePDFDlog::nameProblem(folder, row.typed), QString::fromLatin1(row.problem)) << row.name;
}

TEST(PreviewNameLength, FolderAndNameMustStayBelow824Bytes)
{
    // "/" + folder + "/" + name: the folder fills the rest of the bytes.
    const QString name = QStringLiteral("Scan");
    // The slash and 817 letters make 818 bytes, and "/Scan" adds 5, so the whole path has 823. One
    // more letter reaches 824 and is refused. This folder is never created, as the test is about
    // length alone.
    const QString below = QLatin1Char('/') + QString(823 - 1 - 1 - name.size(), QLatin1Char('f'));
    const QString reaching = below + QLatin1Char('f');
    EXPECT_EQ(mfpSavePDFDlog::nameProblem(below, name), QString());
    EXPECT_EQ(mfpSavePDFDlog::nameProblem(reaching, name), QStringLiteral("IDS_ERROR13_MSG_1"));
    // Bytes, not characters: each é is two.
    EXPECT_EQ(mfpSavePDFDlog::nameProblem(below.left(below.size() - 1) + QStringLiteral("é"), name),
              QStringLiteral("IDS_ERROR13_MSG_1"));
}

} // namespace
