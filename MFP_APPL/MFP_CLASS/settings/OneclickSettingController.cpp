#include "OneclickSettingController.h"

#include "CoreAccess.h"
#include "MFPAutoSaveCaution.h"
#include "MFPAutoSaveSettingDlog.h"
#include "MFPCustomTabViewItem.h"
#include "MFPGlobalRecord.h"
#include "MailerSelectDlogDelegate.h"
#include "MFPPCInfoManager.h"
#include "OneClickSettingRules.h"
#include "ScanSettingsRules.h"
#include "OneClickWindow.h"
#include "OneClickZoomPop.h"
#include "PrinterPrefCodec.h"
#include "SFSTipsDialog.h"
#include "mfpAlert.h"
#include "mfpFile.h"
#include "mfpScanUtil.h"
#include "mfpUtil.h"
#include "OneClickJobAccess.h"
#include "mfpSaveJob.h"
#include "Wiring.h"

#include "CPDFImport.h"
#include "DialogService.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "OneClickDDTextField.h"
#include "PreferenceManager.h"
#include "SaveFolders.h"
#include "Startwick.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QIcon>
#include <QSize>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

Q_LOGGING_CATEGORY(lcOneClickSettings, "tessaro.settings.oneclick")

namespace {

OneclickSettingController* gSharedOneclickSettingController = nullptr;
Wiring<OneclickSettingController> oneclickSettingWiring;

QString text(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

struct KeyOfCode {
    std::int64_t code;
    const char* key;
};

constexpr const char* kColorTitles[] = {"IDS_ONECLICK_DLG_MSG_22", "IDS_ONECLICK_DLG_MSG_23", "IDS_ONECLICK_DLG_MSG_24"};

constexpr KeyOfCode kFileKindTitles[] = {
    {0, "IDS_DLG6_MSG_2"}, {1, "IDS_KEEP1_MSG_10"}, {2, "IDS_KEEP1_MSG_11"}, {3, "IDS_KEEP1_MSG_12"},
    {4, "IDS_KEEP1_MSG_110"}, {5, "IDS_KEEP1_MSG_23"}, {7, "IDS_KEEP1_MSG_14"},
};

constexpr const char* kMailSizeTitles[] = {"IDS_MAIL1_MSG_15", "IDS_MAIL1_MSG_16", "IDS_MAIL1_MSG_17",
                                           "IDS_ONECLICK_DLG_MSG_40"};

// Shipped stand-ins for the header pictures the table names.
constexpr const char* kKindPictures[kNumOneClickKinds] = {
    "MenuOneSave-On", "MenuOnePDF-On", "MenuOneMail-On", "MenuOneOCR-On", "MenuOneFilm2-On",
    "MenuOneFavorite-On", "MenuOneCopy-On", "MenuOnePhoto1-On", "MenuOnePhoto2-On", "MenuOnePrint-On",
    "MenuOnePDF-On", "MenuOnePDF-On", "FullAuto-On",
};

const char* keyOf(std::span<const KeyOfCode> table, std::int64_t code)
{
    for (const KeyOfCode& row : table) {
        if (row.code == code)
            return row.key;
    }
    return nullptr;
}

QString slotPath(ObjectSlot slot)
{
    const QUrl url = ObjectTable::shared().value(slot).toUrl();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void storePath(ObjectSlot& slot, char (&cstr)[kActionPathBytes], const QString& path)
{
    slot = path.isEmpty() ? ObjectSlot {} : ObjectTable::shared().intern(QUrl::fromLocalFile(path));
    std::memset(cstr, 0, sizeof(cstr));
    const QByteArray native = QFile::encodeName(path);
    if (!path.isEmpty() && native.size() < qsizetype(sizeof(cstr)))
        std::memcpy(cstr, native.constData(), std::size_t(native.size()));
}

Str255 currentPrinterName()
{
    Str255 name;
    name.assign(gMFPGlobal.printerName);
    return name;
}

PreferenceManager& preferences()
{
    return PreferenceManager::sharedManager();
}

} // namespace

// ---- Lifetime -----------------------------------------------------------------

OneclickSettingController& OneclickSettingController::sharedOneClickController()
{
    if (!gSharedOneclickSettingController)
        gSharedOneclickSettingController = new OneclickSettingController;
    return *gSharedOneclickSettingController;
}

OneclickSettingController* OneclickSettingController::registered()
{
    return gSharedOneclickSettingController;
}

void OneclickSettingController::setWiring(std::function<void(OneclickSettingController&)> wiring)
{
    oneclickSettingWiring.set(std::move(wiring), gSharedOneclickSettingController);
}

void OneclickSettingController::releaseShared()
{
    delete gSharedOneclickSettingController;
    gSharedOneclickSettingController = nullptr;
}

OneclickSettingController::OneclickSettingController() : mRecords(std::make_unique<OneClickRecords>())
{
    bool dropped = false;
    mFileNames = OneClickStoredSettings::fileNames(
        preferences().prefObjectForKey(QLatin1String(OneClickStoredSettings::kFileNamesKey)), &dropped);
    if (dropped)
        qCWarning(lcOneClickSettings) << "stored recent file names not usable were left out";
    oneclickSettingWiring.wire(*this);
}

OneclickSettingController::~OneclickSettingController()
{
    if (gSharedOneclickSettingController == this)
        gSharedOneclickSettingController = nullptr;
    delete mWindow.data();
}

OneClickWindow* OneclickSettingController::window() const
{
    return mWindow.data();
}

const ScanActionInfo& OneclickSettingController::record(OneClickKind kind) const
{
    return (*mRecords)[std::size_t(kind)];
}

ScanActionInfo& OneclickSettingController::record(OneClickKind kind)
{
    return (*mRecords)[std::size_t(kind)];
}

ScanTypeInfo& OneclickSettingController::currentType()
{
    ScanPref& pref = record(mKind).scanInfo;
    return pref.typeInfo[currentSheetType(pref)];
}

const ScanTypeInfo& OneclickSettingController::currentType() const
{
    const ScanPref& pref = record(mKind).scanInfo;
    return pref.typeInfo[currentSheetType(pref)];
}

std::int32_t OneclickSettingController::scanMode() const
{
    return mKind == OneClickKind::Film ? 2 : 0;
}

// ---- Queries --------------------------------------------------------------------

bool OneclickSettingController::isPDF() const
{
    return isPdfKind(mKind);
}

bool OneclickSettingController::isEZButton() const
{
    return mPushedEzButton != -1 && currentType().uiscan != 0;
}

QStringList OneclickSettingController::getFileNames() const
{
    return mFileNames.value(int(mKind));
}

std::int64_t OneclickSettingController::getCurrentColor() const
{
    return currentType().color;
}

bool OneclickSettingController::isUsePDFHighCompression() const
{
    const ScanTypeInfo& type = currentType();
    return (type.resolution >= 75 && type.resolution <= 600) || type.uiscan != 0
        || record(mKind).scanInfo.sheetType == 8;
}

// ---- Opening ------------------------------------------------------------------

bool OneclickSettingController::loadWorkingCopy()
{
    auto records = std::make_unique<OneClickRecords>();
    QUrl launchAppURL;
    if (!CoreAccess::current().mGetOneClickPref(records.get(), &launchAppURL, currentPrinterName()))
        return false;
    mRecords = std::move(records);
    mLaunchAppURL = launchAppURL;
    return true;
}

bool OneclickSettingController::initDialog(std::int32_t code)
{
    const std::optional<OneClickDialogCode> row = oneClickDialogCode(code);
    if (!row) {
        mDialogMode = 0;
        return false;
    }
    CoreAccess& core = CoreAccess::current();
    if (mfpSaveJob::sharedSaveJob().mDisplayedProgressSheet()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_TESRX_MSG_15"), QStringLiteral(" "), nullptr, nullptr);
        return false;
    }
    mResetTips = false;
    mResetFavouriteTips = false;
    mButtonNum = gMFPGlobal.modelDescription ? gMFPGlobal.modelDescription->isSFS() : 2;
    if (!loadWorkingCopy()) {
        // Nothing to show or store: the window needs the printer's records.
        qCWarning(lcOneClickSettings) << "no one-click record for printer" << gMFPGlobal.printerName;
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ONECLICK_NO_RECORD"), {}, nullptr, nullptr);
        mDialogMode = 0;
        return false;
    }
    mKind = row->kind;
    if (mKind == OneClickKind::Pdf && mButtonNum == 7)
        mKind = pdfKindForTab(mPdfTab);
    if (!mWindow)
        buildWindow();
    mDialogMode = code;
    mFilling = true;
    w.immediateScanCheck->setChecked(core.immediateScan());
    mWindow->setWindowTitle(text(row->title));
    w.headerText->setText(text(row->header));
    QImage picture = optionalImageNamed(QLatin1String(row->picture));
    if (picture.isNull())
        picture = optionalImageNamed(QLatin1String(kKindPictures[int(mKind)]));
    w.headerPicture->setPixmap(QPixmap::fromImage(picture));
    w.headerPicture->setVisible(!picture.isNull());
    w.pdfTabs->setVisible(isPDF() && mButtonNum == 7);
    w.defaultButton->setVisible(!(isPDF() && mButtonNum == 7));
    w.applicationBox->setVisible(row->applicationArea);
    showKind();
    mFilling = false;

    // A PDF job of a scanner button without the driver's window runs at once.
    if (isPDF() && core.pendingScannerButtonEvent() != 0) {
        if (!isEZButton())
            return true;
        if (mButtonNum == 7)
            SFSTipsDialog::getCurrentControl().openTips(mPushedEzButton);
        else if (mButtonNum == 5)
            SFSTipsDialog::getCurrentControl().openTips5Button(mPushedEzButton);
    }

    emit mainMenuAcceptsClicksRequested(false);
    emit mainMenuEnableRequested(false);
    QWidget* main = core.mainWindow();
    if (main && mWindow->parentWidget() != main) {
        mWindow->setParent(main, Qt::Window);
        mWindow->setWindowTitle(text(row->title));
    }
    mWindow->adjustSize();
    // Centred over the window it belongs to, else on the screen.
    const QRect over = main ? main->frameGeometry()
                            : (mWindow->screen() ? mWindow->screen()->availableGeometry() : QRect());
    if (over.isValid())
        mWindow->move(over.center() - QPoint(mWindow->width() / 2, mWindow->height() / 2));
    qCInfo(lcOneClickSettings) << "settings window opened for button" << code;
    mWindow->show();
    mWindow->raise();
    mWindow->activateWindow();
    return true;
}

void OneclickSettingController::showKind()
{
    const bool copyOrPrint = mKind == OneClickKind::Copy || mKind == OneClickKind::Print;
    w.saveBox->setVisible(!copyOrPrint);
    w.brightness->setVisible(copyOrPrint);
    w.brightnessTitle->setVisible(copyOrPrint);
    w.zoomPop->setVisible(copyOrPrint);
    w.zoomTitle->setVisible(copyOrPrint);
    w.scanButton->setText(text(mKind == OneClickKind::Copy ? "IDS_ONECLICK_MSG_53" : "IDS_SUBSCAN_MSG_4"));
    {
        const QSignalBlocker block(w.pdfTabs);
        w.pdfTabs->setCurrentIndex(pdfTabForKind(mKind));
    }
    fillScanArea();
    const bool fullAuto = mKind == OneClickKind::FullAuto;
    w.scanBox->setVisible(!fullAuto);
    w.fullAutoBox->setVisible(fullAuto);
    if (fullAuto)
        fillFullAutoBox();
    fillSaveArea();
    openAppSettingAtKindID();
    setScanButtonText();
}

void OneclickSettingController::setScanButtonText()
{
    const ScanTypeInfo& type = currentType();
    if (type.preview && (!type.uiscan || isPDF()))
        w.scanButton->setText(text("IDS_ONECLICK_DLG_MSG_35"));
    else
        w.scanButton->setText(text(mKind == OneClickKind::Copy ? "IDS_ONECLICK_MSG_53" : "IDS_SUBSCAN_MSG_4"));
}

void OneclickSettingController::selectPdfTab(int tab)
{
    if (!isOpen() || !isPDF())
        return;
    // Leaving a tab keeps its values in the working copy.
    if (CoreAccess::current().pendingScannerButtonEvent() == 0 && !setCurrentSetting(false)) {
        const QSignalBlocker block(w.pdfTabs);
        w.pdfTabs->setCurrentIndex(pdfTabForKind(mKind));
        return;
    }
    mPdfTab = tab;
    mKind = pdfKindForTab(tab);
    mFilling = true;
    showKind();
    mFilling = false;
}

void OneclickSettingController::setPDFTabSelection(std::int32_t scannerButtonCode)
{
    const PdfButtonChoice choice = pdfButtonChoice(scannerButtonCode);
    mPushedEzButton = choice.pushedButton;
    if (choice.tab)
        mPdfTab = *choice.tab;
}

void OneclickSettingController::setImmediateScanChk(bool on)
{
    if (w.immediateScanCheck)
        w.immediateScanCheck->setChecked(on);
    emit immediateScanChanged(on);
}

void OneclickSettingController::setHideOneClickCheckBoxToScan(bool hide)
{
    if (!mWindow)
        buildWindow();
    w.immediateScanCheck->setHidden(hide);
}

// ---- Scanning and storing -------------------------------------------------------

bool OneclickSettingController::scanButton(bool withSender)
{
    CoreAccess& core = CoreAccess::current();
    if (mfpSaveJob::sharedSaveJob().mDisplayedProgressSheet()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_TESRX_MSG_15"), QStringLiteral(" "), nullptr, nullptr);
        return false;
    }
    const ScanActionInfo& info = record(mKind);
    if (mKind == OneClickKind::Photo2 || (mKind == OneClickKind::Ocr && !mFoundOCR)) {
        if (slotPath(info.launchAppURL).isEmpty() && mLaunchAppURL.toLocalFile().isEmpty()) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_8"), {}, mWindow, nullptr);
            if (!selectApplication())
                return false;
        }
    }
    if (!setCurrentSetting(true))
        return false;
    if (isPDF() && core.pendingScannerButtonEvent() != 0) {
        if (mButtonNum == 7)
            SFSTipsDialog::getCurrentControl().openTips(mPushedEzButton);
        else if (mButtonNum == 5)
            SFSTipsDialog::getCurrentControl().openTips5Button(mPushedEzButton);
        if (mPushedEzButton == -1) {
            // The finish button ends without a job.
            cancel(false);
            return false;
        }
    }
    if (info.autoSave && info.curSpportFileID >= 0 && info.curSpportFileID < kNumSupportFileTypes) {
        const std::optional<SaveFileKind> kind = saveFileKindFromCode(info.supportFileTypes[info.curSpportFileID]);
        if (kind == SaveFileKind::AddPdf) {
            const QString pdf = QFileInfo(slotPath(info.addSrcFileURL)).fileName();
            if (!mfp_Alert_StdOkCancelAlert_Filled(1, QStringLiteral("IDS_SAVEPDF_MSG_28"),
                                                   LocalizedString(QStringLiteral("IDS_SAVEPDF_MSG_28")).arg(pdf),
                                                   mWindow)) {
                if (!mWindow || !mWindow->isVisible())
                    cancel(false);
                return false;
            }
        } else if (kind == SaveFileKind::Auto) {
            MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
            caution.setMode(0);
            if (caution.openDialog(mWindow) == 0)
                return false;
        }
    }
    MFPPCInfoManager::cuntUPPCInfo(QLatin1String(usageCountName(mKind, withSender, mButtonNum)), 1);
    emit oneClickJobRequested(mKind);
    return true;
}

bool OneclickSettingController::apply()
{
    return setCurrentSetting(true);
}

bool OneclickSettingController::setCurrentSetting(bool persist)
{
    ScanActionInfo& info = record(mKind);
    const bool copyOrPrint = mKind == OneClickKind::Copy || mKind == OneClickKind::Print;
    const QString name = w.fileNameCombo->currentText();
    if (!copyOrPrint && info.autoSave) {
        // The name becomes part of a path: it must stay a plain name.
        if (name.isEmpty()) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_9"), {}, mWindow, nullptr);
            return false;
        }
        if (name.size() > 64) {
            mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_ERROR9_MSG_8"),
                                        LocalizedString(QStringLiteral("IDS_ERROR9_MSG_8")).arg(64), mWindow);
            return false;
        }
        const QString folder = slotPath(info.folderURL);
        if (!mfp_Util_ValidateFilePathLen(folder + QLatin1Char('/') + name)) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_1"), {}, mWindow, nullptr);
            return false;
        }
        if (!PrinterPrefCodec::isSaveName(name)) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_11"), {}, mWindow, nullptr);
            return false;
        }
        if (!mfp_Util_CheckFilePath(folder, true, mWindow))
            return false;
        if (w.fileKindPop->currentData().toInt() == int(SaveFileKind::AddPdf)
            && !QFileInfo(slotPath(info.addSrcFileURL)).isFile()) {
            const QString pdf = QFileInfo(slotPath(info.addSrcFileURL)).fileName();
            mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_ERROR11_MSG_1"),
                                        LocalizedString(QStringLiteral("IDS_ERROR11_MSG_1")).arg(pdf), mWindow);
            return false;
        }
    }
    if (copyOrPrint) {
        const int position = w.brightness->value();
        if (currentType().color == 2)
            currentType().threshold = thresholdForPosition(position);
        else
            currentType().brightness = brightnessForPosition(position);
    } else if (PrinterPrefCodec::isSaveName(name)) {
        mFileNames[int(mKind)] = withRecentName(mFileNames.value(int(mKind)), name);
        info.fileName.assign(name);
        const QSignalBlocker block(w.fileNameCombo);
        w.fileNameCombo->clear();
        w.fileNameCombo->addItems(mFileNames[int(mKind)]);
        w.fileNameCombo->setCurrentIndex(0);
    }
    if (isPDF() && mButtonNum == 7) {
        // The three PDF kinds share one application.
        for (const OneClickKind pdf : {OneClickKind::Pdf, OneClickKind::PdfMono, OneClickKind::PdfCustom}) {
            if (pdf != mKind) {
                ScanActionInfo& other = record(pdf);
                other.launchAppURL = info.launchAppURL;
                std::memcpy(other.launchAppCStr, info.launchAppCStr, sizeof other.launchAppCStr);
            }
        }
    }
    if (!persist)
        return true;
    CoreAccess& core = CoreAccess::current();
    PreferenceManager& prefs = preferences();
    prefs.setPrefObject(OneClickStoredSettings::fileNamesValue(mFileNames), QLatin1String(OneClickStoredSettings::kFileNamesKey));
    if (mKind == OneClickKind::Mail)
        prefs.setPrefObject(OneClickStoredSettings::mailersValue(mMailers), QLatin1String(OneClickStoredSettings::kMailerListKey));
    if (!core.mSetCurrentOneClickPref(*mRecords, mLaunchAppURL, currentPrinterName())) {
        qCWarning(lcOneClickSettings) << "the one-click settings of" << gMFPGlobal.printerName << "were not stored";
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ONECLICK_NO_RECORD"), {}, mWindow, nullptr);
        return false;
    }
    emit immediateScanChanged(w.immediateScanCheck->isChecked());
    if (mResetTips)
        SFSTipsDialog::getCurrentControl().resetSFSTipDlgOpenState();
    if (mResetFavouriteTips)
        SFSTipsDialog::getCurrentControl().resetSFSFavoriteTipDlgOpenState();
    mResetTips = mResetFavouriteTips = false;
    return true;
}

