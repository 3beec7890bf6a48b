// The preferences dialog's push-scan tab: the operations of push-scan type
// 0, how and where each saves, its format, application and mail limit, and
// what it scans. Everything edits the working copy mPushScanPref.

#include "mfpApplPrefDelegate.h"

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

namespace {

Q_LOGGING_CATEGORY(lcPushTab, "tessaro.settings.preferences")

QString pushText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

const char* operationTitleKey(int id)
{
    static const char* const keys[] = {"IDS_SET1_MSG_42",  "IDS_SET1_MSG_43",  "IDS_SET1_MSG_44",  "IDS_SET1_MSG_45",
                                       "IDS_SET1_MSG_461", "IDS_SET1_MSG_463", "IDS_SET1_MSG_465", "IDS_SET1_MSG_467",
                                       "IDS_SET1_MSG_462", "IDS_SET1_MSG_464", "IDS_SET1_MSG_466", "IDS_SET1_MSG_468",
                                       "IDS_SET1_MSG_46"};
    return keys[id];
}

QString formatTitle(int kind, std::int64_t sheetType)
{
    switch (kind) {
    case 0: return pushText("IDS_DLG6_MSG_2");
    case 1: return pushText("IDS_KEEP1_MSG_10");
    case 2: return pushText("IDS_KEEP1_MSG_11");
    case 3: return pushText("IDS_KEEP1_MSG_12");
    case 4: return pushText("IDS_KEEP1_MSG_110");
    case 5: return pushText("IDS_KEEP1_MSG_23");
    case 6: return sheetType == 7 ? pushText("IDS_KEEP1_MSG_23") : pushText("IDS_KEEP6_MSG_1");
    case 7: return pushText("IDS_KEEP1_MSG_14");
    default: return {};
    }
}

bool isFilmSheet(std::int64_t sheetType)
{
    return sheetType >= 2 && sheetType <= 4;
}

QString jpegOnlyApplicationName()
{
    Startwick* launcher = gMFPGlobal.coApplLauncher;
    if (!launcher)
        return {};
    const std::int32_t purpose = launcher->getPurposeIDFromCreator(PushScanTabRules::kJpegOnlyCreator);
    return purpose > 0 ? launcher->getLaunchAppl_Code2InstallName(purpose) : QString();
}

void setGrey(QLabel* label, bool grey)
{
    if (label)
        label->setEnabled(!grey);
}

} // namespace

QWidget* mfpApplPrefDelegate::buildPushScanTab()
{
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
    auto* radios = new QButtonGroup(saveBox);
    radios->addButton(w.autoSaveRadio);
    radios->addButton(w.dialogSaveRadio);
    grid->addWidget(w.autoSaveRadio, 1, 0, 1, 3);
    static const char* const labelKeys[] = {"IDS_SET1_MSG_240", "IDS_SET1_MSG_241", "IDS_SET1_MSG_242",
                                            "IDS_ONECLICK_DLG_MSG_39"};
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

    QObject::connect(w.operationPop, &QComboBox::activated, tab, [this](int item) { mAct_SelectBtnEventPop(item); });
    QObject::connect(w.autoSaveRadio, &QRadioButton::clicked, tab, [this] { mAct_OPChangeRadioBtn(true); });
    QObject::connect(w.dialogSaveRadio, &QRadioButton::clicked, tab, [this] { mAct_OPChangeRadioBtn(false); });
    QObject::connect(w.pushFolderButton, &QPushButton::clicked, tab, [this] { mAct_ReferButton(); });
    QObject::connect(w.todayCheck, &QCheckBox::clicked, tab, [this](bool on) { mAct_SaveTodayFolderChk(on); });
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
    const int id = mPushScanPref ? mPushScanPref->curPushScanOperationID[0] : -1;
    return id >= 0 && id < PushScanTabRules::kNumOperations;
}

bool mfpApplPrefDelegate::namedOperation() const
{
    return currentOperationIndexValid() && currentOperation() < OneClickStoredSettings::kNumPushScanNameLists;
}

ScanActionInfo& mfpApplPrefDelegate::currentAction()
{
    return mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
}

std::int64_t mfpApplPrefDelegate::currentSheetType() const
{
    const int id = currentOperationIndexValid() ? currentOperation() : 0;
    const std::int64_t type = mPushScanPref->pushScanInfo[0][id].scanInfo.sheetType;
    return type >= 0 && type < kNumSheetTypes ? type : 0;
}

// ---- Operations ---------------------------------------------------------------------

bool mfpApplPrefDelegate::mInitPushButtonSettingTab()
{
    const QSignalBlocker block(w.operationPop);
    w.operationPop->clear();
    mPushScanPopToBtnEvent = PushScanTabRules::listedOperations(*mPushScanPref, 0);
    for (const int id : mPushScanPopToBtnEvent)
        w.operationPop->addItem(pushText(operationTitleKey(id)));
    if (mPushScanPopToBtnEvent.empty())
        return true;
    w.operationPop->setCurrentIndex(0);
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
    if (namedOperation() && currentAction().autoSave && !mCheckSavePath()) {
        const QSignalBlocker block(w.operationPop);
        for (std::size_t i = 0; i < mPushScanPopToBtnEvent.size(); ++i) {
            if (mPushScanPopToBtnEvent[i] == now)
                w.operationPop->setCurrentIndex(int(i));
        }
        return false;
    }
    if (currentOperationIndexValid() && now < OneClickStoredSettings::kNumPushScanNameLists) {
        mFileNameArray[now] = withRecentName(mFileNameArray[now], w.nameCombo->currentText());
        currentAction().fileName.assign(mFileNameArray[now].front());
    }
    mPushScanPref->curPushScanOperationID[0] = mPushScanPopToBtnEvent[std::size_t(item)];
    {
        const QSignalBlocker block(w.operationPop);
        w.operationPop->setCurrentIndex(item);
    }
    mInitOperationSetting(currentOperation());
    mInitScanSetting(currentOperation());
    return true;
}

