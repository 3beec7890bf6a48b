// The preferences dialog's push-scan tab: the operations of push-scan type
// 0, how and where each saves, its format, application and mail limit, and
// what it scans. Everything edits the working copy mPushScanPref.

#include "mfpApplPrefDelegate.h"
#include "mfpApplPrefDelegate_pushScan_p.h"

#include "CoreAccess.h"
#include "MFPAutoSaveCaution.h"
#include "MFPAutoSaveSettingDlog.h"
#include "MFP_PictCheck.h"
#include "MFPGlobalRecord.h"
#include "OneClickSettingRules.h"
#include "OneClickStoredSettings.h"
#include "PushScanTabRules.h"
#include "ScanCodes.h"
#include "mfpAlert.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanDlog_PushScanADFDelegate.h"
#include "mfpScanSizeDlogDelegate.h"
#include "mfpScanUtil.h"
#include "mfpSelectMailApplDlogDelegate.h"
#include "mfpUtil.h"

#include "AlertService.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "PreferenceManager.h"
#include "mfpFile.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// Builds the push-scan tab and keeps its controls in step with the record of the current
// operation. The id in curPushScanOperationID[0] selects that record: a change of operation checks
// and keeps the typed save name, moves the id, then refills the save and scan controls. Other user
// actions write to the record straight away and refresh what depends on it, such as the shown
// folder. Pop-up items are positions, not record values, so mPushScanPopToBtnEvent, mAppPopIndex
// and mExtPopList translate them and must match their pop-ups item for item. Recent save names
// collect in mFileNameArray, and mSaveFileNames() writes them to the preferences.
Q_LOGGING_CATEGORY(lcPushTab, "tessaro.settings.preferences")

using namespace PushScanTabPrivate;

