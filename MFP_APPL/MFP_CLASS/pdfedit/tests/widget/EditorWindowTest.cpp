// The page editor's window: opening with its page limit, adding files,
// the buttons, the close prompt and the save road.

#include "PageEditorFixture.h"

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "MFPPDFEditTabView.h"
#include "MFPPDFEditWindow.h"
#include "MFPPDFSaveControl.h"
#include "OutputFile.h"
#include "OutputLimits.h"
#include "PdfTestFiles.h"
#include "PreferenceManager.h"
#include "ScriptedAlerts.h"
#include "TSRPDFUndoManager.h"
#include "WDCImagePage.h"
#include "mfpProgressSheetDelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using Button = MFPPDFEditWindow::Button;

// Runs the editor without a person at it: its signals are noted in `core` and `copies`, and the
// open panel, the dialog's run and the moments around each write are replaced through static
// hooks. A test opens pages with openOn(), acts with press(), and saves with save(), which waits
// until the writing is over, so files and flags can be checked straight after.
class EditorWindow : public PageEditorFixture {
protected:
    void SetUp() override
    {
        PageEditorFixture::SetUp();
        Clock::setCurrentForTest(&clock);
        gMFPGlobal.pdfEditViewMode = 0;
        MFPPDFEditWindow::setSharedForTest(std::make_unique<MFPPDFEditWindow>());
        // What the editor announces as written lands in `copies`, so a test can check the sources
        // and the target of a save, or that nothing was announced.
        noteCopies(editor(), observer, copies);
        // Each entry is one request in order, so a list of false then true means the menu went off
        // at opening and on again at closing, once each.
        QObject::connect(&editor(), &MFPPDFEditWindow::mainMenuEnableRequested, &observer,
            [this](bool enable) { core.menuEnabled.append(enable); });
        QObject::connect(&editor(), &MFPPDFEditWindow::helpCheckRequested, &observer,
            [this] { ++core.guidanceChecks; });
        MFPPDFSaveControl::setSharedForTest(std::make_unique<MFPPDFSaveControl>());
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test. Some capture locals of the test body by
        // reference, and these are already gone here, so the hooks are dropped before the editor
        // is taken down.
        MFPPDFEditWindow::setOpenPanelForTest(nullptr);
        MFPPDFEditWindow::setAfterWriteForTest(nullptr);
        MFPPDFEditWindow::setBeforeWriteForTest(nullptr);
        MFPPDFSaveControl::setRunnerForTest(nullptr);
        MFPPDFEditWindow::setSharedForTest(nullptr);
        MFPPDFSaveControl::setSharedForTest(nullptr);
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        // The clock is a member of this fixture, so the global pointer is cleared last, once the
        // editor and the dialog that may use it are gone.
        Clock::setCurrentForTest(nullptr);
        PageEditorFixture::TearDown();
    }
    MFPPDFEditWindow& editor() { return MFPPDFEditWindow::sharedPDFEditWindow(); }
    WDCImagePageTableView& pages() { return *editor().tabView()->currentPageView(); }
    void press(Button button) { editor().buttonAction(button); }
    // A plain click: only that page selected.
    void clickOnly(int row)
    {
        // A selection left by an earlier click would make the next button act on more pages than
        // `row`.
        pages().resetAllCellsSelection();
        pages().cellClicked(pages().index2cell(row));
    }
    void openOn(const QStringList& files)
    {
        editor().openWindowWithFiles(files);
        waitForPages(pages());
    }
    QStringList letters(int count)
    {
        QStringList files;
        // letters(3) gives A.jpg, B.jpg and C.jpg. All are the same grey, so tests tell them apart
        // by name. A second call in the same test writes to the same paths.
        for (int i = 0; i < count; ++i)
            files.append(writeJpeg(QStringLiteral("%1.jpg").arg(QChar(u'A' + i)), Qt::gray));
        return files;
    }
    // Saves through the dialog as `kind` named `name` into `folder`.
    bool save(bool all, std::int32_t kind, const QString& name, const QString& folder)
    {
        // Stands in for the dialog's modal run, which would wait for a person, and answers 1 for
        // accepted and 0 for cancelled. It captures by value because the hook stays installed
        // after this method has returned.
        MFPPDFSaveControl::setRunnerForTest([=](MFPPDFSaveControl& dialog) {
            // As prepared for these pages, with the test's name, folder and kind.
            dialog.initPDFSaveDialog(name, folder, dialog.kindPopup()->count() < 2, kind, false,
                dialog.isSearchablePDF(), dialog.PDFRegCode());
            // The multi-page kind sits at index 1, an entry that is there only while both kinds
            // are offered, so tests ask for it with several pages.
            dialog.kindPopup()->setCurrentIndex(kind == MFPPDFSaveControl::kKindMultiPage ? 1 : 0);
            // Qt's combo box does not emit activated() when its index is set from code, so the
            // handler is called directly.
            dialog.act_ChangeFileKindPop();
            // The shared dialog keeps the result of its last run. Starting from Rejected, an
            // Accepted afterwards can only come from act_Ok().
            dialog.setResult(QDialog::Rejected);
            dialog.setResult(QDialog::Rejected);
        dialog.act_Ok();
            return dialog.result() == QDialog::Accepted ? 1 : 0;
        });
        // The answer says whether the save was started, not whether it succeeded; the writing goes
        // on after this call.
        const bool started = editor().saveAsPDF(all ? editor().tabView()->allPages()
                                                    : editor().tabView()->selectedPages(),
            all, nullptr);
        // Without this wait a test would look into the folder before the files are complete.
        serveUntil([&] { return !editor().isSaving(); });
        return started;
    }
    static QStringList pdfsIn(const QString& folder)
    {
        // Sorted by name, so the result compares with a fixed list whatever order the file system
        // gives.
        return QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name);
    }

    ManualClock clock;
};

