/*
 * Plays the user's part in the save and mail dialogs for tests that run a whole job. The functions
 * that take a dialog drive it through its own handlers and return its result code, so a test can
 * hand them to ScriptedDialogs as the answer to an expected dialog. Saving as PDF nests a second
 * script, for the settings sheet, inside the first. The dialogs are shared objects that outlive a
 * job, so a test ends with release().
 */
#include "SaveDialogScripts.h"

#include "MFPPrintManager.h"
#include "MFPSaveFilesDlog.h"
#include "mfpMailSendDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"

#include "LocalizedString.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace SaveDialogScripts {

int saveSearchableMultiPagePdf(QDialog& shown, ScriptedDialogs& dialogs, const PdfChoice& choice,
                               const QString& name)
{
    auto& files = static_cast<MFPSaveFilesDlog&>(shown);
    shown.show();
    QComboBox* kinds = files.fileTypePopUp();
    const int multi = kinds->findData(int(SaveFileKind::MultiPdf));
    EXPECT_GE(multi, 0) << "the multi-page PDF is offered";
    kinds->setCurrentIndex(multi);
    // Selecting the item in code does not count as a user's choice in Qt, so the handler for a
    // changed kind is called by hand.
    files.mAct_ChangeFileKindPop();
    // Registered before mAct_SettingPDF(), because the sheet is answered by this script while that
    // call runs.
    dialogs.expectDialog(QStringLiteral("mfpPDFSettingDlogDelegate"), [choice](QDialog& sheetShown) {
        auto& sheet = static_cast<mfpPDFSettingDlogDelegate&>(sheetShown);
        for (QCheckBox* box : sheet.findChildren<QCheckBox*>()) {
            // click() toggles, so it is used when the box is still clear; a box that is already
            // ticked would be turned off.
            if (box->text() == LocalizedString(QStringLiteral("IDS_PDF1_MSG_2")) && !box->isChecked())
                box->click();
            if (box->text() == LocalizedString(QStringLiteral("IDS_PDF1_MSG_113")))
                box->setChecked(choice.tilt);
        }
        QComboBox* language = sheet.findChild<QComboBox*>();
        language->setCurrentIndex(language->findText(LocalizedString(QLatin1String(choice.languageKey))));
        // A language missing from the list makes findText() return -1, which clears the selection,
        // so checking the index afterwards catches it.
        EXPECT_GE(language->currentIndex(), 0) << choice.languageKey;
        sheet.ok();
        return sheetShown.result();
    });
    files.mAct_SettingPDF();
    files.filenameTextField()->setText(name);
    files.ok();
    return shown.result();
}

int cancelSaveFiles(QDialog& shown)
{
    shown.show();
    static_cast<MFPSaveFilesDlog&>(shown).cancel();
    return shown.result();
}

int cancelMail(QDialog& shown)
{
    static_cast<mfpMailSendDlogDelegate&>(shown).cancel();
    return shown.result();
}

void release()
{
    MFPSaveFilesDlog::setSharedForTest(nullptr);
    mfpPDFSettingDlogDelegate::setSharedForTest(nullptr);
    mfpMailSendDlogDelegate::setSharedForTest(mfpMailSendDlogDelegate::Form::ChooseKind, nullptr);
    MFPPrintManager::setSharedForTest(nullptr);
}

} // namespace SaveDialogScripts