void mfpApplPrefDelegate::mInitOperationSetting(int operationID)
{
    ScanActionInfo& record = mPushScanPref->pushScanInfo[0][operationID];
    const bool save = operationID == 0 || operationID == 1;
    const bool mail = operationID == 2;
    const bool application = operationID == 3;
    const bool withFiles = save || mail || application;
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
        w.nameCombo->addItems(mFileNameArray[operationID]);
        w.nameCombo->setMaxVisibleItems(int(mFileNameArray[operationID].size()));
    } else {
        w.nameCombo->addItem(record.fileName.toString());
    }
    w.nameCombo->setCurrentIndex(0);
    mGetSupportTypes();
    if (mail) {
        const QSignalBlocker block(w.mailLimitPop);
        w.mailLimitPop->setCurrentIndex(record.changeSendFileSize && record.sendMailFileSize >= 0
                                                && record.sendMailFileSize < 3
                                            ? record.sendMailFileSize
                                            : 3);
    }
    if (mail || application)
        fillAppPop(operationID);
    mSetManualSaveMode(record.autoSave == 0);
    checkAutoCorrectSetting(3);
}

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
            launcher->updateMailApplInfo(gMFPGlobal.modelDescription);
            if (const Handle<MailApplEntry>* list = launcher->mailApplH()) {
                const std::vector<MailApplEntry>& entries = list->values();
                for (std::size_t i = 0; i < entries.size() && std::int64_t(i) < launcher->mailApplEntry(); ++i) {
                    w.appPop->addItem(
                        mfpSelectMailApplDlogDelegate::displayName(ObjectTable::shared().string(entries[i].url)));
                    mAppPopIndex.push_back(int(i));
                    if (entries[i].inUse && record.curApplicationID == std::int16_t(i))
                        mCurrentOPAppPopIndex = w.appPop->count() - 1;
                }
            }
        }
        w.appPop->addItem(pushText("IDS_CUSTOM1_MSG_9"));
        mAppPopIndex.push_back(-1);
        if (mCurrentOPAppPopIndex < 0 || record.curApplicationID == -1)
            mCurrentOPAppPopIndex = w.appPop->count() - 1;
    } else {
        for (int i = 0; i < kNumActionApplications && record.applicationList[i] != 0; ++i) {
            const FourCharCode creator = record.applicationList[i];
            QString name;
            if (creator == PushScanTabRules::kOwnCreator) {
                name = QCoreApplication::applicationName();
            } else if (launcher) {
                const std::int32_t purpose = launcher->getPurposeIDFromCreator(creator);
                if (purpose > 0)
                    name = launcher->getLaunchAppl_Code2InstallName(purpose);
            }
            if (name.isEmpty())
                continue;
            w.appPop->addItem(name);
            mAppPopIndex.push_back(i);
            if (record.curApplicationID >= 0 && record.curApplicationID < kNumActionApplications
                && creator == record.applicationList[record.curApplicationID])
                mCurrentOPAppPopIndex = w.appPop->count() - 1;
        }
        if (mCurrentOPAppPopIndex < 0) {
            record.curApplicationID = 0;
            mCurrentOPAppPopIndex = w.appPop->count() > 0 ? 0 : -1;
        }
    }
    w.appPop->setCurrentIndex(mCurrentOPAppPopIndex);
}

void mfpApplPrefDelegate::mAct_OPAppPop(int item)
{
    if (item == mCurrentOPAppPopIndex || item < 0 || std::size_t(item) >= mAppPopIndex.size())
        return;
    ScanActionInfo& record = currentAction();
    const int index = mAppPopIndex[std::size_t(item)];
    const int formatItem = w.formatPop->currentIndex();
    const int kind = formatItem >= 0 && std::size_t(formatItem) < mExtPopList.size() ? mExtPopList[std::size_t(formatItem)]
                                                                                      : 0;
    const ScanTypeInfo& info = record.scanInfo.typeInfo[currentSheetType()];
    const bool mailOperation = currentOperation() == 2;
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
    record.autoSave = autoSave ? 1 : 0;
    checkAutoCorrectSetting(3);
    const ScanTypeInfo& info = record.scanInfo.typeInfo[currentSheetType()];
    if (!mCheckPictLimit(info.sheetSize, info.resolution, w.formatPop->currentIndex()))
        MFP_PictCheck::resetDefaultResolution(*this);
    mSetManualSaveMode(!autoSave);
}

