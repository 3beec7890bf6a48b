// The folder tree's file operations on real folders: paste into itself, a
// sub-folder (also through a link) or the parent, overwrites that keep the
// old item until the copy is complete, dropped pictures with name
// conflicts, new names and their limits, a rename that fails, and the trash.

#include "Clock.h"
#include "FolderOperations.h"
#include "MFPCopyAlertPanelController.h"
#include "NavigationTargets.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "mfpProgressSheetDelegate.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Takes the place of the current NavigationTargets and keeps a record of each call, so a test can
// check what the file operations told the rest of the browser, and that nothing was told after a
// failure.
class RecordingNeighbours : public NavigationTargets {
public:
    QStringList copies;
    QStringList renames;
    int flushes = 0;
    void updateSelectedImagesAfterCopyFile(const QString& path) override { copies << path; }
    // Old and new path are joined into one string, as in "old > new", so one list keeps both
    // halves of a rename together and in call order.
    void changeDirNameFrom(const QString& o, const QString& t) override { renames << o + QStringLiteral(" > ") + t; }
    void flushCache() override { ++flushes; }
};

// A file that cannot be opened gives the text "<missing>" and not an empty array, so a comparison
// tells a lost file from an empty one and the failure output says which it was.
QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the answer a test gives to a scripted dialog. The button must be the object name of a
// QPushButton in that panel, since the result of findChild is used directly.
std::function<int(QDialog&)> press(const char* button, bool tickAll = false)
{
    // Both values are captured by copy because the closure runs later, when the operation opens
    // the panel. The name itself is kept as a pointer, so it has to be a string literal or
    // something else that lives as long.
    return [button, tickAll](QDialog& panel) {
        // The box is ticked before the click, so the click is handled with "all" already set.
        if (tickAll)
            panel.findChild<QCheckBox*>(QStringLiteral("oAllCheckBox"))->setChecked(true);
        panel.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return panel.result();
    };
}

