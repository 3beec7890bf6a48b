// The panel bases with real grids: the task targets and the selected-image
// list, the scanning panels' shared picture list, the sort pop-up with the
// category tool bar, and the manager's image-fix check and history entries.

#include "HistoryManager.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexToolBar.h"
#include "PicViewNeighbours.h"
#include "SelectedImageList.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPicViewControlScan.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Runs no task: each override stores its own name, the grid it was given and the Rosterkeep
// current at that moment, so a test can read which task a panel started and on which list. A later
// call overwrites what an earlier one left.
class RecordingManager final : public mfpPicViewManage {
public:
    void mAct_SaveStd(PicView* grid) override { note("mAct_SaveStd", grid); }
    void mAct_SavePDF(PicView* grid) override { note("mAct_SavePDF", grid); }
    // A cache that is not null is recorded as "cache", so the print_Reprint row, which expects
    // "mAct_PrintYaki", also checks that the panel passes none.
    void mAct_PrintYaki(PicView* grid, CIntakery* cache) override { note(cache ? "cache" : "mAct_PrintYaki", grid); }
    void mAct_PrintCDR(PicView* grid) override { note("mAct_PrintCDR", grid); }
    void mAct_Mail(PicView* grid) override { note("mAct_Mail", grid); }
    void mAct_EditRetouch(PicView* grid) override { note("mAct_EditRetouch", grid); }
    void mAct_EditEdit(PicView* grid) override { note("mAct_EditEdit", grid); }
    void mAct_EditOCR(PicView* grid) override { note("mAct_EditOCR", grid); }
    void mAct_EditPDF(PicView* grid) override { note("mAct_EditPDF", grid); }
    void mAct_PrintAlbum(PicView* grid) override { note("mAct_PrintAlbum", grid); }
    // The flag becomes part of the recorded name: the edit_mendpix row expects "mAct_Mendpix:task"
    // and fails if the panel passes false.
    void mAct_Mendpix(PicView* grid, bool taskBtn) override { note(taskBtn ? "mAct_Mendpix:task" : "mAct_Mendpix:tool", grid); }

    QString action;
    PicView* grid = nullptr;
    // Sampled inside the call, because a panel may make another list current just for the task and
    // put its own back before the target returns.
    Rosterkeep* currentDuringCall = nullptr;

private:
    void note(const char* name, PicView* onGrid)
    {
        action = QLatin1String(name);
        grid = onGrid;
        currentDuringCall = Rosterkeep::currentRosterkeep();
    }
};

// The browser as the panels see it: its selected-image list, and a window
// once a test gives it one.
class BrowserSide final : public PicViewNeighbours {
public:
    explicit BrowserSide(PicView* list)
    {
        imageList.setPicView(list);
        SelectedImageList::setCurrent(&imageList);
    }
    // Runs before the member imageList is destroyed, so the static pointer set in the constructor
    // does not outlive the list.
    ~BrowserSide() override { SelectedImageList::setCurrent(nullptr); }
    QWidget* browserWindow() override { return window; }

    QWidget* window = nullptr;
    SelectedImageList imageList;
};

// Sets by hand the grid and parent view a panel works on, then registers itself. The shared-list
// test passes only one of its two panels to mInitPicData and still expects both grids to follow.
class ScanPanel final : public mfpPicViewControlScan {
public:
    ScanPanel(mfpPicView* grid, QWidget* parentView)
    {
        mContentView = grid;
        mContentViewCurrent = grid;
        mModeParentView = parentView;
        mRegisterController(this);
    }
};