QWidget* mfpApplPrefDelegate::buildPushScanTab()
{
    // The page is made without a parent. Whoever receives it takes it over, and with it the
    // controls and layouts below through Qt's parent chain.
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("pushScanTab"));
    auto* layout = new QVBoxLayout(tab);
    auto* head = new QLabel(pushText("IDS_SET1_MSG_30"), tab);
    head->setWordWrap(true);
    layout->addWidget(head);
    auto* operationRow = new QHBoxLayout;
    operationRow->addWidget(new QLabel(pushText("IDS_PREFERNCE_MSG_4"), tab));
    w.operationPop = new QComboBox(tab);
    w.operationPop->setToolTip(pushText("IDS_SET3_MSG_1"));
    operationRow->addWidget(w.operationPop, 1);
    layout->addLayout(operationRow);

    auto* saveBox = new QGroupBox(pushText("IDS_SET1_MSG_22"), tab);
    w.saveBox = saveBox;
    auto* grid = new QGridLayout(saveBox);
    w.operationCaption = new QLabel(saveBox);
    grid->addWidget(w.operationCaption, 0, 0, 1, 3);
    w.autoSaveRadio = new QRadioButton(pushText("IDS_SET1_MSG_24"), saveBox);
    w.dialogSaveRadio = new QRadioButton(pushText("IDS_SET1_MSG_25"), saveBox);
    // A button group is exclusive by default, so checking one radio clears the other although they
    // sit in rows 1 and 8 with the save controls between them.
    auto* radios = new QButtonGroup(saveBox);
    radios->addButton(w.autoSaveRadio);
    radios->addButton(w.dialogSaveRadio);
    grid->addWidget(w.autoSaveRadio, 1, 0, 1, 3);
    static const char* const labelKeys[] = {"IDS_SET1_MSG_240", "IDS_SET1_MSG_241", "IDS_SET1_MSG_242",
                                            "IDS_ONECLICK_DLG_MSG_39"};
    // The operation caption doubles as label 0, so the loop fills labels 1 to 4 from keys 0 to 3:
    // i = 3 makes saveLabels[4], the mail-limit label. mSetManualSaveMode() can then grey all five
    // in one loop.
    w.saveLabels[0] = w.operationCaption;
    for (int i = 0; i < 4; ++i)
        w.saveLabels[std::size_t(i) + 1] = new QLabel(pushText(labelKeys[i]), saveBox);
    grid->addWidget(w.saveLabels[1], 2, 0);
    w.pushFolderField = new QLabel(saveBox);
    w.pushFolderField->setObjectName(QStringLiteral("pushFolder"));
    w.pushFolderField->setMinimumWidth(260);
    grid->addWidget(w.pushFolderField, 2, 1);
    w.pushFolderButton = new QPushButton(pushText("IDS_PREFERNCE_MSG_13"), saveBox);
    w.pushFolderButton->setToolTip(pushText("IDS_TESRX_MSG_91"));
    grid->addWidget(w.pushFolderButton, 2, 2);
    w.todayCheck = new QCheckBox(pushText("IDS_KEEP1_MSG_16"), saveBox);
    w.todayCheck->setToolTip(pushText("IDS_TESRX_MSG_85"));
    grid->addWidget(w.todayCheck, 3, 1, 1, 2);
    grid->addWidget(w.saveLabels[2], 4, 0);
    w.nameCombo = new QComboBox(saveBox);
    w.nameCombo->setEditable(true);
    w.nameCombo->setToolTip(pushText("IDS_TESRX_MSG_83"));
    grid->addWidget(w.nameCombo, 4, 1, 1, 2);
    grid->addWidget(w.saveLabels[3], 5, 0);
    w.formatPop = new QComboBox(saveBox);
    w.formatPop->setToolTip(pushText("IDS_KEEP2_MSG_2"));
    grid->addWidget(w.formatPop, 5, 1);
    w.formatOptionsButton = new QPushButton(pushText("IDS_ONECLICK_DLG_MSG_80"), saveBox);
    w.formatOptionsButton->setToolTip(pushText("IDS_TESRX_MSG_90"));
    grid->addWidget(w.formatOptionsButton, 5, 2);
    grid->addWidget(w.saveLabels[4], 6, 0);
    w.mailLimitPop = new QComboBox(saveBox);
    w.mailLimitPop->setToolTip(pushText("IDS_TESRX_MSG_96"));
    // The item order carries meaning: items 0 to 2 equal the record's sendMailFileSize, and item 3
    // is what mInitOperationSetting() selects when no usable limit is set. Reordering the keys
    // would change what stored records show.
    for (const char* key : {"IDS_MAIL1_MSG_15", "IDS_MAIL1_MSG_16", "IDS_MAIL1_MSG_17", "IDS_ONECLICK_DLG_MSG_40"})
        w.mailLimitPop->addItem(pushText(key));
    grid->addWidget(w.mailLimitPop, 6, 1);
    w.appCaption = new QLabel(saveBox);
    grid->addWidget(w.appCaption, 7, 0);
    w.appPop = new QComboBox(saveBox);
    w.appPop->setToolTip(pushText("IDS_SET3_MSG_6"));
    grid->addWidget(w.appPop, 7, 1, 1, 2);
    w.dialogSaveRadio->setParent(saveBox);
    grid->addWidget(w.dialogSaveRadio, 8, 0, 1, 3);
    layout->addWidget(saveBox);

    auto* scanBox = new QGroupBox(pushText("IDS_SET1_MSG_21"), tab);
    auto* scanGrid = new QGridLayout(scanBox);
    scanGrid->addWidget(new QLabel(pushText("IDS_SET1_MSG_26"), scanBox), 0, 0, 1, 3);
    w.scanTypeCaption = new QLabel(pushText("IDS_READ1_MSG_2"), scanBox);
    scanGrid->addWidget(w.scanTypeCaption, 1, 0);
    w.scanTypePop = new QComboBox(scanBox);
    w.scanTypePop->setToolTip(pushText("IDS_SET3_MSG_3"));
    scanGrid->addWidget(w.scanTypePop, 1, 1);
    w.scanSettingsButton = new QPushButton(pushText("IDS_SET1_MSG_32"), scanBox);
    w.scanSettingsButton->setToolTip(pushText("IDS_SET3_MSG_4"));
    scanGrid->addWidget(w.scanSettingsButton, 1, 2);
    w.sizeCaption = new QLabel(pushText("IDS_SET1_MSG_29"), scanBox);
    scanGrid->addWidget(w.sizeCaption, 2, 0);
    w.sizePop = new QComboBox(scanBox);
    scanGrid->addWidget(w.sizePop, 2, 1);
    w.resCaption = new QLabel(pushText("IDS_SET1_MSG_28"), scanBox);
    scanGrid->addWidget(w.resCaption, 3, 0);
    w.resPop = new QComboBox(scanBox);
    scanGrid->addWidget(w.resPop, 3, 1);
    layout->addWidget(scanBox);
    layout->addStretch(1);
    // Their items change with the operation and sheet type; the longest
    // must show whole.
    for (QComboBox* pop : {w.operationPop, w.formatPop, w.appPop, w.mailLimitPop, w.scanTypePop, w.sizePop, w.resPop})
        pop->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // activated and clicked come from the user, not from setCurrentIndex() or setChecked(), so
    // filling the controls in code does not run these actions. The page is the context object,
    // which ends the connections when it is destroyed.
    QObject::connect(w.operationPop, &QComboBox::activated, tab, [this](int item) { mAct_SelectBtnEventPop(item); });
    QObject::connect(w.autoSaveRadio, &QRadioButton::clicked, tab, [this] { mAct_OPChangeRadioBtn(true); });
    QObject::connect(w.dialogSaveRadio, &QRadioButton::clicked, tab, [this] { mAct_OPChangeRadioBtn(false); });
    QObject::connect(w.pushFolderButton, &QPushButton::clicked, tab, [this] { mAct_ReferButton(); });
    QObject::connect(w.todayCheck, &QCheckBox::clicked, tab, [this](bool on) { mAct_SaveTodayFolderChk(on); });
    // The number passed first is the tag by which mAct_SettingPopup() tells its four pop-ups
    // apart; it has to match the pop-up connected on the same line.
    QObject::connect(w.formatPop, &QComboBox::activated, tab, [this](int item) { mAct_SettingPopup(3, item); });
    QObject::connect(w.sizePop, &QComboBox::activated, tab, [this](int item) { mAct_SettingPopup(1, item); });
    QObject::connect(w.resPop, &QComboBox::activated, tab, [this](int item) { mAct_SettingPopup(2, item); });
    QObject::connect(w.mailLimitPop, &QComboBox::activated, tab, [this](int item) { mAct_SettingPopup(4, item); });
    QObject::connect(w.appPop, &QComboBox::activated, tab, [this](int item) { mAct_OPAppPop(item); });
    QObject::connect(w.scanTypePop, &QComboBox::activated, tab, [this](int item) { mAct_SCTypePop(item); });
    QObject::connect(w.scanSettingsButton, &QPushButton::clicked, tab, [this] { mAct_SCChangeSetting(); });
    QObject::connect(w.formatOptionsButton, &QPushButton::clicked, tab, [this] { mAct_OPChangeSetting(); });
    return tab;
}