void mfpApplPrefDelegate::mSetManualSaveMode(bool manual)
{
    for (QLabel* label : w.saveLabels)
        setGrey(label, manual);
    w.pushFolderField->setEnabled(!manual);
    for (QWidget* control : {static_cast<QWidget*>(w.nameCombo), static_cast<QWidget*>(w.formatPop),
                             static_cast<QWidget*>(w.pushFolderButton), static_cast<QWidget*>(w.todayCheck)})
        control->setEnabled(!manual);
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
    const QUrl url = stored.toUrl();
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
        folder = url.toLocalFile();
    else if (QFileInfo(QString::fromUtf8(record.folderCStr)).isDir())
        folder = QString::fromUtf8(record.folderCStr);
    else
        folder = mSelectedDir;
    if (record.makeTodayDir)
        folder = mfp_File_MakePathTodaySubDir(0, folder);
    w.pushFolderField->setText(QFontMetrics(w.pushFolderField->font())
                                   .elidedText(folder, Qt::ElideMiddle, std::max(120, w.pushFolderField->width())));
    w.pushFolderField->setToolTip(folder);
}

void mfpApplPrefDelegate::mAct_ReferButton()
{
    ScanActionInfo& record = currentAction();
    FileChooserRequest request;
    request.startFolder = w.pushFolderField->toolTip();
    request.parent = mDialog;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, mDialog))
        return;
    if (!mfp_Util_ValidateFilePathLen(chosen)) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR13_MSG_1"), {}, mDialog, nullptr);
        return;
    }
    record.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(chosen));
    const QByteArray path = chosen.toUtf8();
    std::fill(std::begin(record.folderCStr), std::end(record.folderCStr), '\0');
    std::copy_n(path.constData(), std::min<qsizetype>(path.size(), kActionPathBytes - 1), record.folderCStr);
    showPushFolder();
}

void mfpApplPrefDelegate::mAct_SaveTodayFolderChk(bool checked)
{
    currentAction().makeTodayDir = checked ? 1 : 0;
    showPushFolder();
}

// ---- Save names ----------------------------------------------------------------------------

void mfpApplPrefDelegate::mLoadFileNames()
{
    mFileNameArray = OneClickStoredSettings::pushScanFileNames(PreferenceManager::sharedManager().prefObjectForKey(
        QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)));
}