void OneclickSettingController::cancel(bool withSender)
{
    Q_UNUSED(withSender);
    closeWindow();
}

void OneclickSettingController::closeWindow()
{
    if (mWindow)
        mWindow->hide();
    windowClosed();
}

void OneclickSettingController::windowClosed()
{
    if (mDialogMode == 0)
        return;
    mDialogMode = 0;
    if (MailerSelectDlogDelegate* mailers = MailerSelectDlogDelegate::registered())
        mailers->cancel();
    emit mainMenuAcceptsClicksRequested(true);
    emit mainMenuEnableRequested(true);
    emit helpCheckRequested();
    emit scannerButtonEventHandled();
}

void OneclickSettingController::setDefault()
{
    MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(0);
    ScanActionInfo& info = record(mKind);
    ModelDescription* model = gMFPGlobal.modelDescription;
    ScanPref& pref = info.scanInfo;
    if (model) {
        std::array<std::int32_t, 16> types {};
        std::int32_t defaultType = 0;
        if (model->getTypeList(scanMode(), kOSIT, types, &defaultType, std::int32_t(mKind)) > 0)
            pref.sheetType = defaultType;
    }
    for (ScanTypeInfo& type : pref.typeInfo) {
        type.uiscan = 0;
        type.copyZoom = 4;
        type.brightness = 0;
        type.threshold = 72;
        if (model) {
            std::array<std::int32_t, 32> list {};
            std::int32_t standard = 0;
            if (model->getResolusionList(scanMode(), kOSIT, std::int32_t(type.color), list, &standard, std::int32_t(mKind)) > 0)
                type.resolution = standard;
        }
    }
    pref.copyZoomCustom = 100;
    info.autoSave = 1;
    info.makeTodayDir = 1;
    storePath(info.folderURL, info.folderCStr, SaveFolders::resolveSaveDirPath(QString()));
    info.changeSendFileSize = 1;
    info.sendMailFileSize = 1;
    info.jpegQuality = 1;
    info.pdfQuality = 0;
    info.pdfSearchable = 1;
    info.pdfCorrection = 0;
    info.curAutoSaveID_Pict = 0;
    info.curAutoSaveID_Text = 2;
    if (model) {
        std::array<FourCharCode, kNumSupportFileTypes> files {};
        FourCharCode standard = 0;
        if (model->getOneClickSupportedFiles(files, &standard, std::int32_t(mKind)) > 0) {
            for (int i = 0; i < kNumSupportFileTypes; ++i) {
                if (info.supportFileTypes[i] == standard)
                    info.curSpportFileID = std::int16_t(i);
            }
        }
    }
    switch (mKind) {
    case OneClickKind::Save:
    case OneClickKind::Mail:
    case OneClickKind::Film:
        info.curApplicationID = mKind == OneClickKind::Mail ? -1 : 0;
        break;
    case OneClickKind::Pdf:
    case OneClickKind::PdfMono:
    case OneClickKind::PdfCustom:
        if (mButtonNum == 7) {
            mResetTips = mResetFavouriteTips = true;
            break;
        }
        [[fallthrough]];
    case OneClickKind::Custom:
    case OneClickKind::Photo1:
    case OneClickKind::Photo2:
        resetApplication(true);
        break;
    case OneClickKind::Ocr:
        info.launchAppURL = {};
        std::memset(info.launchAppCStr, 0, sizeof info.launchAppCStr);
        info.curApplicationID = 0;
        break;
    default:
        break;
    }
    mFilling = true;
    showKind();
    w.fileNameCombo->setEditText(QLatin1String(OneClickStoredSettings::kDefaultFileName));
    w.brightness->setValue(kDefaultBrightnessPosition);
    if (!(isPDF() && mButtonNum == 7))
        w.immediateScanCheck->setChecked(false);
    mFilling = false;
}

