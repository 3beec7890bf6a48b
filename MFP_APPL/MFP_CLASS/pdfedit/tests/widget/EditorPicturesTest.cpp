// The page editor as it looks: its thumbnails, the preview, the drop marker
// and the save dialog, written to build/test-output for a look.

#include "PageEditorFixture.h"

#include "Clock.h"
#include "MFPCursorManager.h"
#include "MFPGlobalRecord.h"
#include "MFPPDFEditPhotoView.h"
#include "MFPPDFEditTabView.h"
#include "MFPPDFEditWindow.h"
#include "MFPPDFSaveControl.h"
#include "TestPaths.h"
#include "WDCImagePage.h"
#include "WDCImagePageCell.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QDir>
#include <QLabel>

namespace {

// The folder is made on demand because QImage::save creates no directories, and mkpath also
// succeeds when it is already there. The names are fixed, so a new run writes over the pictures of
// the last one.
QString pictureOutput(const QString& name)
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Every test starts with one editor holding six pages: A, B and C at rows 0 to 2, then the three
// pages of D.pdf at rows 3 to 5. Each source has its own colour, so a single pixel of a grabbed
// picture tells which page was drawn there.
class EditorPictures : public PageEditorFixture {
protected:
    void SetUp() override
    {
        PageEditorFixture::SetUp();
        // The clock goes in before the editor is built, so what the editor times from its
        // construction on already runs on it and a test can step it with advance().
        Clock::setCurrentForTest(&clock);
        // This setting is global and outlives a test, so it is put back before the window that
        // reads it is made.
        gMFPGlobal.pdfEditViewMode = 0;
        MFPPDFEditWindow::setSharedForTest(std::make_unique<MFPPDFEditWindow>());
        files = { writeJpeg(QStringLiteral("A.jpg"), QColor(230, 120, 40), QSize(120, 160)),
            writeJpeg(QStringLiteral("B.jpg"), QColor(60, 160, 90), QSize(160, 120)),
            writeJpeg(QStringLiteral("C.jpg"), QColor(70, 110, 220), QSize(120, 160)),
            writeOurPdf(QStringLiteral("D.pdf"), { Qt::red, Qt::green, Qt::blue }) };
        editor().openWindowWithFiles(files);
        waitForPages(pages());
    }
    void TearDown() override
    {
        // The editor and the dialog go while the clock is still installed. The clock itself is a
        // member of this fixture, so the global pointer to it has to be cleared before the fixture
        // dies.
        MFPPDFEditWindow::setSharedForTest(nullptr);
        MFPPDFSaveControl::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        PageEditorFixture::TearDown();
    }
    MFPPDFEditWindow& editor() { return MFPPDFEditWindow::sharedPDFEditWindow(); }
    WDCImagePageTableView& pages() { return *editor().tabView()->currentPageView(); }

    ManualClock clock;
    QStringList files;
};

TEST_F(EditorPictures, TheThumbnailsShowEveryPageWithItsNumbers)
{
    EXPECT_EQ(pageNames(pages()), (QStringList { "A", "B", "C", "D#1", "D#2", "D#3" }));
    // Row 1 is B, the one landscape picture, so the turn shows in the saved image. Row 0 stays as
    // it was for the colour check below.
    pages().cellClicked(pages().index2cell(1));
    editor().buttonAction(MFPPDFEditWindow::Button::RightTurn);
    clock.advance(20);
    const QImage shot = editor().grab().toImage();
    EXPECT_TRUE(shot.save(pictureOutput(QStringLiteral("pdf-editor-thumbnails.png"))));
    // The first page's card holds its orange thumbnail.
    const QImage table = pages().grab().toImage();
    // The grab starts at the table's own top left corner, so the cell's frame can be used directly
    // as pixel coordinates.
    const QRectF card = WDCImagePageCell::imageArea(pages().cellFrameAtCell(pages().index2cell(0)));
    const QColor middle = table.pixelColor(card.center().toPoint());
    // A was painted (230, 120, 40). The wide margins allow for JPEG loss and scaling, while a
    // white card would still fail on blue and the blue picture C on both.
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.blue(), 110);
}