bool mfpApplPrefDelegate::currentOperationIndexValid() const
{
    // Without a working copy the id becomes -1, which the range check below refuses, so callers
    // may ask before the record exists.
    const int id = mPushScanPref ? mPushScanPref->curPushScanOperationID[0] : -1;
    return id >= 0 && id < PushScanTabRules::kNumOperations;
}

bool mfpApplPrefDelegate::namedOperation() const
{
    // The validity test must come first: currentOperation() reads through mPushScanPref, which may
    // still be null.
    return currentOperationIndexValid() && currentOperation() < OneClickStoredSettings::kNumPushScanNameLists;
}

ScanActionInfo& mfpApplPrefDelegate::currentAction()
{
    // An id out of range falls back to operation 0, so the index stays inside the array. The
    // working copy itself must exist. The reference stays with the operation it was taken for, so
    // fetch it again after the current id changes.
    return mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
}

std::int64_t mfpApplPrefDelegate::currentSheetType() const
{
    const int id = currentOperationIndexValid() ? currentOperation() : 0;
    const std::int64_t type = mPushScanPref->pushScanInfo[0][id].scanInfo.sheetType;
    // A stored sheet type outside 0 to kNumSheetTypes - 1 is read as 0, because callers use the
    // result directly as an index into typeInfo.
    return type >= 0 && type < kNumSheetTypes ? type : 0;
}