// Sets up one small folder tree and a FolderOperations on it. The clock, alerts, dialogs, index,
// conflict panel and neighbours are process-wide objects, so SetUp replaces them before ops is
// made and TearDown takes most of them away again.
class FolderOps : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        // Each test gets a new index and a new conflict panel, so that no category filed and no
        // answer given in one test is met in the next.
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPCopyAlertPanelController::setSharedForTest(std::make_unique<MFPCopyAlertPanelController>());
        NavigationTargets::setCurrent(&neighbours);
        // The tree has one root, t, and one protected folder below it. The rename and trash tests
        // depend on both being refused for different reasons than an ordinary folder such as
        // t/src.
        rules.roots = {path(QStringLiteral("t"))};
        rules.protectedFolders = {path(QStringLiteral("t/Pictures"))};
        // One file lies directly in the source and one a level deeper, so a copy that stops at the
        // first level is noticed.
        writeTestFile(path(QStringLiteral("t/src/one.txt")), "one");
        writeTestFile(path(QStringLiteral("t/src/sub/two.txt")), "two");
        QDir().mkpath(path(QStringLiteral("t/dest")));
        QDir().mkpath(path(QStringLiteral("t/Pictures")));
        // The two callbacks stand for the tree view: the first counts refreshes, the second
        // collects the paths to select. They hold this, so ops must not outlive the fixture.
        ops = std::make_unique<FolderOperations>(rules,
            FolderOperations::Tree{[this] { ++refreshes; }, [this](const QString& p) { selected << p; }});
    }
    void TearDown() override
    {
        // The operations go first, while the shared objects they work with are still in place.
        ops.reset();
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        // The registered neighbours are a member of this fixture, so the global pointer has to be
        // cleared before the fixture is destroyed.
        NavigationTargets::setCurrent(nullptr);
        MFPCopyAlertPanelController::releaseCopyAlertPanelController();
        ShelfwrightWrapper::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // Lists names in sorted order with hidden ones included, so a temporary folder with a leading
    // dot would show up. Pipes are left out, because QDir lists them only with the System filter.
    QStringList entries(const QString& relative)
    {
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    RecordingNeighbours neighbours;
    FolderTreeRules rules;
    std::unique_ptr<FolderOperations> ops;
    // Counted by the first Tree callback; the paste test expects one per copy made and none for a
    // refusal.
    int refreshes = 0;
    QStringList selected;
};

// One paste of t/src. For a refused case copyAt is null, and the test then looks only at the
// alert, the counts and the source.
struct PasteCase {
    const char* name;
    const char* target;      // relative
    bool link;               // the target is a link to it
    bool refused;
    const char* copyAt;      // where the copy lands when made
};

class FolderPaste : public FolderOps, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(FolderPaste, RefusesItselfAndItsSubFoldersAndDuplicatesInItsParent)
{
    const PasteCase& c = GetParam();
    QString target = path(QString::fromLatin1(c.target));
    // The link is made to point at the real target and then takes its place. As text, t/linkToSub
    // does not begin with t/src, so comparing path strings would not find that it leads inside the
    // source.
    if (c.link) {
        QFile::link(target, path(QStringLiteral("t/linkToSub")));
        target = path(QStringLiteral("t/linkToSub"));
    }
    // The alert has to be scripted before the call, because it is answered while pasteFolder is
    // running.
    if (c.refused)
        alerts->expect(QStringLiteral("IDS_TESRX_MSG_118"));
    const bool copied = ops->pasteFolder(path(QStringLiteral("t/src")), target);
    EXPECT_EQ(copied, !c.refused);
    EXPECT_EQ(refreshes, c.refused ? 0 : 1);
    // Reading the nested file proves the whole tree arrived. For the parent case the path is
    // "t/src (2)/sub/two.txt".
    if (c.copyAt) {
        EXPECT_EQ(bytes(path(QString::fromLatin1(c.copyAt)) + QStringLiteral("/sub/two.txt")), "two");
    }
    EXPECT_EQ(entries(QStringLiteral("t/src")), (QStringList{"one.txt", "sub"})) << "the source is untouched";
}

// The last argument makes each case name the suffix of its test name. Pasting into the parent
// meets the source's own name there, and the copy takes the name "src (2)" without the conflict
// panel being scripted.
INSTANTIATE_TEST_SUITE_P(Browser, FolderPaste,
    ::testing::Values(PasteCase{"intoItself", "t/src", false, true, nullptr},
        PasteCase{"intoSubFolder", "t/src/sub", false, true, nullptr},
        // The same sub-folder reached through a link is still inside.
        PasteCase{"intoSubFolderThroughLink", "t/src/sub", true, true, nullptr},
        PasteCase{"intoParent", "t", false, false, "t/src (2)"},
        PasteCase{"intoOtherFolder", "t/dest", false, false, "t/dest/src"}),
    [](const auto& info) { return std::string(info.param.name); });

// Overwriting must not touch the old folder until the new copy is complete. Here the copy cannot
// be completed, so the old content has to be found unchanged.
TEST_F(FolderOps, AFailedOverwriteLeavesTheOldFolderAsItWas)
{
    // This file also creates t/dest/src, and that existing folder is what raises the conflict.
    writeTestFile(path(QStringLiteral("t/dest/src/old.txt")), "old");
    // A pipe cannot be copied: the copy fails half-way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("t/src/sub/pipe"))).constData(), 0600), 0);
    // Two prompts are scripted: the conflict panel, answered with overwrite, and then the alert
    // that reports the failure.
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oOverwriteBtn"));
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_118"));
    EXPECT_FALSE(ops->pasteFolder(path(QStringLiteral("t/src")), path(QStringLiteral("t/dest"))));
    // Only old.txt is left: the part copied before the pipe was not merged into the old folder.
    EXPECT_EQ(entries(QStringLiteral("t/dest/src")), QStringList{"old.txt"});
    EXPECT_EQ(entries(QStringLiteral("t/dest")), QStringList{"src"}) << "no temporary folder left";
}

// Overwriting replaces and does not merge: old.txt is gone and the folder holds exactly what the
// source holds.
TEST_F(FolderOps, AnOverwriteReplacesTheOldFolderWhole)
{
    writeTestFile(path(QStringLiteral("t/dest/src/old.txt")), "old");
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oOverwriteBtn"));
    EXPECT_TRUE(ops->pasteFolder(path(QStringLiteral("t/src")), path(QStringLiteral("t/dest"))));
    EXPECT_EQ(entries(QStringLiteral("t/dest/src")), (QStringList{"one.txt", "sub"}));
    EXPECT_EQ(entries(QStringLiteral("t/dest")), QStringList{"src"});
}

// Two of three pictures conflict but one panel is scripted. The answer given for a.jpg with the
// box ticked has to settle b.jpg without asking again, while c.jpg has no conflict and is still
// copied.
TEST_F(FolderOps, DoNotOverwriteForAllSkipsEveryLaterConflict)
{
    QStringList pictures;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        // The new files say "new a.jpg" and so on, the existing ones "old a" and "old b", so the
        // content shows which of the two survived.
        pictures << path(QStringLiteral("in/") + QLatin1String(name));
        writeTestFile(pictures.last(), QByteArray("new ") + name);
    }
    writeTestFile(path(QStringLiteral("t/dest/a.jpg")), "old a");
    writeTestFile(path(QStringLiteral("t/dest/b.jpg")), "old b");
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oNotOverwriteBtn", true));
    // Skipped pictures are not failures, so the drop still returns true. The destination is passed
    // as the last argument too, where the other drops here pass an empty string.
    EXPECT_TRUE(ops->dropCopy(pictures, path(QStringLiteral("t/dest")), path(QStringLiteral("t/dest"))));
    EXPECT_EQ(bytes(path(QStringLiteral("t/dest/a.jpg"))), "old a");
    EXPECT_EQ(bytes(path(QStringLiteral("t/dest/b.jpg"))), "old b");
    EXPECT_EQ(bytes(path(QStringLiteral("t/dest/c.jpg"))), "new c.jpg");
    // Only the picture that was really copied is reported; the two skipped ones must not appear.
    EXPECT_EQ(neighbours.copies, QStringList{path(QStringLiteral("t/dest/c.jpg"))});
    EXPECT_EQ(neighbours.flushes, 1) << "the panel showing the folder re-reads it";
}