TEST_F(EditorPictures, ThePreviewShowsTheFocusedPageFittedAtTheSizeShown)
{
    // Row 3 is D#1, the red page, since the three pictures before it have one page each.
    pages().cellClicked(pages().index2cell(3));
    editor().buttonAction(MFPPDFEditWindow::Button::Preview);
    clock.advance(20);
    MFPPDFEditPhotoView& photo = *editor().tabView()->photoView();
    ASSERT_FALSE(photo.photo().isNull());
    EXPECT_EQ(photo.filePath(), files[3]);
    // Rendered no larger than the screen allows, not at a print resolution first.
    EXPECT_LE(std::max(photo.photo().width(), photo.photo().height()), 4096);
    const QImage shot = editor().grab().toImage();
    EXPECT_TRUE(shot.save(pictureOutput(QStringLiteral("pdf-editor-preview.png"))));
    const QImage shown = photo.grab().toImage();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Red alone would also pass on a white background; the green limit rules that out.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 80);
    // A double click there brings the thumbnails back.
    photo.changeModeToThumbnail();
    // The mode is changed by a direct call, without a mouse event; tab 0 holds the thumbnails.
    EXPECT_EQ(editor().tabView()->selectedIndex(), 0);
}

TEST_F(EditorPictures, TheDropMarkerStandsBetweenTwoPages)
{
    pages().cellClicked(pages().index2cell(4));
    // The dragged row, D#2, is set by hand because no mouse drag takes place here.
    pages().setDragCellIndex(4);
    const QRectF target = pages().cellFrameAtCell(pages().index2cell(1));
    // Ten pixels inside the left edge of B lie in its left part, so the drop goes in front of it:
    // destination 1, between A and B.
    ASSERT_TRUE(pages().draggingUpdated(QPointF(target.left() + 10, target.center().y()), &pages()));
    EXPECT_EQ(pages().dropDest(), 1);
    const QImage shot = pages().grab().toImage();
    EXPECT_TRUE(shot.save(pictureOutput(QStringLiteral("pdf-editor-drop.png"))));
    const QRectF marker = pages().dropDestRect(1, 4);
    const QColor line = shot.pixelColor(marker.center().toPoint());
    // Blue above 150 with red below 100 is the marker's colour; a white background has full red
    // and would fail.
    EXPECT_GT(line.blue(), 150);
    EXPECT_LT(line.red(), 100);
}

TEST_F(EditorPictures, TheSaveDialogOffersBothKindsForSeveralPages)
{
    MFPPDFSaveControl::setSharedForTest(std::make_unique<MFPPDFSaveControl>());
    MFPPDFSaveControl& dialog = MFPPDFSaveControl::sharedPDFSaveControl();
    // The third argument decides the offer: with false both kinds are listed and the wanted kind 2
    // is kept. The second call below passes true and the same 2, yet one entry is left and the
    // kind falls back to one PDF per page.
    dialog.initPDFSaveDialog(QStringLiteral("A_NEW"), QFileInfo(files[0]).path(), false, 2, false, true, 0);
    EXPECT_EQ(dialog.kindPopup()->count(), 2);
    EXPECT_EQ(dialog.savePDFFileKind(), MFPPDFSaveControl::kKindMultiPage);
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    EXPECT_TRUE(shot.save(pictureOutput(QStringLiteral("pdf-save-dialog.png"))));
    dialog.initPDFSaveDialog(QStringLiteral("A_NEW"), QFileInfo(files[0]).path(), true, 2, false, true, 0);
    EXPECT_EQ(dialog.kindPopup()->count(), 1);
    EXPECT_EQ(dialog.savePDFFileKind(), MFPPDFSaveControl::kKindPerPage);
}

} // namespace

namespace {

TEST(EditorCursors, EveryNamedTypeIsOurPictureWithItsHotSpotAndAnyOtherTheArrow)
{
    // Types 1 to 9 are the whole named range; the loop after this one takes 0 and 10, the values
    // just outside it, and two further off.
    for (int type = 1; type <= 9; ++type) {
        const QCursor cursor = MFPCursorManager::cursor(type);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << MFPCursorManager::cursorName(type).toStdString();
        EXPECT_EQ(cursor.hotSpot(), QPoint(4, 4));
        EXPECT_FALSE(cursor.pixmap().isNull());
    }
    for (int type : { 0, 10, 12, -1 })
        EXPECT_EQ(MFPCursorManager::cursor(type).shape(), Qt::ArrowCursor) << type;
}

} // namespace