TEST_F(EditorWindow, OpensWith99PagesAndRefuses100NamingTheLimit)
{
    const QString picture = writeJpeg(QStringLiteral("A.jpg"), Qt::gray);
    ScriptedAlerts& alerts = ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_106"));
    // The same path a hundred times still counts as a hundred pages: the limit is on pages, not on
    // different files.
    editor().openWindowWithFiles(QStringList(100, picture));
    EXPECT_FALSE(editor().isVisible());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].messageText.contains(QStringLiteral("100")));
    // A refused opening must not switch the main menu off, since no window would be there to
    // switch it on again.
    EXPECT_TRUE(core.menuEnabled.isEmpty());

    editor().openWindowWithFiles(QStringList(99, picture));
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(pages().numOfCells(), 99);
    EXPECT_EQ(core.menuEnabled, (QList<bool> { false }));
}

TEST_F(EditorWindow, APdfWhosePagesCannotBeCountedIsLeftOutWithOneAlert)
{
    const QStringList files = letters(2);
    const QString broken = path(QStringLiteral("pictures/broken.pdf"));
    // It starts like a PDF but ends inside its first object, so there is no page tree to count.
    writeTestFile(broken, "%PDF-1.4\n1 0 obj\n<<");
    ScriptedAlerts& alerts = ScriptedAlerts::install().expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    // Counted as -1 it would have lowered the count below the limit.
    EXPECT_FALSE(editor().checkValidPageNum(QStringList(99, files[0]) << broken, true));
    openOn({ files[0], broken, broken, files[1] });
    // One alert is the total for the check above and for an opening that lists the broken file
    // twice; the two good pictures still open.
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(pageNames(pages()), (QStringList { "A", "B" }));
}

// One choice in the open panel. `files` builds it from the fixture and the three pictures already
// open; `alert` is the text key of the refusal.
struct AddCase {
    const char* name;
    std::function<QStringList(PageEditorFixture&, const QStringList& letters)> files;
    const char* alert;   // null: accepted
};

class EditorAdding : public EditorWindow, public ::testing::WithParamInterface<AddCase> {};

TEST_P(EditorAdding, EveryAddedFileIsCheckedAndOneFailureAddsNothing)
{
    const QStringList opened = letters(3);
    openOn(opened);
    const QStringList chosen = GetParam().files(*this, opened);
    // The list is captured by value because the hook is dropped in TearDown, after the locals of
    // this body are gone.
    MFPPDFEditWindow::setOpenPanelForTest([chosen] { return chosen; });
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    if (GetParam().alert)
        alerts.expect(QString::fromLatin1(GetParam().alert));
    press(Button::Add);
    waitForPages(pages());
    EXPECT_EQ(alerts.shown.size(), GetParam().alert ? 1u : 0u);
    // Nothing is added on a refusal, even when good files come first: AFolderThird names two
    // pictures before the folder and the count stays 3. TwoPictures gives 3 + 2 = 5. Counting
    // files works because an accepted choice here holds one-page pictures.
    EXPECT_EQ(pages().numOfCells(), GetParam().alert ? 3 : 3 + int(chosen.size()));
}

