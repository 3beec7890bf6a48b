/*
 * Runs the preferences window from opening to OK or Cancel. mInitDialog() takes a snapshot of the
 * push-scan records and the stored file names, then fills the rows, and the mAct_ methods answer
 * the controls. Folder, mail program, high-speed and language choices wait in members until ok()
 * stores them or cancel() drops them. A printer change is the exception: mAct_PrinterPop() stores
 * the old printer's settings and switches at once, so cancel() has to put back the snapshot, the
 * stored names and the printer. Storing and reading are asked for through signals, while
 * CoreAccess answers for the printer named in gMFPGlobal.
 */
#include "mfpApplPrefDelegate.h"
#include "mfpApplPrefDelegate_p.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "mfpSelectMailApplDlogDelegate.h"
#include "MFPLanguageSelectDlog.h"
#include "OneClickStoredSettings.h"
#include "PushScanTabRules.h"
#include "mfpAlert.h"
#include "mfpApplPrefLinkTab.h"
#include "Wiring.h"
#include "mfpUtil.h"
#include "mfpUtilCard.h"

#include "CIntakery.h"
#include "DialogService.h"
#include "GeneralPref.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "PreferenceManager.h"
#include "LaunchApplInfo.h"
#include "ModelApplication.h"
#include "PrinterPref.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcApplPref, "tessaro.settings.preferences")

Str255 prefStr255(const QString& text)
{
    Str255 value;
    value.assign(text);
    return value;
}

// This key names the printer in the high-speed dictionaries and in the OCR language ones; ok()
// skips an entry that lacks it.
const QString kHighSpeedPrinterKey = QStringLiteral("printerName");
const QString kCurItemKey = QStringLiteral("curItem");
const QString kNumItemsKey = QStringLiteral("numItems");

} // namespace

using namespace ApplPrefPrivate;

// 1 after an ok() that leaves another printer chosen than at opening, else 0. Opening the window
// resets it.
int mfpApplPrefDelegate::changePrinter = 0;

namespace {

Wiring<mfpApplPrefDelegate> applPrefWiring;

} // namespace

void mfpApplPrefDelegate::setWiring(std::function<void(mfpApplPrefDelegate&)> wiring)
{
    // The object registered so far, or null, goes along with the new wiring; objects made later
    // are wired in the constructor.
    applPrefWiring.set(std::move(wiring), registered());
}

mfpApplPrefDelegate::mfpApplPrefDelegate()
{
    applPrefWiring.wire(*this);
}

mfpApplPrefDelegate::~mfpApplPrefDelegate()
{
    // The mail sheet runs over the dialog, so it goes first.
    mMailSheet.reset();
    delete mDialog.data();
}

// Index 1 counts as the scanner-button tab and every other index as the general one.
void mfpApplPrefDelegate::countTab(int index) const
{
    MFPPCInfoManager::cuntUPPCInfo(index == 1 ? QStringLiteral("ScannerButtonSetting-tab") : QStringLiteral("General-tab"),
                                   1);
}