// ---- Operations ---------------------------------------------------------------------

bool mfpApplPrefDelegate::mInitPushButtonSettingTab()
{
    const QSignalBlocker block(w.operationPop);
    w.operationPop->clear();
    // This list is rebuilt together with the pop-up so that item i stands for the id at position
    // i. With ids 0, 2 and 3 listed, item 1 means operation 2.
    mPushScanPopToBtnEvent = PushScanTabRules::listedOperations(*mPushScanPref, 0);
    for (const int id : mPushScanPopToBtnEvent)
        w.operationPop->addItem(pushText(operationTitleKey(id)));
    // With nothing listed the pop-up stays empty, and the current id and the other controls keep
    // their state.
    if (mPushScanPopToBtnEvent.empty())
        return true;
    w.operationPop->setCurrentIndex(0);
    // The id is set before the two calls below. They receive it as an argument, but helpers such
    // as showPushFolder() look up the current operation themselves and would otherwise show
    // another record's values.
    mPushScanPref->curPushScanOperationID[0] = mPushScanPopToBtnEvent.front();
    mInitOperationSetting(currentOperation());
    mInitScanSetting(currentOperation());
    return true;
}

bool mfpApplPrefDelegate::mAct_SelectBtnEventPop(int item)
{
    if (item < 0 || std::size_t(item) >= mPushScanPopToBtnEvent.size())
        return false;
    const int now = currentOperation();
    // The name is checked just when the operation being left saves under it without asking. A
    // refusal comes before anything is stored, so putting the pop-up back is all there is to undo.
    if (namedOperation() && currentAction().autoSave && !mCheckSavePath()) {
        const QSignalBlocker block(w.operationPop);
        // The pop-up already shows the user's new choice, so the item of the unchanged id has to
        // be searched for in the list.
        for (std::size_t i = 0; i < mPushScanPopToBtnEvent.size(); ++i) {
            if (mPushScanPopToBtnEvent[i] == now)
                w.operationPop->setCurrentIndex(int(i));
        }
        return false;
    }
    // This must run before the id moves: the combo and currentAction() still belong to the
    // operation being left. The name goes into the list in memory and the working record; the
    // preferences are not written here.
    if (currentOperationIndexValid() && now < OneClickStoredSettings::kNumPushScanNameLists) {
        mFileNameArray[now] = withRecentName(mFileNameArray[now], w.nameCombo->currentText());
        currentAction().fileName.assign(mFileNameArray[now].front());
    }
    mPushScanPref->curPushScanOperationID[0] = mPushScanPopToBtnEvent[std::size_t(item)];
    {
        const QSignalBlocker block(w.operationPop);
        // When the call comes from code rather than from the user, the pop-up has not moved yet.
        w.operationPop->setCurrentIndex(item);
    }
    mInitOperationSetting(currentOperation());
    mInitScanSetting(currentOperation());
    return true;
}

