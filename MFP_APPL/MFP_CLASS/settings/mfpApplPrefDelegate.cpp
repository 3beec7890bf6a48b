#include "mfpApplPrefDelegate.h"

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

QString prefText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

Str255 prefStr255(const QString& text)
{
    Str255 value;
    value.assign(text);
    return value;
}

const QString kHighSpeedPrinterKey = QStringLiteral("printerName");
const QString kCurItemKey = QStringLiteral("curItem");
const QString kNumItemsKey = QStringLiteral("numItems");

} // namespace

int mfpApplPrefDelegate::changePrinter = 0;

namespace {

Wiring<mfpApplPrefDelegate> applPrefWiring;

} // namespace

void mfpApplPrefDelegate::setWiring(std::function<void(mfpApplPrefDelegate&)> wiring)
{
    applPrefWiring.set(std::move(wiring), registered());
}

mfpApplPrefDelegate::mfpApplPrefDelegate()
{
    applPrefWiring.wire(*this);
}

mfpApplPrefDelegate::~mfpApplPrefDelegate()
{
    mMailSheet.reset();
    delete mDialog.data();
}

void mfpApplPrefDelegate::buildDialog()
{
    mDialog = new QDialog;
    mDialog->setObjectName(QStringLiteral("ApplPrefDialog"));
    mDialog->setWindowTitle(prefText("IDS_SUB_MSG_3"));
    auto* layout = new QVBoxLayout(mDialog);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(prefText("IDS_SET1_MSG_3"), mDialog));
    w.printerPop = new QComboBox(mDialog);
    w.printerPop->setToolTip(prefText("IDS_SET2_MSG_1"));
    w.printerText = new QLabel(mDialog);
    printerRow->addWidget(w.printerPop, 1);
    printerRow->addWidget(w.printerText, 1);
    layout->addLayout(printerRow);
    w.tabs = new QTabWidget(mDialog);
    w.tabs->addTab(buildGeneralTab(), prefText("IDS_SET1_MSG_2"));
    w.pushTab = buildPushScanTab();
    layout->addWidget(w.tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(prefText("IDS_SET1_MSG_13"), mDialog);
    auto* okButton = new QPushButton(prefText("IDS_SET1_MSG_14"), mDialog);
    okButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);

    QObject::connect(w.folderButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectFolder(); });
    QObject::connect(w.tempFolderButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectTempFolder(); });
    QObject::connect(w.ocrLanguageButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectLanguage(); });
    QObject::connect(w.scannerSelectorButton, &QPushButton::clicked, mDialog, [this] { mAct_LaunchScannerSelector(); });
    QObject::connect(w.printerPop, &QComboBox::activated, mDialog, [this](int item) { mAct_PrinterPop(item); });
    QObject::connect(w.highSpeedCheck, &QCheckBox::clicked, mDialog, [this](bool on) { mAct_HiSpeedNetworkChk(on); });
    QObject::connect(w.mailListButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectMailAppl(); });
    QObject::connect(w.mailerPop, &QComboBox::activated, mDialog, [this](int item) { selectMailItem(item); });
    QObject::connect(w.tabs, &QTabWidget::currentChanged, mDialog, [this](int index) {
        if (mCountTabs)
            countTab(index);
    });
    QObject::connect(okButton, &QPushButton::clicked, mDialog, [this] { ok(); });
    QObject::connect(cancelButton, &QPushButton::clicked, mDialog, [this] { cancel(); });
}