// Prepares the window for one opening. The dialog is built once and kept, so whatever the last
// opening left in the members is reset here before the controls are filled.
bool mfpApplPrefDelegate::mInitDialog(const QString& autoSaveFolder)
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("Preferences"), 1);
    // Off while the tabs are set up, so that the changes made here are not counted as the user's;
    // the tab shown at the end is counted by hand.
    mCountTabs = false;
    changePrinter = 0;
    mSelectedDir = autoSaveFolder;
    if (!mDialog)
        buildDialog();
    mPrinterChangedHere = false;
    // cancel() writes this value back if a printer change has stored other names meanwhile.
    mStoredNamesAtOpening = PreferenceManager::sharedManager().prefObjectForKey(
        QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey));
    mHighSpeedTransferInfoList.clear();
    mCurHighSpeed = -1;
    mSimpleOCRLanguageList.clear();
    // The snapshot has to be taken before the user can edit or switch printers, or Cancel would
    // restore edited records.
    mSetTemporaryScanPref();
    mLoadFileNames();
    w.folderLabel->setText(mSelectedDir);
    w.folderLabel->setToolTip(mSelectedDir);
    fillTempFolder();
    // Asking the desktop takes a moment: once per opening.
    mPdfApplName = mfp_Util_GetAppNameByExtention(QStringLiteral("pdf"));
    fillPrinterPop(availablePrinters());
    fillApplRows();
    fillMailPop();
    const ModelDescription* model = gMFPGlobal.modelDescription;
    w.scannerSelectorButton->setVisible(model && model->isNetworkDriveAvailable());
    mPushScanPref = std::make_unique<PushScanPref>();
    CoreAccess::current().mGetCurrentPushScanPref(mPushScanPref.get(), prefStr255(gMFPGlobal.printerName));
    fillHighSpeed();
    if (auto info = CoreAccess::current().mGetSimpleOCRRegInfoByPrinterName(gMFPGlobal.printerName))
        mSimpleOCRLanguageList.append(*info);
    mInitTabView();
    resetScanTypes();
    // The first enable flag decides whether this printer has scanner-button settings to set up;
    // ok() and mAct_PrinterPop() test the same flag before they touch them.
    if (mPushScanPref->pushScanEnable[0] == 1)
        mInitPushButtonSettingTab();
    // The tab shown at opening counts as chosen.
    w.tabs->setCurrentIndex(w.tabs->count() > 1 ? 1 : 0);
    countTab(w.tabs->currentIndex());
    mCountTabs = true;
    return true;
}

// Finds the printer's dictionary in the list, or asks the core for it and appends it; -1 when the
// core has none. Entries stay in the list across printer changes, so a tick set for one printer is
// still there on return and ok() can store them all.
int mfpApplPrefDelegate::highSpeedEntry(const QString& printerName)
{
    // Both sides are compared as Str255, the form the names have in the records, so a name that
    // this form alters still matches itself.
    const Str255 wanted = prefStr255(printerName);
    for (int i = 0; i < mHighSpeedTransferInfoList.size(); ++i) {
        if (prefStr255(mHighSpeedTransferInfoList[i].value(kHighSpeedPrinterKey).toString()) == wanted)
            return i;
    }
    const std::optional<QVariantMap> info = CoreAccess::current().mGetJHSTInfoByPrinterName(printerName);
    if (!info)
        return -1;
    QVariantMap entry = *info;
    // Without the name the next search would miss this entry and append a second one, and ok()
    // would not store it.
    entry.insert(kHighSpeedPrinterKey, printerName);
    mHighSpeedTransferInfoList.append(entry);
    return int(mHighSpeedTransferInfoList.size()) - 1;
}

void mfpApplPrefDelegate::fillHighSpeed()
{
    mCurHighSpeed = highSpeedEntry(gMFPGlobal.printerName);
    mHighSpeedPrinter = mCurHighSpeed >= 0 ? gMFPGlobal.printerName : QString();
    // With no entry the empty map reads as 0 items, so the box is hidden and unticked.
    const QVariantMap info = mCurHighSpeed >= 0 ? mHighSpeedTransferInfoList[mCurHighSpeed] : QVariantMap();
    const bool offered = info.value(kNumItemsKey).toInt() >= 1;
    w.highSpeedCheck->setVisible(offered);
    w.highSpeedCheck->setChecked(offered && info.value(kCurItemKey).toBool());
}

// The box's state goes into the dictionary of the printer it shows; a
// hidden box counts as off.
void mfpApplPrefDelegate::keepHighSpeedState()
{
    // Must run before mCurHighSpeed moves to another printer, or the box's state would land in the
    // wrong dictionary.
    if (mCurHighSpeed >= 0)
        mHighSpeedTransferInfoList[mCurHighSpeed].insert(
            kCurItemKey, isObjectShown(w.highSpeedCheck) && w.highSpeedCheck->isChecked());
}

bool mfpApplPrefDelegate::highSpeedOn() const
{
    // Reads the box itself and not the stored curItem, so it is right even before
    // keepHighSpeedState() has copied the state.
    if (mCurHighSpeed < 0)
        return false;
    const QVariantMap& info = mHighSpeedTransferInfoList[mCurHighSpeed];
    return info.value(kNumItemsKey).toInt() > 0 && w.highSpeedCheck->isChecked();
}