// ---- Scan area ------------------------------------------------------------------

void OneclickSettingController::fillScanArea()
{
    ScanPref& pref = record(mKind).scanInfo;
    ModelDescription* model = gMFPGlobal.modelDescription;
    const QSignalBlocker blockType(w.typePop);
    const QSignalBlocker blockColour(w.colorPop);
    w.typePop->clear();
    std::array<std::int32_t, 16> types {};
    std::int32_t defaultType = 0;
    const int numTypes = model ? model->getTypeList(scanMode(), kOSIT, types, &defaultType, std::int32_t(mKind)) : 0;
    for (int i = 0; i < numTypes && i < int(types.size()); ++i) {
        if (const char* key = platenSheetTypeTitleKey(types[std::size_t(i)]))
            w.typePop->addItem(text(key), types[std::size_t(i)]);
    }
    if (w.typePop->count() == 0) {
        // Without the model's list the record's own type stays the one choice.
        const std::int64_t type = currentSheetType(pref);
        if (const char* key = platenSheetTypeTitleKey(type))
            w.typePop->addItem(text(key), int(type));
    }
    w.typePop->setCurrentIndex(std::max(0, w.typePop->findData(int(currentSheetType(pref)))));
    w.typePop->setEnabled(w.typePop->count() > 1);

    w.colorPop->clear();
    std::array<std::int32_t, 8> colours {};
    std::int32_t defaultColour = 0;
    const int numColours = model
        ? model->getColorModeList(scanMode(), kOSIT, std::int32_t(currentSheetType(pref)), colours, &defaultColour,
                                  std::int32_t(mKind))
        : 0;
    for (int i = 0; i < numColours && i < int(colours.size()); ++i) {
        const std::int32_t colour = colours[std::size_t(i)];
        if (colour >= 0 && colour <= 2)
            w.colorPop->addItem(text(kColorTitles[colour]), colour);
    }
    if (w.colorPop->count() == 0) {
        for (int colour = 0; colour <= 2; ++colour)
            w.colorPop->addItem(text(kColorTitles[colour]), colour);
    }
    w.colorPop->setCurrentIndex(std::max(0, w.colorPop->findData(int(currentType().color))));

    markDetailAvailability(currentType(), currentSheetType(pref), CoreAccess::current().mGetCurrentJHST());
    const ScanTypeInfo& type = currentType();
    const QSignalBlocker blockDriver(w.driverCheck);
    w.driverCheck->setChecked(type.uiscan != 0);
    const QSignalBlocker blockBrightness(w.brightness);
    w.brightness->setValue(type.color == 2 ? positionForThreshold(type.threshold) : positionForBrightness(type.brightness));
    fillSizeAndResolution();
    const bool settingsApply = !w.driverCheck->isChecked() || isPDF();
    for (QWidget* control : {static_cast<QWidget*>(w.typePop), static_cast<QWidget*>(w.colorPop),
                             static_cast<QWidget*>(w.sizePop), static_cast<QWidget*>(w.resolutionPop),
                             static_cast<QWidget*>(w.detailsButton)})
        control->setEnabled(settingsApply && (control != w.typePop || w.typePop->count() > 1));
    const bool copyOrPrint = mKind == OneClickKind::Copy || mKind == OneClickKind::Print;
    w.zoomPop->showZoom(copyOrPrint ? &pref : nullptr);
    if (!settingsApply)
        w.zoomPop->setEnabled(false);
}

