// The picture-view manager under the core: the order of a media-mode
// change, the idle tick, and the quit check with scanned pages not saved.

#include "CoreFixture.h"

#include "BrowserController.h"
#include "SelectedImageList.h"
#include "BrowserPicViewNeighbours.h"
#include "CIntakery.h"
#include "COutfoldry.h"
#include "CPlatenry.h"
#include "Rosterkeep.h"
#include "mfpPicView.h"
#include "mfpPicViewControlScan.h"
#include "mfpMailSendDlogDelegate.h"
#include "mfpSaveJob.h"
#include "mfpSavePCDlog.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePCDlog_MEM.h"

#include "GeneralPref.h"
#include "MFPPDFEditTabView.h"
#include "MFPPDFEditWindow.h"
#include "LocalizedString.h"
#include "MFPAutoSaveCaution.h"
#include "PreferenceManager.h"
#include "mfpFile.h"
#include "RecordingProcessLauncher.h"
#include "OutputFile.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QPdfWriter>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QFont>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for a real panel. Each hook that the manager calls on it becomes one line in a log
// shared with the manager and the save job, so a test can compare the order of calls across them
// all. The hooks do not call the base class, so nothing scans.
class LoggingPanel final : public mfpPicViewControlScan {
public:
    // The log is kept by reference, so the list must outlive the panel. In the initialisers,
    // std::move(name) moves the parameter, which hides the member of the same name.
    LoggingPanel(QString name, QStringList& log) : name(std::move(name)), log(log) { }

    // The overloads with a scan type put it after a colon and those without it do not. The log
    // therefore also shows which overload ran: "BOOK.mModeStart:3" for one, "DISK.mModeStart" for
    // the other.
    bool mModeStart(std::int32_t scanType) override { return note(QStringLiteral("mModeStart:%1").arg(scanType)); }
    bool mModeStart() override { return note(QStringLiteral("mModeStart")); }
    void mShowInit(std::int32_t scanType) override { note(QStringLiteral("mShowInit:%1").arg(scanType)); }
    void mShowInit() override { note(QStringLiteral("mShowInit")); }
    bool mModeEnd(std::int32_t scanType) override { return note(QStringLiteral("mModeEnd:%1").arg(scanType)); }
    bool mModeEnd() override { return note(QStringLiteral("mModeEnd")); }
    void mHideEnd() override { note(QStringLiteral("mHideEnd")); }
    void mIdle() override { note(QStringLiteral("mIdle")); }
    bool mQuitEnd() override { return note(QStringLiteral("mQuitEnd")); }

    // One scanned page in the panel's grid, saved or not.
    void holdPage(mfpPicView* grid, Rosterkeep* list, bool saved)
    {
        // The path need not exist, because the quit question depends on the record and not on the
        // file. hidePageLabel is what marks a page as saved: with 0 the quit asks, with 1 it lets
        // the page go without asking.
        PicData page;
        page.path = QStringLiteral("/nowhere/IMG_0001.jpg");
        page.hidePageLabel = saved ? 1 : 0;
        list->addData(page);
        showPages(grid, list);
    }
    // The pages of `list` in the panel's grid.
    void showPages(mfpPicView* grid, Rosterkeep* list)
    {
        // The content view and the image flag are set by hand, since no scan runs here to set
        // them. A panel that did not go through this counts as holding no pages, and the quit
        // check passes it by. Grid and list still belong to the caller.
        grid->mSetRoster(list);
        mContentView = grid;
        mHasImage = true;
    }

private:
    bool note(const QString& call)
    {
        // Entries have the form "BOOK.mIdle". The result is true so that the bool hooks can return
        // it directly: the logging panels agree to whatever the manager asks, and a mode change or
        // a quit is not stopped by them.
        log << name + QLatin1Char('.') + call;
        return true;
    }

    QString name;
    QStringList& log;
};

// Logs which panel views are detached and attached, and when the core has
// stored the new mode.
class LoggingManager final : public mfpPicViewManage {
public:
    explicit LoggingManager(QStringList& log) : log(log) { }

    void mChangeCurrentMode() override
    {
        // The entry is written before the base class runs and reads the mode from the global
        // state. "store:1" thus proves that the core had already set mode 1 when it called the
        // manager, and the hide and show entries of the base call come after it.
        log << QStringLiteral("store:%1").arg(static_cast<int>(gMFPGlobal.mediaMode));
        mfpPicViewManage::mChangeCurrentMode();
    }
    void mHidePanel(QWidget* view, QPointer<QWidget>* superView) override
    {
        // The parent must be looked at before the base call, which detaches the view. A view
        // without a parent is already hidden, so the call is passed on without an entry; that is
        // why a second switch to the main menu logs nothing but "store:0".
        if (view && view->parentWidget())
            log << QStringLiteral("hide:") + view->objectName();
        mfpPicViewManage::mHidePanel(view, superView);
    }
    void mShowPanel(QWidget* view, QPointer<QWidget>* superView) override
    {
        // The remembered parent tells whether there is a place to put the view back to. A view
        // that was not detached before has none and adds no entry, as with the DISK panel, whose
        // view still sits in the pane when it is first shown.
        if (view && *superView)
            log << QStringLiteral("show:") + view->objectName();
        mfpPicViewManage::mShowPanel(view, superView);
    }

private:
    QStringList& log;
};

// The real save job, noting each step the manager's tick asks of it.
class RecordingSaveJob final : public mfpSaveJob {
public:
    explicit RecordingSaveJob(QStringList& log) : log(log) { }
    void mSaveOrSendMailFiles() override
    {
        // The note comes first and the real step follows, so the ticks write real files that the
        // tests can count. The entry appears on a tick without a job too, because the manager asks
        // for the step regardless.
        log << QStringLiteral("saveStep");
        mfpSaveJob::mSaveOrSendMailFiles();
    }

protected:
    QWidget* mParentWindow() const override { return nullptr; }

private:
    QStringList& log;
};

class RecordingBrowser final : public BrowserController {
public:
    using BrowserController::setViewMode;
    // Notes the request without switching anything. The flag is printed as a number, so a forced
    // switch to view 3 reads "setViewMode:3:1". The using line above keeps the other overloads of
    // the base visible, which this override would otherwise hide.
    bool setViewMode(std::int32_t viewMode, bool forcibly) override
    {
        calls << QStringLiteral("setViewMode:%1:%2").arg(viewMode).arg(forcibly);
        return true;
    }
    void showWindow() override { calls << QStringLiteral("showWindow"); }
    QStringList calls;
};

// The record of a checked picture whose file is `path`.
PicData checkedPicture(const QString& path)
{
    // Path and URL must name the same file, as the code under test may use either one. The file
    // itself is neither made nor looked for here.
    PicData picture;
    picture.path = path;
    picture.url = QUrl::fromLocalFile(path);
    picture.checked = true;
    return picture;
}

// A checked picture: a file of `size` in `colour` at `path` (its folder made,
// its kind from the suffix).
PicData writtenPicture(const QString& path, QSize size = {40, 30}, Qt::GlobalColor colour = Qt::white)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // A function that returns a value cannot use ASSERT_TRUE, which leaves with a plain return. A
    // failed write is therefore reported and the test goes on with a record whose file is missing.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return checkedPicture(path);
}

