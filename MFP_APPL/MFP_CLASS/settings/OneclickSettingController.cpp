/*
 * Runs one settings session for a one-click kind on a working copy of the printer's records.
 * initDialog picks the kind from a dialog code, loads the copy, fills the controls and shows the
 * window, unless a scanner button's PDF job can go straight on. setCurrentSetting carries the
 * controls back into the copy and stores it when asked; scanButton stores, confirms and then
 * requests the job by signal. mKind selects the record in use. mDialogMode holds the code of the
 * open session and 0 otherwise, and windowClosed ends the session by giving the main menu back.
 */
#include "OneclickSettingController.h"
#include "OneclickSettingController_p.h"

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

// Shipped stand-ins for the header pictures the table names.
constexpr const char* kKindPictures[kNumOneClickKinds] = {
    "MenuOneSave-On", "MenuOnePDF-On", "MenuOneMail-On", "MenuOneOCR-On", "MenuOneFilm2-On",
    "MenuOneFavorite-On", "MenuOneCopy-On", "MenuOnePhoto1-On", "MenuOnePhoto2-On", "MenuOnePrint-On",
    "MenuOnePDF-On", "MenuOnePDF-On", "FullAuto-On",
};

Str255 currentPrinterName()
{
    Str255 name;
    name.assign(gMFPGlobal.printerName);
    return name;
}

} // namespace

using namespace OneClickSettingsPrivate;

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

// The recent names are read once, here; from then on mFileNames is the working list and
// setCurrentSetting writes it back.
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
    // Clears the shared pointer for a controller deleted by other means than releaseShared, so
    // registered() does not hand out a dead object.
    if (gSharedOneclickSettingController == this)
        gSharedOneclickSettingController = nullptr;
    // initDialog may have made the window a child of the main window; deleting it here ends it
    // with the controller whatever its parent is.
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

// The index comes from currentSheetType, which keeps it inside the type table, and not from the
// raw sheetType of the record.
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

// True when the pushed scanner button is not the finish button (-1) and the current sheet type
// scans with the driver's window. initDialog then shows the window instead of letting the job run
// on.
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

// Both ends of the resolution range count: 600 passes and 601 does not. With the driver's window
// or sheet type 8 the stored resolution does not matter.
bool OneclickSettingController::isUsePDFHighCompression() const
{
    const ScanTypeInfo& type = currentType();
    return (type.resolution >= 75 && type.resolution <= 600) || type.uiscan != 0
        || record(mKind).scanInfo.sheetType == 8;
}

// ---- Opening ------------------------------------------------------------------