void OneclickSettingController::fillSizeAndResolution()
{
    const ScanPref& pref = record(mKind).scanInfo;
    const ScanTypeInfo& type = currentType();
    ModelDescription* model = gMFPGlobal.modelDescription;
    const QSignalBlocker blockSize(w.sizePop);
    const QSignalBlocker blockResolution(w.resolutionPop);
    w.sizePop->clear();
    w.resolutionPop->clear();
    if (currentSheetType(pref) == 8) {
        // The automatic type chooses both itself.
        w.sizePop->addItem(text("IDS_KEEP1_MSG_23"));
        w.resolutionPop->addItem(text("IDS_KEEP1_MSG_23"));
        return;
    }
    const std::int64_t sizeNow = type.nowADFAuto ? type.sheetSize_ADFAuto : type.sheetSize;
    if (mKind == OneClickKind::Film) {
        w.sizePop->addItem(text("IDS_ONECLICK_DLG_MSG_36"), int(sizeNow));
    } else {
        std::array<std::int32_t, 32> sizes {};
        std::int32_t standard = 0;
        const int count = model ? model->getSizeList(scanMode(), kOSIT, std::int32_t(type.color), sizes, &standard,
                                                     std::int32_t(mKind))
                                : 0;
        for (int i = 0; i < count && i < int(sizes.size()); ++i) {
            const QString title = mfp_Util_MakeScanSizeTitle(sizes[std::size_t(i)], type.sheetSizeCustom,
                                                             type.customScanSize_filler);
            // A size without a title gets no item.
            if (!title.isEmpty())
                w.sizePop->addItem(title, sizes[std::size_t(i)]);
        }
        if (w.sizePop->findData(int(sizeNow)) < 0) {
            const QString title = mfp_Util_MakeScanSizeTitle(sizeNow, type.sheetSizeCustom, type.customScanSize_filler);
            if (!title.isEmpty())
                w.sizePop->addItem(title, int(sizeNow));
        }
    }
    w.sizePop->setCurrentIndex(std::max(0, w.sizePop->findData(int(sizeNow))));

    std::array<std::int32_t, 32> resolutions {};
    std::int32_t standard = 0;
    const int count = model ? model->getResolusionList(scanMode(), kOSIT, std::int32_t(type.color), resolutions,
                                                       &standard, std::int32_t(mKind))
                            : 0;
    for (int i = 0; i < count && i < int(resolutions.size()); ++i)
        w.resolutionPop->addItem(mfp_Util_MakeResolutionTitle(resolutions[std::size_t(i)]), resolutions[std::size_t(i)]);
    if (w.resolutionPop->findData(int(type.resolution)) < 0 && type.resolution > 0)
        w.resolutionPop->addItem(mfp_Util_MakeResolutionTitle(type.resolution), int(type.resolution));
    w.resolutionPop->setCurrentIndex(std::max(0, w.resolutionPop->findData(int(type.resolution))));
}

