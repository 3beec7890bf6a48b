// The one-click settings window against a recording core: which codes open
// it, what Apply, Scan and Cancel store, the name and folder checks, the
// copy kinds' brightness, the mailer pop-up, the busy window's filter and
// the window's pictures (build/test-output/oneclick-<code>.png).

#include "OneclickSettingController.h"
#include "OneClickWindow.h"
#include "MFPCustomTabViewItem.h"
#include "MFPAutoSaveSettingDlog.h"
#include "MailerSelectDlogDelegate.h"
#include "OneClickZoomPop.h"
#include "CustomZoomController.h"

#include "CoreAccess.h"
#include "MFPAutoSaveCaution.h"
#include "MFPGlobalRecord.h"
#include "ObjectTable.h"

#include "LocalizedString.h"
#include "ModelDescription.h"
#include "SaneDeviceDescription.h"
#include "OneClickDDTextField.h"
#include "OneClickJobAccess.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShownKeyWatch.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpSaveJob.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Stands in for the core and keeps the records in memory. The window gets a copy of them and hands
// a copy back, so a test can tell what was stored from what is merely shown.
class RecordingCore final : public CoreAccess {
public:
    bool mGetOneClickPref(OneClickRecords* out, QUrl* launchAppURL, const Str255& printerName) override
    {
        // Leaves the output untouched and does not note the printer, so askedFor changes only when
        // a record is really handed out.
        if (!hasRecord)
            return false;
        askedFor = printerName.toString();
        *out = *records;
        *launchAppURL = launchURL;
        return true;
    }
    bool mSetCurrentOneClickPref(const OneClickRecords& in, const QUrl& launchAppURL, const Str255&) override
    {
        *records = in;
        launchURL = launchAppURL;
        // Counts the stores, so a test can also notice a store that wrote the same values again.
        ++stores;
        return true;
    }
    bool immediateScan() override { return immediate; }

    // Starts out value-initialised; the fixture's SetUp then fills in the fields that the window
    // needs.
    std::unique_ptr<OneClickRecords> records = std::make_unique<OneClickRecords>();
    QUrl launchURL;
    QString askedFor;
    bool hasRecord = true;
    bool immediate = false;
    // This flag and the next are not set by the overrides above. The fixture connects the
    // controller's signals to them. Both begin as true, the state in which no settings window is
    // open.
    bool mainAccepts = true;
    bool menusEnabled = true;
    int stores = 0;
    // The kinds of the jobs asked for, as numbers and in the order of the requests. No job is run.
    std::vector<std::int32_t> started;
};

// The records hold a slot in the shared object table and not the URL itself, so a path can be
// compared only after it is looked up there. A slot without a URL gives an empty string.
QString slotPath(ObjectSlot slot)
{
    return ObjectTable::shared().value(slot).toUrl().toLocalFile();
}

// Runs the real controller against the recording core in a temporary home. The tests fill the
// core's records before initDialog, which copies them, and read them back after Apply or Scan.
// Changing them while the window is open does not reach the window.
class OneClickSettingWindow : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Drops the shared preferences after the temporary home is in place, so that they are read
        // anew from there and not carried over from an earlier test.
        PreferenceManager::setSharedForTest(nullptr);
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        // The core is set before the controller is made, so the controller never meets another
        // core.
        CoreAccess::setCurrent(&core);
        gMFPGlobal.printerName = QStringLiteral("Fixture Printer");
        scans = path(QStringLiteral("home/Pictures/Scans"));
        QDir().mkpath(scans);
        // All kinds get the same record, so a test may open any of them and change just the fields
        // it is about.
        for (ScanActionInfo& info : *core.records) {
            // The order counts: later tests expect PDF at index 2 and adding to a PDF at index 4.
            // Each code has four characters, hence the blank after PDF.
            const char* codes[] = {"JPEG", "TIFF", "PDF ", "PDFM", "PDFA"};
            for (int i = 0; i < 5; ++i)
                info.supportFileTypes[i] = fourcc(codes[i]);
            info.autoSave = 1;
            info.makeTodayDir = 1;
            info.fileName.assign(QStringLiteral("IMG"));
            info.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(scans));
            info.curApplicationID = 0;
            // The sheet type stays 0 after value-initialisation, so entry 0 is the one in use.
            // Tests that choose another sheet type must fill that entry themselves.
            ScanTypeInfo& type = info.scanInfo.typeInfo[0];
            type.enable = 1;
            type.resolution = 300;
            type.sheetSize = 9;
            type.threshold = 72;
        }
        controller = std::make_unique<OneclickSettingController>();
        // What the window asks of the core and the scan engine goes in the
        // core's record.
        QObject::connect(controller.get(), &OneclickSettingController::mainMenuEnableRequested, controller.get(),
            [this](bool enable) { core.menusEnabled = enable; });
        QObject::connect(controller.get(), &OneclickSettingController::mainMenuAcceptsClicksRequested,
            controller.get(), [this](bool accepts) { core.mainAccepts = accepts; });
        QObject::connect(controller.get(), &OneclickSettingController::immediateScanChanged, controller.get(),
            [this](bool on) { core.immediate = on; });
        QObject::connect(controller.get(), &OneclickSettingController::oneClickJobRequested, controller.get(),
            [this](OneClickKind kind) { core.started.push_back(std::int32_t(kind)); });
    }
    void TearDown() override
    {
        // The controller goes first, since it works with the shared windows, the core and the
        // preferences that are taken away below.
        controller.reset();
        MailerSelectDlogDelegate::releaseShared();
        MFPAutoSaveSettingDlog::releaseShared();
        // Default makes the shared caution dialog; it must go while Qt runs.
        MFPAutoSaveCaution::setSharedForTest(nullptr);
        // Asked whether it saves; it and its progress sheet go while Qt runs.
        mfpSaveJob::releaseSaveJob();
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        // The core is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        CoreAccess::setCurrent(nullptr);
        gMFPGlobal.printerName.clear();
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    const OneclickSettingController::Widgets& w() const { return controller->widgets(); }
    // Reads what the core was given. The window's own working copy is controller->record(), and
    // the two differ until Apply.
    const ScanActionInfo& stored(OneClickKind kind) const { return (*core.records)[std::size_t(kind)]; }
    // Compares the records as raw bytes, so that a change in any field of any kind is noticed. The
    // bytes are copied, and a later store does not alter them.
    QByteArray storedBytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(core.records.get()), sizeof(OneClickRecords));
    }
    // The preference file as it is on disk (empty when there is none).
    static QByteArray preferencesFileBytes()
    {
        // Reads the file directly and not through the PreferenceManager, which could also answer
        // with values it has not written yet.
        QFile file(PlatformPaths::configDir() + QStringLiteral("/Preferences.plist"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QVariant preference(const char* key)
    {
        return PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(key));
    }

    RecordingCore core;
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<OneclickSettingController> controller;
    QString scans;
};

// Opens and cancels the window once for each known code. The codes fall into two groups, 31 to 36
// and 41 to 45, and they do not follow the numbers of the kinds.
TEST_F(OneClickSettingWindow, EachButtonCodeOpensItsKindAndOtherCodesNothing)
{
    struct Row {
        std::int32_t code;
        OneClickKind kind;
        const char* title;
        bool application;
        bool save;
    };
    const Row rows[] = {
        {31, OneClickKind::Save, "IDS_ONECLICK_MSG_52", true, true},
        {32, OneClickKind::Pdf, "IDS_ONECLICK_MSG_55", true, true},
        {33, OneClickKind::Mail, "IDS_ONECLICK_MSG_56", true, true},
        {34, OneClickKind::Film, "IDS_ONECLICK_MSG_57", true, true},
        {35, OneClickKind::Ocr, "IDS_ONECLICK_MSG_58", true, true},
        {36, OneClickKind::Custom, "IDS_ONECLICK_MSG_59", true, true},
        {41, OneClickKind::Copy, "IDS_ONECLICK_MSG_53", false, false},
        {42, OneClickKind::Photo1, "IDS_ONECLICK_MSG_60", true, true},
        {43, OneClickKind::Photo2, "IDS_ONECLICK_MSG_61", true, true},
        {44, OneClickKind::Print, "IDS_ONECLICK_MSG_54", false, false},
        {45, OneClickKind::FullAuto, "IDS_ONECLICK_MSG_66", false, true},
    };
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_TRUE(controller->initDialog(row.code));
        EXPECT_EQ(controller->getKindID(), row.kind);
        EXPECT_EQ(controller->currentDialogMode(), row.code);
        OneClickWindow* window = controller->window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), LocalizedString(QLatin1String(row.title)));
        // isHidden tells whether the box itself was hidden, whatever the state of the widgets
        // around it.
        EXPECT_EQ(!w().applicationBox->isHidden(), row.application);
        EXPECT_EQ(!w().saveBox->isHidden(), row.save);
        // The brightness is shown exactly where the save box is not, which in this table means
        // codes 41 and 44.
        EXPECT_EQ(!w().brightness->isHidden(), !row.save) << "copy and print set the brightness instead";
        EXPECT_FALSE(core.mainAccepts) << "the main window takes no clicks meanwhile";
        EXPECT_FALSE(core.menusEnabled);
        EXPECT_EQ(core.askedFor, QStringLiteral("Fixture Printer"));
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(window)) {
                EXPECT_TRUE(ShownKeyWatch::keysShownBy(*widget).isEmpty())
                    << ShownKeyWatch::keysShownBy(*widget).join(QLatin1Char(' ')).toStdString();
            }
        }
        window->grab().save(out + QStringLiteral("/oneclick-%1.png").arg(row.code));
        // Has to come before the next code is opened: it hides the window and gives the main
        // window its clicks and menus back.
        controller->cancel();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(core.mainAccepts);
        EXPECT_TRUE(core.menusEnabled);
    }
    EXPECT_EQ(core.stores, 0) << "opening and closing store nothing";
    // 37, 40 and 46 lie right beside the two groups of codes. A refused code must leave the mode
    // at 0, not at the code last opened.
    for (const std::int32_t code : {37, 40, 0, 46}) {
        EXPECT_FALSE(controller->initDialog(code)) << code;
        EXPECT_EQ(controller->currentDialogMode(), 0);
    }
}