bool mfpApplPrefDelegate::mCheckSavePath()
{
    const QString name = w.nameCombo->currentText();
    QString key;
    QString filled;
    if (const auto fault = PushScanTabRules::checkSaveName(name)) {
        switch (*fault) {
        case PushScanTabRules::NameFault::Empty:
            key = QStringLiteral("IDS_ERROR9_MSG_9");
            break;
        case PushScanTabRules::NameFault::TooLong:
            key = QStringLiteral("IDS_ERROR9_MSG_8");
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
    w.nameCombo->setFocus();
    return false;
}

void mfpApplPrefDelegate::mSaveFileNames(bool keepList)
{
    const int id = currentOperation();
    const bool listed = id >= 0 && id < OneClickStoredSettings::kNumPushScanNameLists;
    if (listed && !keepList)
        mFileNameArray[id] = withRecentName(mFileNameArray[id], w.nameCombo->currentText());
    if (!PreferenceManager::sharedManager().setPrefObject(OneClickStoredSettings::fileNamesValue(mFileNameArray),
                                                         QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)))
        qCWarning(lcPushTab) << "the push-scan save names could not be stored";
    if (listed)
        currentAction().fileName.assign(mFileNameArray[id].front());
}

// ---- Formats ----------------------------------------------------------------------------------

void mfpApplPrefDelegate::mGetSupportTypes()
{
    ScanActionInfo& record = currentAction();
    const std::int64_t sheetType = currentSheetType();
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const PushScanTabRules::Formats formats = PushScanTabRules::supportFiles(
        record, currentOperation(), sheetType, model && model->isMultipagePushScanEnable() != 0);
    const QSignalBlocker block(w.formatPop);
    w.formatPop->clear();
    mExtPopList.clear();
    mExtPopCode.clear();
    for (const PushScanTabRules::FormatItem& item : formats.items) {
        w.formatPop->addItem(formatTitle(item.kind, sheetType));
        mExtPopList.push_back(item.kind);
        mExtPopCode.push_back(item.codeIndex);
    }
    w.formatPop->setCurrentIndex(formats.current);
    if (formats.current >= 0) {
        const int kind = mExtPopList[std::size_t(formats.current)];
        const bool limit = kind != 2 && kind != 3;
        setGrey(w.saveLabels[4], !limit);
        w.mailLimitPop->setEnabled(limit);
    }
    afterSaveTypeSelected();
}

void mfpApplPrefDelegate::afterSaveTypeSelected()
{
    if (!currentOperationIndexValid() || !currentAction().autoSave)
        return;
    setGrey(w.saveLabels[3], false);
    w.formatPop->setEnabled(true);
    const FourCharCode code = PushScanTabRules::currentFormatCode(currentAction(), currentSheetType());
    const auto mailLimit = [this](bool on) {
        setGrey(w.saveLabels[4], !on);
        w.mailLimitPop->setEnabled(on);
    };
    if (code == fourcc("AUTO")) {
        w.formatOptionsButton->setEnabled(true);
    } else if (code == fourcc("FIRM")) {
        setGrey(w.saveLabels[3], true);
        w.formatPop->setEnabled(false);
        w.formatOptionsButton->setEnabled(true);
        mailLimit(false);
    } else if (code == fourcc("PDF ") || code == fourcc("PDFM")) {
        mailLimit(false);
        w.formatOptionsButton->setEnabled(true);
    } else if (code == fourcc("JPEG")) {
        mailLimit(true);
        // JPEG quality is fixed while the printer sends compressed pages.
        w.formatOptionsButton->setEnabled(!highSpeedOn());
    } else {
        mailLimit(true);
        w.formatOptionsButton->setEnabled(false);
    }
}

void mfpApplPrefDelegate::mAct_OPChangeSetting()
{
    ScanActionInfo& record = currentAction();
    const FourCharCode code = PushScanTabRules::currentFormatCode(record, currentSheetType());
    const int item = w.formatPop->currentIndex();
    const int kind = item >= 0 && std::size_t(item) < mExtPopList.size() ? mExtPopList[std::size_t(item)] : -1;
    if (code == fourcc("FIRM") || kind == 5) {
        MFPAutoSaveSettingDlog_forPushScan& dialog = MFPAutoSaveSettingDlog_forPushScan::shared();
        dialog.setDlgMode(code != fourcc("FIRM"));
        dialog.initDialog(&record, highSpeedOn());
        if (dialog.mStartDlog(mDialog) == 1)
            checkAutoCorrectSetting(4);
    } else if (kind >= 2 && kind <= 4) {
        mfpPDFSettingDlogDelegate& pdf = mfpPDFSettingDlogDelegate::shared();
        pdf.mSetNewOption(record.pdfQuality, record.pdfCorrection, true);
        if (pdf.mStartDlog(mDialog, record.pdfSearchable != 0, record.pdfRegCode) == 1) {
            record.pdfRegCode = std::int16_t(pdf.mGetPDFRegCode());
            record.pdfQuality = std::int16_t(pdf.mGetCompressType());
            record.pdfSearchable = pdf.mGetSearchable() ? 1 : 0;
            record.pdfCorrection = std::int16_t((pdf.mGetTiltCorrect() ? 2 : 0) + (pdf.mGetRotate() ? 4 : 0));
        }
    } else if (kind == 0) {
        mfpJPEGSettingDlogDelegate& jpeg = mfpJPEGSettingDlogDelegate::shared();
        if (jpeg.mStartDlog(mDialog, record.jpegQuality) == 1)
            record.jpegQuality = std::int16_t(jpeg.mGetQuality());
    }
}

// ---- Checks -------------------------------------------------------------------------------

bool mfpApplPrefDelegate::mCheckPictLimit(std::int64_t size, std::int64_t resolution, int formatItem) const
{
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
    const bool pict = formatItem >= 0 && std::size_t(formatItem) < mExtPopList.size()
        && mExtPopList[std::size_t(formatItem)] == 7;
    if (!record.autoSave || !pict)
        return true;
    const std::int64_t sheetType = currentSheetType();
    const ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
    const bool film = isFilmSheet(sheetType) || currentOperation() == PushScanTabRules::kFilmOperation;
    const bool allowed = film
        ? resolution <= 4799
        : mfp_Util_AvailableToSelectPictWithFeederAndDetect(size, resolution, info.feederDirection,
                                                            info.directionDetection);
    if (!allowed)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR13_MSG_2"), {}, mDialog, nullptr);
    return allowed;
}

bool mfpApplPrefDelegate::chkLinkJpeg(int applicationIndex, int kind) const
{
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
    if (kind == 0 || applicationIndex < 0 || applicationIndex >= kNumActionApplications
        || record.applicationList[applicationIndex] != PushScanTabRules::kJpegOnlyCreator)
        return true;
    AlertService::shared().beep();
    const QString name = jpegOnlyApplicationName();
    mfp_Alert_StdOkAlert_Filled(0, QStringLiteral("IDS_ERROR9_MSG_4"),
                                LocalizedString(QStringLiteral("IDS_ERROR9_MSG_4")).arg(name), nullptr);
    return false;
}

bool mfpApplPrefDelegate::chkAppLink(int applicationIndex, std::int64_t size) const
{
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
    const std::int64_t sheetType = currentSheetType();
    if (applicationIndex < 0 || applicationIndex >= kNumActionApplications
        || record.applicationList[applicationIndex] != PushScanTabRules::kJpegOnlyCreator
        || (size != 0 && sheetType != 5 && sheetType != 6))
        return true;
    AlertService::shared().beep();
    const QString name = jpegOnlyApplicationName();
    return mfpMessageDlgDelegate::sharedMessageDlg().mStart(
               nullptr, LocalizedString(QStringLiteral("IDS_ERROR12_MSG_8")).arg(name, name),
               pushText("IDS_READ1_MSG_41"), pushText("IDS_READ1_MSG_42"), nullptr, nullptr)
        == 1;
}

// ---- Pop-ups -------------------------------------------------------------------------------

void mfpApplPrefDelegate::mAct_SettingPopup(int tag, int item)
{
    ScanActionInfo& record = currentAction();
    const std::int64_t sheetType = currentSheetType();
    ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
    switch (tag) {
    case 1: {
        if (isFilmSheet(sheetType)) {
            record.scanInfo.filmType = item;
            record.scanInfo.sheetType = 2 + std::clamp(item, 0, 2);
            mSetResPop(record.scanInfo.sheetType);
            mGetSupportTypes();
            checkFilmPictLimit();
            return;
        }
        if (item < 0 || std::size_t(item) >= mSizePopList.size())
            return;
        const int size = mSizePopList[std::size_t(item)];
        if (!mCheckPictLimit(size, info.resolution, w.formatPop->currentIndex())
            || !chkAppLink(record.curApplicationID, size)) {
            const QSignalBlocker block(w.sizePop);
            w.sizePop->setCurrentIndex(mScanSizePopCurrent);
            return;
        }
        if (size == kCustomSizeCode) {
            {
                const QSignalBlocker block(w.sizePop);
                w.sizePop->setCurrentIndex(item);
            }
            if (!customSizeWindow())
                return;
        }
        if (numShadowsAbove1(info) && size != 0 && size != 1)
            info.shadow &= 1;
        else if (size == 0 || size == 1)
            info.shadow |= 2;
        mScanSizePopCurrent = item;
        (info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize) = size;
        return;
    }
    case 2: {
        if (item < 0 || std::size_t(item) >= mRezPopList.size())
            return;
        const int resolution = mRezPopList[std::size_t(item)];
        const std::int64_t size = info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize;
        if (!mCheckPictLimit(size, resolution, w.formatPop->currentIndex())) {
            const QSignalBlocker block(w.resPop);
            w.resPop->setCurrentIndex(mScanResPopCurrent);
            return;
        }
        mScanResPopCurrent = item;
        info.resolution = resolution;
        return;
    }
    case 3: {
        if (item < 0 || std::size_t(item) >= mExtPopList.size())
            return;
        const std::int64_t size = info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize;
        if (!mCheckPictLimit(size, info.resolution, item)
            || !chkLinkJpeg(record.curApplicationID, mExtPopList[std::size_t(item)])) {
            mGetSupportTypes();
            return;
        }
        // The item stands for the code that made it: 'AUTO' and 'FIRM'
        // share a title on type 7.
        PushScanTabRules::formatIndexField(record, sheetType) = std::int16_t(mExtPopCode[std::size_t(item)]);
        if (mExtPopList[std::size_t(item)] == 5)
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_AUTO_MSG_1"), {}, mDialog, nullptr);
        afterSaveTypeSelected();
        if (sheetType == 7)
            checkAutoCorrectSetting(4);
        return;
    }
    case 4:
        record.changeSendFileSize = item != 3 ? 1 : 0;
        record.sendMailFileSize = std::int16_t(item);
        return;
    default:
        return;
    }
}

bool mfpApplPrefDelegate::numShadowsAbove1(const ScanTypeInfo& info)
{
    return info.numShadows > 1;
}

void mfpApplPrefDelegate::mSetSizePop(std::int64_t sheetType)
{
    ScanActionInfo& record = currentAction();
    ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
    const QSignalBlocker block(w.sizePop);
    w.sizePop->clear();
    mSizePopList.clear();
    mScanSizePopCurrent = -1;
    if (sheetType == 7) {
        w.sizePop->addItem(pushText("IDS_KEEP1_MSG_23"));
        w.sizePop->setEnabled(false);
        setGrey(w.sizeCaption, true);
        w.sizePop->setToolTip(pushText("IDS_TESRX_MSG_81"));
        return;
    }
    w.sizePop->setEnabled(true);
    setGrey(w.sizeCaption, false);
    if (isFilmSheet(sheetType)) {
        w.sizePop->setToolTip(pushText("IDS_READ2_MSG_8"));
        for (const char* key : {"IDS_ONECLICK_DLG_MSG_20", "IDS_ONECLICK_DLG_MSG_18", "IDS_ONECLICK_DLG_MSG_19"})
            w.sizePop->addItem(pushText(key));
        const int film = int(std::clamp<std::int64_t>(record.scanInfo.filmType, 0, 2));
        w.sizePop->setCurrentIndex(film);
        record.scanInfo.sheetType = 2 + film;
        return;
    }
    w.sizePop->setToolTip(pushText("IDS_TESRX_MSG_81"));
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model)
        return;
    std::array<std::int32_t, 32> buffer {};
    std::int32_t standard = 0;
    const int count = info.nowADFAuto
        ? model->getSizeList_ADFAuto(0, kPCIT, std::int32_t(sheetType), buffer, &standard, -1)
        : model->getSizeList(0, kPCIT, std::int32_t(sheetType), buffer, &standard, -1);
    const std::int64_t current = info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize;
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        const int code = buffer[std::size_t(i)];
        if (code == 0 && currentOperation() == 1)
            continue;
        QString title;
        if (code == kCustomSizeCode)
            title = mfp_Util_MakeCustomScanSizeTitle(info.sheetSizeCustom, info.customScanSize_filler);
        else if (const QString key = PushScanTabRules::sizeTitleKey(code); !key.isEmpty())
            title = LocalizedString(key);
        if (title.isEmpty())
            continue;   // a code without a title gets no item
        w.sizePop->addItem(title);
        mSizePopList.push_back(code);
        if (code == current)
            mScanSizePopCurrent = w.sizePop->count() - 1;
    }
    w.sizePop->setCurrentIndex(mScanSizePopCurrent);
    // With no size left to offer the pop-up would open empty.
    if (current == 25 || w.sizePop->count() == 0) {
        w.sizePop->setEnabled(false);
        setGrey(w.sizeCaption, true);
    }
}