void OneclickSettingController::setSheetType(std::int64_t type)
{
    if (type < 0 || type >= kNumSheetTypes)
        return;
    record(mKind).scanInfo.sheetType = type;
    fillScanArea();
    fillFileKindPop();
    setScanButtonText();
}

void OneclickSettingController::setColorMode(std::int64_t color)
{
    currentType().color = color;
    markDetailAvailability(currentType(), currentSheetType(record(mKind).scanInfo), CoreAccess::current().mGetCurrentJHST());
    fillSizeAndResolution();
    fillFileKindPop();
}

void OneclickSettingController::setSheetSize(std::int64_t size)
{
    ScanTypeInfo& type = currentType();
    if (type.nowADFAuto)
        type.sheetSize_ADFAuto = size;
    else
        type.sheetSize = size;
    const MergeChoice merge = mergeForSize(size);
    type.sheetSize_Merge = merge.partSize;
    type.nowMerge = merge.merge ? 1 : 0;
    markDetailAvailability(type, currentSheetType(record(mKind).scanInfo), CoreAccess::current().mGetCurrentJHST());
}

void OneclickSettingController::setRezType(std::int64_t resolution)
{
    currentType().resolution = resolution;
}

void OneclickSettingController::setUIScan(bool on)
{
    currentType().uiscan = on ? 1 : 0;
    if (on && !isPDF()) {
        currentType().nowMerge = 0;
        currentType().sheetSize_Merge = 0;
    }
    fillScanArea();
    fillFileKindPop();
    setScanButtonText();
}

void OneclickSettingController::setBrightnessPosition(int position)
{
    w.brightness->setValue(position);
}

int OneclickSettingController::brightnessPosition() const
{
    return w.brightness->value();
}

// ---- Save area --------------------------------------------------------------------

void OneclickSettingController::fillSaveArea()
{
    ScanActionInfo& info = record(mKind);
    const bool mail = mKind == OneClickKind::Mail;
    w.autoSaveOn->setText(text(isPDF() ? "IDS_ONECLICK_MSG_22" : (mail ? "IDS_ONECLICK_MSG_29" : "IDS_ONECLICK_MSG_22")));
    w.autoSaveOff->setText(text(isPDF() ? "IDS_ONECLICK_MSG_23" : (mail ? "IDS_ONECLICK_MSG_30" : "IDS_ONECLICK_DLG_MSG_27")));
    {
        const QSignalBlocker block(w.fileNameCombo);
        w.fileNameCombo->clear();
        w.fileNameCombo->addItems(getFileNames());
        w.fileNameCombo->setCurrentIndex(0);
        w.fileNameCombo->setMaxVisibleItems(std::max(1, int(getFileNames().size())));
    }
    {
        const QSignalBlocker block(w.todayFolderCheck);
        w.todayFolderCheck->setChecked(info.makeTodayDir != 0);
    }
    if (slotPath(info.folderURL).isEmpty() || !QFileInfo(slotPath(info.folderURL)).isDir()) {
        // An unset or vanished folder falls back to the application's save folder.
        const QString fallback = SaveFolders::resolveSaveDirPath(slotPath(info.folderURL));
        if (!fallback.isEmpty())
            storePath(info.folderURL, info.folderCStr, fallback);
    }
    refreshFolderField();
    fillFileKindPop();
    w.mailSizeTitle->setVisible(mail);
    w.mailSizePop->setVisible(mail);
    {
        const QSignalBlocker block(w.mailSizePop);
        w.mailSizePop->setCurrentIndex(itemForMailLimit(info));
    }
    {
        const QSignalBlocker blockOn(w.autoSaveOn);
        const QSignalBlocker blockOff(w.autoSaveOff);
        (info.autoSave ? w.autoSaveOn : w.autoSaveOff)->setChecked(true);
    }
    setAutoSave(info.autoSave != 0);
}

void OneclickSettingController::fillFileKindPop()
{
    ScanActionInfo& info = record(mKind);
    const FileKindItems items = fileKindItems(info, currentType().color, currentType().uiscan != 0);
    const QSignalBlocker block(w.fileKindPop);
    w.fileKindPop->clear();
    mFileKindRecordIndex.clear();
    for (const FileKindItem& item : items.items) {
        const char* key = keyOf(kFileKindTitles, std::int64_t(item.kind));
        w.fileKindPop->addItem(text(key ? key : "IDS_DLG6_MSG_2"), int(item.kind));
        mFileKindRecordIndex.push_back(item.recordIndex);
    }
    if (!items.items.empty()) {
        w.fileKindPop->setCurrentIndex(items.selected);
        info.curSpportFileID = mFileKindRecordIndex[std::size_t(items.selected)];
    }
    refreshFolderField();
}

void OneclickSettingController::refreshFolderField()
{
    const ScanActionInfo& info = record(mKind);
    const bool addToPdf = w.fileKindPop->currentData().toInt() == int(SaveFileKind::AddPdf);
    QString path = addToPdf ? slotPath(info.addSrcFileURL) : slotPath(info.folderURL);
    if (!addToPdf && info.makeTodayDir && !path.isEmpty())
        path = mfp_File_MakePathTodaySubDir(0, path);
    w.folderTitle->setText(text(addToPdf ? "IDS_SAVEPDF_MSG_11" : "IDS_KEEP1_MSG_6"));
    w.folderField->setText(path);
    w.folderField->setToolTip(path);
    w.todayFolderCheck->setEnabled(!addToPdf && info.autoSave);
    setSettingButtonEnable();
}

void OneclickSettingController::setSettingButtonEnable()
{
    bool enable = record(mKind).autoSave != 0 && w.fileKindPop->currentIndex() >= 0;
    if (enable) {
        switch (SaveFileKind(w.fileKindPop->currentData().toInt())) {
        case SaveFileKind::Jpeg:
            enable = !CoreAccess::current().mGetCurrentJHST();
            break;
        case SaveFileKind::Tiff:
        case SaveFileKind::Pict:
            enable = false;
            break;
        default:
            break;
        }
    }
    w.saveSettingButton->setEnabled(enable);
}

void OneclickSettingController::settingButton()
{
    if (w.fileKindPop->currentIndex() < 0)
        return;
    ScanActionInfo& info = record(mKind);
    switch (SaveFileKind(w.fileKindPop->currentData().toInt())) {
    case SaveFileKind::Jpeg: {
        mfpJPEGSettingDlogDelegate& sheet = mfpJPEGSettingDlogDelegate::shared();
        if (sheet.mStartDlog(mWindow, info.jpegQuality) == 1)
            info.jpegQuality = std::int16_t(sheet.mGetQuality());
        break;
    }
    case SaveFileKind::Pdf:
    case SaveFileKind::MultiPdf:
    case SaveFileKind::AddPdf: {
        mfpPDFSettingDlogDelegate& sheet = mfpPDFSettingDlogDelegate::shared();
        const bool highCompression = isUsePDFHighCompression();
        sheet.mSetNewOption(info.pdfQuality, info.pdfCorrection, highCompression && currentType().color != 2);
        if (sheet.mStartDlog(mWindow, highCompression && info.pdfSearchable, info.pdfRegCode, highCompression) == 1) {
            info.pdfRegCode = std::int16_t(sheet.mGetPDFRegCode());
            info.pdfQuality = std::int16_t(sheet.mGetCompressType());
            info.pdfSearchable = sheet.mGetSearchable() ? 1 : 0;
            info.pdfCorrection = std::int16_t((sheet.mGetTiltCorrect() ? 2 : 0) + (sheet.mGetRotate() ? 4 : 0));
        }
        break;
    }
    case SaveFileKind::Auto: {
        MFPAutoSaveSettingDlog& dialog = MFPAutoSaveSettingDlog::shared();
        dialog.initDialog(&info, CoreAccess::current().mGetCurrentJHST());
        dialog.mStartDlog(mWindow);
        break;
    }
    default:
        break;
    }
    if (mWindow)
        mWindow->raise();
}