QWidget* mfpApplPrefDelegate::buildGeneralTab()
{
    auto* general = new QWidget(w.tabs);
    auto* grid = new QGridLayout(general);
    grid->addWidget(new QLabel(prefText("IDS_SET1_MSG_4"), general), 0, 0);
    w.folderLabel = new QLabel(general);
    w.folderLabel->setObjectName(QStringLiteral("autoSaveFolder"));
    w.folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    w.folderLabel->setMinimumWidth(280);
    grid->addWidget(w.folderLabel, 0, 1);
    w.folderButton = new QPushButton(prefText("IDS_SET1_MSG_5"), general);
    w.folderButton->setObjectName(QStringLiteral("chooseFolder"));
    w.folderButton->setToolTip(prefText("IDS_SET2_MSG_2"));
    grid->addWidget(w.folderButton, 0, 2);
    grid->addWidget(new QLabel(prefText("IDS_PREFERNCE_MSG_1"), general), 1, 0);
    w.tempFolderLabel = new QLabel(general);
    w.tempFolderLabel->setObjectName(QStringLiteral("tempFolder"));
    w.tempFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(w.tempFolderLabel, 1, 1);
    w.tempFolderButton = new QPushButton(prefText("IDS_SET1_MSG_5"), general);
    w.tempFolderButton->setObjectName(QStringLiteral("chooseTempFolder"));
    w.tempFolderButton->setToolTip(prefText("IDS_TESRX_MSG_62"));
    grid->addWidget(w.tempFolderButton, 1, 2);

    // The application rows keep fixed places; a missing row moves the rows
    // below it up by kApplRowShift.
    auto* frame = new QGroupBox(prefText("IDS_SET1_MSG_6"), general);
    w.applFrame = frame;
    static const char* const titles[] = {"IDS_SET1_MSG_7",  "IDS_SET1_MSG_8",  "IDS_SET1_MSG_9",  "IDS_SET1_MSG_10",
                                         "IDS_SET1_MSG_11", "IDS_SET1_MSG_12", "IDS_SET1_MSG_120"};
    for (std::size_t row = 0; row < w.applTitles.size(); ++row) {
        w.applTitles[row] = new QLabel(prefText(titles[row]), frame);
        w.applValues[row] = new QLabel(frame);
        w.applTitles[row]->setGeometry(12, 24 + int(row) * kApplRowShift, 170, 20);
        w.applValues[row]->setGeometry(186, 24 + int(row) * kApplRowShift, 240, 20);
    }
    w.mailerPop = new QComboBox(frame);
    w.mailerPop->setToolTip(prefText("IDS_SET2_MSG_3"));
    w.mailerPop->setGeometry(186, 22 + 5 * kApplRowShift, 200, 24);
    mHideObject(w.applValues[5]);
    w.mailListButton = new QPushButton(prefText("IDS_MAIL_ADD_2"), frame);
    w.mailListButton->setToolTip(prefText("IDS_TESRX_MSG_97"));
    w.mailListButton->setGeometry(392, 22 + 5 * kApplRowShift, 120, 24);
    w.ocrLanguageButton = new QPushButton(prefText("IDS_PREFERNCE_MSG_23"), frame);
    w.ocrLanguageButton->setToolTip(prefText("IDS_PREFERNCE_MSG_27"));
    w.ocrLanguageButton->setGeometry(392, 22 + 4 * kApplRowShift, 120, 24);
    frame->setMinimumSize(530, 30 + 7 * kApplRowShift);
    grid->addWidget(frame, 2, 0, 1, 3);

    w.highSpeedCheck = new QCheckBox(prefText("IDS_PREFERNCE_MSG_3"), general);
    w.highSpeedCheck->setToolTip(prefText("IDS_TESRX_MSG_56"));
    grid->addWidget(w.highSpeedCheck, 3, 0, 1, 2);
    w.scannerSelectorButton = new QPushButton(prefText("IDS_SET1_MSG_300"), general);
    grid->addWidget(w.scannerSelectorButton, 3, 2);
    grid->setRowStretch(4, 1);
    return general;
}

void mfpApplPrefDelegate::countTab(int index) const
{
    MFPPCInfoManager::cuntUPPCInfo(index == 1 ? QStringLiteral("ScannerButtonSetting-tab") : QStringLiteral("General-tab"),
                                   1);
}