// The id must be a valid index and already be the current operation, because showPushFolder()
// reads the current record rather than this argument.
void mfpApplPrefDelegate::mInitOperationSetting(int operationID)
{
    ScanActionInfo& record = mPushScanPref->pushScanInfo[0][operationID];
    // Ids 0 and 1 save files, 2 mails them and 3 hands them to an application. With other ids
    // withFiles is false and the whole save box disappears.
    const bool save = operationID == 0 || operationID == 1;
    const bool mail = operationID == 2;
    const bool application = operationID == 3;
    const bool withFiles = save || mail || application;
    // Mail and application operations show no radio buttons, so the user could not leave dialog
    // saving. Forcing 1 here also keeps mSetManualSaveMode() below from disabling their controls.
    if (mail || application)
        record.autoSave = 1;
    w.saveBox->setVisible(withFiles);
    for (QWidget* widget : {static_cast<QWidget*>(w.pushFolderField), static_cast<QWidget*>(w.pushFolderButton),
                            static_cast<QWidget*>(w.todayCheck), static_cast<QWidget*>(w.nameCombo),
                            static_cast<QWidget*>(w.formatPop), static_cast<QWidget*>(w.formatOptionsButton),
                            static_cast<QWidget*>(w.saveLabels[1]), static_cast<QWidget*>(w.saveLabels[2]),
                            static_cast<QWidget*>(w.saveLabels[3]), static_cast<QWidget*>(w.operationCaption)})
        widget->setVisible(withFiles);
    w.autoSaveRadio->setVisible(save);
    w.dialogSaveRadio->setVisible(save);
    w.saveLabels[4]->setVisible(mail);
    w.mailLimitPop->setVisible(mail);
    w.appPop->setVisible(mail || application);
    w.appCaption->setVisible(mail || application);
    w.operationCaption->setText(save ? pushText("IDS_SET1_MSG_23")
                                     : mail ? pushText("IDS_SET1_MSG_49") : pushText("IDS_SET1_MSG_39"));
    w.appCaption->setText(mail ? pushText("IDS_SET1_MSG_33") : pushText("IDS_SET1_MSG_38"));
    // A scan-only operation has no save controls to fill, but the colour-correction check still
    // runs for it.
    if (!withFiles) {
        checkAutoCorrectSetting(3);
        return;
    }
    w.autoSaveRadio->setChecked(record.autoSave != 0);
    w.dialogSaveRadio->setChecked(record.autoSave == 0);
    {
        const QSignalBlocker block(w.todayCheck);
        w.todayCheck->setChecked(record.makeTodayDir != 0);
    }
    showPushFolder();
    // The combo shows the operation's recent names, the newest first.
    w.nameCombo->clear();
    if (operationID < OneClickStoredSettings::kNumPushScanNameLists) {
        // The combo is filled from the list in memory, which includes names typed since the dialog
        // opened. The drop-down is made tall enough to show the list without scrolling.
        w.nameCombo->addItems(mFileNameArray[operationID]);
        w.nameCombo->setMaxVisibleItems(int(mFileNameArray[operationID].size()));
    } else {
        w.nameCombo->addItem(record.fileName.toString());
    }
    w.nameCombo->setCurrentIndex(0);
    mGetSupportTypes();
    if (mail) {
        const QSignalBlocker block(w.mailLimitPop);
        // A limit counts when changeSendFileSize is set and the value is 0 to 2. A set flag with
        // value 1 selects item 1; the same value with the flag clear, or a value of 5, selects
        // item 3.
        w.mailLimitPop->setCurrentIndex(record.changeSendFileSize && record.sendMailFileSize >= 0
                                                && record.sendMailFileSize < 3
                                            ? record.sendMailFileSize
                                            : 3);
    }
    if (mail || application)
        fillAppPop(operationID);
    // This runs after the controls are filled and autoSave is settled, since it ends in
    // afterSaveTypeSelected() when the operation saves by itself.
    mSetManualSaveMode(record.autoSave == 0);
    checkAutoCorrectSetting(3);
}