// Pictures listed in a grid of their own, as a panel lists them.
struct PictureGrid {
    explicit PictureGrid(std::vector<PicData> pictures)
    {
        // The pictures are moved into the list, so a test that needs their paths later has to copy
        // them before it builds the grid. The result is checked with EXPECT because a constructor
        // cannot hold a fatal assertion.
        EXPECT_EQ(list.changePicDataH(std::move(pictures)), kNoErr);
        grid.mSetRoster(&list);
    }

    // The order of these members matters. The list is built from the addresses of the status and
    // the grid, so both are declared before it, and on destruction the list goes first while the
    // two still exist. Since it holds these addresses, the struct is meant to be built in place
    // and not copied.
    mfpPicView grid;
    std::int32_t status = 0;
    Rosterkeep list {0, &status, &grid};
};

// A started core whose picture-view manager is the real one, with the
// document and film panels installed in a picture pane.
class PanelManager : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        start();
        // The real manager takes the place of the one that CoreFixture started with. TearDown has
        // to undo this before the base class cleans up.
        real = std::make_unique<LoggingManager>(log);
        auto bookPanel = std::make_unique<LoggingPanel>(QStringLiteral("BOOK"), log);
        auto filmPanel = std::make_unique<LoggingPanel>(QStringLiteral("FILM"), log);
        // The plain pointers are taken before the panels are moved into the manager, which owns
        // them from then on. They may be used until TearDown resets the manager.
        book = bookPanel.get();
        film = filmPanel.get();
        // The views start as children of the pane. Hiding a panel takes its parent away and
        // showing it gives the pane back, so the tests read the state from parentWidget(). The
        // object names supply the text after "hide:" and "show:" in the log.
        bookView = new QWidget(&pane);
        bookView->setObjectName(QStringLiteral("BOOK"));
        filmView = new QWidget(&pane);
        filmView->setObjectName(QStringLiteral("FILM"));
        // The number is the media mode that the panel serves, the same one that mChangeMediaMode
        // gets as its first argument: mode 1 starts BOOK, mode 2 starts FILM.
        real->mSetPanel(1, std::move(bookPanel), bookView);
        real->mSetPanel(2, std::move(filmPanel), filmView);
        real->awakeFromNib();
        real->applicationDidFinishLaunching();
        auto browser = std::make_unique<RecordingBrowser>();
        this->browser = browser.get();
        // The recording browser must be installed before the selected images are fetched two lines
        // further down. Those come from the shared controller, and would otherwise belong to a
        // different one.
        BrowserController::setSharedForTest(std::move(browser));
        PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
        SelectedImageList::setCurrent(&BrowserController::sharedBrowserController().selectedImages());
        auto job = std::make_unique<RecordingSaveJob>(log);
        // Borrowed like the panel pointers: the shared slot owns the job until TearDown empties
        // it.
        saveJob = job.get();
        mfpSaveJob::setSharedForTest(std::move(job));
    }
    void TearDown() override
    {
        // Task dialogs a test put in their shared slots go before the core,
        // also when the test stopped half-way.
        mfpSavePCDlog::setSharedForTest(nullptr);
        MFPAutoSaveCaution::setSharedForTest(nullptr);
        MFPPDFEditWindow::setSharedForTest(nullptr);
        mfpMailSendDlogDelegate::setSharedForTest(mfpMailSendDlogDelegate::Form::ChooseKind, nullptr);
        mfpMailSendDlogDelegate::setSharedForTest(mfpMailSendDlogDelegate::Form::OwnKind, nullptr);
        mfpSaveJob::setSharedForTest(nullptr);
        PicViewNeighbours::setCurrent(nullptr);
        // The current selection points into the browser controller, so it is cleared before the
        // controller is released on the next line.
        SelectedImageList::setCurrent(nullptr);
        BrowserController::setSharedForTest(nullptr);
        real.reset();
        // Once the real manager is gone, the fixture's own manager is registered again, so that
        // the base class tears the core down with a manager that still exists.
        mfpPicViewManage::registered() = &manager;
        CoreFixture::TearDown();
    }

    // Declared before the manager because the manager, its panels and the save job hold a
    // reference to it. Tests clear it after their preparations, so that it holds just the calls of
    // the step under test.
    QStringList log;
    QWidget pane;
    std::unique_ptr<LoggingManager> real;
    // These plain pointers own nothing. The objects belong to the manager, to the pane or to a
    // shared slot, and the pointers are of no use after TearDown.
    LoggingPanel* book = nullptr;
    LoggingPanel* film = nullptr;
    QWidget* bookView = nullptr;
    QWidget* filmView = nullptr;
    RecordingBrowser* browser = nullptr;
    RecordingSaveJob* saveJob = nullptr;
};

// Starts in film mode so that there is an old panel to leave. A change from one panel to another
// does not send mModeEnd to the old one; it gets mHideEnd alone, unlike on the way to the main
// menu.
TEST_F(PanelManager, ModeChangeStartsTheNewPanelBeforeTheOldOneGoes)
{
    ASSERT_TRUE(core->mChangeMediaMode(2, 2));
    EXPECT_EQ(filmView->parentWidget(), &pane);
    log.clear();

    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    // The new panel is asked first, while the old one is still attached, so a refusal could still
    // leave everything in place. Then the old panel is told, the mode is stored, the views are
    // swapped, and mShowInit comes last, when the new view is back in the pane. The 0 after the
    // colon is the second argument of the change.
    EXPECT_EQ(log, QStringList({"BOOK.mModeStart:0", "FILM.mHideEnd", "store:1", "hide:FILM", "show:BOOK",
                                "BOOK.mShowInit:0"}));
    EXPECT_EQ(bookView->parentWidget(), &pane);
    EXPECT_EQ(filmView->parentWidget(), nullptr);
    EXPECT_EQ(real->mGetCurrentViewController(), book);
}

// Started on a hand-over, the core enters the computer view before the
// browser has made its panel; the browser's switch then shows the panel.
TEST_F(PanelManager, APanelMadeAfterItsModeWasEnteredIsShownByTheNextSwitch)
{
    // No panel is installed for mode 4 yet. The change succeeds all the same and leaves no current
    // controller, and this is the state from which the next switch has to recover.
    ASSERT_TRUE(core->mChangeMediaMode(4, 0));
    EXPECT_EQ(real->mGetCurrentViewController(), nullptr);
    auto diskPanel = std::make_unique<LoggingPanel>(QStringLiteral("DISK"), log);
    LoggingPanel* disk = diskPanel.get();
    auto* diskView = new QWidget(&pane);
    diskView->setObjectName(QStringLiteral("DISK"));
    real->mSetPanel(4, std::move(diskPanel), diskView);
    log.clear();

    ASSERT_TRUE(core->mChangeMediaMode(4, 0));
    // The mode is 4 before and after, and yet it is stored again, because the panel has not been
    // shown so far. The hooks without a scan type are used here. No "show:DISK" appears, as the
    // view was not detached before.
    EXPECT_EQ(log, QStringList({"DISK.mModeStart", "store:4", "DISK.mShowInit"}));
    EXPECT_EQ(real->mGetCurrentViewController(), disk);
    EXPECT_EQ(diskView->parentWidget(), &pane);

    log.clear();
    ASSERT_TRUE(core->mChangeMediaMode(4, 0));
    EXPECT_EQ(log, QStringList({"DISK.mModeStart"})) << "a shown panel is only started again";
}