void mfpApplPrefDelegate::mSetResPop(std::int64_t sheetType)
{
    ScanTypeInfo& info = currentAction().scanInfo.typeInfo[sheetType];
    const QSignalBlocker block(w.resPop);
    if (sheetType == 7) {
        w.resPop->clear();
        mRezPopList.clear();
        w.resPop->addItem(pushText("IDS_KEEP1_MSG_23"));
        w.resPop->setEnabled(false);
        return;
    }
    w.resPop->setEnabled(true);
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model)
        return;
    std::array<std::int32_t, 24> buffer {};
    std::int32_t standard = 0;
    const FourCharCode signature = highSpeedOn() ? kPHIT : kPCIT;
    const int count = model->getResolusionList(0, signature, std::int32_t(sheetType), buffer, &standard, -1);
    if (count <= 0)
        return;   // the previous items stay
    w.resPop->clear();
    mRezPopList.clear();
    mScanResPopCurrent = -1;
    w.resPop->setToolTip(pushText("IDS_TESRX_MSG_82"));
    int standardItem = -1;
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        const int value = buffer[std::size_t(i)];
        w.resPop->addItem(value == -1 ? pushText("IDS_KEEP6_MSG_1")
                                      : LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(value));
        mRezPopList.push_back(value);
        if (value == info.resolution)
            mScanResPopCurrent = i;
        if (value == standard)
            standardItem = i;
    }
    if (mScanResPopCurrent < 0 && standardItem >= 0) {
        mScanResPopCurrent = standardItem;
        info.resolution = standard;
    }
    w.resPop->setCurrentIndex(mScanResPopCurrent);
    if (info.resolution == -1)
        w.resPop->setEnabled(false);
}