// Fills the pop-up and mAppPopIndex side by side, one entry per item. For mail an entry is a
// position in the launcher's list of mail programs; for operation 3 it is a position in the
// record's applicationList. curApplicationID uses the same numbering, so its meaning depends on
// the operation.
void mfpApplPrefDelegate::fillAppPop(int operationID)
{
    ScanActionInfo& record = mPushScanPref->pushScanInfo[0][operationID];
    const QSignalBlocker block(w.appPop);
    w.appPop->clear();
    mAppPopIndex.clear();
    mCurrentOPAppPopIndex = -1;
    Startwick* launcher = gMFPGlobal.coApplLauncher;
    if (operationID == 2) {
        if (launcher) {
            // The update comes before the list is fetched, so the items reflect the mail programs
            // as they are now.
            launcher->updateMailApplInfo(gMFPGlobal.modelDescription);
            if (const Handle<MailApplEntry>* list = launcher->mailApplH()) {
                const std::vector<MailApplEntry>& entries = list->values();
                // Both bounds are needed: the loop stops at the launcher's own entry count even
                // when the handle holds more values, and never reads beyond the values.
                for (std::size_t i = 0; i < entries.size() && std::int64_t(i) < launcher->mailApplEntry(); ++i) {
                    w.appPop->addItem(
                        mfpSelectMailApplDlogDelegate::displayName(ObjectTable::shared().string(entries[i].url)));
                    mAppPopIndex.push_back(int(i));
                    // The recorded program is selected just while its entry is in use. With two
                    // entries and curApplicationID 1, item 1 is selected if entry 1 is in use;
                    // otherwise the choice falls to the closing item, number 2.
                    if (entries[i].inUse && record.curApplicationID == std::int16_t(i))
                        mCurrentOPAppPopIndex = w.appPop->count() - 1;
                }
            }
        }
        w.appPop->addItem(pushText("IDS_CUSTOM1_MSG_9"));
        // The closing item has no entry in the launcher's list, so it carries -1, the value the
        // record holds for it. It is added even without a launcher, so the mail pop-up is not
        // empty.
        mAppPopIndex.push_back(-1);
        if (mCurrentOPAppPopIndex < 0 || record.curApplicationID == -1)
            mCurrentOPAppPopIndex = w.appPop->count() - 1;
    } else {
        // A zero creator ends the list early; entries behind it are not looked at.
        for (int i = 0; i < kNumActionApplications && record.applicationList[i] != 0; ++i) {
            const FourCharCode creator = record.applicationList[i];
            QString name;
            // This program's own creator is named without the launcher. Other creators need it:
            // the creator gives a purpose id, and a positive id gives the installed name.
            if (creator == PushScanTabRules::kOwnCreator) {
                name = QCoreApplication::applicationName();
            } else if (launcher) {
                const std::int32_t purpose = launcher->getPurposeIDFromCreator(creator);
                if (purpose > 0)
                    name = launcher->getLaunchAppl_Code2InstallName(purpose);
            }
            // An application without a name gets no item, so item numbers and list positions can
            // drift apart. If the middle one of three has no name, mAppPopIndex becomes 0, 2 and
            // item 1 means list position 2.
            if (name.isEmpty())
                continue;
            w.appPop->addItem(name);
            mAppPopIndex.push_back(i);
            // The range test guards the array access after it. Creators are compared rather than
            // positions.
            if (record.curApplicationID >= 0 && record.curApplicationID < kNumActionApplications
                && creator == record.applicationList[record.curApplicationID])
                mCurrentOPAppPopIndex = w.appPop->count() - 1;
        }
        if (mCurrentOPAppPopIndex < 0) {
            record.curApplicationID = 0;
            // With no item at all the index is -1, which leaves the pop-up without a selection.
            mCurrentOPAppPopIndex = w.appPop->count() > 0 ? 0 : -1;
        }
    }
    w.appPop->setCurrentIndex(mCurrentOPAppPopIndex);
}

void mfpApplPrefDelegate::mAct_OPAppPop(int item)
{
    // Choosing the shown item again does nothing, so the checks and their possible alerts are not
    // repeated.
    if (item == mCurrentOPAppPopIndex || item < 0 || std::size_t(item) >= mAppPopIndex.size())
        return;
    ScanActionInfo& record = currentAction();
    const int index = mAppPopIndex[std::size_t(item)];
    const int formatItem = w.formatPop->currentIndex();
    // The format item is translated to its file kind; 0 is passed on when no format is selected or
    // the item has no entry.
    const int kind = formatItem >= 0 && std::size_t(formatItem) < mExtPopList.size() ? mExtPopList[std::size_t(formatItem)]
                                                                                      : 0;
    const ScanTypeInfo& info = record.scanInfo.typeInfo[currentSheetType()];
    const bool mailOperation = currentOperation() == 2;
    // A mail index refers to the launcher's list, not to applicationList, so these checks are
    // skipped for mail. The size is examined just when the format has passed. After a refusal the
    // pop-up returns to the former item and the record is untouched.
    if (!mailOperation && (!chkLinkJpeg(index, kind) || !chkAppLink(index, info.sheetSize))) {
        const QSignalBlocker block(w.appPop);
        w.appPop->setCurrentIndex(mCurrentOPAppPopIndex);
        return;
    }
    record.curApplicationID = std::int16_t(index);
    mCurrentOPAppPopIndex = item;
}