void mfpApplPrefDelegate::mAct_HiSpeedNetworkChk(bool on)
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("Compress"), 1);
    // Only switching on asks for consent. A refusal unticks the box and leaves before the
    // dictionary is touched.
    if (on && !mfp_Alert_StdOkCancelAlert_ResStr(0, QStringLiteral("IDS_PREFERNCE_MSG_24"), {}, mDialog)) {
        w.highSpeedCheck->setChecked(false);
        return;
    }
    mCurHighSpeed = highSpeedEntry(gMFPGlobal.printerName);
    if (mCurHighSpeed >= 0 && mHighSpeedTransferInfoList[mCurHighSpeed].value(kNumItemsKey).toInt() > 0)
        mHighSpeedTransferInfoList[mCurHighSpeed].insert(kCurItemKey, on);
    // The scanner-button tab depends on the high-speed state, so its current operation is checked
    // again, after the dictionary has the new value.
    if (mPushScanPref && mPushScanPref->pushScanEnable[0] == 1 && currentOperationIndexValid()) {
        revalidateForHighSpeed();
        afterSaveTypeSelected();
    }
}

// Shows the scan folder in use, or the system's temporary folder when that one is empty or no
// longer a folder. The fallback goes into gMFPGlobal at once, whereas a folder the user picks
// waits in mNewTempDir for ok(). If the fallback fails too, the old path stays on show.
void mfpApplPrefDelegate::fillTempFolder()
{
    mNewTempDir = gMFPGlobal.scanTempDir.pathNSStr;
    if (mNewTempDir.isEmpty() || !QFileInfo(mNewTempDir).isDir()) {
        QUrl url;
        if (CIntakery::GetTempFolderURL(&url) == kNoErr && url.isLocalFile()) {
            gMFPGlobal.scanTempDir = DirInfo::forFolder(url.toLocalFile());
            mNewTempDir = gMFPGlobal.scanTempDir.pathNSStr;
        }
    }
    w.tempFolderLabel->setText(mNewTempDir);
    w.tempFolderLabel->setToolTip(mNewTempDir);
}

void mfpApplPrefDelegate::mAct_SelectTempFolder()
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("TempLocation"), 1);
    FileChooserRequest request;
    request.startFolder = mNewTempDir;
    request.parent = mDialog;
    const QString chosen = DialogService::shared().chooseFolder(request);
    // An empty answer or a folder that fails the check leaves the present choice as it is.
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, mDialog))
        return;
    mNewTempDir = chosen;
    w.tempFolderLabel->setText(chosen);
    w.tempFolderLabel->setToolTip(chosen);
}

void mfpApplPrefDelegate::mAct_SelectLanguage()
{
    const Str255 printer = prefStr255(gMFPGlobal.printerName);
    int entry = -1;
    // The loop condition ends the search at the first match.
    for (int i = 0; i < mSimpleOCRLanguageList.size() && entry < 0; ++i) {
        if (prefStr255(mSimpleOCRLanguageList[i].value(kHighSpeedPrinterKey).toString()) == printer)
            entry = i;
    }
    if (entry < 0) {
        const std::optional<QVariantMap> info =
            CoreAccess::current().mGetSimpleOCRRegInfoByPrinterName(gMFPGlobal.printerName);
        if (!info)
            return;
        mSimpleOCRLanguageList.append(*info);
        entry = int(mSimpleOCRLanguageList.size()) - 1;
    }
    // A reference into the list: nothing may be appended to or removed from the list until the
    // last insert below.
    QVariantMap& info = mSimpleOCRLanguageList[entry];
    MFPLanguageSelectDlog& dialog = MFPLanguageSelectDlog::shared();
    // Any answer but 1 leaves the language as it was. An accepted one is kept in the list, and
    // ok() sends it on.
    if (dialog.mStartDlog(mDialog, info.value(QStringLiteral("curRegion")).toInt(),
                          info.value(QStringLiteral("isCombine")).toBool())
        != 1)
        return;
    info.insert(QStringLiteral("isCombine"), dialog.mGetIsCombineFlag());
    info.insert(QStringLiteral("curRegion"), dialog.mGetCurrentRegCode());
}