QString makeFifo(PageEditorFixture&, const QString& folder)
{
    // The name ends like a picture's, so the suffix alone would let it through. Opening a pipe for
    // reading normally blocks until something writes to it, so a check that simply opened it would
    // hang the test.
    const QString fifo = folder + QStringLiteral("/pipe.jpg");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    return fifo;
}

INSTANTIATE_TEST_SUITE_P(Files, EditorAdding,
    ::testing::Values(
        AddCase { "TwoPictures", [](auto&, const QStringList& l) { return QStringList { l[0], l[1] }; }, nullptr },
        AddCase { "AFolderThird",
            [](auto&, const QStringList& l) { return QStringList { l[0], l[1], QFileInfo(l[0]).path(), l[2] }; },
            "IDS_ERROR8_MSG_1" },
        AddCase { "AMissingFile",
            [](auto&, const QStringList& l) { return QStringList { l[0] + QStringLiteral(".gone") }; },
            "IDS_ERROR8_MSG_1" },
        AddCase { "AFifo",
            [](auto& fixture, const QStringList& l) { return QStringList { makeFifo(fixture, QFileInfo(l[0]).path()) }; },
            "IDS_ERROR8_MSG_1" },
        AddCase { "APdfOfAnotherProgram",
            [](auto&, const QStringList& l) {
                // This one has a countable page, but it was not made by writeOurPdf. It is
                // therefore refused for another reason than the unreadable files, and with another
                // alert.
                const QString other = QFileInfo(l[0]).path() + QStringLiteral("/other.pdf");
                writeTestFile(other,
                    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]"
                    "/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>endobj\n"
                    "trailer<</Root 1 0 R>>\n%%EOF\n");
                return QStringList { other };
            },
            "IDS_SAVEPDF_MSG_26" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorWindow, AddingStopsBelowTheLimitCountingTheEditorsPages)
{
    const QString picture = writeJpeg(QStringLiteral("A.jpg"), Qt::gray);
    const QString twoPages = writeOurPdf(QStringLiteral("Two.pdf"), { Qt::red, Qt::green });
    // The limit is 99 pages. From 98, the two-page PDF would make 100 and is refused whole
    // although it is one file; a single picture makes 99 and is accepted.
    openOn(QStringList(98, picture));
    MFPPDFEditWindow::setOpenPanelForTest([=] { return QStringList { twoPages }; });
    ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_106"));
    press(Button::Add);
    EXPECT_EQ(pages().numOfCells(), 98);
    MFPPDFEditWindow::setOpenPanelForTest([=] { return QStringList { picture }; });
    press(Button::Add);
    EXPECT_EQ(pages().numOfCells(), 99);
}

TEST_F(EditorWindow, AnyButtonButUndoDropsTheUndoAndThePagesStayChanged)
{
    openOn(letters(3));
    EXPECT_FALSE(editor().needsToSave());
    clickOnly(1);
    // The turn is the one change in this test. Zooming next drops the undo but leaves the page
    // turned, so there is still something to save until Reset puts the angle back to 0.
    press(Button::RightTurn);
    EXPECT_TRUE(editor().button(Button::Undo)->isEnabled());
    EXPECT_TRUE(editor().needsToSave());
    press(Button::ZoomIn);
    EXPECT_FALSE(editor().button(Button::Undo)->isEnabled());
    EXPECT_FALSE(TSRPDFUndoManager::sharedManager().hasUndoInfo());
    EXPECT_TRUE(editor().needsToSave());
    press(Button::Reset);
    EXPECT_FALSE(editor().needsToSave());
    EXPECT_EQ(pages().imagePages()[1]->angle(), 0);
}

TEST_F(EditorWindow, ThePagesStaySelectedWhenTheFocusGoesToTheButtons)
{
    openOn(letters(3));
    clickOnly(1);
    // The focus events are sent by hand, so the test does not depend on the window system giving
    // this window the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&pages(), &in);
    ASSERT_TRUE(pages().isFirstResponder());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&pages(), &out);
    EXPECT_EQ(selectedRows(pages()), (std::vector<int> { 1 }));
    // Delete works on the selection, so B going away shows that the selection was still in force,
    // not just still drawn.
    press(Button::Delete);
    EXPECT_EQ(pageNames(pages()), (QStringList { "A", "C" }));
}