// Holds a selected-image list with one picture in listGrid, beside two scanning grids that start
// without a list. The order of the members matters: each is declared after the ones whose address
// it takes, so it is also destroyed before them.
class PanelBase : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        manager.awakeFromNib();
        picture = home() + QStringLiteral("/picture.png");
        // RGB32 gives this picture a depth of 32, the value its row in the image-fix test carries.
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        PicData record;
        record.path = picture;
        record.url = QUrl::fromLocalFile(picture);
        // Checked but not selected: the colour-correct test needs the button disabled first and
        // sets the selected mark itself.
        record.checked = true;
        selectedList.addData(record);
        // List and grid refer to each other: the list was built with &listGrid, and this gives the
        // grid its list.
        listGrid.mSetRoster(&selectedList);
        PicViewNeighbours::setCurrent(&browser);
    }
    void TearDown() override
    {
        PicViewNeighbours::setCurrent(nullptr);
        PicViewNeighbours::setCurrent(nullptr);
        // selectedList is declared after listGrid and so is destroyed first; without this the grid
        // would keep a pointer to a list that is gone.
        listGrid.mSetRoster(nullptr);
        TempHome::TearDown();
    }

    ScriptedAlerts* alerts = nullptr;
    RecordingManager manager;
    QString picture;
    mfpPicView listGrid;
    // The Rosterkeep objects built here and in the tests take this address, so it has to be
    // declared before selectedList.
    std::int32_t status = 0;
    Rosterkeep selectedList {0, &status, &listGrid};
    BrowserSide browser {&listGrid};
    QWidget parentView;
    // Declared after parentView and therefore destroyed before it. The other way round, the parent
    // would try to delete child widgets that are members of the fixture.
    MFPExtendedPicView bookGrid {&parentView};
    MFPExtendedPicView filmGrid {&parentView};
};

// One row per task target. The target is a pointer to a member of the base class, so a single test
// body can call them all on a ScanPanel.
struct TargetCase {
    const char* key;
    void (mfpPicViewControl::*target)(QWidget*);
    const char* action;
    // True for save_PDF and edit_mendpix, where the task must find the selected-image list
    // current. In the other rows the panel's own list stays current during the call.
    bool listCurrent;
};

class TaskTargets : public PanelBase, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(TaskTargets, HandTheSelectedImageListToTheTask)
{
    const TargetCase& row = GetParam();
    ScanPanel panel(&bookGrid, &parentView);
    // No current list is set by hand: the checks rely on the newest Rosterkeep being the current
    // one, so this is built after the fixture's selectedList.
    Rosterkeep panelList(0, &status, &bookGrid);

    (panel.*row.target)(nullptr);
    EXPECT_EQ(manager.action, QLatin1String(row.action));
    // The panel's own content view is bookGrid, yet the task must get the grid of the
    // selected-image list.
    EXPECT_EQ(manager.grid, &listGrid);
    EXPECT_EQ(manager.currentDuringCall, row.listCurrent ? &selectedList : &panelList);
    // A swap may last only as long as the call. For save_PDF the task sees selectedList, and
    // afterwards panelList is current again.
    EXPECT_EQ(Rosterkeep::currentRosterkeep(), &panelList);
}

TEST_P(TaskTargets, StartNothingWhenAPictureOfTheListVanished)
{
    ScanPanel panel(&bookGrid, &parentView);
    // Only the file goes; its record stays in selectedList, so the target has to look at the disk
    // to notice. The alert is announced before the call because it comes up during it.
    QFile::remove(picture);
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_1"));

    (panel.*GetParam().target)(nullptr);
    EXPECT_TRUE(manager.action.isEmpty());
}