void mfpApplPrefDelegate::mAct_LaunchScannerSelector()
{
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const QString selector = model ? model->getScannerSelectorPath() : QString();
    // An empty path stops the test before the open call, so a missing selector and one that fails
    // to open give the same alert.
    if (selector.isEmpty() || mfp_Util_OpenSelectionByFinder_FSRef(selector) != kNoErr)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR7_MSG_2"), {}, nullptr, nullptr);
}

// ---- Snapshot ----------------------------------------------------------------------

void mfpApplPrefDelegate::mSetTemporaryScanPref()
{
    // The old snapshot goes first. If there are no records the flag stays false, and
    // mAct_PrinterPop() then refuses to change the printer.
    mSavedPushScanPref.clear();
    mHasSnapshot = false;
    Handle<PrinterPref>* records = gMFPGlobal.printerPrefs;
    if (!records || records->empty())
        return;
    const HandleLock<PrinterPref> locked(*records);
    mSavedPushScanPref.reserve(locked.size());
    for (const PrinterPref& record : locked.records()) {
        // The settings are copied into an object of their own, so later edits of the record do not
        // reach the snapshot.
        SnapshotEntry entry {record.printerName, record.macAddress, std::make_unique<PushScanPref>(record.pushScanPref)};
        mSavedPushScanPref.push_back(std::move(entry));
    }
    mHasSnapshot = true;
}

// Puts the saved settings back into the records in use, then loads the file names again and drops
// the snapshot. A second call therefore changes no record.
void mfpApplPrefDelegate::mRestorePushScanPref()
{
    if (Handle<PrinterPref>* records = gMFPGlobal.printerPrefs; records && mHasSnapshot) {
        const HandleLock<PrinterPref> locked(*records);
        for (PrinterPref& record : locked.records()) {
            if (!record.inUse)
                continue;
            for (const SnapshotEntry& entry : mSavedPushScanPref) {
                // Matched by name and MAC address, not by position, so a record that has moved in
                // the table still gets its own settings, and one added since the opening is left
                // alone.
                if (entry.printerName == record.printerName && entry.macAddress == record.macAddress)
                    record.pushScanPref = *entry.pushScanPref;
            }
        }
    }
    mSavedPushScanPref.clear();
    mHasSnapshot = false;
    mLoadFileNames();
}

std::vector<mfpApplPrefDelegate::PrinterItem> mfpApplPrefDelegate::availablePrinters()
{
    std::vector<PrinterItem> printers;
    const ModelDescription* database = gMFPGlobal.modelDescription;
    if (!database)
        return printers;
    const std::int32_t count = database->getNumberOfAvailablePrinters();
    for (std::int32_t i = 0; i < count; ++i) {
        PrinterItem item;
        Str255 modelName;
        Str255 macAddress;
        bool isNetwork = false;
        // The first index that cannot be read ends the list, so it may be shorter than the count;
        // what was read before it is kept.
        if (database->getAvailablePrinterName(i, &item.printerName, &modelName, &item.databaseName, &isNetwork,
                                              &macAddress) != kNoErr)
            break;
        item.modelName = modelName.toString();
        printers.push_back(item);
    }
    return printers;
}

// Makes each title unique by adding spaces, and keeps the order, so title i belongs to printer i.
// Three printers of model "A" give "A", "A" with one space, and "A" with three: the third first
// gets one space, which is taken, then two more.
QStringList mfpApplPrefDelegate::printerPopTitles(const QStringList& modelNames)
{
    QStringList titles;
    for (const QString& model : modelNames) {
        QString title = model;
        int run = 0;
        while (titles.contains(title))
            title += QString(++run, QLatin1Char(' '));
        titles.append(title);
    }
    return titles;
}

