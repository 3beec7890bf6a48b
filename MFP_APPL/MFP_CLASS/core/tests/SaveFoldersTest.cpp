// The save folders the core keeps and the preferences dialog that may move
// the automatic-save folder.

#include "CoreFixture.h"
#include "ScriptedDialogs.h"
#include "mfpApplPrefDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using SaveFolderCheck = CoreFixture;

// The folder is resolved first, then removed from disk while the record still names it, so
// mCheckAutoSaveDir has to bring back the same path rather than pick a new one.
TEST_F(SaveFolderCheck, DeletedAutomaticSaveFolderIsMadeAnewAndEveryLastFolderLeadsToIt)
{
    start();
    MFPGlobalRecord& g = gMFPGlobal;
    ASSERT_TRUE(core->mResolveTessaroDir(false));
    const QString autoSave = g.autoSaveDir.pathNSStr;
    ASSERT_TRUE(autoSave.startsWith(pictures())) << autoSave.toStdString();
    // All nine entries get distinct paths, elsewhere0 to elsewhere8, so finding autoSave in each
    // of them afterwards proves that the check rewrote it.
    for (int i = 0; i < 9; ++i)
        g.lastSaveDirs[i] = home() + QStringLiteral("/elsewhere%1").arg(i);
    ASSERT_TRUE(QDir(autoSave).removeRecursively());

    EXPECT_EQ(core->mCheckAutoSaveDir(true), kNoErr);
    EXPECT_TRUE(QFileInfo(autoSave).isDir());
    for (const QString& last : g.lastSaveDirs)
        EXPECT_EQ(last, autoSave);
    EXPECT_TRUE(g.todaySaveDir.ok);
    // Today's folder must lie directly inside the recreated folder, not deeper.
    EXPECT_EQ(QFileInfo(g.todaySaveDir.pathNSStr).path(), autoSave);
}

// A refused path must leave the record as it was; an existing folder picked in the chooser must
// replace it.
TEST_F(SaveFolderCheck, PicturesFolderChangesOnlyToAFolder)
{
    start();
    ASSERT_TRUE(core->mResolveTessaroDir(false));
    const QString before = gMFPGlobal.picturesDir.pathNSStr;
    EXPECT_NE(core->mSetPicFolder(home() + QStringLiteral("/missing")), kNoErr);
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, before);

    const QString other = home() + QStringLiteral("/Photos");
    ASSERT_TRUE(QDir().mkpath(other));
    // The chooser's answer has to be queued before mSelectFirstSplPicDir asks for it.
    ScriptedDialogs::install().expectFolderChooser(other);
    EXPECT_TRUE(core->mSelectFirstSplPicDir());
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, other);
}

struct PrefCase {
    const char* name;
    const char* chosen;    // relative to home; nullptr: the folder is left as it was
    int dialogResult;      // 1 OK, 0 Cancel
    bool autoSaveMoves;
    const char* alert = nullptr;   // what the folder check says about the choice
};

class PreferencesDialog : public CoreFixture, public ::testing::WithParamInterface<PrefCase> { };

// Paths compare exactly: on Linux a name in other letter case is another folder.
TEST_P(PreferencesDialog, OkTakesTheChosenAutomaticSaveFolder)
{
    const PrefCase& row = GetParam();
    start();
    MFPGlobalRecord& g = gMFPGlobal;
    ASSERT_TRUE(core->mResolveTessaroDir(true));
    // A copy, because g refers to the live record, which the dialog may change.
    const QString before = g.autoSaveDir.pathNSStr;
    // Only the last path component is upper-cased: a folder /a/Save would give /a/SAVE.
    const QString upper = QFileInfo(before).path() + QLatin1Char('/') + QFileInfo(before).fileName().toUpper();
    ASSERT_TRUE(QDir().mkpath(upper));
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/Scans")));
    // "UPPER" is a marker, not a folder name. "Scans" becomes home()/Scans, created above, while
    // "gone" becomes home()/gone, which is not created here and so draws the alert.
    const QString chosen = !row.chosen ? before
        : QString::fromLatin1(row.chosen) == QStringLiteral("UPPER") ? upper
                                                                     : home() + QLatin1Char('/') + QLatin1String(row.chosen);

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    // The lambda plays the user while the dialog is up: its click opens the folder chooser, which
    // the expectation queued below answers, and its return value closes the dialog as OK or
    // Cancel.
    dialogs.expectDialog(QStringLiteral("ApplPrefDialog"), [&](QDialog& dialog) {
        if (row.chosen) {
            auto* choose = dialog.findChild<QPushButton*>(QStringLiteral("chooseFolder"));
            EXPECT_NE(choose, nullptr);
            if (choose)
                choose->click();
        }
        return row.dialogResult;
    });
    if (row.chosen)
        dialogs.expectFolderChooser(chosen);
    if (row.alert)
        alerts->expect(QLatin1String(row.alert));

    // The result follows the button alone: "notAFolder" ends with OK and expects true, although
    // the folder stays where it was.
    EXPECT_EQ(core->mApplPrefDlog(), row.dialogResult == 1);
    EXPECT_EQ(g.autoSaveDir.pathNSStr, row.autoSaveMoves ? chosen : before);
    // "anotherFolder" expects ok to be false after the move; "cancelled" expects it still true.
    EXPECT_EQ(g.todaySaveDir.ok, !row.autoSaveMoves) << "today's folder follows the automatic-save folder";
}

INSTANTIATE_TEST_SUITE_P(Core, PreferencesDialog,
    ::testing::Values(PrefCase {"unchanged", nullptr, 1, false},
                      PrefCase {"anotherFolder", "Scans", 1, true},
                      PrefCase {"sameNameInOtherCase", "UPPER", 1, true},
                      PrefCase {"cancelled", "Scans", 0, false},
                      PrefCase {"notAFolder", "gone", 1, false, "IDS_ERROR9_MSG_10"}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal shows as one alert and a false result, with no dialog opened.
TEST_F(SaveFolderCheck, PreferencesWaitWhileAProgressSheetIsShown)
{
    start();
    manager.progressSheetShown = true;
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_15"));
    ScriptedDialogs::install();   // any dialog now fails the test
    EXPECT_FALSE(core->mApplPrefDlog());
}

} // namespace