// Both changes stay in mode 1 and differ in the scan type, 1 and then 3. Nothing is stored, hidden
// or shown: the panel on view is started again with the new type, so the log holds one entry.
TEST_F(PanelManager, FeederToAutoScanOnlyRestartsTheDocumentPanel)
{
    ASSERT_TRUE(core->mChangeMediaMode(1, 1));
    log.clear();

    ASSERT_TRUE(core->mChangeMediaMode(1, 3));
    EXPECT_EQ(log, QStringList({"BOOK.mModeStart:3"}));
    EXPECT_EQ(bookView->parentWidget(), &pane);
}

// The main menu is mode 0 and has no panel. The film panel is first asked to end its mode and then
// told that it will be hidden, both before the new mode is stored. The current controller stays
// the film panel although its view is detached.
TEST_F(PanelManager, MainMenuHidesEveryPanelButKeepsTheLastController)
{
    ASSERT_TRUE(core->mChangeMediaMode(2, 2));
    log.clear();

    ASSERT_TRUE(core->mReturnMain());
    EXPECT_EQ(log, QStringList({"FILM.mModeEnd", "FILM.mHideEnd", "store:0", "hide:FILM"}));
    EXPECT_EQ(filmView->parentWidget(), nullptr);
    EXPECT_EQ(real->mGetCurrentViewController(), film);
    // Hiding a hidden view and a second switch to the main menu change nothing.
    log.clear();
    real->mChangeCurrentMode();
    EXPECT_EQ(log, QStringList({"store:0"}));
}

TEST_F(PanelManager, IdleTickWaitsWhileATaskDialogIsOpen)
{
    QDir(home()).mkpath(QStringLiteral("card1"));
    QDir(home()).mkpath(QStringLiteral("card2"));
    CIntakery card1;
    CIntakery card2;
    // Both cards are read in while their folders exist, and then the second folder is removed. Its
    // importer thus knows a card that has since gone, while the first one has a card that is
    // present but empty.
    card1.CardInit(QUrl::fromLocalFile(home() + QStringLiteral("/card1")), 0, 0, 0, CIntakery::kScopeFolder);
    card2.CardInit(QUrl::fromLocalFile(home() + QStringLiteral("/card2")), 0, 0, 0, CIntakery::kScopeFolder);
    QDir(home() + QStringLiteral("/card2")).removeRecursively();
    // The slots are global and would keep pointers to the two local importers, so their old
    // contents are put back at the end of the test.
    const CardSlot saved1 = gMFPGlobal.cardSlot1;
    const CardSlot saved2 = gMFPGlobal.cardSlot2;
    gMFPGlobal.cardSlot1.importer = &card1;
    // The count of 3 fits neither result. A tick that looks at the cards turns it into 0 for the
    // empty card and -1 for the missing one, and a 3 that stays proves that the tick did not look.
    gMFPGlobal.cardSlot1.entry = 3;
    gMFPGlobal.cardSlot2.importer = &card2;
    gMFPGlobal.cardSlot2.entry = 3;
    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    log.clear();

    real->mSetHasDialog(true);
    EXPECT_TRUE(saveJob->mGetHasDialog());  // one flag: the save job waits too
    real->mIdle();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, 3);
    EXPECT_EQ(gMFPGlobal.cardSlot2.entry, 3);

    real->mSetHasDialog(false);
    real->mIdle();
    // With the dialog closed, one tick does all three things: it moves the save job on, passes the
    // tick to the current panel and refreshes the card slots. While the dialog is open, it does
    // none of them.
    EXPECT_EQ(log, QStringList({"saveStep", "BOOK.mIdle"}));
    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, 0);   // empty card
    EXPECT_EQ(gMFPGlobal.cardSlot2.entry, -1);  // card gone
    gMFPGlobal.cardSlot1 = saved1;
    gMFPGlobal.cardSlot2 = saved2;
}

// The tick drives the real save job: one file per tick with the progress
// sheet up, and the end of the job one tick after the last file.
TEST_F(PanelManager, IdleTickWritesTheSaveJobOneFilePerTick)
{
    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    QDir(home()).mkpath(QStringLiteral("Saved"));
    std::vector<PicData> pages;
    for (int index = 0; index < 2; ++index) {
        // The pictures are real files, since the real job reads them. The name is set from the
        // file name because writtenPicture fills in the path and the URL alone.
        pages.push_back(writtenPicture(home() + QStringLiteral("/scan/IMG_%1.jpg").arg(index)));
        pages.back().name = QFileInfo(pages.back().path).fileName();
    }
    PictureGrid shown(std::move(pages));
    Rosterkeep& list = shown.list;
    Str255 name;
    name.assign(QStringLiteral("Scan"));
    std::int32_t made = 0;
    QString folder;
    // The parameters are made in a step of their own, because this call also fills in the count
    // and the destination folder. Both are then handed to mStartSaveJob, which takes over the
    // block.
    auto block = saveJob->mMakeSaveFileParamForFile(&list, false, 2, home() + QStringLiteral("/Saved"), name,
                                                    SaveFileKind::Jpeg, false, 0, &made, &folder, 0, 0, -1, nullptr);
    ASSERT_TRUE(saveJob->mStartSaveJob(&list, std::move(block), made, folder, made, {}));
    saveJob->mSetOpenSaveCompleteDlg(false);
    EXPECT_TRUE(real->mGetProgressSheetDisplaying());
    const auto savedFiles = [&] { return QDir(home() + QStringLiteral("/Saved")).entryList(QDir::Files).size(); };
    log.clear();

    real->mIdle();
    EXPECT_EQ(savedFiles(), 1);
    real->mIdle();
    EXPECT_EQ(savedFiles(), 2);
    EXPECT_TRUE(real->mGetProgressSheetDisplaying());
    real->mIdle();
    EXPECT_FALSE(real->mGetProgressSheetDisplaying());
    EXPECT_FALSE(saveJob->mHasJob());
    // Three ticks give three equal pairs, although the last one writes no file: it ends the job
    // and takes the progress sheet down. The panel gets its tick during a save as well, after the
    // save step.
    EXPECT_EQ(log, QStringList({"saveStep", "BOOK.mIdle", "saveStep", "BOOK.mIdle", "saveStep", "BOOK.mIdle"}));
}

// Keeps two things apart. The record that a test puts into the panel decides whether the quit
// asks, and the files registered with the scanner are what a quit deletes. The two need not name
// the same file.
class QuitWithScannedPages : public PanelManager {
protected:
    void SetUp() override
    {
        PanelManager::SetUp();
        ASSERT_TRUE(gMFPGlobal.scanner);
        QDir().mkpath(workFolder());
        for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg"}) {
            const QString path = workFolder() + QLatin1Char('/') + QLatin1String(name);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The content is no picture. The quit tests ask just whether the file is still there,
            // and the one test that needs readable pages writes images over these files.
            file.write("page");
            file.close();
            gMFPGlobal.scanner->AddVXSTemporaryFileAtPath(path);
            pages << path;
        }
        ASSERT_TRUE(core->mChangeMediaMode(1, 0));
        log.clear();
    }
    void TearDown() override
    {
        // The panels use this grid as their content view, so the list is taken out of it before
        // the base class releases the manager and the panels.
        grid.mSetRoster(nullptr);
        PanelManager::TearDown();
    }
    bool anyPageLeft() const
    {
        // A false result proves that all registered pages are gone. A true result proves just that
        // one or more are left, which is enough to show that the quit did not clear them.
        return std::any_of(pages.begin(), pages.end(), [](const QString& path) { return QFile::exists(path); });
    }

    QStringList pages;
    mfpPicView grid;
    std::int32_t status = 0;
    Rosterkeep list {0, &status, &grid};
};