// ---- Scan settings ----------------------------------------------------------------------

void mfpApplPrefDelegate::mInitScanSetting(int operationID)
{
    const QSignalBlocker block(w.scanTypePop);
    w.scanTypePop->clear();
    mKindPopIndex2ScanType.clear();
    mCurrentSCPopIndex = -1;
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const std::int64_t sheetType = currentSheetType();
    if (operationID == PushScanTabRules::kFilmOperation) {
        // The film operation's items stand for its sheet types 0 to 4, as
        // the film dialog numbers them (automatic first).
        w.scanTypeCaption->setText(pushText("IDS_SET1_MSG_36"));
        w.resCaption->setText(pushText("IDS_SET1_MSG_37"));
        w.sizeCaption->setText(pushText("IDS_SET1_MSG_27"));
        static const char* const filmKeys[] = {"IDS_FILM1_MSG_4", "IDS_FILM1_MSG_5", "IDS_FILM1_MSG_51",
                                               "IDS_FILM1_MSG_50", "IDS_FILM1_MSG_52"};
        for (int type = 0; type < int(std::size(filmKeys)); ++type) {
            w.scanTypePop->addItem(pushText(filmKeys[type]));
            mKindPopIndex2ScanType.push_back(type);
            if (type == sheetType)
                mCurrentSCPopIndex = type;
        }
        w.scanTypePop->setCurrentIndex(mCurrentSCPopIndex);
        w.scanSettingsButton->setEnabled(mCurrentSCPopIndex >= 0);
        w.sizePop->hide();
        w.sizeCaption->hide();
        mSetResPop(sheetType);
        return;
    }
    w.scanTypeCaption->setText(pushText("IDS_READ1_MSG_2"));
    w.resCaption->setText(pushText("IDS_SET1_MSG_28"));
    w.sizePop->show();
    w.sizeCaption->show();
    std::array<std::int32_t, 16> buffer {};
    std::int32_t standard = 0;
    int count = 0;
    if (model) {
        count = operationID >= 4 && operationID <= 11
            ? model->getTypeListForADFPushScan(operationID, kPCIT, buffer, &standard)
            : model->getTypeList(0, kPCIT, buffer, &standard);
    }
    bool filmListed = false;
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        const int type = buffer[std::size_t(i)];
        QString title;
        if (type == 0) {
            title = pushText("IDS_ONECLICK_DLG_MSG_15");
        } else if (type == 1 && operationID != 1) {
            title = pushText("IDS_ONECLICK_DLG_MSG_13");
        } else if (isFilmSheet(type) && operationID != 1 && !filmListed) {
            title = pushText("IDS_PREFERNCE_MSG_16");
            filmListed = true;
        } else if (type == 5) {
            const bool automatic = model->isADFAutoAvailable(operationID >= 4 && operationID <= 11 ? 1 : 0, kPCIT);
            title = automatic ? pushText("IDS_PREFERNCE_MSG_19") : pushText("IDS_PREFERNCE_MSG_21");
        } else if (type == 6) {
            title = pushText("IDS_PREFERNCE_MSG_20");
        } else if (type == 7 && operationID == 0) {
            title = pushText("IDS_ONECLICK_MSG_69");
        }
        if (title.isEmpty())
            continue;
        w.scanTypePop->addItem(title);
        mKindPopIndex2ScanType.push_back(type);
        if (type == sheetType || (isFilmSheet(type) && isFilmSheet(sheetType)))
            mCurrentSCPopIndex = w.scanTypePop->count() - 1;
    }
    w.scanTypePop->setCurrentIndex(mCurrentSCPopIndex);
    w.scanSettingsButton->setEnabled(mCurrentSCPopIndex >= 0);
    w.sizeCaption->setText(isFilmSheet(sheetType) ? pushText("IDS_SET1_MSG_27") : pushText("IDS_SET1_MSG_29"));
    mSetResPop(sheetType);
    mSetSizePop(sheetType);
}