bool OneclickSettingController::loadWorkingCopy()
{
    // Loads into fresh records and swaps them in only on success, so a failed load leaves the
    // previous working copy whole.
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
    // True means the session is ready, not that the window is visible: a scanner button's PDF job
    // returns true with the window still hidden. False means that no session was started.
    const std::optional<OneClickDialogCode> row = oneClickDialogCode(code);
    if (!row) {
        mDialogMode = 0;
        return false;
    }
    CoreAccess& core = CoreAccess::current();
    // Refused before any member changes, so a window that is already open keeps its state.
    if (mfpSaveJob::sharedSaveJob().mDisplayedProgressSheet()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_TESRX_MSG_15"), QStringLiteral(" "), nullptr, nullptr);
        return false;
    }
    // Resets asked for by setDefault but never stored must not carry over into a new session.
    mResetTips = false;
    mResetFavouriteTips = false;
    // The button count decides the PDF layout (7 gives the three tabs) and which tips are shown;
    // without a model it is 2.
    mButtonNum = gMFPGlobal.modelDescription ? gMFPGlobal.modelDescription->isSFS() : 2;
    if (!loadWorkingCopy()) {
        // Nothing to show or store: the window needs the printer's records.
        qCWarning(lcOneClickSettings) << "no one-click record for printer" << gMFPGlobal.printerName;
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ONECLICK_NO_RECORD"), {}, nullptr, nullptr);
        mDialogMode = 0;
        return false;
    }
    mKind = row->kind;
    // On the seven-button layout the PDF code opens the tab last chosen, so mPdfTab = 1 opens the
    // mono PDF record. setPDFTabSelection therefore has to run before initDialog to have an
    // effect.
    if (mKind == OneClickKind::Pdf && mButtonNum == 7)
        mKind = pdfKindForTab(mPdfTab);
    if (!mWindow)
        buildWindow();
    mDialogMode = code;
    // Marks the changes below as the program's own and not the user's; it has to be cleared again
    // once the controls are filled.
    mFilling = true;
    w.immediateScanCheck->setChecked(core.immediateScan());
    mWindow->setWindowTitle(text(row->title));
    w.headerText->setText(text(row->header));
    QImage picture = optionalImageNamed(QLatin1String(row->picture));
    // The picture named in the table may not exist; the one for the kind stands in, and the label
    // is hidden when neither loads.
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
        // The session stays open with its controls filled though nothing is shown, because
        // scanButton reads its values from those controls.
        if (!isEZButton())
            return true;
        if (mButtonNum == 7)
            SFSTipsDialog::getCurrentControl().openTips(mPushedEzButton);
        else if (mButtonNum == 5)
            SFSTipsDialog::getCurrentControl().openTips5Button(mPushedEzButton);
    }

    // The main menu stays blocked for the whole session; windowClosed sends the opposite signals,
    // so each way out has to pass through it.
    emit mainMenuAcceptsClicksRequested(false);
    emit mainMenuEnableRequested(false);
    QWidget* main = core.mainWindow();
    if (main && mWindow->parentWidget() != main) {
        // Qt::Window keeps it a top-level window; without the flag setParent would embed it in the
        // main window.
        mWindow->setParent(main, Qt::Window);
        mWindow->setWindowTitle(text(row->title));
    }
    // The size has to be settled before centring, which uses the width and height.
    mWindow->adjustSize();
    // Centred over the window it belongs to, else on the screen.
    const QRect over = main ? main->frameGeometry()
                            : (mWindow->screen() ? mWindow->screen()->availableGeometry() : QRect());
    // For a main window at (100, 100) of 800 x 600 the centre is (499, 399), so a window of 400 x
    // 300 goes to (299, 249).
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
    // Copy and print send their scan to paper, so the saving area gives way to the brightness and
    // zoom controls.
    const bool copyOrPrint = mKind == OneClickKind::Copy || mKind == OneClickKind::Print;
    w.saveBox->setVisible(!copyOrPrint);
    w.brightness->setVisible(copyOrPrint);
    w.brightnessTitle->setVisible(copyOrPrint);
    w.zoomPop->setVisible(copyOrPrint);
    w.zoomTitle->setVisible(copyOrPrint);
    w.scanButton->setText(text(mKind == OneClickKind::Copy ? "IDS_ONECLICK_MSG_53" : "IDS_SUBSCAN_MSG_4"));
    {
        // Setting the index would send currentChanged, which must not pass for the user choosing a
        // tab.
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
    // Comes last because the label depends on the preview and driver settings of the current type,
    // and it replaces the text set above.
    setScanButtonText();
}

void OneclickSettingController::setScanButtonText()
{
    // With preview on, the button gets the preview text unless the driver's window does the scan;
    // PDF kinds get it in both cases. Preview and driver's window both on thus gives the Save kind
    // its usual text and a PDF kind the preview text.
    const ScanTypeInfo& type = currentType();
    if (type.preview && (!type.uiscan || isPDF()))
        w.scanButton->setText(text("IDS_ONECLICK_DLG_MSG_35"));
    else
        w.scanButton->setText(text(mKind == OneClickKind::Copy ? "IDS_ONECLICK_MSG_53" : "IDS_SUBSCAN_MSG_4"));
}

// Moves the session from one PDF record to another. The values of the old tab are checked first,
// except while a scanner button event is pending, when the tab changes without taking them over.
void OneclickSettingController::selectPdfTab(int tab)
{
    if (!isOpen() || !isPDF())
        return;
    // Leaving a tab keeps its values in the working copy.
    if (CoreAccess::current().pendingScannerButtonEvent() == 0 && !setCurrentSetting(false)) {
        // The tab bar has already moved to the refused tab, so it is put back to the kind still in
        // use.
        const QSignalBlocker block(w.pdfTabs);
        w.pdfTabs->setCurrentIndex(pdfTabForKind(mKind));
        return;
    }
    // Remembered beyond this session: the next PDF window on the seven-button layout opens on this
    // tab.
    mPdfTab = tab;
    mKind = pdfKindForTab(tab);
    mFilling = true;
    showKind();
    mFilling = false;
}