void OneclickSettingController::setAutoSave(bool on)
{
    ScanActionInfo& info = record(mKind);
    info.autoSave = on ? 1 : 0;
    for (QWidget* control : {static_cast<QWidget*>(w.fileNameCombo), static_cast<QWidget*>(w.fileKindPop),
                             static_cast<QWidget*>(w.folderField), static_cast<QWidget*>(w.folderButton),
                             static_cast<QWidget*>(w.todayFolderCheck), static_cast<QWidget*>(w.saveSettingButton)})
        control->setEnabled(on);
    w.folderField->setReadOnly(true);
    if (mKind == OneClickKind::Mail)
        w.mailSizePop->setEnabled(on);
    if (on)
        refreshFolderField();
}

void OneclickSettingController::setMakeTodaydir(bool on)
{
    record(mKind).makeTodayDir = on ? 1 : 0;
    refreshFolderField();
}

void OneclickSettingController::setSaveKindItem(int item)
{
    if (item < 0 || std::size_t(item) >= mFileKindRecordIndex.size())
        return;
    {
        const QSignalBlocker block(w.fileKindPop);
        w.fileKindPop->setCurrentIndex(item);
    }
    ScanActionInfo& info = record(mKind);
    const auto kindOf = [&](std::int64_t recordIndex) {
        return recordIndex >= 0 && recordIndex < kNumSupportFileTypes
                   ? saveFileKindFromCode(info.supportFileTypes[recordIndex])
                   : std::nullopt;
    };
    const bool wasAddPdf = kindOf(info.curSpportFileID) == SaveFileKind::AddPdf;
    const bool addPdf = kindOf(mFileKindRecordIndex[std::size_t(item)]) == SaveFileKind::AddPdf;
    if (addPdf && !wasAddPdf) {
        // Adding pages needs a PDF to add them to: without one the choice is undone.
        const bool choose = mfp_Alert_CustomOkCabcelAlert_ResStr(2, QStringLiteral("IDS_SAVEPDF_MSG_23"), {},
                                                                  text("IDS_SAVEPDF_MSG_24"), text("IDS_SAVEPDF_MSG_25"));
        if (!choose || !selectPdfAddFile()) {
            fillFileKindPop();
            return;
        }
    } else if (!addPdf && wasAddPdf && !mNameBeforePdf.isEmpty()) {
        w.fileNameCombo->setEditText(mNameBeforePdf);
        mNameBeforePdf.clear();
    }
    info.curSpportFileID = mFileKindRecordIndex[std::size_t(item)];
    refreshFolderField();
}

bool OneclickSettingController::selectPdfAddFile()
{
    ScanActionInfo& info = record(mKind);
    FileChooserRequest request;
    request.title = text("IDS_SAVEPDF_MSG_23");
    const QString current = slotPath(info.addSrcFileURL);
    request.startFolder = current.isEmpty() ? saveFolder() : QFileInfo(current).absolutePath();
    request.nameFilters = {QStringLiteral("PDF (*.PDF *.PDf *.PdF *.Pdf *.pDF *.pDf *.pdF *.pdf)")};
    request.parent = mWindow;
    const QStringList chosen = DialogService::shared().chooseFilesToOpen(request);
    if (chosen.isEmpty())
        return false;
    const QString path = QDir::cleanPath(chosen.first());
    if (!QFileInfo(path).isFile()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), {}, nullptr, nullptr);
        return false;
    }
    // Pages can be added only to a PDF this application wrote.
    if (!CPDFImport::PDFQueryOriginalFromURL(QUrl::fromLocalFile(path))) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_SAVEPDF_MSG_26"), {}, mWindow, nullptr);
        return false;
    }
    storePath(info.addSrcFileURL, info.addSrcFileCStr, path);
    if (mNameBeforePdf.isEmpty())
        mNameBeforePdf = w.fileNameCombo->currentText();
    w.fileNameCombo->setEditText(QFileInfo(path).completeBaseName() + QStringLiteral("_NEW"));
    refreshFolderField();
    return true;
}

void OneclickSettingController::setMailLimitItem(int item)
{
    const MailLimit limit = mailLimitForItem(item);
    ScanActionInfo& info = record(mKind);
    info.sendMailFileSize = limit.sendMailFileSize;
    info.changeSendFileSize = limit.changeSendFileSize ? 1 : 0;
}

void OneclickSettingController::setSaveFolder(const QString& path)
{
    ScanActionInfo& info = record(mKind);
    storePath(info.folderURL, info.folderCStr, QDir::cleanPath(path));
    refreshFolderField();
}

QString OneclickSettingController::saveFolder() const
{
    return slotPath(record(mKind).folderURL);
}

void OneclickSettingController::setFileNameText(const QString& name)
{
    w.fileNameCombo->setEditText(name);
}

void OneclickSettingController::selectSavePath()
{
    FileChooserRequest request;
    request.title = text("IDS_KEEP1_MSG_6");
    request.startFolder = saveFolder();
    request.parent = mWindow;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty()) {
        refreshFolderField();
        return;
    }
    // A folder that cannot be written is never taken (the check has alerted).
    if (!mfp_Util_CheckFilePath(chosen, true, mWindow))
        return;
    setSaveFolder(chosen);
}

// ---- Application area -----------------------------------------------------------

void OneclickSettingController::openAppSettingAtKindID()
{
    ScanActionInfo& info = record(mKind);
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
        if (!appPath.isEmpty()) {
            w.applicationField->setText(QFileInfo(appPath).completeBaseName());
            mFoundOCR = true;
            break;
        }
        const Startwick* launcher = gMFPGlobal.coApplLauncher;
        w.applicationField->setText(text("IDS_ONECLICK_MSG_9"));
        for (int i = 0; launcher && i < kNumActionApplications && info.applicationList[i] != 0; ++i) {
            Startwick::ApplInformation found;
            if (info.curApplicationID < 0 || !launcher->getApplInfoByCreator(info.applicationList[i], &found)
                || !found.valid || !found.enable || found.location.isEmpty())
                continue;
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
        for (int i = 0; launcher && !isPDF() && info.curApplicationID != -1 && i < tries
             && info.applicationList[i] != 0;
             ++i) {
            Startwick::ApplInformation found;
            if (!launcher->getApplInfoByCreator(info.applicationList[i], &found) || !found.valid || !found.enable
                || found.location.isEmpty())
                continue;
            storePath(info.launchAppURL, info.launchAppCStr, found.location);
            info.curApplicationID = 1;
            w.applicationField->setText(QFileInfo(found.location).completeBaseName());
            taken = true;
            break;
        }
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

void OneclickSettingController::fillMailerPop(bool reread)
{
    ScanActionInfo& info = record(OneClickKind::Mail);
    QStringList applicationPaths;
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
    const int item = w.mailerPop->findData(int(info.curApplicationID));
    if (info.curApplicationID < 0 || item < 0 || w.mailerPop->count() < 3) {
        info.curApplicationID = -1;
        w.mailerPop->setCurrentIndex(w.mailerPop->count() - 2);
    } else {
        w.mailerPop->setCurrentIndex(item);
    }
}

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
        info.curApplicationID = std::int16_t(selectNum < 0 || selectNum >= mMailers.size() ? -1 : selectNum);
        fillMailerPop(false);
        return;
    }
    const int item = w.mailerPop->findData(int(info.curApplicationID));
    w.mailerPop->setCurrentIndex(info.curApplicationID < 0 || item < 0 ? w.mailerPop->count() - 2 : item);
}