// The lambda names each instance by its key instead of a running number. Google Test accepts only
// letters, digits and underscores there, and the keys must differ from each other.
INSTANTIATE_TEST_SUITE_P(PanelBase, TaskTargets,
    ::testing::Values(
        TargetCase {"save_PC", &mfpPicViewControl::mAct_TgtSelect_Save_PC, "mAct_SaveStd", false},
        TargetCase {"save_PDF", &mfpPicViewControl::mAct_TgtSelect_Save_PDF, "mAct_SavePDF", true},
        TargetCase {"print_Reprint", &mfpPicViewControl::mAct_TgtSelect_Print_Yaki, "mAct_PrintYaki", false},
        TargetCase {"print_CDR", &mfpPicViewControl::mAct_TgtSelect_Print_CDR, "mAct_PrintCDR", false},
        TargetCase {"send_Mail", &mfpPicViewControl::mAct_TgtSelect_Send_Mail, "mAct_Mail", false},
        TargetCase {"edit_Retouch", &mfpPicViewControl::mAct_TgtSelect_Edit_Retouch, "mAct_EditRetouch", false},
        TargetCase {"edit_Edit", &mfpPicViewControl::mAct_TgtSelect_Edit_Edit, "mAct_EditEdit", false},
        TargetCase {"edit_OCR", &mfpPicViewControl::mAct_TgtSelect_Edit_OCR, "mAct_EditOCR", false},
        TargetCase {"edit_PDF", &mfpPicViewControl::mAct_TgtSelect_Edit_PDF, "mAct_EditPDF", false},
        TargetCase {"print_Album", &mfpPicViewControl::mAct_TgtSelect_Print_Album, "mAct_PrintAlbum", false},
        TargetCase {"edit_mendpix", &mfpPicViewControl::mAct_TgtSelect_Edit_Correct, "mAct_Mendpix:task", true}),
    [](const auto& info) { return std::string(info.param.key); });

TEST_F(PanelBase, BothScanningGridsShowOneListUntilEitherPanelClears)
{
    ScanPanel book(&bookGrid, &parentView);
    ScanPanel film(&filmGrid, &parentView);

    // Only the book panel is passed, but the film grid must show the same list. The list's parent
    // view is the grid of the panel that was passed.
    mfpPicViewControlScan::mInitPicData(1, nullptr, 0, &book);
    Rosterkeep* shared = mfpPicViewControlScan::sharedRoster();
    ASSERT_TRUE(shared);
    EXPECT_EQ(bookGrid.mGetRoster(), shared);
    EXPECT_EQ(filmGrid.mGetRoster(), shared);
    EXPECT_EQ(shared->parentView(), &bookGrid);
    EXPECT_EQ(Rosterkeep::currentRosterkeep(), shared);

    // Clears through the panel that was not used for the start. The one list goes for both grids,
    // so neither keeps a pointer to it, and the local shared is not read after this.
    film.mClearContent();
    EXPECT_EQ(mfpPicViewControlScan::sharedRoster(), nullptr);
    EXPECT_EQ(bookGrid.mGetRoster(), nullptr);
    EXPECT_EQ(filmGrid.mGetRoster(), nullptr);
}

TEST_F(PanelBase, SortByCategoryShowsTheToolBarAndOtherSortsHideIt)
{
    ScanPanel book(&bookGrid, &parentView);
    mfpPopUpButton sortPopUp;
    sortPopUp.addItemWithTag(QStringLiteral("Oldest first"), 0);
    // Index and tag differ for this entry: it sits at index 1 and carries tag 4.
    sortPopUp.addItemWithTag(QStringLiteral("By category"), 4);

    sortPopUp.setCurrentIndex(1);
    book.mAct_Sort(&sortPopUp, 0);
    MFPIndexToolBar* bar = manager.indexToolBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isShow());
    EXPECT_EQ(bar->parentWidget(), &parentView);
    EXPECT_TRUE(bar->isCloseButtonEnabled());
    EXPECT_TRUE(bar->isAllCategoryOpen());   // the first showing after a start opens them all
    EXPECT_FALSE(manager.isModeChange());
    // The category entry with tag 4 puts the grid in separate mode 7; the entry with tag 0 brings
    // it back to 0 further down.
    EXPECT_EQ(bookGrid.separateMode(), 7);
    EXPECT_TRUE(bookGrid.isScanView());

    sortPopUp.setCurrentIndex(0);
    book.mAct_Sort(&sortPopUp, 0);
    EXPECT_FALSE(bar->isShow());
    // Hiding also takes the bar out of the parent view. The pointer stays usable because the
    // manager keeps the bar, and the last check still reads it.
    EXPECT_EQ(bar->parentWidget(), nullptr);
    EXPECT_EQ(bookGrid.separateMode(), 0);

    // Only a pop-up sorts.
    book.mAct_Sort(&parentView, 0);
    EXPECT_FALSE(bar->isShow());
}