// A paste or drop names what it copies on the progress sheet, which is up
// while the copy runs (here: while a conflict is asked) and gone after.
TEST_F(FolderOps, CopiesRunUnderTheProgressSheet)
{
    writeTestFile(path(QStringLiteral("in/a.jpg")), "a");
    writeTestFile(path(QStringLiteral("t/dest/a.jpg")), "old a");
    // An empty t/dest/src is enough to make the paste conflict, as the old a.jpg does for the
    // drop. Without a conflict no panel would open and there would be no moment to look at the
    // sheet.
    QDir().mkpath(path(QStringLiteral("t/dest/src")));
    const struct {
        const char* name;
        std::function<bool()> copy;
        const char* named;
    } cases[] = {
        {"pasteFolder", [&] { return ops->pasteFolder(path(QStringLiteral("t/src")), path(QStringLiteral("t/dest"))); },
            "src"},
        {"dropPictures", [&] { return ops->dropCopy({path(QStringLiteral("in/a.jpg"))}, path(QStringLiteral("t/dest")), QString()); },
            "a.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString prompt;
        bool shown = false;
        // This runs in the middle of c.copy(), while the copy waits for its answer. The references
        // it captures are still valid then, because the call ends within the same pass of the
        // loop.
        dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), [&](QDialog& panel) {
            mfpProgressSheetDelegate* sheet = mfpProgressSheetDelegate::currentSheetDelegate();
            // The sheet may be null here. In that case shown stays false and the prompt empty, and
            // the checks below fail without a crash.
            shown = sheet && sheet->mGetDialog()->isVisible();
            prompt = sheet ? sheet->subPrompt1() : QString();
            return press("oOverwriteBtn")(panel);
        });
        EXPECT_TRUE(c.copy());
        EXPECT_TRUE(shown);
        EXPECT_TRUE(prompt.contains(QLatin1String(c.named))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QLatin1String("dest"))) << prompt.toStdString();
        // After the copy the shared sheet is asked for again and must be hidden, so the next case
        // starts without a visible one.
        EXPECT_FALSE(mfpProgressSheetDelegate::sharedSheetDelegate().mGetDialog()->isVisible());
    }
}

// The source is already in the destination, so the drop makes a second file and does not overwrite
// the first. The number goes before the extension, and "a (2).jpg" sorts ahead of "a.jpg" because
// a space is lower than a dot.
TEST_F(FolderOps, DroppingOnTheFolderThatHoldsThePicturesDuplicatesThem)
{
    writeTestFile(path(QStringLiteral("t/dest/a.jpg")), "a");
    EXPECT_TRUE(ops->dropCopy({path(QStringLiteral("t/dest/a.jpg"))}, path(QStringLiteral("t/dest")), QString()));
    EXPECT_EQ(entries(QStringLiteral("t/dest")), (QStringList{"a (2).jpg", "a.jpg"}));
}

TEST_F(FolderOps, ACopyKeepsItsSourcesCategory)
{
    writeTestFile(path(QStringLiteral("in/a.jpg")), "a");
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // A preset category: Business Cards under Documents.
    const IndexCode filed = 2010000;
    ASSERT_EQ(index.easyChangeImage(path(QStringLiteral("in/a.jpg")), filed), 0);
    ops->dropCopy({path(QStringLiteral("in/a.jpg"))}, path(QStringLiteral("t/dest")), QString());
    // Starting from -1 makes sure a lookup that leaves the code alone cannot pass for the filed
    // category.
    IndexCode code = -1;
    index.easySearchImage(path(QStringLiteral("t/dest/a.jpg")), &code);
    EXPECT_EQ(code, filed);
}