bool mfpApplPrefDelegate::mInitDialog(const QString& autoSaveFolder)
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("Preferences"), 1);
    mCountTabs = false;
    changePrinter = 0;
    mSelectedDir = autoSaveFolder;
    if (!mDialog)
        buildDialog();
    mPrinterChangedHere = false;
    mStoredNamesAtOpening = PreferenceManager::sharedManager().prefObjectForKey(
        QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey));
    mHighSpeedTransferInfoList.clear();
    mCurHighSpeed = -1;
    mSimpleOCRLanguageList.clear();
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
    if (mPushScanPref->pushScanEnable[0] == 1)
        mInitPushButtonSettingTab();
    // The tab shown at opening counts as chosen.
    w.tabs->setCurrentIndex(w.tabs->count() > 1 ? 1 : 0);
    countTab(w.tabs->currentIndex());
    mCountTabs = true;
    return true;
}

int mfpApplPrefDelegate::highSpeedEntry(const QString& printerName)
{
    const Str255 wanted = prefStr255(printerName);
    for (int i = 0; i < mHighSpeedTransferInfoList.size(); ++i) {
        if (prefStr255(mHighSpeedTransferInfoList[i].value(kHighSpeedPrinterKey).toString()) == wanted)
            return i;
    }
    const std::optional<QVariantMap> info = CoreAccess::current().mGetJHSTInfoByPrinterName(printerName);
    if (!info)
        return -1;
    QVariantMap entry = *info;
    entry.insert(kHighSpeedPrinterKey, printerName);
    mHighSpeedTransferInfoList.append(entry);
    return int(mHighSpeedTransferInfoList.size()) - 1;
}

void mfpApplPrefDelegate::fillHighSpeed()
{
    mCurHighSpeed = highSpeedEntry(gMFPGlobal.printerName);
    mHighSpeedPrinter = mCurHighSpeed >= 0 ? gMFPGlobal.printerName : QString();
    const QVariantMap info = mCurHighSpeed >= 0 ? mHighSpeedTransferInfoList[mCurHighSpeed] : QVariantMap();
    const bool offered = info.value(kNumItemsKey).toInt() >= 1;
    w.highSpeedCheck->setVisible(offered);
    w.highSpeedCheck->setChecked(offered && info.value(kCurItemKey).toBool());
}

// The box's state goes into the dictionary of the printer it shows; a
// hidden box counts as off.
void mfpApplPrefDelegate::keepHighSpeedState()
{
    if (mCurHighSpeed >= 0)
        mHighSpeedTransferInfoList[mCurHighSpeed].insert(
            kCurItemKey, isObjectShown(w.highSpeedCheck) && w.highSpeedCheck->isChecked());
}

bool mfpApplPrefDelegate::highSpeedOn() const
{
    if (mCurHighSpeed < 0)
        return false;
    const QVariantMap& info = mHighSpeedTransferInfoList[mCurHighSpeed];
    return info.value(kNumItemsKey).toInt() > 0 && w.highSpeedCheck->isChecked();
}

void mfpApplPrefDelegate::mAct_HiSpeedNetworkChk(bool on)
{
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("Compress"), 1);
    if (on && !mfp_Alert_StdOkCancelAlert_ResStr(0, QStringLiteral("IDS_PREFERNCE_MSG_24"), {}, mDialog)) {
        w.highSpeedCheck->setChecked(false);
        return;
    }
    mCurHighSpeed = highSpeedEntry(gMFPGlobal.printerName);
    if (mCurHighSpeed >= 0 && mHighSpeedTransferInfoList[mCurHighSpeed].value(kNumItemsKey).toInt() > 0)
        mHighSpeedTransferInfoList[mCurHighSpeed].insert(kCurItemKey, on);
    if (mPushScanPref && mPushScanPref->pushScanEnable[0] == 1 && currentOperationIndexValid()) {
        revalidateForHighSpeed();
        afterSaveTypeSelected();
    }
}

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
    QVariantMap& info = mSimpleOCRLanguageList[entry];
    MFPLanguageSelectDlog& dialog = MFPLanguageSelectDlog::shared();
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
    if (selector.isEmpty() || mfp_Util_OpenSelectionByFinder_FSRef(selector) != kNoErr)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR7_MSG_2"), {}, nullptr, nullptr);
}