void mfpApplPrefDelegate::mAct_SCTypePop(int item)
{
    const int operationID = currentOperation();
    if (item == mCurrentSCPopIndex || item < 0 || std::size_t(item) >= mKindPopIndex2ScanType.size())
        return;
    ScanActionInfo& record = currentAction();
    if (operationID == PushScanTabRules::kFilmOperation) {
        record.scanInfo.sheetType = mKindPopIndex2ScanType[std::size_t(item)];
        mCurrentSCPopIndex = item;
        mSetResPop(record.scanInfo.sheetType);
        mGetSupportTypes();
        checkFilmPictLimit();
        return;
    }
    const std::int64_t before = record.scanInfo.sheetType;
    std::int64_t type = mKindPopIndex2ScanType[std::size_t(item)];
    if (isFilmSheet(type))
        type = 2 + std::clamp<std::int64_t>(record.scanInfo.filmType, 0, 2);
    record.scanInfo.sheetType = type;
    mSetResPop(type);
    mSetSizePop(type);
    mGetSupportTypes();
    ScanTypeInfo& info = record.scanInfo.typeInfo[type];
    const int formatItem = w.formatPop->currentIndex();
    if (type != 7) {
        if (isFilmSheet(type))
            checkFilmPictLimit();
        else if (!mCheckPictLimit(info.sheetSize, info.resolution, formatItem))
            MFP_PictCheck::resetDefaultResolution(*this);
    }
    const int kind = formatItem >= 0 && std::size_t(formatItem) < mExtPopList.size() ? mExtPopList[std::size_t(formatItem)]
                                                                                      : 0;
    // The operation's settings are shown again for the new type; the name
    // the user is typing stays, as it would on any other control.
    const QString typedName = w.nameCombo->currentText();
    if (!chkLinkJpeg(record.curApplicationID, kind) || !chkAppLink(record.curApplicationID, info.sheetSize))
        record.scanInfo.sheetType = before;
    else if (highSpeedOn())
        revalidateForHighSpeed();
    mInitScanSetting(operationID);
    mInitOperationSetting(operationID);
    w.nameCombo->setEditText(typedName);
}

void mfpApplPrefDelegate::mAct_SCChangeSetting()
{
    ScanActionInfo& record = currentAction();
    const std::int64_t sheetType = currentSheetType();
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const int item = w.formatPop->currentIndex();
    const bool pict = record.autoSave && item >= 0 && std::size_t(item) < mExtPopList.size()
        && mExtPopList[std::size_t(item)] == 7;
    const bool highSpeed = highSpeedOn();
    int result = 0;
    const bool film = isFilmSheet(sheetType) || currentOperation() == PushScanTabRules::kFilmOperation;
    if (!film && (sheetType == 0 || sheetType == 7) && model && model->queryAvaliableForScan(1)) {
        mfpScanDlog_PushScanADFDelegate& dialog = mfpScanDlog_PushScanADFDelegate::getCurrentObject();
        dialog.mSetHiSpeed(highSpeed);
        dialog.mSetPictLimit(highSpeed && pict);
        result = dialog.mStart(0, &record.scanInfo, kPCIT, false, currentOperation());
    } else if (film) {
        mfpScanDlog_FILMDelegate& dialog = mfpScanDlog_FILMDelegate::shared();
        dialog.mSetPictLimit(pict);
        dialog.mSetFromPushScan(true);
        result = dialog.mStart(0, &record.scanInfo, kPCIT, false);
    } else {
        mfpScanDlogDelegate& dialog = mfpScanDlogDelegate::shared();
        dialog.mSetHiSpeed(highSpeed);
        dialog.mSetPictLimit(highSpeed && pict);
        dialog.mSetPushscanMode(currentOperation());
        const int application = record.curApplicationID;
        if (currentOperation() == 3 && application >= 0 && application < kNumActionApplications
            && record.applicationList[application] == PushScanTabRules::kJpegOnlyCreator) {
            result = dialog.mStartForPushScan(0, &record.scanInfo, kPCIT, true);
        } else {
            dialog.mSetShowPhotoType(currentOperation() == 1);
            result = dialog.mStart(0, &record.scanInfo, kPCIT, false);
        }
    }
    if (result == 1) {
        if (sheetType == 7 && (record.scanInfo.typeInfo[7].autoColorCorrect & 3) == 1)
            checkAutoCorrectSetting(3);
        mInitScanSetting(currentOperation());
    }
}

void mfpApplPrefDelegate::resetScanTypes()
{
    if (const ModelDescription* model = gMFPGlobal.modelDescription; model && mPushScanPref)
        PushScanTabRules::resetSheetTypes(*mPushScanPref, *model);
}

