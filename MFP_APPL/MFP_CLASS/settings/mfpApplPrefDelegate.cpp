#include "mfpApplPrefDelegate.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "mfpSelectMailApplDlogDelegate.h"
#include "mfpAlert.h"
#include "mfpApplPrefLinkTab.h"
#include "mfpUtil.h"

#include "DialogService.h"
#include "GeneralPref.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "PreferenceManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcApplPref, "tessaro.settings.preferences")

QString prefText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

} // namespace

int mfpApplPrefDelegate::changePrinter = 0;

mfpApplPrefDelegate::mfpApplPrefDelegate() = default;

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
    grid->addWidget(new QLabel(prefText("IDS_SET1_MSG_12"), general), 1, 0);
    w.mailerPop = new QComboBox(general);
    w.mailerPop->setToolTip(prefText("IDS_SET2_MSG_3"));
    grid->addWidget(w.mailerPop, 1, 1);
    w.mailListButton = new QPushButton(prefText("IDS_MAIL_ADD_2"), general);
    w.mailListButton->setToolTip(prefText("IDS_TESRX_MSG_97"));
    grid->addWidget(w.mailListButton, 1, 2);
    w.highSpeedCheck = new QCheckBox(prefText("IDS_PREFERNCE_MSG_3"), general);
    w.highSpeedCheck->setToolTip(prefText("IDS_TESRX_MSG_56"));
    grid->addWidget(w.highSpeedCheck, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    w.tabs->addTab(general, prefText("IDS_SET1_MSG_2"));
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
    QObject::connect(w.mailListButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectMailAppl(); });
    QObject::connect(w.mailerPop, &QComboBox::activated, mDialog, [this](int item) { selectMailItem(item); });
    QObject::connect(okButton, &QPushButton::clicked, mDialog, [this] { ok(); });
    QObject::connect(cancelButton, &QPushButton::clicked, mDialog, [this] { cancel(); });
}

bool mfpApplPrefDelegate::mInitDialog(const QString& autoSaveFolder)
{
    changePrinter = 0;
    mSelectedDir = autoSaveFolder;
    if (!mDialog)
        buildDialog();
    w.folderLabel->setText(mSelectedDir);
    w.folderLabel->setToolTip(mSelectedDir);
    fillPrinterPop(availablePrinters());
    fillMailPop();
    fillHighSpeed();
    mfpApplPrefLinkTab::syncTab(w.tabs);
    return true;
}

void mfpApplPrefDelegate::fillHighSpeed()
{
    mHighSpeedPrinter.clear();
    const std::optional<QVariantMap> info = CoreAccess::current().mGetJHSTInfoByPrinterName(gMFPGlobal.printerName);
    const bool offered = info && info->value(QStringLiteral("numItems")).toInt() >= 1;
    w.highSpeedCheck->setVisible(offered);
    w.highSpeedCheck->setChecked(offered && info->value(QStringLiteral("curItem")).toBool());
    if (info)
        mHighSpeedPrinter = gMFPGlobal.printerName;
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

bool mfpApplPrefDelegate::ok()
{
    if (!mfp_Util_ValidateFilePathLen(mSelectedDir)) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR13_MSG_1"), {}, mDialog, nullptr);
        return false;
    }
    if (!mSelectedDir.isEmpty() && !mfp_Util_CheckFilePath(mSelectedDir, true, mDialog))
        return false;
    changePrinter = 0;
    const int chosen = w.printerPop->currentIndex();
    if (mPrinters.size() > 1 && chosen >= 0 && std::size_t(chosen) < mPrinters.size()) {
        const PrinterItem& printer = mPrinters[std::size_t(chosen)];
        if (printer.printerName != mFirstPrinterName || printer.databaseName != mFirstDatabaseName) {
            if (!CoreAccess::current().mChangePrinter(printer.printerName, printer.databaseName)) {
                mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR6_MSG_1"), {}, mDialog, nullptr);
                return false;
            }
            changePrinter = 1;
        }
    }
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
    // A hidden box counts as off: the printer does not offer the mode.
    if (!mHighSpeedPrinter.isEmpty())
        CoreAccess::current().mSetJHSTInfo(!w.highSpeedCheck->isHidden() && w.highSpeedCheck->isChecked() ? 1 : 0,
                                           mHighSpeedPrinter);
    if (!PreferenceManager::sharedManager().setPref(pref))
        qCWarning(lcApplPref) << "the general preferences could not be stored";
    CoreAccess::current().mWritePreferences();
    if (mDialog)
        mDialog->done(1);
    return true;
}

void mfpApplPrefDelegate::cancel()
{
    if (mDialog)
        mDialog->done(0);
}

mfpApplPrefDelegate*& mfpApplPrefDelegate::registered()
{
    static mfpApplPrefDelegate* slot = nullptr;
    return slot;
}