void OneclickSettingController::resetApplication(bool fromController)
{
    ScanActionInfo& info = record(mKind);
    info.launchAppURL = {};
    std::memset(info.launchAppCStr, 0, sizeof info.launchAppCStr);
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
    if (!file.isFile() || !(path.endsWith(QLatin1String(".desktop")) || file.isExecutable())) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_8"), {}, mWindow, nullptr);
        return false;
    }
    ScanActionInfo& info = record(mKind);
    storePath(info.launchAppURL, info.launchAppCStr, path);
    info.curApplicationID = 1;
    if (mKind == OneClickKind::Ocr)
        mFoundOCR = true;
    openAppSettingAtKindID();
    return true;
}

// ---- The window ---------------------------------------------------------------------

void OneclickSettingController::buildWindow()
{
    mWindow = new OneClickWindow;
    mWindow->setObjectName(QStringLiteral("OneClickWindow"));
    mWindow->setWindowFlag(Qt::Window);
    QObject::connect(mWindow.data(), &OneClickWindow::closed, this, [this] { windowClosed(); });
    auto* layout = new QVBoxLayout(mWindow);

    auto* header = new QHBoxLayout;
    w.headerPicture = new QLabel(mWindow);
    w.headerText = new QLabel(mWindow);
    w.headerText->setWordWrap(true);
    QFont headerFont = w.headerText->font();
    headerFont.setBold(true);
    w.headerText->setFont(headerFont);
    header->addWidget(w.headerPicture);
    header->addWidget(w.headerText, 1);
    layout->addLayout(header);

    w.pdfTabs = new MFPCustomTabBar(mWindow);
    for (const auto& [label, icon] : {std::pair {"IDS_ONECLICK_DLG_MSG_1", "pdf_color_16"},
                                      std::pair {"IDS_ONECLICK_DLG_MSG_2", "pdf_mono_16"},
                                      std::pair {"IDS_ONECLICK_DLG_MSG_3", "pdf_okini_16"}}) {
        MFPCustomTabViewItem item(text(label));
        item.setIconName(QLatin1String(icon));
        w.pdfTabs->addTabViewItem(item);
    }
    layout->addWidget(w.pdfTabs);
    QObject::connect(w.pdfTabs, &QTabBar::currentChanged, this, [this](int tab) { selectPdfTab(tab); });

    // Scan settings.
    w.scanBox = new QGroupBox(text("IDS_ONECLICK_MSG_15"), mWindow);
    auto* scan = new QGridLayout(w.scanBox);
    int row = 0;
    const auto addRow = [&](QGridLayout* grid, const char* key, QWidget* control) {
        auto* title = new QLabel(text(key), control->parentWidget());
        grid->addWidget(title, row, 0, Qt::AlignRight);
        grid->addWidget(control, row, 1);
        ++row;
        return title;
    };
    w.typePop = new QComboBox(w.scanBox);
    w.typePop->setToolTip(text("IDS_ONECLICK_MSG_37"));
    addRow(scan, "IDS_PREFERNCE_MSG_5", w.typePop);
    w.colorPop = new QComboBox(w.scanBox);
    w.colorPop->setToolTip(text("IDS_TESRX_MSG_80"));
    addRow(scan, "IDS_ONECLICK_DLG_MSG_21", w.colorPop);
    w.sizePop = new QComboBox(w.scanBox);
    w.sizePop->setToolTip(text("IDS_TESRX_MSG_81"));
    addRow(scan, "IDS_ONECLICK_MSG_18", w.sizePop);
    w.resolutionPop = new QComboBox(w.scanBox);
    w.resolutionPop->setToolTip(text("IDS_TESRX_MSG_82"));
    addRow(scan, "IDS_ONECLICK_MSG_19", w.resolutionPop);
    w.brightness = new QSlider(Qt::Horizontal, w.scanBox);
    w.brightness->setRange(0, kBrightnessPositions - 1);
    w.brightness->setPageStep(1);
    w.brightness->setTickPosition(QSlider::TicksBelow);
    w.brightness->setValue(kDefaultBrightnessPosition);
    w.brightness->setToolTip(text("IDS_TESRX_MSG_93"));
    w.brightnessTitle = addRow(scan, "IDS_ONECLICK_DLG_MSG_57", w.brightness);
    w.zoomPop = new OneClickZoomPop(w.scanBox);
    w.zoomTitle = addRow(scan, "IDS_ONECLICK_DLG_MSG_44", w.zoomPop);
    w.driverCheck = new QCheckBox(text("IDS_ONECLICK_DLG_MSG_38"), w.scanBox);
    w.driverCheck->setToolTip(text("IDS_TESRX_MSG_31"));
    scan->addWidget(w.driverCheck, row, 0, 1, 2);
    ++row;
    w.detailsButton = new QPushButton(text("IDS_ONECLICK_MSG_20"), w.scanBox);
    w.detailsButton->setToolTip(text("IDS_ONECLICK_MSG_38"));
    scan->addWidget(w.detailsButton, row, 1, Qt::AlignRight);
    layout->addWidget(w.scanBox);
    buildFullAutoBox(layout);

    QObject::connect(w.typePop, &QComboBox::activated, this,
                     [this](int item) { setSheetType(w.typePop->itemData(item).toInt()); });
    QObject::connect(w.colorPop, &QComboBox::activated, this,
                     [this](int item) { setColorMode(w.colorPop->itemData(item).toInt()); });
    QObject::connect(w.sizePop, &QComboBox::activated, this, [this](int item) {
        const QVariant size = w.sizePop->itemData(item);
        if (size.isValid())
            setSheetSize(size.toInt());
    });
    QObject::connect(w.resolutionPop, &QComboBox::activated, this, [this](int item) {
        const QVariant resolution = w.resolutionPop->itemData(item);
        if (resolution.isValid())
            setRezType(resolution.toInt());
    });
    QObject::connect(w.driverCheck, &QCheckBox::toggled, this, [this](bool on) { setUIScan(on); });
    QObject::connect(w.detailsButton, &QPushButton::clicked, this, [this] {
        ScanPref& pref = record(mKind).scanInfo;
        ModelDescription* model = gMFPGlobal.modelDescription;
        int changed = 0;
        if (mKind == OneClickKind::Film)
            changed = mfpScanDlog_FILMDelegate::shared().mStart(2, &pref, kOSIT, false, std::int32_t(mKind));
        else if (model && model->queryAvaliableForScan(1))
            changed = mfpScanDlog_ADFDelegate::shared().mStart(scanMode(), &pref, kOSIT, false, std::int32_t(mKind));
        else
            changed = mfpScanDlogDelegate::shared().mStart(0, &pref, kOSIT, false, std::int32_t(mKind));
        if (changed == 1) {
            fillScanArea();
            fillFileKindPop();
            setScanButtonText();
        }
        if (mWindow)
            mWindow->raise();
    });

    // Save settings.
    w.saveBox = new QGroupBox(text("IDS_ONECLICK_MSG_21"), mWindow);
    auto* save = new QGridLayout(w.saveBox);
    row = 0;
    w.autoSaveOn = new QRadioButton(w.saveBox);
    w.autoSaveOff = new QRadioButton(w.saveBox);
    auto* autoSaveGroup = new QButtonGroup(w.saveBox);
    autoSaveGroup->addButton(w.autoSaveOn);
    autoSaveGroup->addButton(w.autoSaveOff);
    save->addWidget(w.autoSaveOn, row++, 0, 1, 3);
    save->addWidget(w.autoSaveOff, row++, 0, 1, 3);
    w.fileNameCombo = new QComboBox(w.saveBox);
    w.fileNameCombo->setEditable(true);
    w.fileNameCombo->setInsertPolicy(QComboBox::NoInsert);
    w.fileNameCombo->setToolTip(text("IDS_TESRX_MSG_83"));
    addRow(save, "IDS_KEEP1_MSG_7", w.fileNameCombo);
    w.fileKindPop = new QComboBox(w.saveBox);
    w.fileKindPop->setToolTip(text("IDS_TESRX_MSG_84"));
    addRow(save, "IDS_KEEP1_MSG_8", w.fileKindPop);
    w.saveSettingButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_80"), w.saveBox);
    w.saveSettingButton->setToolTip(text("IDS_TESRX_MSG_90"));
    save->addWidget(w.saveSettingButton, row - 1, 2);
    w.folderField = new QLineEdit(w.saveBox);
    w.folderField->setReadOnly(true);
    w.folderField->setMinimumWidth(260);
    w.folderTitle = addRow(save, "IDS_KEEP1_MSG_6", w.folderField);
    w.folderButton = new QPushButton(text("IDS_KEEP1_MSG_18"), w.saveBox);
    w.folderButton->setToolTip(text("IDS_TESRX_MSG_91"));
    save->addWidget(w.folderButton, row - 1, 2);
    w.todayFolderCheck = new QCheckBox(text("IDS_KEEP1_MSG_16"), w.saveBox);
    w.todayFolderCheck->setToolTip(text("IDS_TESRX_MSG_85"));
    save->addWidget(w.todayFolderCheck, row++, 1, 1, 2);
    w.mailSizePop = new QComboBox(w.saveBox);
    for (const char* key : kMailSizeTitles)
        w.mailSizePop->addItem(text(key));
    w.mailSizePop->setToolTip(text("IDS_TESRX_MSG_96"));
    w.mailSizeTitle = addRow(save, "IDS_ONECLICK_DLG_MSG_39", w.mailSizePop);
    layout->addWidget(w.saveBox);

    QObject::connect(w.autoSaveOn, &QRadioButton::toggled, this, [this](bool on) {
        if (!mFilling)
            setAutoSave(on);
    });
    QObject::connect(w.fileKindPop, &QComboBox::activated, this, [this](int item) { setSaveKindItem(item); });
    QObject::connect(w.todayFolderCheck, &QCheckBox::toggled, this, [this](bool on) { setMakeTodaydir(on); });
    QObject::connect(w.folderButton, &QPushButton::clicked, this, [this] {
        if (w.fileKindPop->currentData().toInt() == int(SaveFileKind::AddPdf))
            selectPdfAddFile();
        else
            selectSavePath();
    });
    QObject::connect(w.saveSettingButton, &QPushButton::clicked, this, [this] { settingButton(); });
    QObject::connect(w.mailSizePop, &QComboBox::activated, this, [this](int item) { setMailLimitItem(item); });

    // Application.
    w.applicationBox = new QGroupBox(text("IDS_ONECLICK_MSG_32"), mWindow);
    auto* application = new QGridLayout(w.applicationBox);
    w.applicationCaption = new QLabel(text("IDS_SET1_MSG_39"), w.applicationBox);
    application->addWidget(w.applicationCaption, 0, 0, 1, 3);
    w.applicationField = new OneClickDDTextField(w.applicationBox);
    // The running job holds the application it hands its pages to.
    w.applicationField->setBusyCheck([] { return OneClickJobAccess::running() != nullptr; });
    w.applicationField->setReadOnly(true);
    w.applicationField->setText(text("IDS_ONECLICK_MSG_9"));
    application->addWidget(w.applicationField, 1, 0);
    w.applicationBrowse = new QPushButton(text("IDS_ONECLICK_MSG_11"), w.applicationBox);
    w.applicationBrowse->setToolTip(text("IDS_ONECLICK_MSG_14"));
    application->addWidget(w.applicationBrowse, 1, 1);
    w.applicationReset = new QPushButton(text("IDS_ONECLICK_MSG_10"), w.applicationBox);
    w.applicationReset->setToolTip(text("IDS_ONECLICK_MSG_13"));
    application->addWidget(w.applicationReset, 1, 2);
    w.mailerPop = new QComboBox(w.applicationBox);
    w.mailerPop->setToolTip(text("IDS_ONECLICK_MSG_14"));
    application->addWidget(w.mailerPop, 2, 0, 1, 3);
    layout->addWidget(w.applicationBox);

    QObject::connect(w.applicationBrowse, &QPushButton::clicked, this, [this] { selectApplication(); });
    QObject::connect(w.applicationReset, &QPushButton::clicked, this, [this] { resetApplication(false); });
    QObject::connect(w.mailerPop, &QComboBox::activated, this, [this](int item) { mailerPopup(item); });
    QObject::connect(w.applicationField, &QLineEdit::textChanged, this, [this] {
        // A dropped application lands in mDroppedApplication.
        ScanActionInfo& info = record(mKind);
        if (mDroppedApplication.isLocalFile() && mDroppedApplication.toLocalFile() != slotPath(info.launchAppURL)) {
            storePath(info.launchAppURL, info.launchAppCStr, mDroppedApplication.toLocalFile());
            info.curApplicationID = 1;
            if (mKind == OneClickKind::Ocr)
                mFoundOCR = true;
        }
    });

    // Buttons.
    w.immediateScanCheck = new QCheckBox(text("IDS_ONECLICK_DLG_MSG_28"), mWindow);
    w.immediateScanCheck->setToolTip(text("IDS_TESRX_MSG_87"));
    layout->addWidget(w.immediateScanCheck);
    auto* buttons = new QHBoxLayout;
    w.defaultButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_33"), mWindow);
    w.defaultButton->setToolTip(text("IDS_READ2_MSG_7"));
    w.cancelButton = new QPushButton(text("IDS_ONECLICK_MSG_35"), mWindow);
    w.applyButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_34"), mWindow);
    w.applyButton->setToolTip(text("IDS_TESRX_MSG_89"));
    w.scanButton = new QPushButton(text("IDS_SUBSCAN_MSG_4"), mWindow);
    w.scanButton->setDefault(true);
    buttons->addWidget(w.defaultButton);
    buttons->addStretch(1);
    buttons->addWidget(w.cancelButton);
    buttons->addWidget(w.applyButton);
    buttons->addWidget(w.scanButton);
    layout->addLayout(buttons);

    QObject::connect(w.defaultButton, &QPushButton::clicked, this, [this] { setDefault(); });
    QObject::connect(w.cancelButton, &QPushButton::clicked, this, [this] { cancel(true); });
    QObject::connect(w.applyButton, &QPushButton::clicked, this, [this] { apply(); });
    QObject::connect(w.scanButton, &QPushButton::clicked, this, [this] { scanButton(true); });
}