// ---- Application rows ----------------------------------------------------------

void mfpApplPrefDelegate::fillApplRows()
{
    std::array<ApplRow, 5> rows;
    if (Startwick* launcher = gMFPGlobal.coApplLauncher) {
        static const int codes[] = {1, 1, 2, 3, 4};
        for (std::size_t row = 0; row < rows.size(); ++row) {
            LaunchApplInfo info;
            if (!launcher->getLaunchApplInfo(codes[row], &info))
                continue;
            rows[row].present = true;
            rows[row].value = info.enable ? launcher->getLaunchAppl_Code2InstallName(codes[row])
                                          : prefText("IDS_CUSTOM1_MSG_1");
            rows[row].ocrLanguage = row == 4 && info.creator == PushScanTabRules::kOcrCreator;
        }
    }
    layOutApplRows(rows);
}

void mfpApplPrefDelegate::layOutApplRows(const std::array<ApplRow, 5>& rows)
{
    int shift = 0;
    const auto place = [&](QWidget* widget, int row, int x, int yOffset) {
        widget->move(x, 24 + yOffset + row * kApplRowShift - shift);
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!rows[row].present) {
            mHideObject(w.applTitles[row]);
            mHideObject(w.applValues[row]);
            shift += kApplRowShift;
            continue;
        }
        mShowObject(w.applTitles[row]);
        mShowObject(w.applValues[row]);
        place(w.applTitles[row], int(row), 12, 0);
        place(w.applValues[row], int(row), 186, 0);
        w.applValues[row]->setText(rows[row].value.isEmpty() ? prefText("IDS_CUSTOM1_MSG_1") : rows[row].value);
    }
    const bool language = rows[4].present && rows[4].ocrLanguage;
    if (language) {
        mShowObject(w.ocrLanguageButton);
        place(w.ocrLanguageButton, 4, 392, -2);
    } else {
        mHideObject(w.ocrLanguageButton);
    }
    // Without the language button the OCR value takes the editing value's width.
    w.applValues[4]->resize(language ? 200 : w.applValues[3]->width(), w.applValues[4]->height());
    place(w.applTitles[5], 5, 12, 0);
    place(w.mailerPop, 5, 186, -2);
    place(w.mailListButton, 5, 392, -2);
    place(w.applTitles[6], 6, 12, 0);
    place(w.applValues[6], 6, 186, 0);
    w.applValues[6]->setText(mPdfApplName.isEmpty() ? prefText("IDS_CUSTOM1_MSG_1") : mPdfApplName);
    w.applFrame->setMinimumHeight(30 + 7 * kApplRowShift - shift);
}

// ---- Show and hide -------------------------------------------------------------

void mfpApplPrefDelegate::mHideObject(QWidget* widget)
{
    if (widget)
        widget->setVisible(false);
}

void mfpApplPrefDelegate::mShowObject(QWidget* widget)
{
    if (widget)
        widget->setVisible(true);
}

bool mfpApplPrefDelegate::isObjectShown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

// ---- Tabs ------------------------------------------------------------------------

std::vector<mfpApplPrefDelegate::TabEntry> mfpApplPrefDelegate::tabSet() const
{
    return {
        {w.pushTab, mPushScanPref && mPushScanPref->pushScanEnable[0] == 1},
    };
}