// ---- Saving ---------------------------------------------------------------------------

void mfpApplPrefDelegate::mAct_OPChangeRadioBtn(bool autoSave)
{
    ScanActionInfo& record = currentAction();
    // The choice is stored before the checks below, because they depend on whether the operation
    // now saves by itself.
    record.autoSave = autoSave ? 1 : 0;
    checkAutoCorrectSetting(3);
    const ScanTypeInfo& info = record.scanInfo.typeInfo[currentSheetType()];
    // The format item is read after checkAutoCorrectSetting(), which can return the pop-up to the
    // automatic format. If size or resolution is then still too much for PICT, the shared reset
    // picks another resolution through the PictCheckDialog methods of this object.
    if (!mCheckPictLimit(info.sheetSize, info.resolution, w.formatPop->currentIndex()))
        MFP_PictCheck::resetDefaultResolution(*this);
    mSetManualSaveMode(!autoSave);
}

void mfpApplPrefDelegate::mSetManualSaveMode(bool manual)
{
    // The application and mail-limit pop-ups are not switched here. They belong to operations 2
    // and 3, whose autoSave is forced to 1 when they are shown.
    for (QLabel* label : w.saveLabels)
        setGrey(label, manual);
    w.pushFolderField->setEnabled(!manual);
    for (QWidget* control : {static_cast<QWidget*>(w.nameCombo), static_cast<QWidget*>(w.formatPop),
                             static_cast<QWidget*>(w.pushFolderButton), static_cast<QWidget*>(w.todayCheck)})
        control->setEnabled(!manual);
    // The options button is treated apart from the other controls: dialog saving turns it off
    // here, while automatic saving leaves its state to afterSaveTypeSelected().
    if (manual) {
        w.formatOptionsButton->setEnabled(false);
        return;
    }
    afterSaveTypeSelected();
}

void mfpApplPrefDelegate::showPushFolder()
{
    const ScanActionInfo& record = currentAction();
    QString folder;
    const QVariant stored = ObjectTable::shared().value(record.folderURL);
    // The folder is looked for in three places: the stored URL, then the path text in the record,
    // then the automatic-save folder. The first two count just while they are existing folders. A
    // fallback is shown but not written to the record.
    const QUrl url = stored.toUrl();
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
        folder = url.toLocalFile();
    else if (QFileInfo(QString::fromUtf8(record.folderCStr)).isDir())
        folder = QString::fromUtf8(record.folderCStr);
    else
        folder = mSelectedDir;
    // The day's folder is added after the base is settled, so it applies to a fallback too. The
    // record keeps the base folder and the flag, not the combined path.
    if (record.makeTodayDir)
        folder = mfp_File_MakePathTodaySubDir(0, folder);
    // The middle is cut so that both ends of a long path stay readable. At least 120 pixels are
    // assumed, as the field may be narrower before it is laid out.
    w.pushFolderField->setText(QFontMetrics(w.pushFolderField->font())
                                   .elidedText(folder, Qt::ElideMiddle, std::max(120, w.pushFolderField->width())));
    // The tool tip must hold the whole path: mAct_ReferButton() reads it back as the chooser's
    // start folder, for which the shortened text would be useless.
    w.pushFolderField->setToolTip(folder);
}