TEST_F(PanelBase, ImageFixNeedsAPictureOfMoreThanOneBit)
{
    const QString oneBit = home() + QStringLiteral("/line-art.png");
    QImage mono(8, 8, QImage::Format_Mono);
    // A new QImage has uninitialised pixels, so it is filled before it is saved.
    mono.fill(0);
    ASSERT_TRUE(mono.save(oneBit));
    const QString pdf = home() + QStringLiteral("/document.pdf");
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::WriteOnly));
    pdfFile.write("%PDF-1.4\n%%EOF\n");
    pdfFile.close();
    const QString broken = home() + QStringLiteral("/broken.jpg");
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    // Plain text under a .jpg name passes the type check but has no readable depth. It therefore
    // counts as wrong depth, stored as -1, and not as wrong type.
    brokenFile.write("not a picture");
    brokenFile.close();

    struct Row {
        QString path;
        bool available;
        bool wrongType;
        bool wrongDepth;
        std::int32_t storedDepth;
    };
    const Row rows[] = {
        {picture, true, false, false, 32},
        {oneBit, false, false, true, 1},
        {broken, false, false, true, -1},
        {pdf, false, true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // The two flags stay in the manager between calls. Without the reset, the wrong depth
        // found for the broken file could still show in the pdf row.
        manager.clearColorCorrectCheck();
        PicData record;
        record.path = row.path;
        record.url = QUrl::fromLocalFile(row.path);
        EXPECT_EQ(manager.isColorCorrectAvailableByPicData(&record), row.available);
        EXPECT_EQ(manager.isWrongFileType(), row.wrongType);
        EXPECT_EQ(manager.isWrongDepth(), row.wrongDepth);
        // Only the one-bit and the broken file get this far: the check must have written 1 and -1
        // into the record it was handed by pointer.
        if (!row.wrongType && row.storedDepth != 32) {
            EXPECT_EQ(record.depth, row.storedDepth);
        }
    }
}

TEST_F(PanelBase, ColorCorrectButtonFollowsTheFirstSelectedPicture)
{
    ScanPanel book(&bookGrid, &parentView);
    mfpStaticTextButton button;
    // Starts pushed, so the last check shows that the update releases the toggle as well as
    // enabling the button.
    button.mSetButtonTogglePushed(true);

    book.mUpdateColorCorrectButton(&button, &listGrid);
    EXPECT_FALSE(button.isEnabled());

    // The record is changed in place while the list's data is locked, and unlocked again before
    // the panel reads it.
    selectedList.getPicDataH()->lock()[0].selected = true;
    selectedList.getPicDataH()->unlock();
    book.mUpdateColorCorrectButton(&button, &listGrid);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(button.mGetButtonTogglePushed());
}

// While pages are corrected the browser window takes no input under the
// message panel's sheet; a second begin leaves the one sheet as it is.
TEST_F(PanelBase, CorrectionSheetBlocksTheBrowserUntilItEnds)
{
    QWidget window;
    browser.window = &window;
    mfpMessageDlgDelegate::setSharedForTest(std::make_unique<mfpMessageDlgDelegate>());
    // A widget has a window handle only once its native window exists, and the transient-parent
    // check below compares handles.
    window.show();
    ScanPanel panel(&bookGrid, &parentView);
    QDialog* sheet = mfpMessageDlgDelegate::sharedMessageDlg().sheetPanel(QString());

    panel.mCorrectProgressSheetBegin();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowHandle()->transientParent(), window.windowHandle());
    // Window modality blocks the sheet's parent window, not the whole application, so the
    // transient parent above decides which window loses input.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->findChild<QLabel*>()->text().isEmpty());
    panel.mCorrectProgressSheetBegin();
    EXPECT_TRUE(sheet->isVisible());

    panel.mCorrectProgressSheetEnd();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->windowHandle()->transientParent(), nullptr);
    mfpMessageDlgDelegate::setSharedForTest(nullptr);
    // The window is local to this test while the browser belongs to the fixture, so the pointer is
    // cleared before the window goes.
    browser.window = nullptr;
}

