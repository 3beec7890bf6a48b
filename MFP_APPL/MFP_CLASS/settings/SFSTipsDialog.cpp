/*
 * Shows up to two tips panels in one reused dialog and remembers which ones the user switched off.
 * The open functions check a panel's preference and call run(), which fills in the texts and shows
 * the dialog modally; ok() then stores the box under the key of the panel in mPanel. The reset
 * functions write the same preferences back to "show".
 */
#include "SFSTipsDialog.h"

#include "OneClickStoredSettings.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "PreferenceManager.h"
#include "SharedSlot.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// constinit makes the compiler reject any start-up initialisation at run time, so the slot does
// not depend on the order of static constructors.
constinit SharedSlot<SFSTipsDialog> sharedTipsSlot;

QString tipsText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

// These keys name stored preferences; changing one loses the choice users have saved under it. The
// last return covers a value outside the enum.
const char* panelKeyOf(SFSTipsDialog::Panel panel)
{
    switch (panel) {
    case SFSTipsDialog::Panel::Seven:
        return "ShowTipsDialog";
    case SFSTipsDialog::Panel::Favourite:
        return "ShowFavoriteTipsDialog";
    case SFSTipsDialog::Panel::Five:
        return "Show5ButtonTipsDialog";
    }
    return "ShowTipsDialog";
}

bool switchedOff(SFSTipsDialog::Panel panel)
{
    return OneClickStoredSettings::dontShow(PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(panelKeyOf(panel))));
}

// The stored number means "do not show": 1 switches the panel off, 0 leaves it on, although the
// keys begin with "Show".
void store(SFSTipsDialog::Panel panel, bool dontShow)
{
    PreferenceManager::sharedManager().setPrefObject(dontShow ? 1 : 0, QLatin1String(panelKeyOf(panel)));
}

} // namespace

SFSTipsDialog& SFSTipsDialog::getCurrentControl()
{
    return sharedTipsSlot.get();
}

void SFSTipsDialog::releaseShared()
{
    sharedTipsSlot.reset();
}

// Builds only the parts the panels share; both labels stay empty until run() fills them.
SFSTipsDialog::SFSTipsDialog()
{
    setObjectName(QStringLiteral("SFSTipsDialog"));
    setWindowTitle(tipsText("IDS_TITLE_MSG"));
    auto* layout = new QVBoxLayout(this);
    oTop = new QLabel(this);
    oTop->setWordWrap(true);
    QFont bold = oTop->font();
    bold.setBold(true);
    oTop->setFont(bold);
    layout->addWidget(oTop);
    oBody = new QLabel(this);
    oBody->setWordWrap(true);
    oBody->setMinimumWidth(420);
    layout->addWidget(oBody);
    oDontOpenChk = new QCheckBox(tipsText("IDS_DLG2_MSG_10"), this);
    layout->addWidget(oDontOpenChk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* okButton = new QPushButton(tipsText("IDS_ONECLICK_MSG_34"), this);
    okButton->setDefault(true);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
}

// mPanel must be set before the dialog is shown, because ok() takes the key from it. The box is
// cleared each time, since the dialog is reused and would otherwise carry the tick from one panel
// to the next.
void SFSTipsDialog::run(Panel panel)
{
    mPanel = panel;
    oDontOpenChk->setChecked(false);
    switch (panel) {
    case Panel::Seven:
        oTop->setText(tipsText("IDS_DLG2_MSG_1"));
        // All texts go into a single arg() call, so a percent sign followed by a digit in a
        // translated text is not taken for a placeholder.
        oBody->setText(QStringLiteral("%1\n%2\n%3\n\n%4: %5")
                           .arg(tipsText("IDS_DLG2_MSG_5"), tipsText("IDS_DLG2_MSG_6"), tipsText("IDS_DLG2_MSG_7"),
                                tipsText("IDS_DLG2_MSG_8"), tipsText("IDS_DLG2_MSG_9")));
        break;
    case Panel::Favourite:
        oTop->setText(tipsText("IDS_DLG2_MSG_4"));
        oBody->setText(tipsText("IDS_DLG3_MSG_1"));
        break;
    case Panel::Five:
        oTop->setText(tipsText("IDS_DLG2_MSG_1"));
        oBody->setText(QStringLiteral("%1: %2\n%3: %4")
                           .arg(tipsText("IDS_DLG2_MSG_11"), tipsText("IDS_DLG2_MSG_12"), tipsText("IDS_DLG2_MSG_8"),
                                tipsText("IDS_DLG2_MSG_9")));
        break;
    }
    // The panels differ in length, so the size is worked out again after the texts change.
    adjustSize();
    DialogService::shared().runModal(*this);
}

// Stores the box in either state, then closes with result 1. Escape does not pass through here, so
// a tick is dropped and the preference stays as it was.
void SFSTipsDialog::ok()
{
    store(mPanel, oDontOpenChk->isChecked());
    done(1);
}

// The two preferences are independent: on tab 2 the favourite tips can appear even when the
// seven-button tips are switched off.
void SFSTipsDialog::openTips(int pushedTab)
{
    if (!switchedOff(Panel::Seven))
        run(Panel::Seven);
    if (pushedTab == 2 && !switchedOff(Panel::Favourite))
        run(Panel::Favourite);
}

void SFSTipsDialog::openTips5Button(int pushedTab)
{
    Q_UNUSED(pushedTab);
    if (!switchedOff(Panel::Five))
        run(Panel::Five);
}

// Writes the same 0 that an unticked box stores; nothing is shown until the tips are next opened.
void SFSTipsDialog::resetSFSTipDlgOpenState()
{
    store(Panel::Seven, false);
}

void SFSTipsDialog::resetSFSFavoriteTipDlgOpenState()
{
    store(Panel::Favourite, false);
}

void SFSTipsDialog::resetSFS5ButtonTipDlgOpenState()
{
    store(Panel::Five, false);
}