void mfpApplPrefDelegate::fillPrinterPop(const std::vector<PrinterItem>& printers)
{
    mPrinters = printers;
    // The printer at opening is remembered by both names; ok() compares the choice with it and
    // cancel() goes back to it.
    mFirstPrinterName.clear();
    mFirstDatabaseName.clear();
    mFirstPrinterName.assign(gMFPGlobal.printerName);
    mFirstDatabaseName.assign(gMFPGlobal.databaseName);
    QStringList models;
    for (const PrinterItem& printer : printers)
        models.append(printer.modelName);
    const QStringList titles = printerPopTitles(models);
    // Filling the list must not look like a choice of printer by the user.
    const QSignalBlocker block(w.printerPop);
    w.printerPop->clear();
    for (std::size_t i = 0; i < printers.size(); ++i) {
        w.printerPop->addItem(titles[int(i)]);
        if (printers[i].printerName == mFirstPrinterName && printers[i].databaseName == mFirstDatabaseName)
            w.printerPop->setCurrentIndex(int(i));
    }
    mCurPrinterItem = w.printerPop->currentIndex();
    // The list appears from two printers up. A single printer is shown as plain text, and with
    // none, or with no model name, the text is a blank.
    w.printerPop->setVisible(printers.size() > 1);
    w.printerText->setVisible(printers.size() <= 1);
    w.printerText->setText(printers.size() == 1 && !printers.front().modelName.isEmpty() ? printers.front().modelName
                                                                                        : QStringLiteral(" "));
}

QDialog* mfpApplPrefDelegate::mGetDialog()
{
    return mDialog;
}

void mfpApplPrefDelegate::mAct_SelectFolder()
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("SaveIn"), 1);
    FileChooserRequest request;
    request.startFolder = mSelectedDir;
    request.parent = mDialog;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, mDialog))
        return;
    mSelectedDir = chosen;
    w.folderLabel->setText(chosen);
    w.folderLabel->setToolTip(chosen);
}

// Works on a copy of the launcher's list, so changes made in the sheet do not reach the launcher
// unless ok() hands them over. Without a list the stored kind stays -1, which selects the last
// item.
void mfpApplPrefDelegate::fillMailPop()
{
    mApplH.reset();
    mApplEntry = 0;
    mMailApplKind = -1;
    std::int32_t storedKind = -1;
    if (Startwick* launcher = gMFPGlobal.coApplLauncher) {
        launcher->updateMailApplInfo(gMFPGlobal.modelDescription);
        mApplH = Startwick::copyMailApplInfo(launcher->mailApplH());
        if (mApplH) {
            mApplEntry = launcher->mailApplEntry();
            GeneralPref pref;
            PreferenceManager::sharedManager().getPref(&pref);
            storedKind = pref.mailApplKind;
        }
    }
    rebuildMailPop(storedKind);
}

// Lists the programs in use and selects the first available one of the given kind. Returns false
// when there is none; the last item is then selected and mMailApplKind becomes -1.
bool mfpApplPrefDelegate::rebuildMailPop(std::int32_t kind)
{
    w.mailerPop->clear();
    int selected = -1;
    if (mApplH) {
        const HandleLock<MailApplEntry> entries(*mApplH);
        for (std::size_t i = 0; i < entries.size() && std::int64_t(i) < mApplEntry; ++i) {
            const MailApplEntry& entry = entries[i];
            if (!entry.inUse)
                continue;
            // The item carries the entry's index, since unused entries are skipped and rows and
            // indexes drift apart. With entries 0 and 2 in use and 1 not, rows 0 and 1 carry 0 and
            // 2.
            w.mailerPop->addItem(mfpSelectMailApplDlogDelegate::displayName(ObjectTable::shared().string(entry.url)),
                                 int(i));
            // A program that is gone stays listed but cannot be chosen.
            if (!entry.available) {
                if (auto* model = qobject_cast<QStandardItemModel*>(w.mailerPop->model()))
                    model->item(w.mailerPop->count() - 1)->setEnabled(false);
            } else if (selected < 0 && kind != -1 && entry.kind == kind) {
                selected = w.mailerPop->count() - 1;
            }
        }
    }
    // This item belongs to no entry; its -1 makes selectMailItem() set the kind to -1.
    w.mailerPop->addItem(prefText("IDS_CUSTOM1_MSG_9"), -1);
    if (selected < 0) {
        w.mailerPop->setCurrentIndex(w.mailerPop->count() - 1);
        mMailApplKind = -1;
        return false;
    }
    w.mailerPop->setCurrentIndex(selected);
    mMailApplKind = kind;
    return true;
}