// The second argument of expect is the button that answers the alert: 1 stands for Cancel and 0
// for OK.
TEST_F(QuitWithScannedPages, CancelKeepsTheApplicationAndItsPages)
{
    book->holdPage(&grid, &list, false);
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 1);

    EXPECT_FALSE(real->mQuitEnd());
    EXPECT_TRUE(anyPageLeft());
    EXPECT_TRUE(browser->calls.isEmpty());
    // The window does not come back inside mQuitEnd but a little later, so the browser has no
    // calls until the clock moves on. The empty log shows that no panel was told to quit.
    clock.advance(100);
    EXPECT_EQ(browser->calls, QStringList({"setViewMode:3:1", "showWindow"}));
    EXPECT_TRUE(log.isEmpty());
}

// The session ends while it asks (a logout): nobody let the pages go. They
// stay for the next start, and no window comes back.
TEST_F(QuitWithScannedPages, ASessionEndingWhileAskedKeepsThePagesForTheNextStart)
{
    book->holdPage(&grid, &list, false);
    alerts->expectSessionEnd(QStringLiteral("IDS_ERROR2_MSG_5"));

    EXPECT_FALSE(real->mQuitEnd());
    EXPECT_TRUE(anyPageLeft());
    EXPECT_TRUE(gMFPGlobal.pagesWaitForNextStart);
    // The clock moves by the same 100 as in the Cancel test. Without this step a delayed return of
    // the window would go unnoticed, since the calls are empty right after mQuitEnd in both cases.
    clock.advance(100);
    EXPECT_TRUE(browser->calls.isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

// Just one page is in the grid, yet both registered files go. The delete follows the scanner's own
// register and not what the panel shows.
TEST_F(QuitWithScannedPages, OkEndsThePanelsAndDeletesEveryRegisteredPage)
{
    book->holdPage(&grid, &list, false);
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);

    EXPECT_TRUE(real->mQuitEnd());
    EXPECT_FALSE(anyPageLeft());
    // The film panel holds no pages, so only the document panel ends.
    EXPECT_EQ(log, QStringList({"BOOK.mQuitEnd"}));
}

// All pages in one PDF, stopped by a full disk: no page counts as saved, so
// the quit still asks before the pages go.
TEST_F(QuitWithScannedPages, PagesOfAPdfAFullDiskStoppedAreAskedFor)
{
    // Real images are written over the registered page files, because a PDF cannot be made from
    // the placeholder text. The paths stay the same, so the scanner still counts them as its
    // pages.
    std::vector<PicData> scanned;
    for (const QString& page : pages)
        scanned.push_back(writtenPicture(page, {300, 200}, Qt::gray));
    ASSERT_EQ(list.changePicDataH(std::move(scanned)), kNoErr);
    book->showPages(&grid, &list);
    Rosterkeep::setCurrentRosterkeep(&list);
    const QString folder = home() + QStringLiteral("/Saved");
    ASSERT_TRUE(QDir().mkpath(folder));
    Str255 name;
    name.assign(QStringLiteral("Scan"));
    std::int32_t pageCount = 0;
    std::int32_t made = 0;
    QString destination;
    auto block = saveJob->mMakeSaveFileParamForMultiPDF(&list, false, 2, folder, name, false, 0, &pageCount, &made,
                                                        &destination, 0, 0, -1, nullptr);
    ASSERT_TRUE(block);
    ASSERT_TRUE(saveJob->mStartSaveJob(&list, std::move(block), made, destination, pageCount + 1, {}));
    // The limit is set after the job has started, so it hits the writing of the file and not the
    // preparation. 600 bytes are too few for two pages of pictures, so the write breaks off part
    // of the way.
    OutputFile::setWriteRoomForTest(600);
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_7"));
    // Stops when the job ends, and after ten ticks at the latest, so that a job which does not end
    // fails the check below and does not hang the test.
    for (int tick = 0; tick < 10 && saveJob->mHasJob(); ++tick)
        real->mIdle();
    // The limit is shared by all output files. It is lifted before the next assertion, because a
    // failure there leaves the test at once and would pass the limit on to the tests that follow.
    OutputFile::setWriteRoomForTest(-1);
    ASSERT_FALSE(saveJob->mHasJob());
    // Hidden files are counted too, so a temporary file left by the broken write would fail the
    // test as well as an unfinished PDF.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 1);
    EXPECT_FALSE(real->mQuitEnd()) << "the quit asks, and Cancel keeps the application";
    EXPECT_TRUE(anyPageLeft());
}

// No alert is expected here, and mQuitEnd still returns true and removes the files. The empty log
// marks the difference from the OK case: a panel whose pages are all saved does not get mQuitEnd.
TEST_F(QuitWithScannedPages, SavedPagesAreNotAskedForButStillCleared)
{
    book->holdPage(&grid, &list, true);

    EXPECT_TRUE(real->mQuitEnd());
    EXPECT_FALSE(anyPageLeft());
    EXPECT_TRUE(log.isEmpty());
}

} // namespace

namespace {

// The Save task of a film scan whose one checked picture was corrected: the
// save dialog offers JPEG alone; OK saves through the job, Cancel saves nothing.
TEST_F(PanelManager, TheSaveTaskOffersOnlyJpegForACorrectedFilmAndCancelSavesNothing)
{
    ASSERT_TRUE(core->mChangeMediaMode(2, 0));
    gMFPGlobal.mediaMode = MediaMode::Film;
    QDir(home()).mkpath(QStringLiteral("Saved"));
    std::vector<PicData> pictures;
    for (int index = 0; index < 2; ++index) {
        pictures.push_back(writtenPicture(home() + QStringLiteral("/film/F_%1.jpg").arg(index), {40, 30}, Qt::darkYellow));
        // Both pictures are checked and just the second one is corrected. One corrected picture
        // among them is enough to bring the notice and to leave JPEG as the single kind.
        pictures.back().autoCorrected = index == 1;
    }
    PictureGrid shown(std::move(pictures));
    mfpPicView& grid = shown.grid;
    mfpSavePCDlog::setSharedForTest(std::make_unique<mfpSavePCDlog>());
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    const QString saved = home() + QStringLiteral("/Saved");
    const auto savedFiles = [&] { return QDir(saved).entryList(QDir::Files | QDir::Hidden); };

    // Cancel comes first, while the folder is still empty, so a file written by mistake would
    // show. After the OK round the folder holds files and could no longer prove that.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        QStringList offered;
        // A corrected picture among them: the notice comes first, without a
        // box to silence it.
        dialogs.expectDialog(QStringLiteral("MFPAutoSaveCaution"), [](QDialog& shown) {
            auto& caution = static_cast<MFPAutoSaveCaution&>(shown);
            EXPECT_EQ(caution.messageText()->text(), LocalizedString(QStringLiteral("IDS_TESRX_MSG_128")));
            EXPECT_TRUE(caution.openNextTimeBox()->isHidden());
            caution.ok();
            return shown.result();
        });
        dialogs.expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog& shown) {
            auto& dialog = static_cast<mfpSavePCDlog&>(shown);
            for (int item = 0; item < dialog.fileKindPop()->count(); ++item)
                offered.append(dialog.fileKindPop()->itemText(item));
            dialog.sigName()->setText(QStringLiteral("Film"));
            // Opens the folder chooser, which is answered from the script below with the Saved
            // folder. That answer is therefore registered before the save task starts.
            dialog.mAct_SelectDestDir();
            dialog.findChild<QPushButton*>(accept ? QStringLiteral("okButton") : QStringLiteral("cancelButton"))->click();
            return dialog.result();
        });
        dialogs.expectFolderChooser(saved);
        real->mAct_SaveStd(&grid);
        EXPECT_EQ(offered, QStringList({LocalizedString(QStringLiteral("IDS_DLG6_MSG_2"))}));
        EXPECT_EQ(saveJob->mHasJob(), accept);
        saveJob->mSetOpenSaveCompleteDlg(false);
        // Two ticks write the two pictures and the third ends the job. In the Cancel round the
        // ticks run without a job and must leave the folder empty.
        for (int tick = 0; tick < 3; ++tick)
            real->mIdle();
        // The first file takes the bare name and the next one gets a number, so two pictures saved
        // as "Film" become Film.jpg and Film_0001.jpg.
        EXPECT_EQ(savedFiles(), accept ? QStringList({"Film.jpg", "Film_0001.jpg"}) : QStringList());
    }
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    EXPECT_EQ(pref.saveSigName_Film.toString(), QStringLiteral("Film")) << "OK stores the choices";
    // The stored folder is the resolved path. The expected one is resolved in the same way, or a
    // link in the path of the temporary home would make them differ.
    EXPECT_EQ(pref.saveDestDir_Film.toString(), QFileInfo(saved).canonicalFilePath());
}