void OneclickSettingController::setPDFTabSelection(std::int32_t scannerButtonCode)
{
    // Only notes the choice; an open window does not change. A button without a tab of its own
    // leaves the last tab in place.
    const PdfButtonChoice choice = pdfButtonChoice(scannerButtonCode);
    mPushedEzButton = choice.pushedButton;
    if (choice.tab)
        mPdfTab = *choice.tab;
}

void OneclickSettingController::setImmediateScanChk(bool on)
{
    // The check box does not exist until the window is built, but listeners are told of the change
    // either way.
    if (w.immediateScanCheck)
        w.immediateScanCheck->setChecked(on);
    emit immediateScanChanged(on);
}

void OneclickSettingController::setHideOneClickCheckBoxToScan(bool hide)
{
    // May be called before the first initDialog, so the window is built here to have a check box
    // to hide.
    if (!mWindow)
        buildWindow();
    w.immediateScanCheck->setHidden(hide);
}

// ---- Scanning and storing -------------------------------------------------------

bool OneclickSettingController::scanButton(bool withSender)
{
    // Returns true only when a job was requested. The settings are stored before the questions
    // about the file kind, so declining one of those stops the job but keeps what was stored.
    CoreAccess& core = CoreAccess::current();
    if (mfpSaveJob::sharedSaveJob().mDisplayedProgressSheet()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_TESRX_MSG_15"), QStringLiteral(" "), nullptr, nullptr);
        return false;
    }
    // A reference into the working copy: setCurrentSetting writes to the same record, so the
    // checks below see the new values.
    const ScanActionInfo& info = record(mKind);
    // Photo2, and OCR when no OCR program was found, need an application to hand the scan to. The
    // user is asked only if neither the record nor mLaunchAppURL names one, and declining ends the
    // attempt before anything is stored.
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
    // The index comes from the record and is checked before it is used on supportFileTypes.
    if (info.autoSave && info.curSpportFileID >= 0 && info.curSpportFileID < kNumSupportFileTypes) {
        const std::optional<SaveFileKind> kind = saveFileKindFromCode(info.supportFileTypes[info.curSpportFileID]);
        if (kind == SaveFileKind::AddPdf) {
            const QString pdf = QFileInfo(slotPath(info.addSrcFileURL)).fileName();
            if (!mfp_Alert_StdOkCancelAlert_Filled(1, QStringLiteral("IDS_SAVEPDF_MSG_28"),
                                                   LocalizedString(QStringLiteral("IDS_SAVEPDF_MSG_28")).arg(pdf),
                                                   mWindow)) {
                // With a hidden window, as after a scanner button, the user has nothing left to
                // close, so the session ends here. A visible window stays open for another choice.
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
    // Counted only once nothing can stop the request any more, so declined jobs do not add to the
    // usage.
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
    // Checks the controls, then copies them into the current record, and with persist stores the
    // whole working copy. False means that the user has been told why and that the window should
    // stay as it is.
    ScanActionInfo& info = record(mKind);
    const bool copyOrPrint = mKind == OneClickKind::Copy || mKind == OneClickKind::Print;
    const QString name = w.fileNameCombo->currentText();
    // These checks all come before the first write, so a refused name or folder leaves the working
    // copy untouched. Without automatic saving they are skipped.
    if (!copyOrPrint && info.autoSave) {
        // The name becomes part of a path: it must stay a plain name.
        if (name.isEmpty()) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_9"), {}, mWindow, nullptr);
            return false;
        }
        // A name of 64 UTF-16 units passes and one of 65 is refused.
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
        // Adding to a PDF needs that PDF to exist already; a folder or a missing path is refused.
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
        // Colour mode 2 scans black and white, where the same slider stands for the threshold;
        // other modes use it as brightness.
        if (currentType().color == 2)
            currentType().threshold = thresholdForPosition(position);
        else
            currentType().brightness = brightnessForPosition(position);
    } else if (PrinterPrefCodec::isSaveName(name)) {
        // An unusable name gets this far only with automatic saving off; it is then left out and
        // the rest is still taken over. A usable one moves to the top: with IMG, A, B in the list,
        // choosing B gives B, IMG, A.
        mFileNames[int(mKind)] = withRecentName(mFileNames.value(int(mKind)), name);
        info.fileName.assign(name);
        // Refilling the list must not look like an edit by the user; name is a copy, so clearing
        // the box does not lose it.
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
                // The URL and its C string describe the same application and have to be copied
                // together.
                std::memcpy(other.launchAppCStr, info.launchAppCStr, sizeof other.launchAppCStr);
            }
        }
    }
    // A change of PDF tab stops here: its values live in the working copy and reach the
    // preferences with the next apply or scan.
    if (!persist)
        return true;
    CoreAccess& core = CoreAccess::current();
    PreferenceManager& prefs = preferences();
    // The names are written before the records, so they stay stored even if storing the records
    // fails below.
    prefs.setPrefObject(OneClickStoredSettings::fileNamesValue(mFileNames), QLatin1String(OneClickStoredSettings::kFileNamesKey));
    if (mKind == OneClickKind::Mail)
        prefs.setPrefObject(OneClickStoredSettings::mailersValue(mMailers), QLatin1String(OneClickStoredSettings::kMailerListKey));
    // Stores the records of every kind, which includes the values of PDF tabs the user left
    // earlier in this session.
    if (!core.mSetCurrentOneClickPref(*mRecords, mLaunchAppURL, currentPrinterName())) {
        qCWarning(lcOneClickSettings) << "the one-click settings of" << gMFPGlobal.printerName << "were not stored";
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ONECLICK_NO_RECORD"), {}, mWindow, nullptr);
        return false;
    }
    emit immediateScanChanged(w.immediateScanCheck->isChecked());
    // The tips reset asked for by setDefault takes effect only now, after the settings were
    // stored.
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
    // Nothing has to be undone: the edits live in the working copy, and the next initDialog loads
    // fresh records.
    closeWindow();
}