void mfpApplPrefDelegate::selectMailItem(int item)
{
    const int index = w.mailerPop->itemData(item).toInt();
    mMailApplKind = -1;
    // The index is checked against the list before use; the -1 of the last item stops here.
    if (mApplH && index >= 0 && std::size_t(index) < mApplH->size())
        mMailApplKind = mApplH->values()[std::size_t(index)].kind;
}

void mfpApplPrefDelegate::mAct_SelectMailAppl()
{
    if (!mMailSheet)
        mMailSheet = std::make_unique<mfpSelectMailApplDlogDelegate>();
    mfpSelectMailApplDlogDelegate* sheet = mMailSheet.get();
    sheet->mInitDialog(mApplH.get(), mApplEntry);
    if (sheet->run(mDialog) != 1)
        return;
    // mGetApplH() also reports how many entries count; that number becomes mApplEntry along with
    // the list.
    std::int64_t count = 0;
    std::unique_ptr<Handle<MailApplEntry>> copy = Startwick::copyMailApplInfo(sheet->mGetApplH(&count));
    // No copy although the sheet has a list means that copying failed: the present list stays. If
    // the sheet has no list, an empty one is made below.
    if (!copy && sheet->mGetApplH(nullptr))
        return;
    mApplH = copy ? std::move(copy) : Startwick::createMailApplH();
    mApplEntry = count;
    // Kept aside because rebuildMailPop() sets mMailApplKind to -1 when it does not find the
    // program.
    const std::int32_t wanted = mMailApplKind;
    if (rebuildMailPop(wanted) || wanted == -1 || mApplEntry == 0)
        return;
    // The chosen program went: the first one takes its place.
    const MailApplEntry& first = mApplH->values().front();
    // If the first program is not available either, the last item stays selected with kind -1.
    if (first.available) {
        w.mailerPop->setCurrentIndex(0);
        mMailApplKind = first.kind;
    }
}

