// The automatic-save notice: which modes show, what their box stores, and
// how a notice without a box follows the last keyed one.

#include "MFPAutoSaveCaution.h"

#include "LocalizedString.h"
#include "PreferenceManager.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class AutoSaveCaution : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PreferenceManager::setSharedForTest(nullptr);
        dialogs = &ScriptedDialogs::install();
        MFPAutoSaveCaution::setSharedForTest(std::make_unique<MFPAutoSaveCaution>());
    }
    void TearDown() override
    {
        MFPAutoSaveCaution::setSharedForTest(nullptr);
        DialogService::setSharedForTest(nullptr);
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Opens the notice of `mode`, scripted to be shown or not (an unexpected
    // showing fails the test); `tick` sets its box before OK.
    void open(int mode, bool shows, bool tick = false)
    {
        SCOPED_TRACE(mode);
        if (shows) {
            dialogs->expectDialog(QStringLiteral("MFPAutoSaveCaution"), [tick](QDialog& dialog) {
                auto& notice = static_cast<MFPAutoSaveCaution&>(dialog);
                if (tick)
                    notice.openNextTimeBox()->setChecked(true);
                notice.ok();
                return dialog.result();
            });
        }
        MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
        caution.setMode(mode);
        EXPECT_EQ(caution.openDialog(nullptr), 1);
        EXPECT_EQ(caution.mode(), 0) << "every notice leaves mode 0";
        EXPECT_EQ(dialogs->seen.size(), shows ? 1 : 0) << "shown as scripted";
        dialogs->seen.clear();
    }

    static int stored(const char* key)
    {
        return PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(key)).toInt();
    }

    ScriptedDialogs* dialogs = nullptr;
};

TEST_F(AutoSaveCaution, EachModeShowsItsMessageAndOnlyKeyedModesHaveABox)
{
    struct Row {
        int mode;
        const char* message;
        bool box;
    };
    const Row rows[] = {
        {0, "IDS_AUTO_MSG_2", true},      {1, "IDS_TESRX_MSG_124", true}, {2, "IDS_TESRX_MSG_125", true},
        {3, "IDS_TESRX_MSG_124", false}, {6, "IDS_TESRX_MSG_127", false}, {7, "IDS_TESRX_MSG_128", false},
        {8, "IDS_AUTOSCAN1_MSG3", true},
    };
    MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        open(row.mode, true);
        EXPECT_EQ(caution.messageText()->text(), LocalizedString(QLatin1String(row.message)));
        EXPECT_EQ(!caution.openNextTimeBox()->isHidden(), row.box);
    }
}

// A ticked box keeps its notice and the box-less ones after it away until a
// reset or a notice that always shows.
TEST_F(AutoSaveCaution, ATickedBoxSilencesItsNoticeAndTheBoxlessOnesUntilReset)
{
    open(1, true, true);
    EXPECT_EQ(stored("ShowAutoCorrectDialog_FromChk"), 1);
    open(1, false);   // switched off
    open(7, false);   // follows the last keyed notice
    open(3, true);    // always shows
    open(7, true);    // and lets the box-less ones show again

    MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(1);
    EXPECT_EQ(stored("ShowAutoCorrectDialog_FromChk"), 0);
    open(1, true);
    MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(7);
    EXPECT_EQ(stored("ShowAutoCorrectDialog_FromChk"), 0) << "box-less modes store nothing";
}

// The first three notices are one decision: the window's Default resets
// with mode 0 and every one of them must show again afterwards.
TEST_F(AutoSaveCaution, AResetFromAnyOfTheFirstThreeModesClearsAllThree)
{
    for (const int resetMode : {0, 1, 2}) {
        SCOPED_TRACE(resetMode);
        for (const int mode : {0, 1, 2})
            open(mode, true, true);
        MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(resetMode);
        for (const char* key : {"ShowCautionDialog", "ShowAutoCorrectDialog_FromChk", "ShowAutoCorrectDialog_FromType"})
            EXPECT_EQ(stored(key), 0) << key;
        open(1, true);
    }
    open(8, true, true);
    MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(0);
    EXPECT_EQ(stored("ShowAutoCorrectDialog_FromSubAutoScanChk"), 1) << "mode 8 keeps its own key";
    MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(8);
    EXPECT_EQ(stored("ShowAutoCorrectDialog_FromSubAutoScanChk"), 0);
}

} // namespace
