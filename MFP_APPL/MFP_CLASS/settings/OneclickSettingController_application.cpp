// The one-click settings' application box: which program a kind's pages go
// to (a chosen or dropped program, the first installed one of the kind's
// list) and, for mail, the list of mail programs the user keeps.

#include "OneclickSettingController.h"
#include "OneclickSettingController_p.h"

#include "CoreAccess.h"
#include "CPDFImport.h"
#include "DialogService.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "MailerSelectDlogDelegate.h"
#include "mfpAlert.h"
#include "MFPAutoSaveCaution.h"
#include "MFPAutoSaveSettingDlog.h"
#include "MFPCustomTabViewItem.h"
#include "mfpFile.h"
#include "MFPGlobalRecord.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "MFPPCInfoManager.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSaveJob.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanUtil.h"
#include "mfpUtil.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "OneClickDDTextField.h"
#include "OneClickJobAccess.h"
#include "OneClickSettingRules.h"
#include "OneClickWindow.h"
#include "OneClickZoomPop.h"
#include "PreferenceManager.h"
#include "PrinterPrefCodec.h"
#include "SaveFolders.h"
#include "ScanSettingsRules.h"
#include "SFSTipsDialog.h"
#include "Startwick.h"
#include "Wiring.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSize>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstring>

using namespace OneClickSettingsPrivate;

// Rebuilds the application box from the working record of the kind on show. It first puts back the
// layout with the name field and its buttons, because the kind shown before may have hidden them,
// then lets the switch change that per kind. It can also write to the record: the search branches
// settle curApplicationID and, for the default kinds, the launch path, so a caller must update the
// record before calling.
void OneclickSettingController::openAppSettingAtKindID()
{
    ScanActionInfo& info = record(mKind);
    // Clearing and refilling the pop-up changes its current index; blocked signals keep that from
    // passing for a user's choice.
    const QSignalBlocker block(w.mailerPop);
    w.applicationField->setVisible(true);
    w.applicationBrowse->setVisible(true);
    w.applicationReset->setVisible(true);
    w.mailerPop->setVisible(false);
    w.applicationCaption->setText(text(mKind == OneClickKind::Mail ? "IDS_ONECLICK_MSG_31"
                                       : mKind == OneClickKind::Ocr ? "IDS_ONECLICK_MSG_62"
                                                                     : "IDS_SET1_MSG_39"));
    w.applicationBox->setTitle(text(mKind == OneClickKind::Mail ? "IDS_ONECLICK_MSG_28" : "IDS_ONECLICK_MSG_32"));
    const QString appPath = slotPath(info.launchAppURL);
    // Starts the drop target from the stored path, so the field handed this URL at the end of the
    // method does not keep the application of another kind.
    mDroppedApplication = appPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(appPath);
    switch (mKind) {
    case OneClickKind::Save:
    case OneClickKind::Film:
        w.applicationField->setVisible(false);
        w.applicationBrowse->setVisible(false);
        w.applicationReset->setVisible(false);
        w.mailerPop->setVisible(true);
        w.mailerPop->clear();
        w.mailerPop->addItem(text("IDS_ONECLICK_DLG_MSG_37"));
        w.mailerPop->addItem(text("Finder"));
        // These two kinds use curApplicationID as a two-way choice, not as a list index: 1 picks
        // the second item, and other values, -1 included, fall back to the first.
        w.mailerPop->setCurrentIndex(info.curApplicationID == 1 ? 1 : 0);
        break;
    case OneClickKind::Mail:
        w.applicationField->setVisible(false);
        w.applicationBrowse->setVisible(false);
        w.applicationReset->setVisible(false);
        w.mailerPop->setVisible(true);
        fillMailerPop();
        break;
    case OneClickKind::Ocr: {
        mFoundOCR = false;
        // A path chosen by the user wins over the kind's list, and no search is made.
        if (!appPath.isEmpty()) {
            w.applicationField->setText(QFileInfo(appPath).completeBaseName());
            mFoundOCR = true;
            break;
        }
        const Startwick* launcher = gMFPGlobal.coApplLauncher;
        w.applicationField->setText(text("IDS_ONECLICK_MSG_9"));
        // The list ends at its first zero entry or at kNumActionApplications. A negative
        // curApplicationID, as resetApplication leaves it, skips each entry, so the text set above
        // stays and mFoundOCR remains false.
        for (int i = 0; launcher && i < kNumActionApplications && info.applicationList[i] != 0; ++i) {
            Startwick::ApplInformation found;
            if (info.curApplicationID < 0 || !launcher->getApplInfoByCreator(info.applicationList[i], &found)
                || !found.valid || !found.enable || found.location.isEmpty())
                continue;
            // Here the value is the position in applicationList: with the first entry not
            // installed and the second usable, it becomes 1. No path is stored, so the next
            // opening searches again from the start.
            info.curApplicationID = std::int16_t(i);
            mFoundOCR = true;
            if (info.applicationList[i] == fourcc("TEXT"))
                w.applicationField->setText(text("IDS_ONECLICK_MSG_63"));
            else
                w.applicationField->setText(
                    launcher->getLaunchAppl_Code2InstallName(launcher->getPurposeIDFromCreator(info.applicationList[i])));
            break;
        }
        break;
    }
    case OneClickKind::Copy:
    case OneClickKind::Print:
    case OneClickKind::FullAuto:
        break;
    default: {
        if (!appPath.isEmpty()) {
            w.applicationField->setText(QFileInfo(appPath).completeBaseName());
            break;
        }
        const Startwick* launcher = gMFPGlobal.coApplLauncher;
        const int tries = mKind == OneClickKind::Photo2 ? 1 : kNumActionApplications;
        bool taken = false;
        // The search runs only while no path is stored and curApplicationID is not -1, so a choice
        // of no application survives reopening. PDF kinds are never searched, and Photo2 tries its
        // first entry alone.
        for (int i = 0; launcher && !isPDF() && info.curApplicationID != -1 && i < tries
             && info.applicationList[i] != 0;
             ++i) {
            Startwick::ApplInformation found;
            if (!launcher->getApplInfoByCreator(info.applicationList[i], &found) || !found.valid || !found.enable
                || found.location.isEmpty())
                continue;
            storePath(info.launchAppURL, info.launchAppCStr, found.location);
            // Unlike the OCR branch, 1 only marks that a path is held: a program found at position
            // 2 of the list still gives 1.
            info.curApplicationID = 1;
            w.applicationField->setText(QFileInfo(found.location).completeBaseName());
            taken = true;
            break;
        }
        // Reached when nothing usable was found or the search was not allowed. The URL and its C
        // string are cleared together so that they agree, and -1 stops later openings from
        // searching.
        if (!taken) {
            info.launchAppURL = {};
            std::memset(info.launchAppCStr, 0, sizeof info.launchAppCStr);
            info.curApplicationID = -1;
            w.applicationField->setText(text(mKind == OneClickKind::Photo2 ? "IDS_ONECLICK_MSG_9" : "IDS_ONECLICK_DLG_MSG_37"));
        }
        break;
    }
    }
    w.applicationField->initDraggingFromURL(&mDroppedApplication);
}