// Two reasons to refuse, each with its own alert: the core has no record for the printer, or a
// save is still running.
TEST_F(OneClickSettingWindow, WithoutARecordOrWhileSavingTheWindowRefusesToOpen)
{
    core.hasRecord = false;
    alerts->expect(QStringLiteral("IDS_ONECLICK_NO_RECORD"));
    EXPECT_FALSE(controller->initDialog(31));
    EXPECT_EQ(controller->currentDialogMode(), 0);
    // A refused window must not leave the main window blocked, since there would be no Cancel to
    // release it.
    EXPECT_TRUE(core.mainAccepts);

    core.hasRecord = true;
    mfpSaveJob& saving = mfpSaveJob::sharedSaveJob();
    saving.mSavingProgressSheet_Start(2, scans, QStringLiteral("IMG_0001.jpg"));
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_15"));
    EXPECT_FALSE(controller->initDialog(31));
    // Ends the save that was started above, so that it is no longer running when TearDown releases
    // the save job.
    saving.mSavingProgressSheet_End();
    EXPECT_TRUE(core.started.empty());
}

TEST_F(OneClickSettingWindow, FullAutoOffersItsTwoChecksInsteadOfTheScanSettings)
{
    // The virtual printer, whose automatic scans may feed both sides.
    ModelDescription model([] { return QList<SaneDeviceDescription> {{QStringLiteral("tessaro:mfp-a4")}}; });
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    Str255 printer;
    ASSERT_TRUE(printer.assign(QStringLiteral("Tessaro Virtual MFP A4")));
    ASSERT_EQ(model.setDatabaseByPrinterName(printer, Str255 {}), kNoErr);
    // The global pointer refers to a local object, so it has to be cleared before this test
    // returns.
    gMFPGlobal.modelDescription = &model;
    // The guard also runs when an ASSERT leaves the test early. It is declared after the model and
    // so is destroyed first, which means the pointer never outlives the model.
    const auto forget = qScopeGuard([] { gMFPGlobal.modelDescription = nullptr; });
    // Full auto uses sheet type 8, so the fields of entry 8 are set and not those of entry 0. Both
    // switches start at 0, so a 1 after Apply comes from the clicks.
    ScanPref& pref = (*core.records)[std::size_t(OneClickKind::FullAuto)].scanInfo;
    pref.sheetType = 8;
    pref.typeInfo[8].enable = 1;
    pref.typeInfo[8].numAutoColorCorrect = 2;
    pref.typeInfo[8].autoColorCorrect = 0;
    pref.typeInfo[8].duprexAutoScan = 0;

    ASSERT_TRUE(controller->initDialog(45));
    OneClickWindow* window = controller->window();
    EXPECT_FALSE(w().scanBox->isVisibleTo(window)) << "the scanner and the picture decide type, size and resolution";
    ASSERT_TRUE(w().fullAutoBox->isVisibleTo(window));
    EXPECT_EQ(w().autoCorrectCheck->text(), LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_72")));
    EXPECT_TRUE(w().autoDuplexCheck->isVisibleTo(window));
    EXPECT_FALSE(w().autoDuplexCheck->text().isEmpty());
    EXPECT_TRUE(ShownKeyWatch::keysShownBy(*w().fullAutoBox).isEmpty());
    w().autoCorrectCheck->click();
    w().autoDuplexCheck->click();
    w().applyButton->click();
    const ScanTypeInfo& stored8 = stored(OneClickKind::FullAuto).scanInfo.typeInfo[8];
    // Looks at the two lowest bits only; higher bits may hold something else and are not judged
    // here.
    EXPECT_EQ(stored8.autoColorCorrect & 3, 1);
    EXPECT_EQ(stored8.duprexAutoScan, 1);
    controller->cancel();

    // Other kinds show their scan settings.
    ASSERT_TRUE(controller->initDialog(31));
    // The same window object is reused for code 31, so the boxes that full auto swapped must be
    // swapped back.
    EXPECT_TRUE(w().scanBox->isVisibleTo(controller->window()));
    EXPECT_FALSE(w().fullAutoBox->isVisibleTo(controller->window()));
    controller->cancel();
}

// Each PDF tab keeps its own driver-window box. A PDF job always scans with
// the settings shown, so there the box only chooses whether a scanner button
// shows the window first: it says so beside it, its tooltip promises no
// driver window and the settings stay open. Other kinds keep the tooltip.
TEST_F(OneClickSettingWindow, EachPdfTabKeepsItsOwnDriverBoxAndSaysWhatItDoesThere)
{
    ModelDescription model([] { return QList<SaneDeviceDescription> {{QStringLiteral("tessaro:mfp-a4")}}; });
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    Str255 printer;
    ASSERT_TRUE(printer.assign(QStringLiteral("Tessaro Virtual MFP A4")));
    ASSERT_EQ(model.setDatabaseByPrinterName(printer, Str255 {}), kNoErr);
    gMFPGlobal.modelDescription = &model;
    const auto forget = qScopeGuard([] { gMFPGlobal.modelDescription = nullptr; });

    // The ticks alternate, so a box shared by the tabs would be found out: tab 1 would show the
    // tick just made in tab 0.
    const struct {
        int tab;
        OneClickKind kind;
        bool ticked;
    } tabs[] = {
        {0, OneClickKind::Pdf, true},
        {1, OneClickKind::PdfMono, false},
        {2, OneClickKind::PdfCustom, true},
    };
    ASSERT_TRUE(controller->initDialog(32));
    OneClickWindow* window = controller->window();
    ASSERT_TRUE(w().pdfTabs->isVisibleTo(window));
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        // Changing the tab also changes the controller's kind. What is clicked from here on
        // belongs to that tab's record.
        w().pdfTabs->setCurrentIndex(tab.tab);
        ASSERT_EQ(controller->getKindID(), tab.kind);
        // Checked before the click: the tick given to the tab before must not appear on this one.
        EXPECT_FALSE(w().driverCheck->isChecked());
        EXPECT_TRUE(w().driverCheck->toolTip().isEmpty()) << w().driverCheck->toolTip().toStdString();
        EXPECT_TRUE(w().driverNote->isVisibleTo(window));
        EXPECT_FALSE(w().driverNote->text().isEmpty());
        EXPECT_TRUE(ShownKeyWatch::keysShownBy(*w().driverNote).isEmpty());
        if (tab.ticked)
            w().driverCheck->click();
        EXPECT_TRUE(w().resolutionPop->isEnabled()) << "the job scans with these settings";
        EXPECT_TRUE(w().sizePop->isEnabled());
    }
    w().applyButton->click();
    // One Apply stores the records of the three tabs together, not only the one in front.
    ASSERT_EQ(core.stores, 1);
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        const ScanPref& pref = stored(tab.kind).scanInfo;
        // The box is kept per sheet type, so it has to be read from the entry that the record's
        // own sheet type points to.
        EXPECT_EQ(pref.typeInfo[pref.sheetType].uiscan, tab.ticked ? 1 : 0);
    }
    controller->cancel();

    // Opened again, each tab shows its own box.
    ASSERT_TRUE(controller->initDialog(32));
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        w().pdfTabs->setCurrentIndex(tab.tab);
        EXPECT_EQ(w().driverCheck->isChecked(), tab.ticked);
    }
    controller->cancel();

    // Elsewhere the box opens the driver's window instead of these settings.
    ASSERT_TRUE(controller->initDialog(31));
    EXPECT_EQ(w().driverCheck->toolTip(), LocalizedString(QStringLiteral("IDS_TESRX_MSG_31")));
    EXPECT_FALSE(w().driverNote->isVisibleTo(controller->window()));
    // For this kind the tick makes the settings shown meaningless, so they are disabled. On the
    // PDF tabs the same tick left them enabled.
    w().driverCheck->click();
    EXPECT_FALSE(w().resolutionPop->isEnabled());
    controller->cancel();
}