// alertKey has three meanings: null for a rename that succeeds, an empty string for one that does
// nothing and says nothing, and any other text for the alert that refuses it.
struct RenameCase {
    const char* name;
    QString newName;
    const char* folder;
    const char* alertKey; // nullptr: renamed, or "" for nothing at all
    const char* result;   // the folder's name afterwards; nullptr: the new name
};

class FolderRename : public FolderOps, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(FolderRename, ChecksTheNameThenRenames)
{
    const RenameCase& c = GetParam();
    // This folder exists in every case, but only the case that renames to "taken" collides with
    // it.
    QDir().mkpath(path(QStringLiteral("t/taken")));
    const QString old = path(QString::fromLatin1(c.folder));
    // The null test comes first, so the pointer is read only when there is a string. An empty key
    // scripts no alert.
    if (c.alertKey && *c.alertKey)
        alerts->expect(QString::fromLatin1(c.alertKey));
    const bool renamed = ops->rename(old, c.newName, QFileInfo(old).fileName());
    EXPECT_EQ(renamed, c.alertKey == nullptr);
    // A null result means the new name is the one to look for. For the root case it is empty, and
    // the path checked is t itself.
    const QString result = c.result ? QString::fromLatin1(c.result) : c.newName;
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("t/")) + result).isDir()) << result.toStdString();
    // The clock is moved by hand, so anything the rename left to a later time gets its turn here,
    // before the selections are counted.
    clock.advance(10);
    EXPECT_EQ(selected.size(), renamed ? 1 : 0) << "the tree selects the renamed folder for the panel";
}

// The cases stand on both sides of each limit: 64 units pass and 65 are refused. A change of case
// alone must not count as a taken name, and the same name returns false without an alert. "Photos"
// and "other" are free, valid names, so those refusals come from the folder being renamed.
INSTANTIATE_TEST_SUITE_P(Browser, FolderRename,
    ::testing::Values(RenameCase{"plain", QStringLiteral("fresh"), "t/src", nullptr, nullptr},
        // Letter case makes another name on this file system.
        RenameCase{"caseOnly", QStringLiteral("SRC"), "t/src", nullptr, nullptr},
        RenameCase{"sameName", QStringLiteral("src"), "t/src", "", "src"},
        RenameCase{"sixtyFourUnits", QString(64, QLatin1Char('x')), "t/src", nullptr, nullptr},
        RenameCase{"sixtyFiveUnits", QString(65, QLatin1Char('x')), "t/src", "IDS_ERROR9_MSG_8", "src"},
        // "é" precomposed is one unit, decomposed two: 33 of them are 66.
        RenameCase{"decomposedTooLong", QString(33, QChar(0x00E9)), "t/src", "IDS_ERROR9_MSG_8", "src"},
        RenameCase{"colon", QStringLiteral("a:b"), "t/src", "IDS_ERROR4_MSG_11", "src"},
        RenameCase{"leadingDot", QStringLiteral(".hidden"), "t/src", "IDS_ERROR4_MSG_11", "src"},
        RenameCase{"taken", QStringLiteral("taken"), "t/src", "IDS_TESRX_MSG_110", "src"},
        RenameCase{"protected", QStringLiteral("Photos"), "t/Pictures", "IDS_TESRX_MSG_121", "Pictures"},
        RenameCase{"root", QStringLiteral("other"), "t", "IDS_TESRX_MSG_121", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderOps, AFolderWithoutItsOwnWriteBitIsRenamedInAWritableParent)
{
    // What a rename needs is the parent's write right, not the folder's.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("t/src"))).constData(), 0555), 0);
    EXPECT_TRUE(ops->rename(path(QStringLiteral("t/src")), QStringLiteral("fresh"), QStringLiteral("src")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("t/fresh"))).isDir());
}

// The pictures of a renamed folder stay filed under their categories; a
// folder whose name merely begins the same is left alone.
TEST_F(FolderOps, ARenamedFolderKeepsItsPicturesCategories)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // The three pictures lie directly in the folder, one level deeper, and in t/srcOther, whose
    // path begins with the same characters as t/src. A plain text prefix match would move the
    // third one by mistake.
    const struct {
        const char* before;
        const char* after; // nullptr: unchanged
        IndexCode code;
    } pictures[] = {
        {"t/src/a.jpg", "t/fresh/a.jpg", 2010000},
        {"t/src/sub/b.jpg", "t/fresh/sub/b.jpg", 1090000},
        {"t/srcOther/c.jpg", nullptr, 1010000},
    };
    // All pictures are filed before the rename, each under a different code, so a mix-up between
    // them would be seen.
    for (const auto& picture : pictures) {
        writeTestFile(path(QString::fromLatin1(picture.before)), "jpeg");
        ASSERT_EQ(index.easyChangeImage(path(QString::fromLatin1(picture.before)), picture.code), 0);
    }
    ASSERT_TRUE(ops->rename(path(QStringLiteral("t/src")), QStringLiteral("fresh"), QStringLiteral("src")));
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.before);
        IndexCode code = -1;
        index.easySearchImage(path(QString::fromLatin1(picture.after ? picture.after : picture.before)), &code);
        EXPECT_EQ(code, picture.code);
        // For the moved pictures the old path must now give a non-zero result, which shows the
        // entry was moved and not copied.
        if (picture.after) {
            code = -1;
            EXPECT_NE(index.easySearchImage(path(QString::fromLatin1(picture.before)), &code), 0)
                << "the old path has left the index";
        }
    }
}