// Before a name was ever chosen, the Save and Save as PDF dialogs of the scan
// panels offer the pages' base name, so Save needs no typing.
TEST_F(PanelManager, TheSaveDialogsOfAScanOfferThePagesBaseNameBeforeOneWasChosen)
{
    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    gMFPGlobal.mediaMode = MediaMode::Document;
    std::vector<PicData> pages;
    pages.push_back(writtenPicture(home() + QStringLiteral("/scan/IMG_0001.jpg")));
    PictureGrid shown(std::move(pages));
    mfpSavePCDlog::setSharedForTest(std::make_unique<mfpSavePCDlog>());
    mfpSavePDFDlog::setSharedForTest(std::make_unique<mfpSavePDFDlog>());
    // The fixture's TearDown does not empty the slot of this dialog. The guard does so, also when
    // an assertion ends the test early.
    const auto restore = qScopeGuard([] { mfpSavePDFDlog::setSharedForTest(nullptr); });
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    const QString base = LocalizedString(QStringLiteral("IMG"));
    QString offered;
    dialogs.expectDialog(QStringLiteral("mfpSavePCDlog"), [&](QDialog& dialog) {
        offered = static_cast<mfpSavePCDlog&>(dialog).sigName()->text();
        // OK is pressed without touching the name, so a job can start just because the offered
        // name is acceptable as it stands.
        static_cast<mfpSavePCDlog&>(dialog).findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return dialog.result();
    });
    real->mAct_SaveStd(&shown.grid);
    EXPECT_EQ(offered, base) << "Save";
    EXPECT_TRUE(saveJob->mHasJob()) << "Save answered at once, with no name to type";
    // Drops the job that the first dialog queued, so that the Save as PDF task starts with none
    // under way.
    saveJob->mClearSaveActions(false);

    offered.clear();
    dialogs.expectDialog(QStringLiteral("mfpSavePDFDlog"), [&](QDialog& dialog) {
        offered = static_cast<mfpSavePDFDlog&>(dialog).filenameTextField()->text();
        static_cast<mfpSavePDFDlog&>(dialog).cancel();
        return dialog.result();
    });
    real->mAct_SavePDF(&shown.grid);
    EXPECT_EQ(offered, base) << "Save as PDF";
}