TEST_F(EditorWindow, MovingTheLastPageOnIsNotPossible)
{
    openOn(letters(3));
    clickOnly(2);
    EXPECT_FALSE(editor().tabView()->canImagesMoveToNext());
    EXPECT_FALSE(editor().button(Button::Next)->isEnabled());
    // press() calls the action directly, which a disabled button does not stop, so the action
    // itself has to leave the last page where it is.
    press(Button::Next);
    EXPECT_EQ(pageNames(pages()), (QStringList { "A", "B", "C" }));
    // The same selection can still move the other way: C goes to the front and A and B keep their
    // order.
    press(Button::First);
    EXPECT_EQ(pageNames(pages()), (QStringList { "C", "A", "B" }));
}

TEST_F(EditorWindow, ClosingWithChangesAsksAndEachAnswerDoesItsPart)
{
    openOn(letters(2));
    clickOnly(0);
    // The turn gives the editor something to save; otherwise closing would have no reason to ask.
    press(Button::LeftTurn);

    // The third button keeps the editor open, the menu off.
    ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_16"), 2);
    EXPECT_FALSE(editor().close());
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(core.menuEnabled, (QList<bool> { false }));

    // The default button saves all pages and closes a tenth of a second after.
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_16"), 0);
    // save() is not used here because closing starts the saving itself; just the dialog's answer
    // has to be scripted. Kind 2 puts both pages into one file, Both.pdf.
    MFPPDFSaveControl::setRunnerForTest([=](MFPPDFSaveControl& dialog) {
        dialog.initPDFSaveDialog(QStringLiteral("Both"), out, false, 2, false, false, 0);
        dialog.setResult(QDialog::Rejected);
        dialog.act_Ok();
        return dialog.result() == QDialog::Accepted ? 1 : 0;
    });
    // False here does not mean the user cancelled: this attempt is turned down because the pages
    // have to be written first, and the window closes by itself later.
    EXPECT_FALSE(editor().close());
    serveUntil([&] { return !editor().isSaving(); });
    EXPECT_EQ(pdfsIn(out), (QStringList { "Both.pdf" }));
    // The writing is over, but the window waits for the clock, which has not moved yet; the next
    // line takes it the 100 milliseconds on.
    EXPECT_TRUE(editor().isVisible());
    clock.advance(100);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(core.menuEnabled, (QList<bool> { false, true }));
    // One guidance check for the whole test: the two refused attempts to close did not ask for
    // any.
    EXPECT_EQ(core.guidanceChecks, 1);
}

TEST_F(EditorWindow, TheAlternateButtonClosesWithoutSavingAndNoPagesNeedNoPrompt)
{
    openOn(letters(2));
    clickOnly(0);
    press(Button::LeftTurn);
    ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_16"), 1);
    EXPECT_TRUE(editor().close());
    EXPECT_EQ(core.menuEnabled, (QList<bool> { false, true }));

    // The same shared editor is opened again after its close, so it must start afresh. Deleting
    // every page is a change too, but with no pages left there is nothing to save or ask about.
    openOn(letters(2));
    pages().selectAll();
    press(Button::Delete);
    ScriptedAlerts::install();   // no prompt
    EXPECT_TRUE(editor().close());
}

TEST_F(EditorWindow, OnePdfPerPageTakesTheFreeNumbers)
{
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    // Number 1 is taken before the save, so the three pages go to 2, 3 and 4, and the file already
    // there keeps its bytes.
    writeTestFile(out + QStringLiteral("/scan_NEW_0001.pdf"), "taken");
    openOn(letters(3));
    ASSERT_TRUE(save(true, MFPPDFSaveControl::kKindPerPage, QStringLiteral("scan_NEW"), out));
    EXPECT_EQ(pdfsIn(out), (QStringList { "scan_NEW_0001.pdf", "scan_NEW_0002.pdf", "scan_NEW_0003.pdf",
                               "scan_NEW_0004.pdf" }));
    EXPECT_EQ(fileBytes(out + QStringLiteral("/scan_NEW_0001.pdf")), QByteArray("taken"));
    EXPECT_FALSE(editor().needsToSave());
    for (const char* name : { "scan_NEW_0002.pdf", "scan_NEW_0004.pdf" })
        EXPECT_TRUE(qpdfCheckPasses(out + QLatin1Char('/') + QLatin1String(name)));
}