void OneclickSettingController::closeWindow()
{
    // Hiding a window that was never shown sends no hide event and so no closed signal;
    // windowClosed is therefore called directly too.
    if (mWindow)
        mWindow->hide();
    windowClosed();
}

void OneclickSettingController::windowClosed()
{
    // Makes a second call for the same session do nothing, so the main menu signals are sent once.
    if (mDialogMode == 0)
        return;
    // Cleared before the signals go out, so a listener that closes the window again returns at the
    // test above.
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
    // Resets the working copy and the controls only; the defaults are stored with the next apply
    // or scan, and cancelling drops them.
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
    // Every sheet type is reset, not just the current one, so switching the type later shows
    // defaults too. A copyZoom of 4 is the fifth paper zoom; film types have only two items, and
    // their pop-up shows the first.
    for (ScanTypeInfo& type : pref.typeInfo) {
        type.uiscan = 0;
        type.copyZoom = 4;
        type.brightness = 0;
        type.threshold = 72;
        if (model) {
            std::array<std::int32_t, 32> list {};
            std::int32_t standard = 0;
            // The standard resolution is asked for the colour mode the type already has, which is
            // not reset here. Without a model or a list the old resolution stays.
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
            // Without a break the last matching entry wins if a kind is listed twice; with no
            // match the index keeps its old value.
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
        // The seven-button layout keeps its application and notes that the tips should appear
        // again; on other layouts the PDF kinds reset the application like the kinds below.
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
    // Set after showKind, which fills the controls from the record: the record's file name has not
    // been reset, and the default name enters it only through setCurrentSetting.
    w.fileNameCombo->setEditText(QLatin1String(OneClickStoredSettings::kDefaultFileName));
    w.brightness->setValue(kDefaultBrightnessPosition);
    if (!(isPDF() && mButtonNum == 7))
        w.immediateScanCheck->setChecked(false);
    mFilling = false;
}