// Switches to the chosen printer at once and refills the window for it. Returns true after the
// switch, and also when the item is the current one or out of range; false means that the switch
// was refused or failed and the list shows the old printer again.
bool mfpApplPrefDelegate::mAct_PrinterPop(int item)
{
    if (item == mCurPrinterItem || item < 0 || std::size_t(item) >= mPrinters.size())
        return true;
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ProductName"), 1);
    const auto stayOnPrinter = [this] {
        // Setting the list back must not call this method again.
        const QSignalBlocker block(w.printerPop);
        w.printerPop->setCurrentIndex(mCurPrinterItem);
        return false;
    };
    // Without a snapshot Cancel could not undo what the change stores.
    if (!mHasSnapshot) {
        qCWarning(lcApplPref) << "no snapshot of the push-scan records: the printer stays";
        return stayOnPrinter();
    }
    const bool pushScan = mPushScanPref->pushScanEnable[0] == 1 && namedOperation();
    // The folder of an auto-save operation has to pass its check before the settings are stored
    // and the window moves on.
    if (pushScan && currentAction().autoSave && !mCheckSavePath())
        return stayOnPrinter();
    const PrinterItem& printer = mPrinters[std::size_t(item)];
    // Read before anything is stored, so a printer whose applications cannot be read leaves the
    // settings untouched.
    std::array<ModelApplication, 9> applications;
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model || model->getApplicationListFromDBFile(printer.databaseName, printer.printerName, &applications)
                      != kNoErr) {
        qCWarning(lcApplPref) << "the applications of" << printer.printerName.toString() << "cannot be read";
        return stayOnPrinter();
    }
    if (pushScan)
        mSaveFileNames(!currentAction().autoSave);
    // The next three steps belong to the printer being left: they need its dictionary and its name
    // in gMFPGlobal, so they must come before mChangePrinter().
    keepHighSpeedState();
    CoreAccess& core = CoreAccess::current();
    emit storePushScanPrefRequested(*mPushScanPref, prefStr255(gMFPGlobal.printerName));
    emit writePreferencesRequested();
    // Set before the outcome is known: the settings have been stored by now, and cancel() must
    // undo that even if the switch fails.
    mPrinterChangedHere = true;
    if (!core.mChangePrinter(printer.printerName, printer.databaseName)) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR6_MSG_1"), {}, mDialog, nullptr);
        return stayOnPrinter();
    }
    mCurPrinterItem = item;
    emit readPreferencesRequested();

    std::array<ApplRow, 5> rows;
    // Application number for each row: rows 0 and 1 both take application 1, rows 2 to 4 take 2 to
    // 4. A row whose application lacks a file name or a display name stays absent.
    static const int entries[] = {1, 1, 2, 3, 4};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const ModelApplication& application = applications[std::size_t(entries[row])];
        if (application.fileName.isEmpty() || application.displayName.isEmpty())
            continue;
        rows[row].present = true;
        rows[row].value = application.displayName;
        rows[row].ocrLanguage = row == 4 && application.creator == PushScanTabRules::kOcrCreator;
    }
    // The launcher is fetched after the switch, because a printer change makes a new one. Row 1
    // then shows its install name in place of the display name that row 0 keeps.
    if (Startwick* launcher = gMFPGlobal.coApplLauncher; launcher && rows[1].present)
        rows[1].value = launcher->getLaunchAppl_Code2InstallName(1);
    layOutApplRows(rows);

    *mPushScanPref = PushScanPref {};
    // The settings were emptied just above, so nothing of the old printer lingers. The name in
    // gMFPGlobal is by now the new printer's.
    core.mGetCurrentPushScanPref(mPushScanPref.get(), prefStr255(gMFPGlobal.printerName));
    fillHighSpeed();
    {
        // Tabs that come and go with the printer are no choice of the user's.
        const bool counting = std::exchange(mCountTabs, false);
        mInitTabView();
        mCountTabs = counting;
    }
    if (mPushScanPref->pushScanEnable[0] == 1)
        mInitPushButtonSettingTab();
    w.scannerSelectorButton->setVisible(model->isNetworkDriveAvailable());
    return true;
}

