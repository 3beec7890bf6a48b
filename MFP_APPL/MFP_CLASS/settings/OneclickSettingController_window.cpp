// The one-click settings window's widgets, built once: header and PDF tabs,
// the scan, save and application boxes and the button row, each control
// connected to the controller's rule for it.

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
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSize>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

using namespace OneClickSettingsPrivate;

namespace {

// Creates the window's widgets, stores the ones needed later in w and routes their signals to the
// controller's methods. buildWindow makes the window and its outer layout, then calls the box
// builders, each of which adds its part below the previous one. The record is not loaded into the
// controls here; the fill methods do that and rely on the pointers in w, so building has to come
// first. Combo boxes are connected through activated, which only a user's choice emits. Check
// boxes, radio buttons and tabs also signal when code changes them, so filling them needs a signal
// blocker or the mFilling flag.
constexpr const char* kMailSizeTitles[] = {"IDS_MAIL1_MSG_15", "IDS_MAIL1_MSG_16", "IDS_MAIL1_MSG_17",
                                           "IDS_ONECLICK_DLG_MSG_40"};

// A titled control on the next row of a box's grid; answers the title.
QLabel* addRow(QGridLayout* grid, int& row, const char* key, QWidget* control)
{
    // The title takes the control's parent, so the control must already have been created inside
    // its box.
    auto* title = new QLabel(text(key), control->parentWidget());
    grid->addWidget(title, row, 0, Qt::AlignRight);
    grid->addWidget(control, row, 1);
    // row is the caller's counter, so after the call row - 1 is the row just filled. buildSaveBox
    // uses that to place buttons beside a control.
    ++row;
    return title;
}

} // namespace

// The order of the build calls is the order on screen from top to bottom, since each appends to
// the same vertical layout.
void OneclickSettingController::buildWindow()
{
    mWindow = new OneClickWindow;
    mWindow->setObjectName(QStringLiteral("OneClickWindow"));
    mWindow->setWindowFlag(Qt::Window);
    // Passing this as the context object ends the connection when the controller is destroyed. The
    // same holds for the other connections made here.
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
    // The order of these pairs matters beyond looks: selectPdfTab receives the tab's position, so
    // the first pair is tab 0 and the last is tab 2.
    for (const auto& [label, icon] : {std::pair {"IDS_ONECLICK_DLG_MSG_1", "pdf_color_16"},
                                      std::pair {"IDS_ONECLICK_DLG_MSG_2", "pdf_mono_16"},
                                      std::pair {"IDS_ONECLICK_DLG_MSG_3", "pdf_okini_16"}}) {
        MFPCustomTabViewItem item(text(label));
        item.setIconName(QLatin1String(icon));
        w.pdfTabs->addTabViewItem(item);
    }
    layout->addWidget(w.pdfTabs);
    // Connected only after the tabs exist, because a QTabBar emits currentChanged when its first
    // tab is added. Connected earlier, selectPdfTab would run before the boxes are built.
    QObject::connect(w.pdfTabs, &QTabBar::currentChanged, this, [this](int tab) { selectPdfTab(tab); });

    buildScanBox(layout);
    buildFullAutoBox(layout);
    buildSaveBox(layout);
    buildApplicationBox(layout);
    buildButtonRow(layout);
}