// Fills the pop-up with the mail programs that exist on disk, followed by two fixed items with the
// data -1 and -2. It does not block the pop-up's signals itself; openAppSettingAtKindID and
// setMailerSetting do so before calling.
void OneclickSettingController::fillMailerPop(bool reread)
{
    ScanActionInfo& info = record(OneClickKind::Mail);
    QStringList applicationPaths;
    // Without reread the launcher stays null, which skips the search for the kind's own programs.
    Startwick* launcher = reread ? gMFPGlobal.coApplLauncher : nullptr;
    if (launcher) {
        launcher->updateMailApplInfo(gMFPGlobal.modelDescription);
        for (int i = 0; i < kNumActionApplications && info.applicationList[i] != 0; ++i) {
            Startwick::ApplInformation found;
            if (launcher->getApplInfoByCreator(info.applicationList[i], &found) && found.valid && found.enable
                && !found.location.isEmpty())
                applicationPaths.append(found.location);
        }
    }
    if (reread)
        mMailers = OneClickStoredSettings::mergeMailers(
            OneClickStoredSettings::mailers(
                preferences().prefObjectForKey(QLatin1String(OneClickStoredSettings::kMailerListKey))),
            applicationPaths);
    w.mailerPop->clear();
    // Items carry the list index they stand for: missing programs get no item.
    for (int i = 0; i < mMailers.size(); ++i) {
        if (QFileInfo::exists(mMailers[i].path))
            w.mailerPop->addItem(MailerSelectDlogDelegate::displayName(mMailers[i].path), i);
    }
    w.mailerPop->addItem(text("IDS_CUSTOM1_MSG_9"), -1);
    w.mailerPop->addItem(text("IDS_MAIL_ADD_1"), -2);
    // The record holds a list index, not an item position. With three mailers of which the second
    // is missing, the items carry 0, 2, -1, -2: a stored 2 selects item 1, while a stored 1 finds
    // nothing and becomes -1.
    const int item = w.mailerPop->findData(int(info.curApplicationID));
    if (info.curApplicationID < 0 || item < 0 || w.mailerPop->count() < 3) {
        info.curApplicationID = -1;
        // The item with data -1 is always second from the end, whatever number of mailers precedes
        // it.
        w.mailerPop->setCurrentIndex(w.mailerPop->count() - 2);
    } else {
        w.mailerPop->setCurrentIndex(item);
    }
}