// Changes several values, applies them and reads them back, then opens the window again and makes
// other changes that Cancel has to drop.
TEST_F(OneClickSettingWindow, ApplyStoresTheWindowsValuesAndCancelLeavesEverythingAsStored)
{
    const QString contracts = path(QStringLiteral("home/Contracts"));
    QDir().mkpath(contracts);
    ASSERT_TRUE(controller->initDialog(32));
    controller->setRezType(150);
    controller->setFileNameText(QStringLiteral("Contract"));
    // The folder button opens the chooser at once, so its answer is prepared before the click.
    dialogs->expectFolderChooser(contracts);
    w().folderButton->click();
    w().todayFolderCheck->setChecked(true);
    // The dated folder shown is the one the job saves into.
    EXPECT_EQ(w().folderField->text().toStdString(),
              (contracts + QStringLiteral("/Save_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd")))
                  .toStdString());
    // The record started with makeTodayDir at 1, so the 0 found after Apply shows that this change
    // was stored.
    w().todayFolderCheck->setChecked(false);
    EXPECT_EQ(w().folderField->text(), contracts) << "no dated sub-folder shown";
    w().applyButton->click();
    ASSERT_EQ(core.stores, 1);
    const ScanActionInfo& pdf = stored(OneClickKind::Pdf);
    EXPECT_EQ(pdf.scanInfo.typeInfo[0].resolution, 150);
    EXPECT_EQ(pdf.fileName.toString(), QStringLiteral("Contract"));
    // The folder is kept twice in the record, as a slot and as UTF-8 text. The two have to name
    // the same folder.
    EXPECT_EQ(slotPath(pdf.folderURL), contracts);
    EXPECT_EQ(QString::fromUtf8(pdf.folderCStr), contracts);
    EXPECT_EQ(pdf.makeTodayDir, 0);
    // The recent names are kept as one list per kind, and PDF's is at index 1. The newest name
    // comes first, with the earlier IMG behind it.
    EXPECT_EQ(preference("OneclickSaveFileNames").toList().value(1).toStringList(),
              (QStringList {QStringLiteral("Contract"), QStringLiteral("IMG")}));
    controller->cancel();

    // Shown again as stored; changes then Cancel store nothing.
    ASSERT_TRUE(controller->initDialog(32));
    EXPECT_EQ(w().fileNameCombo->currentText(), QStringLiteral("Contract"));
    EXPECT_EQ(w().resolutionPop->currentData().toInt(), 150);
    EXPECT_EQ(w().folderField->text(), contracts);
    // Taken after the window has opened and before the changes, so a difference later can only
    // come from the changes or from Cancel.
    const QByteArray before = storedBytes();
    const QVariant namesBefore = preference("OneclickSaveFileNames");
    controller->setRezType(600);
    controller->setFileNameText(QStringLiteral("Other"));
    w().todayFolderCheck->setChecked(true);
    w().immediateScanCheck->setChecked(true);
    w().cancelButton->click();
    // Still the one store from the first part. The count would also show a Cancel that wrote the
    // old values back.
    EXPECT_EQ(core.stores, 1);
    EXPECT_EQ(storedBytes(), before);
    EXPECT_EQ(preference("OneclickSaveFileNames"), namesBefore);
    EXPECT_FALSE(core.immediate);
}