// Titles go in column 0 and controls in column 1. The handlers look up record(mKind) or
// currentType() when they run, so the same widgets serve whichever kind is current at that moment.
void OneclickSettingController::buildScanBox(QVBoxLayout* layout)
{
    w.scanBox = new QGroupBox(text("IDS_ONECLICK_MSG_15"), mWindow);
    auto* scan = new QGridLayout(w.scanBox);
    int row = 0;
    w.typePop = new QComboBox(w.scanBox);
    w.typePop->setToolTip(text("IDS_ONECLICK_MSG_37"));
    addRow(scan, row, "IDS_PREFERNCE_MSG_5", w.typePop);
    w.colorPop = new QComboBox(w.scanBox);
    w.colorPop->setToolTip(text("IDS_TESRX_MSG_80"));
    addRow(scan, row, "IDS_ONECLICK_DLG_MSG_21", w.colorPop);
    w.sizePop = new QComboBox(w.scanBox);
    w.sizePop->setToolTip(text("IDS_TESRX_MSG_81"));
    addRow(scan, row, "IDS_ONECLICK_MSG_18", w.sizePop);
    w.resolutionPop = new QComboBox(w.scanBox);
    w.resolutionPop->setToolTip(text("IDS_TESRX_MSG_82"));
    addRow(scan, row, "IDS_ONECLICK_MSG_19", w.resolutionPop);
    w.brightness = new QSlider(Qt::Horizontal, w.scanBox);
    // The slider counts positions from 0, not raw brightness values; fillScanArea converts the
    // recorded brightness or threshold into a position.
    w.brightness->setRange(0, kBrightnessPositions - 1);
    w.brightness->setPageStep(1);
    w.brightness->setTickPosition(QSlider::TicksBelow);
    w.brightness->setValue(kDefaultBrightnessPosition);
    w.brightness->setToolTip(text("IDS_TESRX_MSG_93"));
    // The brightness and zoom titles are kept in w, unlike the other titles in this box, so they
    // can still be reached after building.
    w.brightnessTitle = addRow(scan, row, "IDS_ONECLICK_DLG_MSG_57", w.brightness);
    w.zoomPop = new OneClickZoomPop(w.scanBox);
    w.zoomTitle = addRow(scan, row, "IDS_ONECLICK_DLG_MSG_44", w.zoomPop);
    w.driverCheck = new QCheckBox(text("IDS_ONECLICK_DLG_MSG_38"), w.scanBox);
    // Spans both columns and has no title, so addRow is not used and the row is advanced by hand.
    scan->addWidget(w.driverCheck, row, 0, 1, 2);
    ++row;
    w.driverNote = new QLabel(text("IDS_ONECLICK_DLG_MSG_25"), w.scanBox);
    scan->addWidget(w.driverNote, row, 0, 1, 2);
    ++row;
    w.detailsButton = new QPushButton(text("IDS_ONECLICK_MSG_20"), w.scanBox);
    w.detailsButton->setToolTip(text("IDS_ONECLICK_MSG_38"));
    scan->addWidget(w.detailsButton, row, 1, Qt::AlignRight);
    layout->addWidget(w.scanBox);

    // The handler passes on the item's data, not its position. If the model offered types 1, 2 and
    // 8, picking the third item would set type 8, not 2.
    QObject::connect(w.typePop, &QComboBox::activated, this,
                     [this](int item) { setSheetType(w.typePop->itemData(item).toInt()); });
    QObject::connect(w.colorPop, &QComboBox::activated, this,
                     [this](int item) { setColorMode(w.colorPop->itemData(item).toInt()); });
    QObject::connect(w.sizePop, &QComboBox::activated, this, [this](int item) {
        const QVariant size = w.sizePop->itemData(item);
        // The automatic sheet type's item has no data. Without this test toInt would give 0, and
        // that would be stored as a size.
        if (size.isValid())
            setSheetSize(size.toInt());
    });
    QObject::connect(w.resolutionPop, &QComboBox::activated, this, [this](int item) {
        const QVariant resolution = w.resolutionPop->itemData(item);
        if (resolution.isValid())
            setRezType(resolution.toInt());
    });
    // toggled also fires when code changes the box, which is why fillScanArea blocks its signals
    // while setting it.
    QObject::connect(w.driverCheck, &QCheckBox::toggled, this, [this](bool on) { setUIScan(on); });
    // Picks the detail sheet for the job: film has its own, a model that answers yes to
    // queryAvaliableForScan(1) gets the ADF sheet, and everything else, including having no model,
    // gets the plain one. All three receive the address of the record's ScanPref.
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
        // The sheet may have changed the type, colour or driver use, so the scan box, the file
        // kinds and the scan button's text are all refreshed. Any other answer leaves the display
        // as it is.
        if (changed == 1) {
            fillScanArea();
            fillFileKindPop();
            setScanButtonText();
        }
        if (mWindow)
            mWindow->raise();
    });
}