void mfpApplPrefDelegate::mAct_ReferButton()
{
    ScanActionInfo& record = currentAction();
    FileChooserRequest request;
    request.startFolder = w.pushFolderField->toolTip();
    request.parent = mDialog;
    const QString chosen = DialogService::shared().chooseFolder(request);
    // An empty answer means nothing was chosen. The record is not touched until the folder has
    // passed this check and the length check below.
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, mDialog))
        return;
    if (!mfp_Util_ValidateFilePathLen(chosen)) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR13_MSG_1"), {}, mDialog, nullptr);
        return;
    }
    // The folder is kept twice, as an interned URL and as UTF-8 text. Both must change together,
    // because showPushFolder() turns to the text when the URL no longer leads to a folder.
    record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(chosen));
    const QByteArray path = chosen.toUtf8();
    // Clearing the array first removes the rest of a longer former path and supplies the closing
    // zero. The copy takes at most kActionPathBytes - 1 bytes, so the last byte stays zero.
    std::fill(std::begin(record.folderCStr), std::end(record.folderCStr), '\0');
    std::copy_n(path.constData(), std::min<qsizetype>(path.size(), kActionPathBytes - 1), record.folderCStr);
    showPushFolder();
}

void mfpApplPrefDelegate::mAct_SaveTodayFolderChk(bool checked)
{
    currentAction().makeTodayDir = checked ? 1 : 0;
    // The flag changes the path shown, so the field is composed again from the record.
    showPushFolder();
}

// ---- Save names ----------------------------------------------------------------------------

void mfpApplPrefDelegate::mLoadFileNames()
{
    // Replaces the lists of all operations at once, dropping names not yet stored. It must run
    // before the tab is filled, because mInitOperationSetting() indexes the array by operation id.
    mFileNameArray = OneClickStoredSettings::pushScanFileNames(PreferenceManager::sharedManager().prefObjectForKey(
        QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)));
}

bool mfpApplPrefDelegate::mCheckSavePath()
{
    // The combo is editable, so this is the text as typed, which need not be one of its items.
    const QString name = w.nameCombo->currentText();
    QString key;
    QString filled;
    // Name faults come first and the folder length is examined just when the name is fine, so at
    // most one alert appears.
    if (const auto fault = PushScanTabRules::checkSaveName(name)) {
        switch (*fault) {
        case PushScanTabRules::NameFault::Empty:
            key = QStringLiteral("IDS_ERROR9_MSG_9");
            break;
        case PushScanTabRules::NameFault::TooLong:
            key = QStringLiteral("IDS_ERROR9_MSG_8");
            // This message needs the permitted length put into its text. A non-empty `filled`
            // makes the code below use the alert that takes finished text.
            filled = LocalizedString(key).arg(PushScanTabRules::kMaxSaveNameUnits);
            break;
        case PushScanTabRules::NameFault::NotPlain:
            key = QStringLiteral("IDS_ERROR4_MSG_11");
            break;
        }
    } else if (!mfp_Util_ValidateFilePathLen(mSelectedDir)) {
        key = QStringLiteral("IDS_ERROR13_MSG_1");
    }
    if (key.isEmpty())
        return true;
    if (filled.isEmpty())
        mfp_Alert_StdOkAlert_ResStr(0, key, {}, mDialog, nullptr);
    else
        mfp_Alert_StdOkAlert_Filled(0, key, filled, mDialog);
    // The focus goes to the name after the alert, so the user can correct it at once.
    w.nameCombo->setFocus();
    return false;
}

void mfpApplPrefDelegate::mSaveFileNames(bool keepList)
{
    const int id = currentOperation();
    // Ids beyond the name lists have nothing to add and keep their record's file name, but the
    // lists are stored all the same.
    const bool listed = id >= 0 && id < OneClickStoredSettings::kNumPushScanNameLists;
    if (listed && !keepList)
        mFileNameArray[id] = withRecentName(mFileNameArray[id], w.nameCombo->currentText());
    // All lists are written as one value under one key. A failure is just logged: the lists in
    // memory stay as they are and the record below is still updated.
    if (!PreferenceManager::sharedManager().setPrefObject(OneClickStoredSettings::fileNamesValue(mFileNameArray),
                                                         QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)))
        qCWarning(lcPushTab) << "the push-scan save names could not be stored";
    // The list must hold at least one name, as front() has no meaning on an empty one. With
    // keepList true the record takes the list's first name even if the combo shows other text.
    if (listed)
        currentAction().fileName.assign(mFileNameArray[id].front());
}