// Scan does what Apply does and then asks for the job. The request is only recorded, so nothing is
// scanned.
TEST_F(OneClickSettingWindow, ScanStoresFirstThenStartsTheKindsJob)
{
    ASSERT_TRUE(controller->initDialog(31));
    controller->setFileNameText(QStringLiteral("Receipt"));
    w().immediateScanCheck->setChecked(true);
    w().scanButton->click();
    EXPECT_EQ(core.stores, 1);
    EXPECT_EQ(stored(OneClickKind::Save).fileName.toString(), QStringLiteral("Receipt"));
    // 0 is the number of the Save kind. The kind is sent here, not the button code 31 that opened
    // the window.
    EXPECT_EQ(core.started, (std::vector<std::int32_t> {0}));
    EXPECT_TRUE(core.immediate) << "the switch is stored with the rest";
    // No job runs here, so nothing ends and the window has to stay open.
    EXPECT_TRUE(controller->window()->isVisible()) << "the job closes the window when it ends";
}

// Apply and Scan share the same checks. A refused name neither reaches the core nor starts a job,
// and the window stays open for the next try.
TEST_F(OneClickSettingWindow, NamesThatWouldLeaveTheFolderAreRefused)
{
    struct Row {
        const char* name;
        QString text;
        const char* alert;
    };
    const Row rows[] = {
        {"empty", QString(), "IDS_ERROR9_MSG_9"},
        {"65 characters", QString(65, QLatin1Char('n')), "IDS_ERROR9_MSG_8"},
        {"slash", QStringLiteral("../up"), "IDS_ERROR4_MSG_11"},
        {"inner slash", QStringLiteral("a/b"), "IDS_ERROR4_MSG_11"},
        {"colon", QStringLiteral("a:b"), "IDS_ERROR4_MSG_11"},
        {"leading full stop", QStringLiteral(".scan"), "IDS_ERROR4_MSG_11"},
    };
    ASSERT_TRUE(controller->initDialog(31));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        controller->setFileNameText(row.text);
        // Apply and Scan each show the alert, so it is announced once before each of the two
        // calls.
        alerts->expect(QLatin1String(row.alert));
        EXPECT_FALSE(controller->apply());
        alerts->expect(QLatin1String(row.alert));   // the scan is refused the same way
        EXPECT_FALSE(controller->scanButton());
    }
    EXPECT_EQ(core.stores, 0);
    EXPECT_TRUE(core.started.empty());
    // These lie just inside the limits: 64 characters are taken where 65 were refused, and a full
    // stop is a problem only at the start of the name.
    for (const QString& good : {QString(64, QLatin1Char('n')), QStringLiteral("scan.v2")}) {
        controller->setFileNameText(good);
        EXPECT_TRUE(controller->apply());
    }
}

TEST_F(OneClickSettingWindow, AFolderThatCannotBeWrittenIsNeverTaken)
{
    const QString locked = path(QStringLiteral("home/locked"));
    QDir().mkpath(locked);
    // Leaves the folder readable but takes away the right to write, so it can be chosen but not
    // saved into.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(controller->initDialog(31));
    dialogs->expectFolderChooser(locked);
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_3"));
    w().folderButton->click();
    // The window keeps the folder it had. The choice is dropped at once and does not wait for
    // Apply.
    EXPECT_EQ(controller->saveFolder(), scans);
    // Gives the right to write back, so that the folder is an ordinary one again when the test is
    // cleaned up.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A stored folder that went away since is refused at the store.
    ASSERT_TRUE(QDir(scans).removeRecursively());
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_10"));
    controller->setSaveFolder(scans);
    EXPECT_FALSE(controller->apply());
    EXPECT_EQ(core.stores, 0);
}

// The slider has positions 0 to 6 with 3 as the middle. For colours 0 and 1 it sets the
// brightness, from -400 at position 0 to 400 at 6. For colour 2 it sets the threshold, 40 at
// position 0 and 72 in the middle. The field not in use keeps its value.
TEST_F(OneClickSettingWindow, CopyAndPrintStoreBrightnessOrThresholdByColour)
{
    struct Row {
        std::int32_t code;
        std::int64_t color;
        int position;
        std::int64_t brightness;
        std::int64_t threshold;
    };
    const Row rows[] = {
        {41, 0, 3, 0, 72}, {41, 0, 0, -400, 72}, {44, 1, 6, 400, 72}, {41, 2, 0, 0, 40}, {44, 2, 3, 0, 72},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.code << " colour " << row.color << " position " << row.position);
        // Sets the fields again for each row, because the Apply of the row before changed the
        // core's records.
        for (ScanActionInfo& info : *core.records) {
            info.scanInfo.typeInfo[0].color = row.color;
            info.scanInfo.typeInfo[0].brightness = 0;
            info.scanInfo.typeInfo[0].threshold = 72;
        }
        ASSERT_TRUE(controller->initDialog(row.code));
        // Brightness 0 and threshold 72 both read as the middle, whichever of the two the colour
        // uses.
        EXPECT_EQ(controller->brightnessPosition(), 3);
        controller->setBrightnessPosition(row.position);
        ASSERT_TRUE(controller->apply());
        // The kind is asked of the controller, since the rows switch between copy (41) and print
        // (44).
        const ScanTypeInfo& type = stored(controller->getKindID()).scanInfo.typeInfo[0];
        EXPECT_EQ(type.brightness, row.brightness);
        EXPECT_EQ(type.threshold, row.threshold);
        controller->cancel();
    }
}

TEST_F(OneClickSettingWindow, PdfTabsCarryTheirOwnIcons)
{
    ASSERT_TRUE(controller->initDialog(32));
    MFPCustomTabBar* tabs = w().pdfTabs;
    ASSERT_EQ(tabs->count(), 3);
    std::vector<QImage> icons;
    // Compares each icon with those of the tabs before it, so the three tabs give three pairs and
    // no icon is compared with itself.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        // The tab's own label draws the icon; Qt's icon slot stays empty.
        EXPECT_TRUE(tabs->tabIcon(tab).isNull());
        const QImage image = tabs->tabViewItem(tab).icon();
        ASSERT_FALSE(image.isNull()) << "the icon's picture is missing";
        EXPECT_EQ(image.size(), QSize(16, 16));
        // The tab bar has to reserve room for the whole label, picture included, or the text would
        // be cut off.
        EXPECT_GE(tabs->tabRect(tab).width(), int(tabs->tabViewItem(tab).sizeOfLabel(tabs->font()).width()));
        for (const QImage& other : icons)
            EXPECT_NE(image, other) << "each tab has its own icon";
        icons.push_back(image);
    }
    tabs->adjustSize();
    QDir().mkpath(tessaroBinaryPath("/test-output"));
    tabs->grab().save(tessaroBinaryPath("/test-output/oneclick-pdf-tabs.png"));
    controller->cancel();
}