// Uses three columns: title, control and an optional button beside the control. The radio buttons
// get no text here, because their captions depend on the kind and are set in fillSaveArea.
void OneclickSettingController::buildSaveBox(QVBoxLayout* layout)
{
    w.saveBox = new QGroupBox(text("IDS_ONECLICK_MSG_21"), mWindow);
    auto* save = new QGridLayout(w.saveBox);
    int row = 0;
    w.autoSaveOn = new QRadioButton(w.saveBox);
    w.autoSaveOff = new QRadioButton(w.saveBox);
    auto* autoSaveGroup = new QButtonGroup(w.saveBox);
    autoSaveGroup->addButton(w.autoSaveOn);
    autoSaveGroup->addButton(w.autoSaveOff);
    save->addWidget(w.autoSaveOn, row++, 0, 1, 3);
    save->addWidget(w.autoSaveOff, row++, 0, 1, 3);
    w.fileNameCombo = new QComboBox(w.saveBox);
    w.fileNameCombo->setEditable(true);
    // A typed name is used as it stands and is not added to the list when Enter is pressed.
    w.fileNameCombo->setInsertPolicy(QComboBox::NoInsert);
    w.fileNameCombo->setToolTip(text("IDS_TESRX_MSG_83"));
    addRow(save, row, "IDS_KEEP1_MSG_7", w.fileNameCombo);
    w.fileKindPop = new QComboBox(w.saveBox);
    w.fileKindPop->setToolTip(text("IDS_TESRX_MSG_84"));
    addRow(save, row, "IDS_KEEP1_MSG_8", w.fileKindPop);
    w.saveSettingButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_80"), w.saveBox);
    w.saveSettingButton->setToolTip(text("IDS_TESRX_MSG_90"));
    // addRow has already moved on, so the button belongs in row - 1. The radio buttons take rows 0
    // and 1, the name row 2 and the file kind row 3; row is now 4, and the button lands in row 3.
    save->addWidget(w.saveSettingButton, row - 1, 2);
    w.folderField = new QLineEdit(w.saveBox);
    w.folderField->setReadOnly(true);
    w.folderField->setMinimumWidth(260);
    w.folderTitle = addRow(save, row, "IDS_KEEP1_MSG_6", w.folderField);
    w.folderButton = new QPushButton(text("IDS_KEEP1_MSG_18"), w.saveBox);
    w.folderButton->setToolTip(text("IDS_TESRX_MSG_91"));
    save->addWidget(w.folderButton, row - 1, 2);
    w.todayFolderCheck = new QCheckBox(text("IDS_KEEP1_MSG_16"), w.saveBox);
    w.todayFolderCheck->setToolTip(text("IDS_TESRX_MSG_85"));
    save->addWidget(w.todayFolderCheck, row++, 1, 1, 2);
    w.mailSizePop = new QComboBox(w.saveBox);
    // These items carry no data, so their position is the value. The order of kMailSizeTitles must
    // match what mailLimitForItem and itemForMailLimit expect.
    for (const char* key : kMailSizeTitles)
        w.mailSizePop->addItem(text(key));
    w.mailSizePop->setToolTip(text("IDS_TESRX_MSG_96"));
    w.mailSizeTitle = addRow(save, row, "IDS_ONECLICK_DLG_MSG_39", w.mailSizePop);
    layout->addWidget(w.saveBox);

    // Only one of the two buttons needs a handler: choosing the other unchecks this one, which
    // emits toggled with false and so turns automatic saving off. mFilling keeps changes made by
    // code from being taken for the user's.
    QObject::connect(w.autoSaveOn, &QRadioButton::toggled, this, [this](bool on) {
        if (!mFilling)
            setAutoSave(on);
    });
    QObject::connect(w.fileKindPop, &QComboBox::activated, this, [this](int item) { setSaveKindItem(item); });
    // Emitted for changes made by code too, so fillSaveArea blocks it while loading the recorded
    // state.
    QObject::connect(w.todayFolderCheck, &QCheckBox::toggled, this, [this](bool on) { setMakeTodaydir(on); });
    // The button follows the same test as refreshFolderField, so it opens the chooser for whatever
    // the row shows: the PDF or the folder. The PDF chooser's answer can be ignored here, because
    // a failed pick keeps the earlier file.
    QObject::connect(w.folderButton, &QPushButton::clicked, this, [this] {
        if (w.fileKindPop->currentData().toInt() == int(SaveFileKind::AddPdf))
            selectPdfAddFile();
        else
            selectSavePath();
    });
    QObject::connect(w.saveSettingButton, &QPushButton::clicked, this, [this] { settingButton(); });
    QObject::connect(w.mailSizePop, &QComboBox::activated, this, [this](int item) { setMailLimitItem(item); });
}