// The Save task of the memory card: the checked card files are copied under
// their own names, a card PDF made searchable when the dialog says so;
// Cancel, and an OK refused for a folder that cannot take the dated
// sub-folder, store and write nothing.
TEST_F(PanelManager, TheCardSaveTaskCopiesUnderTheCardNamesAndMakesCardPdfsSearchable)
{
    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    gMFPGlobal.mediaMode = MediaMode::MemoryCard;
    const QString card = home() + QStringLiteral("/card");
    QDir().mkpath(card);
    // The job copies only while a card is in a slot.
    gMFPGlobal.cardSlot1.url = QUrl::fromLocalFile(card);
    const QString photo = card + QStringLiteral("/DSC_0001.JPG");
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    // A scanned letter: its words are a picture, without a text layer.
    const QString letter = card + QStringLiteral("/SCAN0001.PDF");
    {
        // The words are drawn into an image and the image is then placed in the PDF. Text drawn
        // straight onto the PDF writer would be stored as text, and the check below that the
        // letter has none would fail. The inner block closes painter and writer, which completes
        // the file.
        QImage page(1240, 600, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter text(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(56);
        text.setFont(font);
        text.drawText(80, 200, QStringLiteral("harbour lantern orchard"));
        text.end();
        QPdfWriter writer(letter);
        writer.setResolution(150);
        QPainter painter(&writer);
        painter.drawImage(QRect(0, 0, page.width(), page.height()), page);
    }
    // Runs the external pdftotext program, which writes to standard output for "-". If it cannot
    // start, the result is empty: the check on the letter would still pass, but the one on the
    // saved copy would fail.
    const auto pdfText = [](const QString& file) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    ASSERT_FALSE(pdfText(letter).contains(QStringLiteral("lantern"))) << "the card PDF has no text of its own";

    std::vector<PicData> pictures;
    for (const QString& file : {photo, letter}) {
        PicData picture;
        picture.path = file;
        picture.url = QUrl::fromLocalFile(file);
        picture.checked = true;
        pictures.push_back(picture);
    }
    mfpPicView grid;
    std::int32_t status = 0;
    Rosterkeep list(0, &status, &grid);
    ASSERT_EQ(list.changePicDataH(std::move(pictures)), kNoErr);
    grid.mSetRoster(&list);
    MFPSavePDF_MEM::setSharedForTest(std::make_unique<MFPSavePDF_MEM>());
    ScriptedDialogs& dialogs = ScriptedDialogs::install();

    const QString earlier = home() + QStringLiteral("/Earlier");
    const QString locked = home() + QStringLiteral("/Locked");
    const QString chosen = home() + QStringLiteral("/CardSaved");
    for (const QString& folder : {earlier, locked, chosen})
        QDir().mkpath(folder);
    // Without the write permission an ordinary user cannot make the dated sub-folder here. The
    // folder itself exists and can be read, so the failure comes when OK tries to make the
    // sub-folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        const char* name;
        QString folder;
        bool today;
        bool accept;
        const char* alert;   // of a refused OK; Cancel follows
    };
    // The order matters: Cancel and OK use the same folder, and Cancel must find it empty. The
    // middle case clicks OK, is refused with an alert and is then closed with Cancel.
    const Case cases[] = {
        {"cancelStoresAndWritesNothing", chosen, false, false, nullptr},
        {"datedSubFolderInAReadOnlyFolder", locked, true, true, "IDS_ERROR4_MSG_3"},
        {"okCopiesAndConverts", chosen, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneralPref before;
        PreferenceManager::sharedManager().getPref(&before);
        // The dialog takes its starting values from the preferences, so each case sets them before
        // the dialog opens. The test then has nothing to enter in the dialog itself.
        before.saveDestDir_MemCard.assign(c.folder);
        before.saveTodayDir_ForPC = c.today ? 1 : 0;
        before.openDirAfterSave_ForPC = 0;
        before.convertPDF_MemCard = 1;
        before.searchablePDF_ForPC = 1;
        before.pdfRegCode_ForPC = 0;
        PreferenceManager::sharedManager().setPref(before);
        if (c.alert)
            alerts->expect(QLatin1String(c.alert));
        dialogs.expectDialog(QStringLiteral("MFPSavePDF_MEM"), [&](QDialog& shown) {
            auto& dialog = static_cast<MFPSavePDF_MEM&>(shown);
            EXPECT_TRUE(dialog.convertBox()->isEnabled()) << "a PDF is among the card pictures";
            EXPECT_TRUE(dialog.isConvertPDF());
            // -1 is neither Accepted (1) nor Rejected (0). If it is still there after the click on
            // OK, the dialog refused and stayed open; if OK was not clicked, it is there too. Both
            // ways lead to Cancel below.
            shown.setResult(-1);
            if (c.accept)
                shown.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            if (shown.result() == -1) {
                // After a refused OK only the last of the settings is stored.
                before.saveDestDir_MemCard.assign(earlier);
                // The preferences hold the case's folder since before the dialog opened, so the
                // check afterwards could not tell whether the dialog had stored it. With another
                // folder put in now, the case's folder can be found later just when the dialog
                // wrote it.
                PreferenceManager::sharedManager().setPref(before);
                shown.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            }
            return shown.result();
        });
        real->mAct_SaveStd(&grid);
        const bool saved = c.accept && !c.alert;
        EXPECT_EQ(saveJob->mHasJob(), saved);
        saveJob->mSetOpenSaveCompleteDlg(false);
        for (int tick = 0; tick < 6 && saveJob->mHasJob(); ++tick)
            real->mIdle();
        EXPECT_FALSE(saveJob->mHasJob());

        GeneralPref after;
        PreferenceManager::sharedManager().getPref(&after);
        // Compares two truths: the stored folder equals the chosen one exactly when the files were
        // saved. For the cancelled and the refused case, the folder put in while the dialog was
        // open must still be there.
        EXPECT_EQ(after.saveDestDir_MemCard.toString() == QDir(c.folder).canonicalPath(), saved)
            << "only OK stores the folder";
        const QStringList written = QDir(c.folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!saved) {
            EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
            continue;
        }
        // The files keep the names and the capital suffixes of the card. The converted PDF takes
        // the place of a plain copy, so two files come out for two pictures.
        EXPECT_EQ(written, QStringList({QStringLiteral("DSC_0001.JPG"), QStringLiteral("SCAN0001.PDF")}));
        QFile original(photo);
        QFile copy(c.folder + QStringLiteral("/DSC_0001.JPG"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll()) << "the card photo is copied as it is";
        EXPECT_TRUE(pdfText(c.folder + QStringLiteral("/SCAN0001.PDF")).contains(QStringLiteral("lantern")))
            << "the card PDF became searchable";
    }
    // Gives the write permission back before the temporary home is cleaned up. The slot of the
    // card dialog is emptied here as well, because the fixture's TearDown does not do it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MFPSavePDF_MEM::setSharedForTest(nullptr);
}

} // namespace

namespace {

// Save-as-PDF among the pictures on the computer makes no job: the page
// editor opens on the checked files, unless one is a PDF it cannot edit.
TEST_F(PanelManager, SaveAsPdfOnTheComputerOpensThePageEditorWithTheCheckedFiles)
{
    gMFPGlobal.mediaMode = MediaMode::Computer;
    std::vector<PicData> pictures;
    for (int index = 0; index < 3; ++index) {
        pictures.push_back(writtenPicture(home() + QStringLiteral("/pictures/P_%1.jpg").arg(index), {20, 20}, Qt::cyan));
        pictures.back().checked = index != 1;
    }
    // The paths are copied now because the next line moves the pictures away. The middle picture
    // is not checked, so the editor must list P_0 and P_2, in this order.
    const QStringList expected = {pictures[0].path, pictures[2].path};
    PictureGrid shown(std::move(pictures));
    mfpPicView& grid = shown.grid;
    MFPPDFEditWindow::setSharedForTest(std::make_unique<MFPPDFEditWindow>());

    real->mAct_SavePDF(&grid);
    MFPPDFEditWindow& editor = MFPPDFEditWindow::sharedPDFEditWindow();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.tabView()->files(), expected);
    EXPECT_FALSE(saveJob->mHasJob());
}

// A PDF the page editor cannot take is refused with its real cause: someone
// else's PDF as not made here, a PDF of ours cut short as damaged (whose it
// was cannot be told any more), naming the file.
TEST_F(PanelManager, SaveAsPdfOnTheComputerRefusesAPdfWithItsRealCause)
{
    gMFPGlobal.mediaMode = MediaMode::Computer;
    const QString photo = writtenPicture(home() + QStringLiteral("/pictures/photo.jpg"), {40, 30}, Qt::cyan).path;
    // The writer is a std::function because the second row captures the path of the photo, which a
    // plain function pointer could not hold.
    struct Row {
        const char* name;
        std::function<void(const QString& pdf)> write;
        const char* key;
    };
    const Row rows[] = {
        {"someoneElsesPdf",
         [](const QString& pdf) {
             // An ordinary PDF made with Qt, complete and readable, so the one reason to refuse it
             // is that it was not made here. The file is finished when painter and writer go out
             // of scope.
             QPdfWriter writer(pdf);
             QPainter painter(&writer);
             painter.drawText(100, 100, QStringLiteral("letter"));
         },
         "IDS_SAVEPDF_MSG_26"},
        {"ourPdfCutShort",
         [&photo](const QString& pdf) {
             const QString whole = pdf + QStringLiteral(".whole");
             // The assertions inside this lambda leave the lambda and not the test. If one fails,
             // the row still goes on and the missing or unfinished PDF is met by the checks below.
             ASSERT_EQ(COutfoldry::ExportToPDFNA({QUrl::fromLocalFile(photo)}, 1, QUrl::fromLocalFile(whole), false, 0, 0),
                       kNoErr);
             QFile in(whole);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly));
             QFile out(pdf);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             // Keeps the first 200 bytes. The file still begins like a PDF, but the
             // cross-reference table and the trailer, which a PDF has at its end, are lost.
             out.write(in.read(200));
         },
         "IDS_FILE_DAMAGED"},
    };
    MFPPDFEditWindow::setSharedForTest(std::make_unique<MFPPDFEditWindow>());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString pdf = home() + QStringLiteral("/pictures/%1.pdf").arg(QLatin1String(row.name));
        row.write(pdf);
        // A good photo goes along with the PDF, so the row also shows that one unusable file holds
        // back the whole task: no editor opens, not even for the photo.
        PictureGrid shown({checkedPicture(photo), checkedPicture(pdf)});
        // The list of shown alerts grows from row to row. Clearing it lets the size of 1 below
        // speak for this row alone.
        alerts->shown.clear();
        alerts->expect(QLatin1String(row.key));
        real->mAct_SavePDF(&shown.grid);
        ASSERT_EQ(alerts->shown.size(), 1u);
        if (QLatin1String(row.key) == QLatin1String("IDS_FILE_DAMAGED"))
            EXPECT_TRUE(alerts->shown[0].messageText.contains(pdf)) << alerts->shown[0].messageText.toStdString();
        EXPECT_FALSE(MFPPDFEditWindow::sharedPDFEditWindow().isVisible());
        EXPECT_FALSE(saveJob->mHasJob());
    }
}