// The sheet type decides the list: 11 zooms for paper, 2 for film and a single disabled one for
// automatic. A stored zoom outside the list selects item 0, so 11 on paper and 7 on film both end
// there.
TEST_F(OneClickSettingWindow, CopyZoomOffersTheTypesZoomsAndAsksForTheCustomOne)
{
    struct Row {
        const char* name;
        std::int64_t sheetType;
        std::int64_t storedZoom;
        int items;
        int selected;
        bool enabled;
    };
    const Row rows[] = {
        {"paper", 0, 4, 11, 4, true},
        {"paper, custom", 5, 10, 11, 10, true},
        {"paper, zoom beyond the list", 1, 11, 11, 0, true},
        {"film", 2, 1, 2, 1, true},
        {"film, paper zoom", 3, 7, 2, 0, true},
        {"automatic", 8, 4, 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (ScanActionInfo& info : *core.records) {
            info.scanInfo.sheetType = row.sheetType;
            // The zoom item is kept for each sheet type, but there is one custom percentage for
            // the whole scan record.
            info.scanInfo.typeInfo[row.sheetType].copyZoom = row.storedZoom;
            info.scanInfo.copyZoomCustom = 150;
        }
        for (const std::int32_t code : {41, 44}) {
            ASSERT_TRUE(controller->initDialog(code));
            EXPECT_FALSE(w().zoomPop->isHidden());
            EXPECT_EQ(w().zoomPop->count(), row.items);
            EXPECT_EQ(w().zoomPop->currentIndex(), row.selected);
            EXPECT_EQ(w().zoomPop->isEnabled(), row.enabled);
            // Item 10, the custom zoom, exists only in the paper list. Its text shows the stored
            // percentage, here 150, even when another item is selected.
            if (row.items == 11) {
                EXPECT_EQ(w().zoomPop->itemText(10), LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_56")).arg(150));
            }
            controller->cancel();
        }
    }
    // The records still have sheet type 8 from the last row. The pop-up is hidden here because of
    // the kind, not because of the sheet type.
    ASSERT_TRUE(controller->initDialog(31));
    EXPECT_TRUE(w().zoomPop->isHidden()) << "only copy and print zoom";
    controller->cancel();
    EXPECT_EQ(core.stores, 0);
}

// Opens the custom sheet three times: cancelled, corrected from 401 to 400, and confirmed
// unchanged. The scripts must be registered before each choose(), which opens the sheet at once.
TEST_F(OneClickSettingWindow, CustomZoomIsStoredOnOkAndACancelledSheetChangesNothing)
{
    for (ScanActionInfo& info : *core.records) {
        info.scanInfo.typeInfo[0].copyZoom = 4;
        info.scanInfo.copyZoomCustom = 100;
    }
    ASSERT_TRUE(controller->initDialog(41));
    // The sheet belongs to the zoom pop-up and is the same object at each opening, so this
    // reference serves all three scripts.
    CustomZoomController& sheet = w().zoomPop->sheet();
    dialogs->expectDialog(QStringLiteral("CustomZoomController"), [&](QDialog& dialog) {
        sheet.field()->setText(QStringLiteral("250"));
        sheet.cancel();
        return dialog.result();
    });
    w().zoomPop->choose(kCustomZoomItem);
    // After Cancel the pop-up goes back to the item selected before, so it never shows a custom
    // zoom that was not confirmed.
    EXPECT_EQ(w().zoomPop->currentIndex(), 4);
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(stored(OneClickKind::Copy).scanInfo.typeInfo[0].copyZoom, 4);
    EXPECT_EQ(stored(OneClickKind::Copy).scanInfo.copyZoomCustom, 100);

    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_4"));
    dialogs->expectDialog(QStringLiteral("CustomZoomController"), [&](QDialog& dialog) {
        // Shows 100 and not 250: what was typed into the cancelled sheet is forgotten.
        EXPECT_EQ(sheet.field()->text(), QStringLiteral("100"));
        sheet.field()->setText(QStringLiteral("401"));
        sheet.ok();
        // The first OK replaces 401 by 400 and shows the alert, and the second one takes the 400
        // and closes the sheet.
        sheet.ok();
        return dialog.result();
    });
    w().zoomPop->choose(kCustomZoomItem);
    EXPECT_EQ(w().zoomPop->currentIndex(), kCustomZoomItem);
    EXPECT_EQ(w().zoomPop->currentText(), LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_56")).arg(400));
    // Chooses an ordinary zoom in between, so that the custom item is really chosen anew. The
    // sheet must then open with the 400 confirmed before.
    w().zoomPop->choose(kCustomZoomItem - 1);
    dialogs->expectDialog(QStringLiteral("CustomZoomController"), [&](QDialog& dialog) {
        EXPECT_EQ(sheet.field()->text(), QStringLiteral("400"));
        sheet.ok();
        return dialog.result();
    });
    w().zoomPop->choose(kCustomZoomItem);
    ASSERT_TRUE(controller->apply());
    // Both values are needed: item 10 says that the zoom is custom, and the percentage beside it
    // says how large it is.
    EXPECT_EQ(stored(OneClickKind::Copy).scanInfo.typeInfo[0].copyZoom, 10);
    EXPECT_EQ(stored(OneClickKind::Copy).scanInfo.copyZoomCustom, 400);

    // Default brings back 100% and a custom zoom of 100.
    controller->setDefault();
    EXPECT_EQ(w().zoomPop->currentIndex(), 4);
    EXPECT_EQ(w().zoomPop->itemText(kCustomZoomItem), LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_56")).arg(100));
    controller->cancel();
}

// Black and white stores 3 in the four picture options, and going back to colour brings back the 1
// that was set before. The choice is thus not lost while the options do not apply.
TEST_F(OneClickSettingWindow, BlackAndWhiteMarksThePictureOptionsAndColourBringsThemBack)
{
    for (ScanActionInfo& info : *core.records) {
        ScanTypeInfo& type = info.scanInfo.typeInfo[0];
        type.numMoires = type.numSharpness = type.numPrevents = type.numAutoColorCorrect = 2;
        type.moire = type.sharpness = type.prevent = type.autoColorCorrect = 1;
    }
    // Reads the core's record anew at each call, so it shows the state of the latest Apply.
    const auto options = [&] {
        const ScanTypeInfo& type = stored(OneClickKind::Save).scanInfo.typeInfo[0];
        return std::vector<int> {type.moire, type.sharpness, type.prevent, type.autoColorCorrect};
    };
    ASSERT_TRUE(controller->initDialog(31));
    controller->setColorMode(2);
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(options(), (std::vector<int> {3, 3, 3, 3}));
    controller->setColorMode(0);
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(options(), (std::vector<int> {1, 1, 1, 1}));
    // This size is made of two parts. It marks the colour correction alone with 3, while the other
    // three options stay at 1 because the mode is still colour.
    controller->setSheetSize(21);
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(stored(OneClickKind::Save).scanInfo.typeInfo[0].sheetSize_Merge, 9);
    EXPECT_EQ(stored(OneClickKind::Save).scanInfo.typeInfo[0].nowMerge, 1);
    EXPECT_EQ(options(), (std::vector<int> {1, 1, 1, 3})) << "no correction on two-part sizes";
    controller->cancel();
}

// With JPEG left out the items are one place ahead of the record's list. Item 0 is then TIFF and
// item 1 is PDF, which is entry 2 of the record, and it is the entry that must be stored.
TEST_F(OneClickSettingWindow, BlackAndWhiteDropsJpegAndStoresTheRecordIndexOfTheChosenKind)
{
    for (ScanActionInfo& info : *core.records)
        info.scanInfo.typeInfo[0].color = 2;
    ASSERT_TRUE(controller->initDialog(31));
    ASSERT_EQ(w().fileKindPop->count(), 4) << "JPEG left out";
    // The record points to entry 0, JPEG, which is not offered here. The pop-up falls back to its
    // first item.
    EXPECT_EQ(w().fileKindPop->currentIndex(), 0);
    w().fileKindPop->setCurrentIndex(1);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal is
    // sent by hand to reach the controller's handler.
    emit w().fileKindPop->activated(1);
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(stored(OneClickKind::Save).curSpportFileID, 2) << "PDF is entry 2 of the record";
}

// A one-page PDF whose page content begins with `content`.
QByteArray onePagePdfForAdding(const QByteArray& content)
{
    // The stream length is counted from the content, so it stays right whatever text a test passes
    // in.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R >> endobj\n"
           "4 0 obj << /Length " + QByteArray::number(content.size()) + " >> stream\n" + content +
           "\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

// Goes through four ways in which adding to a PDF can fail, and after each one the kind, name and
// folder title must be as before. Then a PDF is accepted, stored, and finally removed behind the
// window's back.
TEST_F(OneClickSettingWindow, AddingToAPdfTakesOnlyOneOfOurOwnAndUndoesTheChoiceOtherwise)
{
    const QString ours = path(QStringLiteral("home/Documents/Report.pdf"));
    const QString foreign = path(QStringLiteral("home/Documents/Other.pdf"));
    QDir().mkpath(QFileInfo(ours).absolutePath());
    // The two files differ only in the marker line at the start of the page content, so the marker
    // alone decides whether a PDF is accepted.
    for (const auto& [file, content] : {std::pair {ours, QByteArray("%MORIX_PFINF_TYPE\n0 0 m")},
                                        std::pair {foreign, QByteArray("0 0 m")}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(onePagePdfForAdding(content));
    }
    ASSERT_TRUE(controller->initDialog(31));
    // Looks the item up by its kind, because its position depends on which kinds the list offers.
    const int addItem = w().fileKindPop->findData(int(SaveFileKind::AddPdf));
    ASSERT_GE(addItem, 0);
    const auto expectUndone = [&](const char* why) {
        EXPECT_EQ(w().fileKindPop->currentIndex(), 0) << why;
        EXPECT_EQ(w().fileNameCombo->currentText(), QStringLiteral("IMG")) << why;
        EXPECT_EQ(w().folderTitle->text(), LocalizedString(QStringLiteral("IDS_KEEP1_MSG_6"))) << why;
    };

    // The question is answered with 1 to decline. The later cases answer 0, which goes on to the
    // file chooser. No chooser is prepared here, since none may open.
    alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 1);
    controller->setSaveKindItem(addItem);
    expectUndone("declined");

    alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
    // An empty list stands for a chooser closed without a choice. No further alert is expected, as
    // the user cancelled it himself.
    dialogs->expectOpenChooser({});
    controller->setSaveKindItem(addItem);
    expectUndone("chooser cancelled");

    // Two alerts in a row: first the question, then the refusal once the chosen file has been
    // read.
    alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0).expect(QStringLiteral("IDS_SAVEPDF_MSG_26"));
    dialogs->expectOpenChooser({foreign});
    controller->setSaveKindItem(addItem);
    expectUndone("a PDF another program wrote");

    alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0).expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    // This file was never written. It gets a different alert from that of the foreign PDF, so the
    // user can tell the two cases apart.
    dialogs->expectOpenChooser({path(QStringLiteral("home/Documents/Missing.pdf"))});
    controller->setSaveKindItem(addItem);
    expectUndone("a missing file");
    EXPECT_EQ(core.stores, 0);

    alerts->expect(QStringLiteral("IDS_SAVEPDF_MSG_23"), 0);
    dialogs->expectOpenChooser({ours});
    controller->setSaveKindItem(addItem);
    // The new name is made from the file name without its suffix, followed by _NEW: Report.pdf
    // gives Report_NEW.
    EXPECT_EQ(w().fileNameCombo->currentText(), QStringLiteral("Report_NEW"));
    EXPECT_EQ(w().folderTitle->text(), LocalizedString(QStringLiteral("IDS_SAVEPDF_MSG_11")));
    // The record asks for a dated folder, but the field shows the path of the chosen PDF itself.
    EXPECT_EQ(w().folderField->text(), ours) << "no dated folder for a PDF";
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(slotPath(stored(OneClickKind::Save).addSrcFileURL), ours);
    EXPECT_EQ(stored(OneClickKind::Save).curSpportFileID, 4);

    // Another kind brings back the name the PDF replaced.
    controller->setSaveKindItem(0);
    EXPECT_EQ(w().fileNameCombo->currentText(), QStringLiteral("IMG"));
    controller->cancel();

    // The stored PDF went away: Apply refuses and stores nothing.
    ASSERT_TRUE(controller->initDialog(31));
    // Switching back to item 0 was cancelled and never applied, so the window opens with the
    // stored choice of adding to a PDF.
    ASSERT_EQ(w().fileKindPop->currentData().toInt(), int(SaveFileKind::AddPdf));
    // Removed while the window is open, so the check made on opening cannot catch it. Apply has to
    // look at the file again.
    ASSERT_TRUE(QFile::remove(ours));
    const QByteArray before = storedBytes();
    alerts->expect(QStringLiteral("IDS_ERROR11_MSG_1"));
    EXPECT_FALSE(controller->apply());
    EXPECT_EQ(storedBytes(), before);
    controller->cancel();
}

TEST_F(OneClickSettingWindow, MailWithoutMailersOffersTheDesktopsProgramAndStoresNone)
{
    (*core.records)[2].curApplicationID = 4;
    // The record names program 4 although the list of programs is empty, so the index is out of
    // range when the window opens.
    ASSERT_TRUE(controller->initDialog(33));
    // The two items are the desktop's own program and the entry that opens the window for adding
    // programs.
    ASSERT_EQ(w().mailerPop->count(), 2);
    EXPECT_EQ(w().mailerPop->currentText(), LocalizedString(QStringLiteral("IDS_CUSTOM1_MSG_9")));
    w().mailSizePop->setCurrentIndex(3);
    emit w().mailSizePop->activated(3);
    ASSERT_TRUE(controller->apply());
    // -1 means that no listed program is chosen, and the desktop's own is used. The stale 4 must
    // not be stored again.
    EXPECT_EQ(stored(OneClickKind::Mail).curApplicationID, -1);
    EXPECT_EQ(stored(OneClickKind::Mail).changeSendFileSize, 0) << "item 3 sends the originals";
    EXPECT_EQ(preference("LaunchMailerList").toList().size(), 0);
}

// The stored list has two programs and the first is missing, so item 0 stands for list index 1.
// The pop-up has to translate in both directions and must not store its item number.
TEST_F(OneClickSettingWindow, MailerItemsStandForTheirListIndexWhenAProgramIsMissing)
{
    const QString present = path(QStringLiteral("apps/present.desktop"));
    writeTestFile(present, "[Desktop Entry]\nType=Application\nName=Present\nExec=true\n");
    OneClickStoredSettings::Mailer gone {path(QStringLiteral("apps/gone.desktop")), true};
    OneClickStoredSettings::Mailer here {present, true};
    // Has to be set before initDialog, which builds the pop-up from this list.
    PreferenceManager::sharedManager().setPrefObject(OneClickStoredSettings::mailersValue({gone, here}),
                                                     QStringLiteral("LaunchMailerList"));
    (*core.records)[2].curApplicationID = 1;
    ASSERT_TRUE(controller->initDialog(33));
    // One program that exists, the desktop's own, and the entry for adding.
    ASSERT_EQ(w().mailerPop->count(), 3) << "the missing program gets no item";
    EXPECT_EQ(w().mailerPop->currentIndex(), 0) << "stored index 1 is the first item";
    // Item 1 is the desktop's own program here, and it gives -1. The missing program does not
    // shift this.
    controller->mailerPopup(1);
    EXPECT_EQ(controller->record(OneClickKind::Mail).curApplicationID, -1);
    // Going back to item 0 must give list index 1 again, which is what Apply then stores.
    controller->mailerPopup(0);
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(stored(OneClickKind::Mail).curApplicationID, 1);
}

// A text file is refused with a notice and a desktop entry is taken. Reset then removes the
// application again.
TEST_F(OneClickSettingWindow, ApplicationsAreTakenOnlyAsDesktopEntriesOrPrograms)
{
    const QString entry = path(QStringLiteral("apps/viewer.desktop"));
    writeTestFile(entry, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %F\n");
    const QString text = path(QStringLiteral("apps/notes.txt"));
    writeTestFile(text, "not a program");
    ASSERT_TRUE(controller->initDialog(42));
    dialogs->expectOpenChooser({text});
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_8"));
    EXPECT_FALSE(controller->selectApplication());
    dialogs->expectOpenChooser({entry});
    EXPECT_TRUE(controller->selectApplication());
    // The field shows the file's base name, viewer, and not the Name=Viewer inside the entry.
    EXPECT_EQ(w().applicationField->text(), QStringLiteral("viewer"));
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(slotPath(stored(OneClickKind::Photo1).launchAppURL), entry);
    w().applicationReset->click();
    ASSERT_TRUE(controller->apply());
    // Reset clears both the slot and the index. If just one of them were cleared, the record would
    // still point to an application.
    EXPECT_TRUE(stored(OneClickKind::Photo1).launchAppURL.isEmpty());
    EXPECT_EQ(stored(OneClickKind::Photo1).curApplicationID, -1);
}

// A job as the scan engine registers it while it runs.
class RunningJob final : public OneClickJobAccess {
public:
    // Registers itself as the running job when it is made, so its lifetime is the length of the
    // job. The methods below return fixed values, since this job scans nothing.
    RunningJob() { setRunning(this); }
    std::int32_t scannedFileCount() const override { return 0; }
    QUrl scannedFileURL(std::int32_t) const override { return {}; }
    bool fitsFileKind(SaveFileKind, std::uint8_t*, const QList<int>*) override { return true; }
};

TEST_F(OneClickSettingWindow, TheApplicationFieldTakesNoDropWhileAOneClickJobRuns)
{
    const QString entry = path(QStringLiteral("apps/viewer.desktop"));
    writeTestFile(entry, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %F\n");
    ASSERT_TRUE(controller->initDialog(42));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(entry)});
    const auto entered = [&] {
        // A new event is made for each try, because an event keeps its accepted flag. The event
        // refers to `data` without copying it, so `data` has to outlive the call.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the flag can be read on the next line.
        QApplication::sendEvent(w().applicationField, &enter);
        return enter.isAccepted();
    };
    {
        // The block ends the job: once the object is gone, the same drop is accepted again.
        RunningJob job;
        EXPECT_FALSE(entered()) << "the running job holds the application";
    }
    EXPECT_TRUE(entered()) << "taken again once the job ended";
}

// What a busy window lets through to its controls.
class EventCounter : public QWidget {
public:
    using QWidget::QWidget;
    // The events that reached this widget, in order of arrival. Those stopped by the window never
    // come here and so are missing.
    std::vector<QEvent::Type> seen;

protected:
    bool event(QEvent* e) override
    {
        // Records three types only. Others that Qt sends on its own, such as paint events, would
        // make the exact comparisons fail.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel)
            seen.push_back(e->type());
        return QWidget::event(e);
    }
};

// The same three events are sent to a child of the window, once while it is busy and once while it
// is not. Sending them to the child shows that the window also guards its controls, not just
// itself.
TEST_F(OneClickSettingWindow, ABusyWindowDropsKeysAndClicksButNotTheWheel)
{
    OneClickWindow window;
    auto* child = new EventCounter(&window);
    const auto send = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(child, &key);
        // Uses the right button, although the setter is named after the left one. A busy window
        // drops this press too.
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(child, &right);
        QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(child, &wheel);
    };
    window.setAcceptsLeftMouseEvent(false);
    send();
    EXPECT_EQ(child->seen, (std::vector {QEvent::Wheel}));
    // The wheel event of the first round is taken out, so the next comparison sees the second
    // round alone.
    child->seen.clear();
    window.setAcceptsLeftMouseEvent(true);
    send();
    EXPECT_EQ(child->seen, (std::vector {QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::Wheel}));

    QWidget other;
    auto* outside = new EventCounter(&other);
    // The window is busy again, but this widget belongs to another one. Its key press must arrive.
    window.setAcceptsLeftMouseEvent(false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(outside, &key);
    EXPECT_EQ(outside->seen.size(), 1u) << "other windows are not touched";
}

// First the automatic kind's dialog is opened and its change followed up to Apply. Then the table
// checks for which kinds the button is enabled.
TEST_F(OneClickSettingWindow, TheSettingButtonOpensTheSelectedKindsOptionsStoredOnlyByApply)
{
    for (ScanActionInfo& info : *core.records) {
        // Adds the automatic kind as entry 5, behind the five from SetUp, and selects it.
        info.supportFileTypes[5] = fourcc("AUTO");
        info.scanInfo.sheetType = 8;
        // Sheet type 8 uses its own entry, which SetUp left empty. Copying entry 0 gives it a
        // usable resolution and size.
        info.scanInfo.typeInfo[8] = info.scanInfo.typeInfo[0];
        info.curSpportFileID = 5;
        info.curAutoSaveID_Pict = 0;
    }
    ASSERT_TRUE(controller->initDialog(31));
    const int automatic = w().fileKindPop->findData(int(SaveFileKind::Auto));
    ASSERT_EQ(w().fileKindPop->currentIndex(), automatic);
    ASSERT_TRUE(w().saveSettingButton->isEnabled());
    dialogs->expectDialog(QStringLiteral("MFPAutoSaveSettingDlog"), [](QDialog& dialog) {
        // The cast relies on the name the script was registered for; no other dialog may be given
        // to it.
        auto& autoSave = static_cast<MFPAutoSaveSettingDlog&>(dialog);
        autoSave.mAct_Popup(true, 1);
        autoSave.ok();
        return 1;
    });
    w().saveSettingButton->click();
    // The dialog's OK has already written its choice, but into the window's copy. The core sees it
    // only after Apply.
    EXPECT_EQ(stored(OneClickKind::Save).curAutoSaveID_Pict, 0) << "the dialog edits the window's copy";
    ASSERT_TRUE(controller->apply());
    EXPECT_EQ(stored(OneClickKind::Save).curAutoSaveID_Pict, 1);

    struct Row {
        const char* name;
        SaveFileKind kind;
        bool autoSave;
        bool enabled;
    };
    // TIFF is off because it has no options. The last row is PDF, which has some, so there it is
    // the switched-off saving that disables the button.
    const Row rows[] = {
        {"jpeg", SaveFileKind::Jpeg, true, true},
        {"tiff", SaveFileKind::Tiff, true, false},
        {"pdf", SaveFileKind::Pdf, true, true},
        {"automatic", SaveFileKind::Auto, true, true},
        {"saving off", SaveFileKind::Pdf, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int item = w().fileKindPop->findData(int(row.kind));
        ASSERT_GE(item, 0);
        w().fileKindPop->setCurrentIndex(item);
        emit w().fileKindPop->activated(item);
        (row.autoSave ? w().autoSaveOn : w().autoSaveOff)->setChecked(true);
        EXPECT_EQ(w().saveSettingButton->isEnabled(), row.enabled);
        // Switches saving on again, so the next row does not start from the state this one left
        // behind.
        w().autoSaveOn->setChecked(true);
    }
}

// Follows a new program from the chooser through the mail-program window into the pop-up, and
// checks the preference file along the way. It may change at Apply and not before.
TEST_F(OneClickSettingWindow, AddingAMailProgramChoosesItAndOnlyApplyStoresTheList)
{
    const QString letters = path(QStringLiteral("apps/letters.desktop"));
    writeTestFile(letters, "[Desktop Entry]\nType=Application\nName=Letters\nExec=letters %u\n");
    ASSERT_TRUE(controller->initDialog(33));
    const QByteArray prefsBefore = preferencesFileBytes();
    ASSERT_EQ(w().mailerPop->count(), 2);
    dialogs->expectOpenChooser({letters});
    // With no program listed, item 1 is the entry for adding. It opens the other window and
    // returns without waiting for it, so the test goes on to press its buttons itself.
    controller->mailerPopup(1);
    MailerSelectDlogDelegate* mailers = MailerSelectDlogDelegate::registered();
    // An ASSERT, because the pointer is used right below and there is no window until the pop-up
    // has asked for one.
    ASSERT_NE(mailers, nullptr);
    EXPECT_TRUE(mailers->isVisible());
    EXPECT_FALSE(controller->window()->acceptsLeftMouseEvent());
    EXPECT_EQ(w().mailerPop->currentIndex(), 0) << "the choice so far until the window answers";
    mailers->Act_AddListButton();
    mailers->table()->selectRow(0);
    mailers->ok();
    EXPECT_TRUE(controller->window()->acceptsLeftMouseEvent());
    // Letters, the desktop's own program and the entry for adding.
    ASSERT_EQ(w().mailerPop->count(), 3);
    EXPECT_EQ(w().mailerPop->currentText(), QStringLiteral("Letters")) << "the program's name, not its file's";
    EXPECT_EQ(controller->record(OneClickKind::Mail).curApplicationID, 0);
    EXPECT_EQ(preferencesFileBytes(), prefsBefore) << "nothing stored before Apply";

    // Choosing the desktop's own program in the window means no program.
    controller->mailerPopup(2);
    // Row 1 is the desktop's own program. It is not part of the stored list, so the record gets -1
    // and not 1.
    mailers->table()->selectRow(1);
    mailers->ok();
    EXPECT_EQ(controller->record(OneClickKind::Mail).curApplicationID, -1);
    // Chooses Letters again, so that Apply has an index to store with the list.
    controller->mailerPopup(0);

    ASSERT_TRUE(controller->apply());
    const QList<OneClickStoredSettings::Mailer> stored = OneClickStoredSettings::mailers(preference("LaunchMailerList"));
    // The desktop's own program is a row in the window but is not written to the preferences.
    EXPECT_EQ(stored, (QList<OneClickStoredSettings::Mailer> {{letters, true}}));
    // The local list is also called `stored` and hides the fixture's method, hence the `this->`.
    EXPECT_EQ(this->stored(OneClickKind::Mail).curApplicationID, 0);
}

// Closes the settings window while the mail-program window is still open on top of it. That one
// must not stay behind, since its answer would come to a window already cancelled.
TEST_F(OneClickSettingWindow, ClosingTheWindowCancelsTheMailProgramWindowAndStoresNothing)
{
    ASSERT_TRUE(controller->initDialog(33));
    const QByteArray prefsBefore = preferencesFileBytes();
    controller->mailerPopup(1);
    MailerSelectDlogDelegate* mailers = MailerSelectDlogDelegate::registered();
    ASSERT_NE(mailers, nullptr);
    controller->cancel();
    // The mail-program window is hidden but not deleted, so the pointer is still good here.
    // TearDown releases it.
    EXPECT_FALSE(mailers->isVisible());
    EXPECT_EQ(preferencesFileBytes(), prefsBefore);
    EXPECT_EQ(core.stores, 0);
}

} // namespace