void mfpApplPrefDelegate::mInitTabView()
{
    int position = 1;
    for (const TabEntry& tab : tabSet()) {
        if (!tab.page)
            continue;
        const int at = w.tabs->indexOf(tab.page);
        if (tab.present && at < 0)
            w.tabs->insertTab(position, tab.page, prefText("IDS_PREFERNCE_MSG_14"));
        else if (!tab.present && at >= 0)
            w.tabs->removeTab(at);
        if (tab.present)
            ++position;
    }
    // The scanner-button tab places itself, after the tabs above.
    mfpApplPrefLinkTab::syncTab(w.tabs);
}

// ---- Snapshot ----------------------------------------------------------------------

void mfpApplPrefDelegate::mSetTemporaryScanPref()
{
    mSavedPushScanPref.clear();
    mHasSnapshot = false;
    Handle<PrinterPref>* records = gMFPGlobal.printerPrefs;
    if (!records || records->empty())
        return;
    const HandleLock<PrinterPref> locked(*records);
    mSavedPushScanPref.reserve(locked.size());
    for (const PrinterPref& record : locked.records()) {
        SnapshotEntry entry {record.printerName, record.macAddress, std::make_unique<PushScanPref>(record.pushScanPref)};
        mSavedPushScanPref.push_back(std::move(entry));
    }
    mHasSnapshot = true;
}

void mfpApplPrefDelegate::mRestorePushScanPref()
{
    if (Handle<PrinterPref>* records = gMFPGlobal.printerPrefs; records && mHasSnapshot) {
        const HandleLock<PrinterPref> locked(*records);
        for (PrinterPref& record : locked.records()) {
            if (!record.inUse)
                continue;
            for (const SnapshotEntry& entry : mSavedPushScanPref) {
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
        if (database->getAvailablePrinterName(i, &item.printerName, &modelName, &item.databaseName, &isNetwork,
                                              &macAddress) != kNoErr)
            break;
        item.modelName = modelName.toString();
        printers.push_back(item);
    }
    return printers;
}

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
    mFirstPrinterName.clear();
    mFirstDatabaseName.clear();
    mFirstPrinterName.assign(gMFPGlobal.printerName);
    mFirstDatabaseName.assign(gMFPGlobal.databaseName);
    QStringList models;
    for (const PrinterItem& printer : printers)
        models.append(printer.modelName);
    const QStringList titles = printerPopTitles(models);
    const QSignalBlocker block(w.printerPop);
    w.printerPop->clear();
    for (std::size_t i = 0; i < printers.size(); ++i) {
        w.printerPop->addItem(titles[int(i)]);
        if (printers[i].printerName == mFirstPrinterName && printers[i].databaseName == mFirstDatabaseName)
            w.printerPop->setCurrentIndex(int(i));
    }
    mCurPrinterItem = w.printerPop->currentIndex();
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
    std::int64_t count = 0;
    std::unique_ptr<Handle<MailApplEntry>> copy = Startwick::copyMailApplInfo(sheet->mGetApplH(&count));
    if (!copy && sheet->mGetApplH(nullptr))
        return;
    mApplH = copy ? std::move(copy) : Startwick::createMailApplH();
    mApplEntry = count;
    const std::int32_t wanted = mMailApplKind;
    if (rebuildMailPop(wanted) || wanted == -1 || mApplEntry == 0)
        return;
    // The chosen program went: the first one takes its place.
    const MailApplEntry& first = mApplH->values().front();
    if (first.available) {
        w.mailerPop->setCurrentIndex(0);
        mMailApplKind = first.kind;
    }
}

bool mfpApplPrefDelegate::mAct_PrinterPop(int item)
{
    if (item == mCurPrinterItem || item < 0 || std::size_t(item) >= mPrinters.size())
        return true;
    MFPPCInfoManager::cuntUPPCInfo(QStringLiteral("ProductName"), 1);
    const auto stayOnPrinter = [this] {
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
    if (pushScan && currentAction().autoSave && !mCheckSavePath())
        return stayOnPrinter();
    const PrinterItem& printer = mPrinters[std::size_t(item)];
    std::array<ModelApplication, 9> applications;
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model || model->getApplicationListFromDBFile(printer.databaseName, printer.printerName, &applications)
                      != kNoErr) {
        qCWarning(lcApplPref) << "the applications of" << printer.printerName.toString() << "cannot be read";
        return stayOnPrinter();
    }
    if (pushScan)
        mSaveFileNames(!currentAction().autoSave);
    keepHighSpeedState();
    CoreAccess& core = CoreAccess::current();
    emit storePushScanPrefRequested(*mPushScanPref, prefStr255(gMFPGlobal.printerName));
    emit writePreferencesRequested();
    mPrinterChangedHere = true;
    if (!core.mChangePrinter(printer.printerName, printer.databaseName)) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR6_MSG_1"), {}, mDialog, nullptr);
        return stayOnPrinter();
    }
    mCurPrinterItem = item;
    emit readPreferencesRequested();

    std::array<ApplRow, 5> rows;
    static const int entries[] = {1, 1, 2, 3, 4};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const ModelApplication& application = applications[std::size_t(entries[row])];
        if (application.fileName.isEmpty() || application.displayName.isEmpty())
            continue;
        rows[row].present = true;
        rows[row].value = application.displayName;
        rows[row].ocrLanguage = row == 4 && application.creator == PushScanTabRules::kOcrCreator;
    }
    if (Startwick* launcher = gMFPGlobal.coApplLauncher; launcher && rows[1].present)
        rows[1].value = launcher->getLaunchAppl_Code2InstallName(1);
    layOutApplRows(rows);

    *mPushScanPref = PushScanPref {};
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

