/*
 * Shows one of nine notices from a single shared dialog, chosen by the mode set beforehand.
 * Opening loads the mode's text and stored choice, then either answers 1 at once or runs the
 * dialog modally over the caller's window. OK stores the box under the mode's preference key. Both
 * the skipped path and OK put the mode back to 0, so callers set it before each opening.
 */
#include "MFPAutoSaveCaution.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "ModelDescription.h"
#include "PreferenceManager.h"
#include "SharedSlot.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace {

struct Notice {
    const char* messageKey;
    const char* preferenceKey;   // nullptr: no box, nothing stored
    bool manual;
};

// The index is the mode, so the order must not change. Resetting reads the keys of entries 0, 1, 2
// and 8 without a null check, so these four must keep one.
constexpr std::array<Notice, 9> kNotices {{
    {"IDS_AUTO_MSG_2", "ShowCautionDialog", true},
    {"IDS_TESRX_MSG_124", "ShowAutoCorrectDialog_FromChk", false},
    {"IDS_TESRX_MSG_125", "ShowAutoCorrectDialog_FromType", false},
    {"IDS_TESRX_MSG_124", nullptr, false},
    {"IDS_TESRX_MSG_125", nullptr, false},
    {"IDS_TESRX_MSG_126", nullptr, false},
    {"IDS_TESRX_MSG_127", nullptr, false},
    {"IDS_TESRX_MSG_128", nullptr, false},
    {"IDS_AUTOSCAN1_MSG3", "ShowAutoCorrectDialog_FromSubAutoScanChk", true},
}};

const Notice* noticeOf(int mode)
{
    // The sign is tested before the index is used; modes such as -1 or 9 give nullptr.
    return mode >= 0 && mode < int(kNotices.size()) ? &kNotices[std::size_t(mode)] : nullptr;
}

constinit SharedSlot<MFPAutoSaveCaution> sharedCautionSlot;

std::function<void()>& manualOpener()
{
    static std::function<void()> opener;
    return opener;
}

bool helpShipped()
{
    // The path and book name are needed only for the call; just the success counts here.
    QUrl file;
    QString book;
    return gMFPGlobal.modelDescription && gMFPGlobal.modelDescription->getHelpFilePath(&file, &book);
}

} // namespace

MFPAutoSaveCaution& MFPAutoSaveCaution::sharedController()
{
    return sharedCautionSlot.get();
}

void MFPAutoSaveCaution::setManualOpener(std::function<void()> opener)
{
    manualOpener() = std::move(opener);
}

void MFPAutoSaveCaution::setSharedForTest(std::unique_ptr<MFPAutoSaveCaution> caution)
{
    sharedCautionSlot.set(std::move(caution));
}

MFPAutoSaveCaution::MFPAutoSaveCaution()
{
    setObjectName(QStringLiteral("MFPAutoSaveCaution"));
    auto* layout = new QVBoxLayout(this);
    oMessageText = new QLabel(LocalizedString(QStringLiteral("IDS_AUTO_MSG_2")), this);
    oMessageText->setWordWrap(true);
    oMessageText->setMinimumWidth(360);
    layout->addWidget(oMessageText);
    oOpenNextTimeChk = new QCheckBox(LocalizedString(QStringLiteral("IDS_DLG2_MSG_10")), this);
    layout->addWidget(oOpenNextTimeChk);
    auto* buttons = new QHBoxLayout;
    oOpenManualButton = new QPushButton(LocalizedString(QStringLiteral("IDS_AUTO_MSG_3")), this);
    oOpenManualButton->setToolTip(LocalizedString(QStringLiteral("IDS_AUTO_MSG8")));
    oOkButton = new QPushButton(LocalizedString(QStringLiteral("IDS_COMMON_OK")), this);
    oOkButton->setDefault(true);
    buttons->addWidget(oOpenManualButton);
    buttons->addStretch(1);
    buttons->addWidget(oOkButton);
    layout->addLayout(buttons);
    connect(oOkButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(oOpenManualButton, &QPushButton::clicked, this, [] {
        if (manualOpener())
            manualOpener()();
    });
}

void MFPAutoSaveCaution::initSetting()
{
    // An unknown mode leaves the text, the box and the skip flag as the last notice set them.
    const Notice* notice = noticeOf(mMode);
    if (!notice)
        return;
    oMessageText->setText(LocalizedString(QLatin1String(notice->messageKey)));
    oOpenManualButton->setVisible(notice->manual);
    oOpenNextTimeChk->setVisible(notice->preferenceKey != nullptr);
    if (notice->preferenceKey) {
        const bool dontShow
            = PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(notice->preferenceKey)).toInt() != 0;
        oOpenNextTimeChk->setChecked(dontShow);
        // The flag outlives this call: modes 5 to 7 have no key and do not touch it, so they
        // follow the last notice that set it. If mode 1 was opened with a stored 1, mode 5 is
        // skipped too; modes 3 and 4 clear the flag first and therefore appear. A tick stored by
        // OK reaches the flag only when a keyed mode is opened again.
        _dontOpenFlag = dontShow;
    } else if (mMode == 3 || mMode == 4) {
        _dontOpenFlag = false;
    }
}

int MFPAutoSaveCaution::openDialog(QWidget* window)
{
    initSetting();
    // The caller gets the same 1 as after OK and cannot tell a skipped notice from a confirmed
    // one.
    if (_dontOpenFlag) {
        mMode = 0;
        return 1;
    }
    oOpenManualButton->setEnabled(helpShipped());
    QWidget* parentWindow = window ? window->window() : nullptr;
    if (parentWindow && !parentWindow->isVisible())
        parentWindow->show();
    // The shared dialog is lent to the caller's window for this run only; setting the parent also
    // hides the dialog, so it comes before the run.
    setParent(parentWindow, Qt::Dialog);
    setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = DialogService::shared().runModal(*this);
    // Detached again, because a parent deletes its children and would take the shared dialog with
    // it when the window goes.
    setParent(nullptr, Qt::Dialog);
    return result;
}

void MFPAutoSaveCaution::ok()
{
    // The mode must be read before it is reset below, or the choice would go under the key of mode
    // 0. An unticked box stores 0, and closing without OK stores nothing.
    if (const Notice* notice = noticeOf(mMode); notice && notice->preferenceKey)
        PreferenceManager::sharedManager().setPrefObject(oOpenNextTimeChk->isChecked() ? 1 : 0,
                                                         QLatin1String(notice->preferenceKey));
    mMode = 0;
    done(1);
}

void MFPAutoSaveCaution::resetDialogOpenFlag(int mode)
{
    oOpenNextTimeChk->setChecked(false);
    // Modes 0-2 guard one decision (automatic saving and the correction it
    // cannot keep): a reset from any of them lets all three notices show again.
    PreferenceManager& preferences = PreferenceManager::sharedManager();
    // Any other mode only clears the box on screen and leaves the preferences alone.
    if (mode >= 0 && mode <= 2) {
        for (int keyed = 0; keyed <= 2; ++keyed)
            preferences.setPrefObject(0, QLatin1String(kNotices[std::size_t(keyed)].preferenceKey));
    } else if (mode == 8) {
        preferences.setPrefObject(0, QLatin1String(kNotices[8].preferenceKey));
    }
}