// The mail task offers the kinds the checked pages allow, keeps the
// settings until OK, and prepares one file per page in today's sub-folder;
// without a mail program the folder is shown afterwards.
TEST_F(PanelManager, TheMailTaskOffersTheKindsThePagesAllowAndPreparesTheFiles)
{
    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    // The launcher notes what would be started, so no real file manager opens. The number of its
    // entries is compared at the end with the number of accepted mails.
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    mfpMailSendDlogDelegate::setSharedForTest(mfpMailSendDlogDelegate::Form::ChooseKind,
                                              std::make_unique<mfpMailSendDlogDelegate>());
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    const QString jpeg = LocalizedString(QStringLiteral("IDS_DLG6_MSG_2"));
    const QString pdf = LocalizedString(QStringLiteral("IDS_KEEP1_MSG_11"));
    const QString multi = LocalizedString(QStringLiteral("IDS_KEEP1_MSG_12"));
    // One row is one run of the mail dialog. For example, with page 1 bilevel and both pages
    // checked, JPEG is missing from the offer, the multi-page PDF is preselected, and two pages
    // end up in one file.
    struct Case {
        const char* name;
        MediaMode mode;
        int bilevelPage;   // -1 none
        int checked;
        QStringList offered;
        int pick;          // kind item chosen; -1 keeps the preselected one
        bool accept;
        int files;
        SaveFileKind mailKind; // the manager's mail kind afterwards
    };
    const Case cases[] = {
        // The first row also shows the kind the manager starts with.
        {"cancelWritesNothing", MediaMode::Document, -1, 2, {jpeg, pdf, multi}, -1, false, 0, SaveFileKind::Jpeg},
        {"twoColourPagesAsJpeg", MediaMode::Document, -1, 2, {jpeg, pdf, multi}, -1, true, 2, SaveFileKind::Jpeg},
        // Without JPEG the dialog opens on the multi-page PDF: one file.
        {"aBilevelPageOffersNoJpeg", MediaMode::Document, 1, 2, {pdf, multi}, -1, true, 1, SaveFileKind::MultiPdf},
        {"oneCheckedPageOffersNoMultiPagePdf", MediaMode::Document, -1, 1, {jpeg, pdf}, 1, true, 1, SaveFileKind::Pdf},
        // Without a panel the pictures go as scanned ones, and only the
        // document panel holds JPEG back for bilevel pages.
        {"mainMenuMailsLikeAScan", MediaMode::None, 1, 2, {jpeg, pdf, multi}, -1, true, 2, SaveFileKind::Jpeg},
    };
    int mails = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMFPGlobal.mediaMode = c.mode;
        std::vector<PicData> pages;
        for (int index = 0; index < 2; ++index) {
            // The row's name is part of the file name and later also the mail name. The rows share
            // today's folder, so this is what keeps their files apart when they are counted.
            pages.push_back(writtenPicture(home() + QStringLiteral("/scan/%1_%2.jpg").arg(QLatin1String(c.name)).arg(index)));
            pages.back().checked = index < c.checked;
            // The depth is set in the record and the JPEG on disk stays as it is. A depth of 1
            // makes the page bilevel, and -1 in the table matches no index, so both pages then get
            // 24.
            pages.back().depth = index == c.bilevelPage ? 1 : 24;
        }
        PictureGrid shown(std::move(pages));
        mfpPicView& grid = shown.grid;

        QStringList offered;
        QString folder;
        dialogs.expectDialog(QStringLiteral("mfpMailSendDlogDelegate"), [&](QDialog& shown) {
            auto& mail = static_cast<mfpMailSendDlogDelegate&>(shown);
            for (int item = 0; item < mail.fileKindPop()->count(); ++item)
                offered.append(mail.fileKindPop()->itemText(item));
            mail.nameField()->setText(QLatin1String(c.name));
            if (c.pick >= 0) {
                mail.fileKindPop()->setCurrentIndex(c.pick);
                // The handler is called by hand because setCurrentIndex from code is no choice by
                // the user, and the combo box does not send its activated signal for it.
                mail.mAct_FileKindPop();
            }
            // The destination is read while the dialog is still open and used afterwards to find
            // the day's sub-folder, in the cancelled row as well, where it must hold no file of
            // that name.
            folder = mail.mGetDestPath();
            if (c.accept)
                mail.ok();
            else
                mail.cancel();
            return shown.result();
        });
        real->mAct_Mail(&grid);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(saveJob->mHasJob(), c.accept);
        // Four ticks are more than the largest row needs, which is two files and one tick to end
        // the job.
        for (int tick = 0; tick < 4; ++tick)
            real->mIdle();
        EXPECT_FALSE(saveJob->mHasJob());
        const QDir today(mfp_File_MakePathTodaySubDir(1, folder));
        const QStringList written = today.entryList({QLatin1String(c.name) + QLatin1Char('*')}, QDir::Files);
        EXPECT_EQ(written.size(), c.files) << written.join(QLatin1Char(' ')).toStdString();
        GeneralPref pref;
        PreferenceManager::sharedManager().getPref(&pref);
        // The names differ from row to row, so the stored name can match just when this row's OK
        // stored it. After Cancel the comparison must be false.
        EXPECT_EQ(pref.mailFileName.toString() == QLatin1String(c.name), c.accept) << "only OK stores the settings";
        // Read after the cancelled first row too, where it is still the kind the manager began
        // with. The later rows show the kind taken over from the dialog.
        EXPECT_EQ(real->mailSendFileKind(), c.mailKind);
        mails += c.accept ? 1 : 0;
    }
    EXPECT_EQ(launcher.launches.size(), std::size_t(mails)) << "the folder is shown after each mail";
}

