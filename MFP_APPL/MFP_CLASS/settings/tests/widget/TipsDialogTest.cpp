// The scanner-button tips: which panels show for which tab, what their box
// stores, and their pictures (build/test-output/tips-{7,favourite,5}.png).

#include "SFSTipsDialog.h"

#include "PreferenceManager.h"
#include "ScriptedDialogs.h"
#include "ShownKeyWatch.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Each panel has its own stored switch, where 1 keeps it from showing. The tests script the panels
// they expect, call the opener, and then read `dialogs->seen` for how many came up and the
// preferences for what their boxes stored.
class TipsDialog : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Drops the shared preferences, so no switch set by an earlier test can silence a panel
        // here.
        PreferenceManager::setSharedForTest(nullptr);
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        // The shared tips dialog goes first, while the preferences it stores to are still there.
        SFSTipsDialog::releaseShared();
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Expects one panel; `tick` sets its box before OK; `picture` names its image.
    void expectPanel(SFSTipsDialog::Panel panel, bool tick = false, const char* picture = nullptr)
    {
        // The script runs later, from inside the opener, so its arguments are captured by value.
        // For `picture` that copies the pointer only, so it has to be a string that lasts, such as
        // a literal.
        dialogs->expectDialog(QStringLiteral("SFSTipsDialog"), [=](QDialog& dialog) {
            auto& tips = static_cast<SFSTipsDialog&>(dialog);
            EXPECT_EQ(tips.shownPanel(), panel);
            EXPECT_TRUE(ShownKeyWatch::keysShownBy(*tips.bodyText()).isEmpty());
            if (picture) {
                const QString out = tessaroBinaryPath("/test-output");
                QDir().mkpath(out);
                tips.grab().save(out + QStringLiteral("/tips-%1.png").arg(QLatin1String(picture)));
            }
            // The box is set before ok(), because OK is what stores it.
            tips.dontShowBox()->setChecked(tick);
            tips.ok();
            return dialog.result();
        });
    }
    static int stored(const char* key)
    {
        // toInt() gives 0 for a missing key or text that is no number, so such a switch reads as
        // "not silenced".
        return PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(key)).toInt();
    }

    ScriptedDialogs* dialogs = nullptr;
};

TEST_F(TipsDialog, TheFavouriteTabAddsItsOwnTipsAndEachBoxSilencesOnlyItsPanel)
{
    SFSTipsDialog& tips = SFSTipsDialog::getCurrentControl();
    // Scripted in the order in which openTips(2) brings them up: the seven-button panel first,
    // then the favourite one.
    expectPanel(SFSTipsDialog::Panel::Seven, true, "7");
    expectPanel(SFSTipsDialog::Panel::Favourite, false, "favourite");
    tips.openTips(2);
    EXPECT_EQ(dialogs->seen.size(), 2u);
    EXPECT_EQ(stored("ShowTipsDialog"), 1);
    EXPECT_EQ(stored("ShowFavoriteTipsDialog"), 0);

    dialogs->seen.clear();
    // The seven-button panel was silenced by its box and tab 1 does not ask for the favourite one,
    // so no dialog is scripted and none may appear.
    tips.openTips(1);   // both switched off or not asked for
    EXPECT_TRUE(dialogs->seen.empty());
    expectPanel(SFSTipsDialog::Panel::Favourite, true);
    tips.openTips(2);
    EXPECT_EQ(dialogs->seen.size(), 1u) << "only the favourite tips";
    dialogs->seen.clear();
    tips.openTips(2);
    EXPECT_TRUE(dialogs->seen.empty());

    // The switches are separate, so both have to be reset before both panels show again.
    tips.resetSFSTipDlgOpenState();
    tips.resetSFSFavoriteTipDlgOpenState();
    expectPanel(SFSTipsDialog::Panel::Seven);
    expectPanel(SFSTipsDialog::Panel::Favourite);
    tips.openTips(2);
    EXPECT_EQ(dialogs->seen.size(), 2u);
}

TEST_F(TipsDialog, FiveButtonTipsKeepTheirOwnSwitchAndAnUnreadableOneShows)
{
    // "yes" is not a number and reads as 0, so the panel must show. Its ticked box then replaces
    // the text with 1, which silences the next call until the reset.
    PreferenceManager::sharedManager().setPrefObject(QStringLiteral("yes"), QStringLiteral("Show5ButtonTipsDialog"));
    SFSTipsDialog& tips = SFSTipsDialog::getCurrentControl();
    expectPanel(SFSTipsDialog::Panel::Five, true, "5");
    tips.openTips5Button(0);
    EXPECT_EQ(stored("Show5ButtonTipsDialog"), 1);
    dialogs->seen.clear();
    tips.openTips5Button(0);
    EXPECT_TRUE(dialogs->seen.empty());
    tips.resetSFS5ButtonTipDlgOpenState();
    expectPanel(SFSTipsDialog::Panel::Five);
    tips.openTips5Button(0);
    EXPECT_EQ(dialogs->seen.size(), 1u);
}

} // namespace