void mfpApplPrefDelegate::revalidateForHighSpeed()
{
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model || !currentOperationIndexValid() || !currentAction().enable)
        return;
    PushScanTabRules::settleForHighSpeed(*mPushScanPref, *model, currentSheetType(),
                                         w.highSpeedCheck->isChecked() ? kPHIT : kPCIT);
    mSetSizePop(currentSheetType());
    mSetResPop(currentSheetType());
}

void mfpApplPrefDelegate::checkFilmPictLimit()
{
    const ScanTypeInfo& info = currentAction().scanInfo.typeInfo[currentSheetType()];
    if (!mCheckPictLimit(info.sheetSize, info.resolution, w.formatPop->currentIndex()))
        MFP_PictCheck::resetDefaultResolution(*this);
}

// ---- The shared resolution reset ---------------------------------------------------------

std::int32_t mfpApplPrefDelegate::getSheetTypeForResetRes()
{
    return std::int32_t(currentSheetType());
}

std::int32_t mfpApplPrefDelegate::getSheetSizeForResetRes()
{
    return std::int32_t(currentAction().scanInfo.typeInfo[currentSheetType()].sheetSize);
}

std::int32_t mfpApplPrefDelegate::getFeederTypeForResetRes()
{
    return std::int32_t(currentAction().scanInfo.typeInfo[currentSheetType()].feederDirection);
}

std::int32_t mfpApplPrefDelegate::getDetectFlagForResetRes()
{
    return currentAction().scanInfo.typeInfo[currentSheetType()].directionDetection & 1;
}

void mfpApplPrefDelegate::selectNewResolution(bool preferLarge)
{
    const std::int64_t sheetType = currentSheetType();
    const bool film = isFilmSheet(sheetType) || currentOperation() == PushScanTabRules::kFilmOperation;
    currentAction().scanInfo.typeInfo[sheetType].resolution = film ? 1200 : preferLarge ? 150 : 300;
    mSetResPop(sheetType);
}

// ---- Automatic colour correction ------------------------------------------------------------

void mfpApplPrefDelegate::checkAutoCorrectSetting(int mode)
{
    if (!mPushScanPref || !currentOperationIndexValid())
        return;
    ScanActionInfo& record = currentAction();
    if (!record.autoSave)
        return;
    const std::int64_t sheetType = currentSheetType();
    // Bit 1 only marks a fixed value: the correction is on when the low
    // two bits read 1.
    const auto correcting = [&record](std::int64_t type) {
        return (record.scanInfo.typeInfo[type].autoColorCorrect & 3) == 1;
    };
    if (!correcting(sheetType) && !(record.scanInfo.typeInfo[7].enable && correcting(7)))
        return;
    const FourCharCode code = PushScanTabRules::currentFormatCode(record, sheetType);
    if (code == fourcc("JPEG"))
        return;
    const auto plain = [](std::int16_t id) { return id == 0 || id == 2; };
    if ((code == fourcc("AUTO") || code == fourcc("FIRM")) && plain(record.curAutoSaveID_Pict)
        && plain(record.curAutoSaveID_Text))
        return;
    MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
    caution.setMode(mode);
    caution.openDialog(mDialog);
    if (mode == 4)
        record.scanInfo.typeInfo[sheetType].autoColorCorrect &= std::uint8_t(~1u);
    else if (mode == 3)
        resetSaveType();
}

void mfpApplPrefDelegate::resetSaveType()
{
    ScanActionInfo& record = currentAction();
    for (std::size_t item = 0; item < mExtPopList.size() && item < 6; ++item) {
        if (mExtPopList[item] != 5 && mExtPopList[item] != 6)
            continue;
        {
            const QSignalBlocker block(w.formatPop);
            w.formatPop->setCurrentIndex(int(item));
        }
        PushScanTabRules::formatIndexField(record, currentSheetType()) = std::int16_t(mExtPopCode[item]);
        break;
    }
    record.curAutoSaveID_Pict = 0;
    record.curAutoSaveID_Text = 2;
    afterSaveTypeSelected();
    w.formatOptionsButton->setEnabled(true);
}

// ---- Custom scan area ----------------------------------------------------------------------

bool mfpApplPrefDelegate::customSizeWindow()
{
    ScanTypeInfo& info = currentAction().scanInfo.typeInfo[currentSheetType()];
    mfpScanSizeDlogDelegate& sheet = mfpScanSizeDlogDelegate::shared();
    sheet.setParentView(nullptr);
    if (sheet.mStartDlogR(mDialog, info.customScanSize_filler, &info.sheetSizeCustom, info.customScanSize_MaxWidth,
                          info.customScanSize_MaxHeight, info.customScanSize_MiniWidth,
                          info.customScanSize_MiniHeight)
        != 1) {
        const QSignalBlocker block(w.sizePop);
        w.sizePop->setCurrentIndex(mScanSizePopCurrent);
        return false;
    }
    sheet.mGetScanSize(&info.sheetSizeCustom);
    info.customScanSize_filler = sheet.mGetScanSizeIsInch() ? 1 : 0;
    if (const int item = w.sizePop->currentIndex(); item >= 0)
        w.sizePop->setItemText(item, mfp_Util_MakeCustomScanSizeTitle(info.sheetSizeCustom, info.customScanSize_filler));
    return true;
}