TEST_F(EditorWindow, ANameTakenBetweenChoosingAndWritingIsLeftAloneAndTheNextNumberTaken)
{
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    openOn(letters(2));
    bool taken = false;
    // The hook gets the chosen path just before it is written. `taken` limits the interference to
    // the first call: page one finds 0001 gone and moves to 0002, page two then gets 0003.
    MFPPDFEditWindow::setBeforeWriteForTest([&](const QString& chosen) {
        if (!taken) {
            // Another program writes the very name first.
            writeTestFile(chosen, "theirs");
            taken = true;
        }
    });
    ASSERT_TRUE(save(true, MFPPDFSaveControl::kKindPerPage, QStringLiteral("race"), out));
    EXPECT_EQ(pdfsIn(out), (QStringList { "race_0001.pdf", "race_0002.pdf", "race_0003.pdf" }));
    EXPECT_EQ(fileBytes(out + QStringLiteral("/race_0001.pdf")), QByteArray("theirs"));
    EXPECT_TRUE(qpdfCheckPasses(out + QStringLiteral("/race_0002.pdf")));
    // Having to take another number is no failure: both pages were written, so nothing is left to
    // save.
    EXPECT_FALSE(editor().needsToSave());
}

TEST_F(EditorWindow, BreakAfterTheSecondOfFiveFilesLeavesTwoAndAnnouncesNothing)
{
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QStringList files = letters(5);
    listPaths(files);
    openOn(files);
    // The turn makes the pages changed beforehand, so the check at the end shows that a broken-off
    // save does not clear that state.
    clickOnly(0);
    press(Button::RightTurn);
    // The file number counts from 0, so 1 is the second file. Break is pressed once it is written,
    // which leaves pages three to five without a file.
    MFPPDFEditWindow::setAfterWriteForTest([](int file) {
        if (file == 1)
            mfpProgressSheetDelegate::sharedSheetDelegate().mAct_Break();
    });
    ASSERT_TRUE(save(true, MFPPDFSaveControl::kKindPerPage, QStringLiteral("part"), out));
    EXPECT_EQ(pdfsIn(out).size(), 2);
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_TRUE(editor().needsToSave());
}

TEST_F(EditorWindow, AFailedWriteKeepsThePagesChangedSoClosingAsksAgain)
{
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QStringList files = letters(2);
    openOn(files);
    // Without a change first, needsToSave() would be false whatever the save did and the last
    // check would prove nothing.
    clickOnly(0);
    press(Button::RightTurn);
    QFile::remove(files[1]);   // gone since it was opened
    ScriptedAlerts::install().expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    save(true, MFPPDFSaveControl::kKindPerPage, QStringLiteral("x"), out);
    // The first page was written before the missing one was reached, and its file stays.
    EXPECT_EQ(pdfsIn(out), (QStringList { "x_0001.pdf" }));
    EXPECT_TRUE(editor().needsToSave());
}

// A save the editor cannot finish is told by its real cause: a damaged page
// names its file, a full disk the folder written into. Nothing is left and
// the pages stay changed.
enum class SaveFault { DamagedPicture, DamagedPdf, FullDisk };

// `key` is the text key of the alert expected for the fault; the message must also contain the
// path that TellsTheRealCause works out.
struct SaveFailureCase {
    const char* name;
    SaveFault fault;
    const char* key;
};