// Card and computer pictures go as the files they are: only JPEG and PDF
// files may be mailed, a PDF among them leaves nothing to reduce, and the
// chosen folder and mail settings are kept only after OK.
TEST_F(PanelManager, MailOfCardAndComputerPicturesSendsTheFilesInTheirOwnKind)
{
    ASSERT_TRUE(core->mChangeMediaMode(1, 0));
    QDir(home()).mkpath(QStringLiteral("MailTo"));
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    // The same class serves both mail dialogs and the form picks between them. This one has a slot
    // of its own and opens under another name, which the script below has to use.
    mfpMailSendDlogDelegate::setSharedForTest(
        mfpMailSendDlogDelegate::Form::OwnKind, std::make_unique<mfpMailSendDlogDelegate>(mfpMailSendDlogDelegate::Form::OwnKind));
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    struct Case {
        const char* name;
        MediaMode mode;
        // These suffixes decide how each file is made. The last column holds the suffixes expected
        // in the mail folder, so an empty list means that nothing may be written.
        QStringList files; // by suffix: jpg, pdf, png
        bool reduce;
        bool accept;
        const char* alert; // null: the dialog opens
        QStringList written; // suffixes in today's mail folder
    };
    const Case cases[] = {
        {"computerJpegsReduced", MediaMode::Computer, {"jpg", "jpg"}, true, true, nullptr, {"jpg", "jpg"}},
        {"cardJpegsReduced", MediaMode::MemoryCard, {"jpg", "jpg"}, true, true, nullptr, {"jpg", "jpg"}},
        {"cardJpegsAsTheyAre", MediaMode::MemoryCard, {"jpg", "jpg"}, false, true, nullptr, {"jpg", "jpg"}},
        {"computerJpegAndPdf", MediaMode::Computer, {"jpg", "pdf"}, true, true, nullptr, {"jpg", "pdf"}},
        {"cancelWritesNothing", MediaMode::Computer, {"jpg"}, false, false, nullptr, {}},
        {"aPngIsRefused", MediaMode::Computer, {"jpg", "png"}, false, true, "IDS_ERROR9_MSG_40", {}},
        {"aPngOnTheCardIsRefused", MediaMode::MemoryCard, {"png"}, false, true, "IDS_ERROR9_MSG_40", {}},
        {"aPngFromTheMainMenuIsRefused", MediaMode::None, {"jpg", "png"}, false, true, "IDS_ERROR9_MSG_40", {}},
    };
    // Card pictures lie on a card the importer has read into slot 1: the job
    // takes an empty slot for a card taken out and ends without a file.
    const QString cardFolder = home() + QStringLiteral("/card");
    // Lives outside the loop because the slot keeps a pointer to it. The old slot is put back
    // after the last row, before the importer goes out of scope.
    CIntakery card;
    const CardSlot savedSlot = gMFPGlobal.cardSlot1;
    int mails = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMFPGlobal.mediaMode = c.mode;
        const bool onCard = c.mode == MediaMode::MemoryCard;
        std::vector<PicData> pictures;
        for (int index = 0; index < c.files.size(); ++index) {
            const QString path = (onCard ? cardFolder + QStringLiteral("/DCIM") : home() + QStringLiteral("/pictures"))
                + QStringLiteral("/%1_%2.%3").arg(QLatin1String(c.name)).arg(index).arg(c.files[index]);
            if (c.files[index] == QLatin1String("pdf")) {
                QDir().mkpath(QFileInfo(path).path());
                {
                    // The block of its own ends painter and writer, which completes the PDF before
                    // the card is read in or the mail task opens the file.
                    QPdfWriter writer(path);
                    QPainter painter(&writer);
                    painter.drawText(100, 100, QStringLiteral("page"));
                }
                pictures.push_back(checkedPicture(path));
            } else {
                // The width of 1200 is the yardstick for the size check below: a reduced copy must
                // be narrower, an untouched one exactly as wide.
                pictures.push_back(writtenPicture(path, {1200, 900}, Qt::darkCyan));
            }
        }
        const QUrl cardURL = QUrl::fromLocalFile(cardFolder);
        // The card is read in after its pictures have been written, so that the importer finds
        // them, and with the scope of the whole folder tree, as they lie in DCIM below the card.
        // What CardInit returns becomes the slot's entry count. Other rows get an empty slot,
        // which also clears what the row before left.
        gMFPGlobal.cardSlot1 = onCard ? CardSlot {cardURL, &card, card.CardInit(cardURL, 0, -1, 0, CIntakery::kScopeFolderTree)}
                                      : CardSlot {};
        PictureGrid shown(std::move(pictures));
        mfpPicView& grid = shown.grid;
        GeneralPref before;
        PreferenceManager::sharedManager().getPref(&before);
        // Sets the folder and switches the size change on before each row, so a row does not
        // depend on what an earlier OK stored.
        before.mailDestDir.assign(home() + QStringLiteral("/MailTo"));
        before.mailChangeFileSize = 1;
        PreferenceManager::sharedManager().setPref(before);

        bool opened = false;
        bool sizeSwitchUsable = false;
        if (c.alert) {
            alerts->expect(QLatin1String(c.alert));
        } else {
            dialogs.expectDialog(QStringLiteral("mfpMailSendNonJPEGDlogDelegate"), [&](QDialog& shown) {
                auto& mail = static_cast<mfpMailSendDlogDelegate&>(shown);
                opened = true;
                // Read before the box is changed below. setChecked works on a disabled box too, so
                // the row with the PDF still asks for the reduction, and its JPEG is expected
                // smaller in the end.
                sizeSwitchUsable = mail.sizeCheckBox()->isEnabled();
                mail.nameField()->setText(QLatin1String(c.name));
                mail.sizeCheckBox()->setChecked(c.reduce);
                mail.mAct_ChangeFileSize();
                mail.sizePop()->setCurrentIndex(0);
                if (c.accept)
                    mail.ok();
                else
                    mail.cancel();
                return shown.result();
            });
        }
        real->mAct_Mail(&grid);
        EXPECT_EQ(opened, c.alert == nullptr);
        // A refused row opens no dialog and leaves both flags false, so the expected value also
        // needs the dialog to have opened.
        EXPECT_EQ(sizeSwitchUsable, opened && !c.files.contains(QStringLiteral("pdf")))
            << "a PDF among the files leaves nothing to reduce";
        // A job is expected just when OK was pressed in a dialog that opened. The refused rows
        // carry accept as true, so accept alone would not do.
        const bool queued = c.accept && !c.alert;
        EXPECT_EQ(saveJob->mHasJob(), queued);
        for (int tick = 0; tick < 4; ++tick)
            real->mIdle();
        EXPECT_FALSE(saveJob->mHasJob());
        const QDir today(mfp_File_MakePathTodaySubDir(1, home() + QStringLiteral("/MailTo")));
        QStringList written;
        // Sorted by name, the numbers in the file names bring the files back into the order of the
        // table, so "jpg, pdf" can be compared as a list.
        for (const QFileInfo& file : today.entryInfoList({QLatin1String(c.name) + QLatin1Char('*')}, QDir::Files, QDir::Name))
            written.append(file.suffix());
        EXPECT_EQ(written, c.written) << QDir(home()).entryList().join(QLatin1Char(' ')).toStdString() << " / " << today.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        for (const QFileInfo& file : today.entryInfoList({QLatin1String(c.name) + QStringLiteral("*.jpg")}, QDir::Files)) {
            // Just the JPEG files are measured. A PDF is sent as it is and has no width to
            // compare.
            if (c.reduce)
                EXPECT_LT(QImage(file.filePath()).width(), 1200) << "a reduced copy, not the original";
            else
                EXPECT_EQ(QImage(file.filePath()).width(), 1200) << "the picture at its own size";
        }
        GeneralPref pref;
        PreferenceManager::sharedManager().getPref(&pref);
        EXPECT_EQ(pref.mailFileName.toString() == QLatin1String(c.name), queued) << "only OK stores the settings";
        // Asked just after an OK. A cancelled or refused row leaves the kind that an earlier row
        // set, which would say nothing about this one.
        if (queued) {
            EXPECT_EQ(real->mailSendFileKind(), SaveFileKind::KeepSource) << "each file keeps its own kind";
        }
        mails += queued ? 1 : 0;
    }
    gMFPGlobal.cardSlot1 = savedSlot;
    // One launch for each queued mail and none for the cancelled and refused rows: the four
    // accepted rows of the table give four.
    EXPECT_EQ(launcher.launches.size(), std::size_t(mails)) << "the folder is shown after each mail";
}

} // namespace