// The application can come from the browse button, from a drop on the field or, through the combo
// box, from the mailer list. The field itself cannot be typed in.
void OneclickSettingController::buildApplicationBox(QVBoxLayout* layout)
{
    w.applicationBox = new QGroupBox(text("IDS_ONECLICK_MSG_32"), mWindow);
    auto* application = new QGridLayout(w.applicationBox);
    w.applicationCaption = new QLabel(text("IDS_SET1_MSG_39"), w.applicationBox);
    application->addWidget(w.applicationCaption, 0, 0, 1, 3);
    w.applicationField = new OneClickDDTextField(w.applicationBox);
    // The running job holds the application it hands its pages to.
    w.applicationField->setBusyCheck([] { return OneClickJobAccess::running() != nullptr; });
    w.applicationField->setReadOnly(true);
    // Set before textChanged is connected below, so this first text does not reach the handler.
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
        // textChanged also fires when code sets the field, so the text itself proves nothing. A
        // change is taken only if the dropped URL is a local file and differs from the stored
        // path; an empty URL is not a local file, and repeating the same application writes
        // nothing.
        if (mDroppedApplication.isLocalFile() && mDroppedApplication.toLocalFile() != slotPath(info.launchAppURL)) {
            storePath(info.launchAppURL, info.launchAppCStr, mDroppedApplication.toLocalFile());
            info.curApplicationID = 1;
            // For the OCR kind, dropping an application also marks one as found.
            if (mKind == OneClickKind::Ocr)
                mFoundOCR = true;
        }
    });
}

// The immediate scan box has no handler here, so toggling it changes nothing but its own state
// until that is read.
void OneclickSettingController::buildButtonRow(QVBoxLayout* layout)
{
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
    // The stretch keeps the defaults button at the left edge and pushes the other three to the
    // right.
    buttons->addStretch(1);
    buttons->addWidget(w.cancelButton);
    buttons->addWidget(w.applyButton);
    buttons->addWidget(w.scanButton);
    layout->addLayout(buttons);

    // setDefault() here is the controller's method, not the QPushButton::setDefault used above for
    // the scan button.
    QObject::connect(w.defaultButton, &QPushButton::clicked, this, [this] { setDefault(); });
    // The lambdas drop the checked flag that clicked carries. Connected directly, cancel and
    // scanButton could receive that flag, which is false for these buttons, in place of the true
    // passed here.
    QObject::connect(w.cancelButton, &QPushButton::clicked, this, [this] { cancel(true); });
    QObject::connect(w.applyButton, &QPushButton::clicked, this, [this] { apply(); });
    QObject::connect(w.scanButton, &QPushButton::clicked, this, [this] { scanButton(true); });
}