bool mfpApplPrefDelegate::ok()
{
    const std::int32_t memCards = gMFPGlobal.numMemCards;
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
    GeneralPref pref;
    PreferenceManager::sharedManager().getPref(&pref);
    // A printer change made a new launcher: ask for it only now.
    if (Startwick* launcher = gMFPGlobal.coApplLauncher) {
        std::unique_ptr<Handle<MailApplEntry>> copy = Startwick::copyMailApplInfo(mApplH.get());
        if (!copy)
            copy = Startwick::createMailApplH();
        if (!launcher->setNewMailApplH(std::move(copy), std::int32_t(mApplEntry)))
            qCWarning(lcApplPref) << "the mail programs could not be stored";
    }
    pref.mailApplKind = mMailApplKind;
    keepHighSpeedState();
    if (!mNewTempDir.isEmpty())
        gMFPGlobal.scanTempDir = DirInfo::forFolder(mNewTempDir);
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
    emit writePreferencesRequested();
    if (mDialog)
        mDialog->done(1);
    // Another printer may read other cards.
    if (memCards != gMFPGlobal.numMemCards)
        mfp_Util_MemCardUpdate();
    emit helpCheckRequested();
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
    mRestorePushScanPref();
    if (mPrinterChangedHere) {
        // What the printer changes stored goes back to the files, so both
        // are again what they were at opening.
        PreferenceManager::sharedManager().setPrefObject(
            mStoredNamesAtOpening, QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey));
        mLoadFileNames();
        const bool away = gMFPGlobal.printerName != mFirstPrinterName.toString()
            || gMFPGlobal.databaseName != mFirstDatabaseName.toString();
        if (!away || !CoreAccess::current().mChangePrinter(mFirstPrinterName, mFirstDatabaseName))
            emit writePreferencesRequested();
        mPrinterChangedHere = false;
    }
    if (mDialog)
        mDialog->done(0);
    mHighSpeedTransferInfoList.clear();
    mCurHighSpeed = -1;
    mSimpleOCRLanguageList.clear();
}

mfpApplPrefDelegate*& mfpApplPrefDelegate::registered()
{
    static mfpApplPrefDelegate* slot = nullptr;
    return slot;
}