class EditorSaveFailure : public EditorWindow, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(EditorSaveFailure, TellsTheRealCause)
{
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString picture = writeJpeg(QStringLiteral("A.jpg"), Qt::gray);
    const QString pdf = writeOurPdf(QStringLiteral("B.pdf"), { Qt::red });
    openOn({ picture, pdf });
    // The turned page makes the editor changed before the save, so the last check can show that
    // the failure kept it so.
    clickOnly(1);
    press(Button::RightTurn);
    QString named;
    switch (GetParam().fault) {
    // The damage is done after opening, so the pages are already accepted and the fault comes up
    // during the save. The explicit length of 5 keeps the final zero byte, at which a plain C
    // string would end.
    case SaveFault::DamagedPicture:
        // Cut down to the start of its header since it was opened.
        writeTestFile(picture, QByteArray("\xFF\xD8\xFF\xE0\x00", 5));
        named = picture;
        break;
    case SaveFault::DamagedPdf:
        writeTestFile(pdf, "%PDF-1.4\n1 0 obj << /Type /Cat");
        named = pdf;
        break;
    case SaveFault::FullDisk:
        // With this little room the file cannot be completed. The fault then lies with the folder
        // and not with a page, so the message has to name `out`.
        OutputFile::setWriteRoomForTest(600);
        named = out;
        break;
    }
    ScriptedAlerts& alerts = ScriptedAlerts::install().expect(QLatin1String(GetParam().key));
    save(true, MFPPDFSaveControl::kKindMultiPage, QStringLiteral("x"), out);
    // The limit is static and TearDown does not lift it. It is lifted before the assertions,
    // because a failed ASSERT leaves the test at once and later tests would meet the full disk
    // too.
    OutputFile::setWriteRoomForTest(-1);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].messageText.contains(named)) << alerts.shown[0].messageText.toStdString();
    // Hidden files are listed as well, so a half-written file under a dotted name would also be
    // noticed.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(editor().needsToSave());
}

INSTANTIATE_TEST_SUITE_P(EditorWindow, EditorSaveFailure,
    ::testing::Values(SaveFailureCase { "damagedPicturePage", SaveFault::DamagedPicture, "IDS_FILE_DAMAGED" },
        SaveFailureCase { "damagedPdfPage", SaveFault::DamagedPdf, "IDS_FILE_DAMAGED" },
        SaveFailureCase { "fullDisk", SaveFault::FullDisk, "IDS_ERROR4_MSG_7" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorWindow, ASavedPdfTakesThePlaceOfItsFirstSourceInTheSelectedList)
{
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QStringList files = letters(5);
    listPaths({ files[0], files[1], files[2], files[3], files[4] });
    // The opening order, E then C, differs from the listed order, A to E. The announced copy must
    // give its sources in page order, E and C.
    openOn({ files[4], files[2] });
    ASSERT_TRUE(save(true, MFPPDFSaveControl::kKindMultiPage, QStringLiteral("Joined"), out));
    EXPECT_EQ(copies, (QList<WrittenCopy> { { { files[4], files[2] }, out + QStringLiteral("/Joined.pdf") } }))
        << "the browser puts it in the place of the first of them it lists";
    const std::vector<ShownPage> shown = shownPages(out + QStringLiteral("/Joined.pdf"));
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(EditorWindow, ALowResolutionPictureMakesThePdfPlainWhateverThePreferencesSay)
{
    // The preferences ask for a searchable PDF, so a page without text at the end can only mean
    // that they were overruled.
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    pref.searchablePDF_ForPC = 1;
    pref.pdfCorrection_ForPC = 6;
    PreferenceManager::sharedManager().setPref(pref);
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    // 20 dpi is below what the detail settings accept.
    const QString low = writeQtJpeg(path(QStringLiteral("pictures/low.jpg")), markedPicture(60, 80, Qt::yellow, 20));
    // A guard on the test itself: if this picture counted as detailed enough, the checks below
    // would say nothing.
    ASSERT_FALSE(OutputLimits::resolutionAvailable(QUrl::fromLocalFile(low)));
    openOn({ low });
    ASSERT_TRUE(save(true, MFPPDFSaveControl::kKindPerPage, QStringLiteral("low"), out));
    // The shared dialog lives on after the save, so its state can still be read here.
    const MFPPDFSaveControl& dialog = MFPPDFSaveControl::sharedPDFSaveControl();
    EXPECT_FALSE(dialog.detailSettingAvailable());
    const std::vector<ShownPage> shown = shownPages(out + QStringLiteral("/low.pdf"));
    ASSERT_EQ(shown.size(), 1u);
    // A searchable page would carry recognised text; no text at all shows that the page is the
    // bare picture.
    EXPECT_TRUE(shown[0].text.trimmed().isEmpty());
}

} // namespace