TEST_F(PanelBase, HistoryEntriesAreFiledByTaskAndSource)
{
    struct Row {
        const char* file;
        bool mail;
        bool app;
        std::int32_t mediaMode;
        QStringList keyPath; // where the entry lands; empty: nowhere
    };
    // The two flags win over the media mode: sent.jpg has mode 3 but is filed under the
    // sent-to-application key, not the memory card. With both flags false, mode 2 goes to scan, 3
    // to memory card, and 4 is not filed.
    const Row rows[] = {
        {"mailed.jpg", true, true, 1, {mailHistoryKey}},
        {"sent.jpg", false, true, 3, {sendAppHistoryKey}},
        {"film.jpg", false, false, 2, {readHistoryKey, scanHistoryKey}},
        {"card.jpg", false, false, 3, {readHistoryKey, memcardHistoryKey}},
        {"disk.jpg", false, false, 4, {}},
    };
    for (const Row& row : rows)
        manager.addItemToHistory(home() + QLatin1Char('/') + QLatin1String(row.file), row.mail, row.app, row.mediaMode);

    HistoryManager& history = HistoryManager::historyManager();
    history.loadHistory();
    const QVariantMap container = history.historyContainer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = home() + QLatin1Char('/') + QLatin1String(row.file);
        bool found = false;
        if (!row.keyPath.isEmpty()) {
            QVariantMap level = container;
            // Goes down one key at a time; a missing key yields an empty map, so the entry is
            // simply not found. For film.jpg this passes the read and scan keys and ends at a map
            // of days, each holding its entries by path.
            for (const QString& key : row.keyPath)
                level = level.value(key).toMap();
            for (const QVariant& day : level)
                found = found || day.toMap().contains(path);
        }
        EXPECT_EQ(found, !row.keyPath.isEmpty());
    }
}

} // namespace

namespace {

// The manager is the one owner of the panel views and the category tool bar:
// they go with it, whether the pane shows them or not.
TEST(PicViewManagerViews, GoWithTheManagerShownOrNot)
{
    // This test has no fixture, so it resets the global record itself, here and at its end.
    gMFPGlobal = MFPGlobalRecord {};
    QWidget pane;
    // QPointer turns null when its widget is deleted, whoever deletes it, which is how the checks
    // at the end see what went.
    QPointer<QWidget> book = new QWidget(&pane);
    QPointer<QWidget> film = new QWidget(&pane);
    QPointer<MFPIndexToolBar> bar;
    {
        // The inner block ends the manager while the pane is still alive, so the pane's own
        // destructor cannot be what deletes the views.
        mfpPicViewManage manager;
        manager.awakeFromNib();
        manager.mSetPanel(1, nullptr, book);
        manager.mSetPanel(2, nullptr, film);
        manager.applicationDidFinishLaunching();
        ASSERT_EQ(book->parentWidget(), nullptr) << "hidden panels leave the pane";
        gMFPGlobal.mediaMode = MediaMode::Document;
        // The mode has to be set before the change call, which takes no argument. Document brings
        // up the view registered as panel 1.
        manager.mChangeCurrentMode();
        ASSERT_EQ(book->parentWidget(), &pane) << "the current panel is shown in the pane";
        bar = manager.indexToolBar();
        // With the bar and the book view in the pane and the film view without a parent, the end
        // of the block covers both shown and hidden views.
        manager.showIndexToolBar(&pane);
        ASSERT_NE(bar, nullptr);
    }
    EXPECT_TRUE(book.isNull()) << "the shown view went with the manager";
    EXPECT_TRUE(film.isNull());
    EXPECT_TRUE(bar.isNull());
    EXPECT_TRUE(pane.findChildren<QWidget*>().isEmpty());
    gMFPGlobal = MFPGlobalRecord {};
}

} // namespace