// Checks first, then switches the printer if needed, then stores. Each false return comes before
// the storing and leaves the dialog open with the snapshot intact, so the user can correct the
// entry or still cancel.
bool mfpApplPrefDelegate::ok()
{
    // Noted before a possible switch, to tell at the end whether the number of cards has changed.
    const std::int32_t memCards = gMFPGlobal.numMemCards;
    // Both folders must pass the length check; the path check is skipped for an empty one.
    for (const QString& folder : {mSelectedDir, mNewTempDir}) {
        if (!mfp_Util_ValidateFilePathLen(folder)) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR13_MSG_1"), {}, mDialog, nullptr);
            return false;
        }
        if (!folder.isEmpty() && !mfp_Util_CheckFilePath(folder, true, mDialog))
            return false;
    }
    const bool pushScan = mPushScanPref && mPushScanPref->pushScanEnable[0] == 1 && namedOperation();
    if (pushScan) {
        if (currentAction().autoSave && !mCheckSavePath())
            return false;
    }
    changePrinter = 0;
    const int chosen = w.printerPop->currentIndex();
    if (mPrinters.size() > 1 && chosen >= 0 && std::size_t(chosen) < mPrinters.size()) {
        const PrinterItem& printer = mPrinters[std::size_t(chosen)];
        // Compared with the printer at opening, not the current one. Opened on A and moved to B,
        // the core is already on B, so no switch is made here but changePrinter becomes 1; moved
        // back to A, it stays 0.
        if (printer.printerName != mFirstPrinterName || printer.databaseName != mFirstDatabaseName) {
            if ((printer.printerName.toString() != gMFPGlobal.printerName
                 || printer.databaseName.toString() != gMFPGlobal.databaseName)
                && !CoreAccess::current().mChangePrinter(printer.printerName, printer.databaseName)) {
                mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR6_MSG_1"), {}, mDialog, nullptr);
                return false;
            }
            changePrinter = 1;
        }
    }
    if (pushScan)
        mSaveFileNames(!currentAction().autoSave);
    // Read whole and written back below with just the mail program changed, so the other general
    // settings keep their values.
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    // A printer change made a new launcher: ask for it only now.
    if (Startwick* launcher = gMFPGlobal.coApplLauncher) {
        // The launcher takes over a copy of its own, and the window keeps its list. With nothing
        // to copy, it gets an empty one.
        std::unique_ptr<Handle<MailApplEntry>> copy = Startwick::copyMailApplInfo(mApplH.get());
        if (!copy)
            copy = Startwick::createMailApplH();
        if (!launcher->setNewMailApplH(std::move(copy), std::int32_t(mApplEntry)))
            qCWarning(lcApplPref) << "the mail programs could not be stored";
    }
    pref.mailApplKind = mMailApplKind;
    // Has to come before the loop below, which stores from the dictionaries and not from the box.
    keepHighSpeedState();
    if (!mNewTempDir.isEmpty())
        gMFPGlobal.scanTempDir = DirInfo::forFolder(mNewTempDir);
    // Covers each printer looked up since the opening, not just the current one.
    for (const QVariantMap& info : std::as_const(mHighSpeedTransferInfoList)) {
        if (info.contains(kHighSpeedPrinterKey))
            emit storeHighSpeedTransferRequested(
                info.value(kCurItemKey).toBool() ? 1 : 0, info.value(kHighSpeedPrinterKey).toString());
    }
    mHighSpeedTransferInfoList.clear();
    mCurHighSpeed = -1;
    if (!PreferenceManager::sharedManager().setPref(pref))
        qCWarning(lcApplPref) << "the general preferences could not be stored";
    if (mPushScanPref)
        emit storePushScanPrefRequested(*mPushScanPref, prefStr255(gMFPGlobal.printerName));
    // Asked for after the settings above have been handed over, so that the write includes them.
    emit writePreferencesRequested();
    if (mDialog)
        mDialog->done(1);
    // Another printer may read other cards.
    if (memCards != gMFPGlobal.numMemCards)
        mfp_Util_MemCardUpdate();
    emit helpCheckRequested();
    // From here on the edits stand: without a snapshot a later restore changes no record.
    mSavedPushScanPref.clear();
    mHasSnapshot = false;
    for (const QVariantMap& info : std::as_const(mSimpleOCRLanguageList)) {
        if (info.contains(kHighSpeedPrinterKey))
            emit storeSimpleOcrRequested(info.value(QStringLiteral("curRegion")).toInt(),
                info.value(QStringLiteral("isCombine")).toBool(), info.value(kHighSpeedPrinterKey).toString());
    }
    mSimpleOCRLanguageList.clear();
    return true;
}

void mfpApplPrefDelegate::cancel()
{
    mCountTabs = false;
    // Brings back the records in memory. What a printer change has stored is undone in the block
    // below.
    mRestorePushScanPref();
    if (mPrinterChangedHere) {
        // What the printer changes stored goes back to the files, so both
        // are again what they were at opening.
        PreferenceManager::sharedManager().setPrefObject(
            mStoredNamesAtOpening, QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey));
        // The restore above loaded the names before the stored list was put back, so they are
        // loaded once more.
        mLoadFileNames();
        const bool away = gMFPGlobal.printerName != mFirstPrinterName.toString()
            || gMFPGlobal.databaseName != mFirstDatabaseName.toString();
        // The write is asked for when no switch back takes place: the first printer is still
        // current, or the switch to it failed.
        if (!away || !CoreAccess::current().mChangePrinter(mFirstPrinterName, mFirstDatabaseName))
            emit writePreferencesRequested();
        mPrinterChangedHere = false;
    }
    if (mDialog)
        mDialog->done(0);
    // Unsaved ticks and languages are dropped, so they cannot turn up at the next opening.
    mHighSpeedTransferInfoList.clear();
    mCurHighSpeed = -1;
    mSimpleOCRLanguageList.clear();
}

// Gives the slot itself by reference, so a caller can set it as well as read it. It is null until
// someone does.
mfpApplPrefDelegate*& mfpApplPrefDelegate::registered()
{
    static mfpApplPrefDelegate* slot = nullptr;
    return slot;
}