TEST_F(FolderOps, APictureTheIndexCannotFileUnderTheNewNameKeepsItsCategory)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    const QString picture = path(QStringLiteral("t/src/a.jpg"));
    writeTestFile(picture, "jpeg");
    ASSERT_EQ(index.easyChangeImage(picture, 2010000), 0);
    // The index holds no path with a line feed; the file system does.
    ASSERT_TRUE(ops->rename(path(QStringLiteral("t/src")), QStringLiteral("fr\nesh"), QStringLiteral("src")));
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("t/fr\nesh/a.jpg"))));
    IndexCode code = -1;
    // The file is gone from this path, yet the lookup still succeeds: when the new path cannot be
    // filed, the old entry is kept so the category is not lost.
    EXPECT_EQ(index.easySearchImage(picture, &code), 0);
    EXPECT_EQ(code, 2010000) << "still filed under its old path";
}

TEST_F(FolderOps, AFailedRenameRemovesNothing)
{
    // Another program makes the new name between the check and the rename.
    FolderOperations::setBeforeRenameHookForTest([this](const QString&, const QString& target) {
        // The file inside matters. A rename on a POSIX system may replace an empty folder, but it
        // fails when the target folder holds something.
        writeTestFile(target + QStringLiteral("/theirs.txt"), "theirs");
    });
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_121"));
    EXPECT_FALSE(ops->rename(path(QStringLiteral("t/src")), QStringLiteral("fresh"), QStringLiteral("src")));
    // The hook is static and captures this, so it has to be cleared before the test ends or it
    // would run in a later rename.
    FolderOperations::setBeforeRenameHookForTest({});
    EXPECT_EQ(bytes(path(QStringLiteral("t/fresh/theirs.txt"))), "theirs");
    EXPECT_EQ(entries(QStringLiteral("t/src")), (QStringList{"one.txt", "sub"}));
    // The neighbours hear of a rename only when it took place; telling them here would send them
    // to a folder of the other program.
    EXPECT_TRUE(neighbours.renames.isEmpty());
}

TEST_F(FolderOps, TrashIsRefusedForRootsAndProtectedFolders)
{
    // A root and a protected folder are both refused with an alert. The confirmation question is
    // not scripted, since the refusal has to come before it.
    for (const char* folder : {"t", "t/Pictures"}) {
        alerts->expect(QStringLiteral("IDS_FOLDERTREE_MSG_1"));
        EXPECT_FALSE(ops->trash(path(QString::fromLatin1(folder)))) << folder;
        EXPECT_TRUE(QFileInfo(path(QString::fromLatin1(folder))).isDir()) << folder;
    }
}

TEST_F(FolderOps, TrashAsksAndThenMovesTheFolderToTheTrash)
{
    // The second argument is the scripted answer: with 1 the folder is kept, with 0 it goes to the
    // trash.
    alerts->expect(QStringLiteral("IDS_FOLDERTREE_MSG_2"), 1);
    EXPECT_FALSE(ops->trash(path(QStringLiteral("t/src"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("t/src"))).isDir()) << "kept when the user says no";

    alerts->expect(QStringLiteral("IDS_FOLDERTREE_MSG_2"), 0);
    EXPECT_TRUE(ops->trash(path(QStringLiteral("t/src"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("t/src"))));
    // The list holds a single entry after both attempts, so the declined one selected nothing.
    EXPECT_EQ(selected, QStringList{path(QStringLiteral("t"))}) << "the parent is selected afterwards";
}

} // namespace