// Takes the user's pick into the record. For kinds other than mail only the item position counts;
// for mail the item's data decides, where -2 opens the selection dialog instead of being stored.
void OneclickSettingController::mailerPopup(int item)
{
    ScanActionInfo& info = record(mKind);
    if (mKind != OneClickKind::Mail) {
        info.curApplicationID = item > 0 ? 1 : 0;
        return;
    }
    const int index = w.mailerPop->itemData(item).toInt();
    if (index == -2) {
        // The pop-up shows the choice made so far until the window answers.
        setMailerSetting(std::nullopt, info.curApplicationID);
        // The answer comes through a callback, and the shared controller can be deleted by
        // releaseShared; the guarded pointer turns a late answer into nothing.
        QPointer<OneclickSettingController> self(this);
        MailerSelectDlogDelegate::getCurrentObject().open(
            mMailers, [self](const std::optional<QList<OneClickStoredSettings::Mailer>>& list, int row) {
                if (self)
                    self->setMailerSetting(list, row);
            });
        return;
    }
    info.curApplicationID = std::int16_t(index < 0 ? -1 : index);
}

// With a list, takes over the dialog's result; without one, only moves the pop-up back to the item
// matching the record, and selectNum is not used.
void OneclickSettingController::setMailerSetting(const std::optional<QList<OneClickStoredSettings::Mailer>>& list,
                                                 int selectNum)
{
    ScanActionInfo& info = record(OneClickKind::Mail);
    const QSignalBlocker block(w.mailerPop);
    if (list) {
        // The list reaches the preferences when the settings are stored.
        mMailers = *list;
        if (!mMailers.isEmpty())
            mMailers.removeLast();
        // Checked after the last element is gone: from a list of three, two remain, so row 1 is
        // kept while row 2 becomes -1.
        info.curApplicationID = std::int16_t(selectNum < 0 || selectNum >= mMailers.size() ? -1 : selectNum);
        // A reread would replace the edited list with the one still in the preferences, losing the
        // dialog's changes.
        fillMailerPop(false);
        return;
    }
    const int item = w.mailerPop->findData(int(info.curApplicationID));
    w.mailerPop->setCurrentIndex(info.curApplicationID < 0 || item < 0 ? w.mailerPop->count() - 2 : item);
}

// Forgets the chosen application. The pop-up kinds, and calls with fromController, rebuild the box
// and may settle on a default again; otherwise the record is left at no application and only the
// field's text changes.
void OneclickSettingController::resetApplication(bool fromController)
{
    ScanActionInfo& info = record(mKind);
    info.launchAppURL = {};
    std::memset(info.launchAppCStr, 0, sizeof info.launchAppCStr);
    // Zero rather than -1, because openAppSettingAtKindID searches the kind's list only when the
    // value is not negative.
    info.curApplicationID = 0;
    mDroppedApplication = QUrl();
    if (mKind == OneClickKind::Save || mKind == OneClickKind::Mail || mKind == OneClickKind::Film || fromController) {
        openAppSettingAtKindID();
        return;
    }
    info.curApplicationID = -1;
    if (mKind == OneClickKind::Ocr)
        mFoundOCR = false;
    const bool noneText = isPDF() || mKind == OneClickKind::Custom || mKind == OneClickKind::Photo1;
    w.applicationField->setText(text(noneText ? "IDS_ONECLICK_DLG_MSG_37" : "IDS_ONECLICK_MSG_9"));
}

bool OneclickSettingController::selectApplication()
{
    FileChooserRequest request;
    request.title = text("IDS_ONECLICK_MSG_11");
    request.startFolder = QStringLiteral("/usr/share/applications");
    request.nameFilters = {QStringLiteral("%1 (*.desktop)").arg(text("IDS_ONECLICK_MSG_11")), QStringLiteral("* (*)")};
    request.parent = mWindow;
    const QStringList chosen = DialogService::shared().chooseFilesToOpen(request);
    if (chosen.size() != 1)
        return false;
    // Only what can be started as an application is taken: a desktop entry
    // or an executable program.
    const QString path = QDir::cleanPath(chosen.first());
    const QFileInfo file(path);
    // Desktop entries are accepted by suffix since they need no execute permission; isFile keeps
    // out folders, which can carry that permission too.
    if (!file.isFile() || !(path.endsWith(QLatin1String(".desktop")) || file.isExecutable())) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_8"), {}, mWindow, nullptr);
        return false;
    }
    ScanActionInfo& info = record(mKind);
    // Must precede the rebuild below, which reads the path back from the slot. A path too long for
    // the C string leaves that string zeroed, while the slot still holds it in full.
    storePath(info.launchAppURL, info.launchAppCStr, path);
    info.curApplicationID = 1;
    if (mKind == OneClickKind::Ocr)
        mFoundOCR = true;
    openAppSettingAtKindID();
    return true;
}
