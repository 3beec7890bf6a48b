// The preferences dialog beyond its General tab, on the fixture model
// database of two printers: the snapshot that Cancel restores after a
// printer change, the printer change itself, the tab set, the push-scan
// tab's operations, names, formats and checks, the correction caution, the
// custom area, the resolution reset, the film types, the usage counts and
// the application rows.
// Pictures: build/test-output/prefs-push-{save,mail,app,film}.png,
// prefs-general-norows.png.

#include "mfpApplPrefDelegate.h"

#include "CoreAccess.h"
#include "MFPAutoSaveCaution.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFP_PictCheck.h"
#include "OneClickStoredSettings.h"
#include "ScanCodes.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanSizeDlogDelegate.h"
#include "mfpScanUtil.h"

#include "FixedRecord.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"
#include "ScanDialogFixture.h"
#include "Startwick.h"
#include "ShownKeyWatch.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The core as the dialog reaches it: push-scan records kept in the global
// record's block, and a "file" that each write fills with that block.
class PushScanPrefsCore final : public CoreAccess {
public:
    // The model database belongs to the fixture and the core just points at it. TearDown therefore
    // drops the core before the base fixture is taken down.
    explicit PushScanPrefsCore(ModelDescription* database) : database(database) {}

    // Copies the push-scan part out of the named printer's record. Without a block or a matching
    // record the answer is false and the caller's structure is left untouched.
    bool mGetCurrentPushScanPref(PushScanPref* pref, const Str255& printerName) override
    {
        return withRecord(printerName, [&](PrinterPref& record) { *pref = record.pushScanPref; });
    }
    bool mSetCurrentPushScanPref(const PushScanPref& pref, const Str255& printerName)
    {
        return withRecord(printerName, [&](PrinterPref& record) { record.pushScanPref = pref; });
    }
    bool mChangePrinter(const Str255& printerName, const Str255& databaseName) override
    {
        changes.append(printerName.toString());
        // The database is switched first. If it refuses the printer, the globals keep the old one
        // and nothing is written.
        if (database->setDatabaseByPrinterName(printerName, databaseName) != kNoErr)
            return false;
        gMFPGlobal.printerName = printerName.toString();
        gMFPGlobal.databaseName = databaseName.toString();
        mWritePreferences();
        return true;
    }
    void mWritePreferences()
    {
        ++writes;
        // Emptied before the check for a block, so a write without records leaves an empty file
        // rather than the content of an earlier write.
        file.clear();
        if (!gMFPGlobal.printerPrefs)
            return;
        // The file is the raw bytes of each record followed by the current printer's name. A
        // comparison therefore notices a changed record as well as a changed printer.
        for (const PrinterPref& record : gMFPGlobal.printerPrefs->values())
            file.append(reinterpret_cast<const char*>(&record), sizeof record);
        file.append(gMFPGlobal.printerName.toUtf8());
    }
    // Nothing to load: the records live in the block, and the file is just a copy for comparing.
    bool mReadPreferences() { return true; }
    std::optional<QVariantMap> mGetJHSTInfoByPrinterName(const QString& printerName) override
    {
        // With the starting value 0 the high-speed box is not offered. A test that needs it sets
        // highSpeedItems before opening the dialog.
        return QVariantMap {{"numItems", highSpeedItems}, {"curItem", false}, {"printerName", printerName}};
    }
    void mSetJHSTInfo(std::int32_t value, const QString& printerName)
    {
        highSpeedStored.append(printerName + QLatin1Char('=') + QString::number(value));
    }

    std::optional<QVariantMap> mGetSimpleOCRRegInfoByPrinterName(const QString& printerName) override
    {
        // Fixed answers that OK hands back unchanged: region 3 and combining on are recorded as
        // "Duplex Printer:3:1".
        return QVariantMap {{"curRegion", 3}, {"isCombine", true}, {"printerName", printerName}};
    }
    void mSetSimpleOCRParam(std::int32_t region, bool isCombine, const QString& printerName)
    {
        ocrStored.append(QStringLiteral("%1:%2:%3").arg(printerName).arg(region).arg(int(isCombine)));
    }

    ModelDescription* database;
    QStringList ocrStored;
    QStringList changes;
    int writes = 0;
    QByteArray file;
    int highSpeedItems = 0;
    QStringList highSpeedStored;

private:
    // Finds the first record that is in use and bears the name, and runs `use` on it while the
    // handle is locked. The reference leads into the block itself, which is how the setter's
    // change stays. False means that no record was touched.
    bool withRecord(const Str255& printerName, const std::function<void(PrinterPref&)>& use)
    {
        if (!gMFPGlobal.printerPrefs)
            return false;
        const HandleLock<PrinterPref> records(*gMFPGlobal.printerPrefs);
        for (PrinterPref& record : records.records()) {
            if (record.inUse && record.printerName == printerName) {
                use(record);
                return true;
            }
        }
        return false;
    }
};

// Builds one printer's record with push-scan type 0 switched on and six operations enabled. It is
// filled with zeros first, so the fields not set below, among them the operations left out, read
// as 0 and the raw bytes can be compared.
std::unique_ptr<PrinterPref> pushScanRecord(const char* printerName, const char* database, const char* name)
{
    auto record = std::make_unique<PrinterPref>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(PrinterPref));
    record->signature = kS800;
    record->inUse = 1;
    record->printerName.assign(QLatin1String(printerName));
    record->dbFileName.assign(QLatin1String(database));
    PushScanPref& push = record->pushScanPref;
    push.pushScanEnable[0] = 1;
    // The operations are indexes into pushScanInfo. The dialog lists these six in an order of its
    // own, 8, 0, 1, 2, 3, 12, so tests find an item through operationItem.
    for (const int id : {0, 1, 2, 3, 8, 12}) {
        ScanActionInfo& action = push.pushScanInfo[0][id];
        action.enable = 1;
        action.autoSave = 1;
        // The order matters because the records store an index into this table: 0 is AUTO, 1 FIRM,
        // 2 JPEG, 3 TIFF, 4 PDF and 5 PICT. The blank after PDF fills the code up to four
        // characters.
        const char* codes[] = {"AUTO", "FIRM", "JPEG", "TIFF", "PDF ", "PICT"};
        for (int i = 0; i < 6; ++i)
            action.supportFileTypes[i] = fourcc(codes[i]);
        action.curSpportFileID = 2;
        action.curSpportFileID_ADF = 2;
        action.fileName.assign(QLatin1String(name));
        action.curApplicationID = -1;
        action.scanInfo.sheetType = 5;   // opening puts these right
        for (ScanTypeInfo& info : action.scanInfo.typeInfo) {
            info.sheetSize = 9;
            info.resolution = 300;
        }
    }
    push.pushScanInfo[0][3].applicationList[0] = fourcc("mfpA");
    // Index 1 of this list is what the format test selects as the application that takes JPEG
    // alone.
    push.pushScanInfo[0][3].applicationList[1] = fourcc("VRNQ");
    // Opening does not keep this value either: the film operation starts on sheet type 0, as the
    // others after operation 0 do.
    push.pushScanInfo[0][12].scanInfo.sheetType = 2;
    return record;
}

// True when the pop-up's text field holds its widest item whole.
bool popShowsEveryItemWhole(const QComboBox& pop)
{
    QStyleOptionComboBox option;
    // initFrom copies the general widget state but not whether the pop-up is editable, and the
    // style needs that to work out the text field. The field is narrower than the widget, since
    // the frame and the arrow take their share.
    option.initFrom(&pop);
    option.editable = pop.isEditable();
    const int field = pop.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &pop).width();
    for (int item = 0; item < pop.count(); ++item) {
        if (pop.fontMetrics().horizontalAdvance(pop.itemText(item)) > field)
            return false;
    }
    return true;
}

QString pushTabOutput(const QString& name)
{
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

class PreferencesPushScanTab : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        // Made after the base fixture, which supplies the database, and before the dialog, whose
        // connections need the core's address.
        prefsCore = std::make_unique<PushScanPrefsCore>(database.get());
        CoreAccess::setCurrent(prefsCore.get());
        // Record 0 is the Duplex printer and record 1 the Simplex printer; the tests index the
        // block by this order.
        std::vector<PrinterPref> block;
        block.push_back(*pushScanRecord("Duplex Printer", "DuplexFixture", "Duplex"));
        block.push_back(*pushScanRecord("Simplex Printer", "SimplexFixture", "Simplex"));
        records.replaceAll(std::move(block));
        gMFPGlobal.printerPrefs = &records;
        folder = path(QStringLiteral("home/Scans"));
        QDir().mkpath(folder);
        // What the files hold when the dialog opens.
        PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("Anything"));
        prefsCore->mWritePreferences();
        prefs = std::make_unique<mfpApplPrefDelegate>();
        // What the dialog asks the core to store goes to the recording core,
        // as the application connects it to its own.
        PushScanPrefsCore* core = prefsCore.get();
        mfpApplPrefDelegate* dialog = prefs.get();
        // The dialog reads through CoreAccess but stores through signals, so without these
        // connections an OK would change nothing in the block. As the dialog is the context too,
        // the connections end with it.
        QObject::connect(dialog, &mfpApplPrefDelegate::storePushScanPrefRequested, dialog,
            [core](const PushScanPref& pref, const Str255& printerName) { core->mSetCurrentPushScanPref(pref, printerName); });
        QObject::connect(dialog, &mfpApplPrefDelegate::storeHighSpeedTransferRequested, dialog,
            [core](std::int32_t value, const QString& printerName) { core->mSetJHSTInfo(value, printerName); });
        QObject::connect(dialog, &mfpApplPrefDelegate::storeSimpleOcrRequested, dialog,
            [core](std::int32_t region, bool isCombine, const QString& printerName) {
                core->mSetSimpleOCRParam(region, isCombine, printerName);
            });
        QObject::connect(dialog, &mfpApplPrefDelegate::writePreferencesRequested, dialog,
            [core] { core->mWritePreferences(); });
        QObject::connect(dialog, &mfpApplPrefDelegate::readPreferencesRequested, dialog,
            [core] { core->mReadPreferences(); });
    }
    void TearDown() override
    {
        // The dialog goes first because its connections hold a raw pointer to the core. The
        // current core is cleared next, so that CoreAccess does not point at the object being
        // freed.
        prefs.reset();
        CoreAccess::setCurrent(nullptr);
        prefsCore.reset();
        PreferenceManager::setSharedForTest(nullptr);
        ScanDialogTest::TearDown();
    }
    static QByteArray preferencesFile()
    {
        QFile file(PlatformPaths::configDir() + QStringLiteral("/Preferences.plist"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const mfpApplPrefDelegate::Widgets& w() const { return prefs->widgets(); }
    // Turns an operation's number into its place in the pop-up. With the list 8, 0, 1, 2, 3, 12,
    // operation 0 is item 1 and operation 12 is item 5; an operation not listed gives -1.
    int operationItem(int id) const
    {
        const std::vector<int>& listed = prefs->listedOperations();
        const auto at = std::find(listed.begin(), listed.end(), id);
        return at == listed.end() ? -1 : int(at - listed.begin());
    }
    // Looks a format up by its localized title and gives -1 if it is not listed. Where two items
    // share a title the first one is found, so the automatic and device formats of type 7 have to
    // be addressed by index.
    int formatItem(const QString& key) const
    {
        return w().formatPop->findText(LocalizedString(key));
    }
    // Saves a picture of the dialog as it stands and checks it on the way: no visible widget may
    // show a string key, and no visible pop-up may cut an item off.
    void shoot(const QString& name)
    {
        prefs->mGetDialog()->show();
        // Without an event loop the layout takes the shown rows only when asked.
        prefs->mGetDialog()->layout()->activate();
        prefs->mGetDialog()->adjustSize();
        for (const QWidget* widget : prefs->mGetDialog()->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(prefs->mGetDialog())) {
                EXPECT_TRUE(ShownKeyWatch::keysShownBy(*widget).isEmpty())
                    << name.toStdString() << ": "
                    << ShownKeyWatch::keysShownBy(*widget).join(QLatin1Char(' ')).toStdString();
            }
        }
        // An editable pop-up is left out, since its text field scrolls and may hold a name longer
        // than itself.
        for (const QComboBox* pop : prefs->mGetDialog()->findChildren<QComboBox*>()) {
            if (pop->isVisibleTo(prefs->mGetDialog()) && !pop->isEditable())
                EXPECT_TRUE(popShowsEveryItemWhole(*pop)) << name.toStdString() << ": " << pop->currentText().toStdString();
        }
        prefs->mGetDialog()->grab().save(pushTabOutput(name));
        prefs->mGetDialog()->hide();
    }

    std::unique_ptr<PushScanPrefsCore> prefsCore;
    Handle<PrinterPref> records;
    std::unique_ptr<mfpApplPrefDelegate> prefs;
    QString folder;
};

TEST_F(PreferencesPushScanTab, CancelAfterAPrinterChangeLeavesEverythingAsAtOpening)
{
    // The copies are taken before the dialog opens, so they also catch a change that opening
    // itself might make and Cancel not undo.
    const std::vector<PrinterPref> before = records.values();
    const QByteArray fileBefore = prefsCore->file;
    const QByteArray preferencesBefore = preferencesFile();
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->hasSnapshot());
    ASSERT_EQ(w().printerPop->count(), 2);
    EXPECT_EQ(w().printerPop->currentIndex(), 0);

    // Edits on the first printer, then a change that stores them.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
    w().nameCombo->setEditText(QStringLiteral("Receipt"));
    // Changing the printer stores the edits made for the one being left, so the typed name reaches
    // record 0 before the other printer's settings are shown.
    ASSERT_TRUE(prefs->mAct_PrinterPop(1));
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Simplex Printer"));
    EXPECT_EQ(records.values()[0].pushScanPref.pushScanInfo[0][0].fileName.toString(), QStringLiteral("Receipt"));
    EXPECT_NE(prefsCore->file, fileBefore);
    EXPECT_EQ(w().nameCombo->currentText(), QStringLiteral("Receipt")) << "the names are the user's, not the printer's";

    // Cancel has to undo a change that was already written: the current printer, both records, the
    // core's file and the preferences file all go back to their state at opening.
    prefs->cancel();
    EXPECT_EQ(prefs->mGetDialog()->result(), 0);
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Duplex Printer"));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(sameRecord(records.values()[i], before[i])) << i;
    EXPECT_EQ(prefsCore->file, fileBefore);
    EXPECT_EQ(preferencesFile(), preferencesBefore);

    // The OCR values are stored with OK alone; neither the printer change nor Cancel may have sent
    // them.
    EXPECT_TRUE(prefsCore->ocrStored.isEmpty());

    // Away and back again, then OK: no printer change for the opener.
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_PrinterPop(1));
    // The printer is compared with the one at opening. Two changes that end where they began must
    // leave changePrinter at 0, although the core was asked twice.
    ASSERT_TRUE(prefs->mAct_PrinterPop(0));
    ASSERT_TRUE(prefs->ok());
    EXPECT_EQ(mfpApplPrefDelegate::changePrinter, 0);
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Duplex Printer"));
    EXPECT_EQ(prefsCore->ocrStored, QStringList({QStringLiteral("Duplex Printer:3:1")}));
}

TEST_F(PreferencesPushScanTab, APrinterChangeThatCannotBeFinishedKeepsThePrinter)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    std::vector<mfpApplPrefDelegate::PrinterItem> printers = mfpApplPrefDelegate::availablePrinters();
    // A printer that is in the pop-up but has no database behind it. It is appended to the two
    // real ones and so becomes item 2.
    mfpApplPrefDelegate::PrinterItem unknown;
    unknown.printerName.assign(QStringLiteral("Gone Printer"));
    unknown.databaseName.assign(QStringLiteral("GoneFixture"));
    unknown.modelName = QStringLiteral("Gone");
    printers.push_back(unknown);
    prefs->fillPrinterPop(printers);
    // Taken after opening, so that the comparison below concerns the refused change alone.
    const int writes = prefsCore->writes;

    // Its application list cannot be read: the pop-up goes back.
    w().printerPop->setCurrentIndex(2);
    EXPECT_FALSE(prefs->mAct_PrinterPop(2));
    EXPECT_EQ(w().printerPop->currentIndex(), 0);
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Duplex Printer"));
    EXPECT_EQ(prefsCore->writes, writes);

    // A refused save name keeps the printer too.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
    // The edits are checked before they are stored and the printer is changed. A slash is not
    // allowed in a file name, so the change stops there.
    w().nameCombo->setEditText(QStringLiteral("a/b"));
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"));
    EXPECT_FALSE(prefs->mAct_PrinterPop(1));
    EXPECT_EQ(w().printerPop->currentIndex(), 0);

    // Without a snapshot Cancel could not undo a change: refused.
    gMFPGlobal.printerPrefs = nullptr;
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_FALSE(prefs->hasSnapshot());
    EXPECT_FALSE(prefs->mAct_PrinterPop(1));
    // Covers all three refusals: in none of them did the dialog get as far as asking the core for
    // another printer.
    EXPECT_TRUE(prefsCore->changes.isEmpty());
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, OpeningListsTheOperationsAndResetsTheirSheetTypes)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_EQ(prefs->listedOperations(), (std::vector<int> {8, 0, 1, 2, 3, 12}));
    EXPECT_EQ(prefs->currentOperation(), 8);
    ASSERT_EQ(w().tabs->count(), 2);
    EXPECT_EQ(w().tabs->currentIndex(), 1) << "the push-scan tab comes first when there is one";
    const PushScanPref& push = prefs->pushScanPref();
    EXPECT_EQ(push.pushScanInfo[0][0].scanInfo.sheetType, 7) << "the model's default";
    // The loop takes in the operations that are not enabled as well; those were zero from the
    // start.
    for (int id = 1; id < 13; ++id)
        EXPECT_EQ(push.pushScanInfo[0][id].scanInfo.sheetType, 0) << id;

    // A printer whose type 0 is off has no push-scan tab.
    records.values();
    {
        // The lock has a scope of its own, so the handle is free again before the dialog reads the
        // block.
        const HandleLock<PrinterPref> locked(records);
        locked[0].pushScanPref.pushScanEnable[0] = 0;
    }
    // A new opening is needed, since the tab set is decided there and not when the record changes.
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_EQ(w().tabs->count(), 1);
    EXPECT_EQ(w().tabs->currentIndex(), 0);
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, SaveNamesAreCheckedAndStoredOnOk)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
    // The record's own name is "Duplex", yet the combo box opens with "IMG", the first of the
    // names kept apart from the printer's record.
    EXPECT_EQ(w().nameCombo->currentText(), QStringLiteral("IMG"));
    struct Row {
        const char* name;
        QString text;
        const char* alert;
    };
    const Row rows[] = {
        {"empty", QString(), "IDS_ERROR9_MSG_9"},
        {"too long", QString(65, QLatin1Char('n')), "IDS_ERROR9_MSG_8"},
        {"leading full stop", QStringLiteral(".a"), "IDS_ERROR4_MSG_11"},
        {"colon", QStringLiteral("a:b"), "IDS_ERROR4_MSG_11"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        w().nameCombo->setEditText(row.text);
        // One alert is queued for each attempt: OK raises it first, then the change of operation,
        // because both check the name before they go on.
        alerts->expect(QLatin1String(row.alert));
        EXPECT_FALSE(prefs->ok());
        // Nor may the operation change.
        alerts->expect(QLatin1String(row.alert));
        EXPECT_FALSE(prefs->mAct_SelectBtnEventPop(operationItem(1)));
        // A refused change leaves operation 0 current, so the next row edits the same name field.
        EXPECT_EQ(prefs->currentOperation(), 0);
    }
    // Saving with a dialog does not need a name.
    w().nameCombo->setEditText(QString());
    w().dialogSaveRadio->click();
    EXPECT_FALSE(w().nameCombo->isEnabled());
    EXPECT_FALSE(w().formatPop->isEnabled());
    // Going back to automatic saving must enable the name field again; the name stored below is
    // entered there.
    w().autoSaveRadio->click();
    EXPECT_TRUE(w().nameCombo->isEnabled());

    w().nameCombo->setEditText(QStringLiteral("Receipt"));
    ASSERT_TRUE(prefs->ok());
    EXPECT_EQ(records.values()[0].pushScanPref.pushScanInfo[0][0].fileName.toString(), QStringLiteral("Receipt"));
    const QList<QStringList> names = OneClickStoredSettings::pushScanFileNames(
        PreferenceManager::sharedManager().prefObjectForKey(
            QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)));
    // The new name goes to the front of the list and the earlier one is kept behind it.
    EXPECT_EQ(names[0], QStringList({QStringLiteral("Receipt"), QStringLiteral("IMG")}));
}

TEST_F(PreferencesPushScanTab, ANameBeingTypedStaysWhenTheDocumentTypeChanges)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
    w().nameCombo->setEditText(QStringLiteral("Receipt"));
    ASSERT_GT(w().scanTypePop->count(), 1);
    const int other = w().scanTypePop->currentIndex() == 0 ? 1 : 0;
    w().scanTypePop->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to run what a user's
    // choice would run.
    emit w().scanTypePop->activated(other);
    EXPECT_EQ(w().nameCombo->currentText(), QStringLiteral("Receipt"));
    ASSERT_TRUE(prefs->ok());
    EXPECT_EQ(records.values()[0].pushScanPref.pushScanInfo[0][0].fileName.toString(), QStringLiteral("Receipt"));
}

TEST_F(PreferencesPushScanTab, AFormatItemStoresTheCodeThatMadeIt)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
    ASSERT_EQ(prefs->pushScanPref().pushScanInfo[0][0].scanInfo.sheetType, 7);
    // Automatic and the device's choice share a title on type 7.
    ASSERT_EQ(w().formatPop->count(), 6);
    EXPECT_EQ(w().formatPop->itemText(0), w().formatPop->itemText(1));
    EXPECT_FALSE(w().sizePop->isEnabled());
    EXPECT_FALSE(w().resPop->isEnabled());
    // The first argument says which pop-up was used: 3 is the format here, and the custom size
    // test passes 1 for the size. Item 1 must store index 1, FIRM, although its title equals that
    // of item 0.
    prefs->mAct_SettingPopup(3, 1);
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][0].curSpportFileID, 1) << "'FIRM', not 'AUTO'";
    EXPECT_FALSE(w().formatPop->isEnabled()) << "the device chooses";
    alerts->expect(QStringLiteral("IDS_AUTO_MSG_1"));
    prefs->mAct_SettingPopup(3, 0);
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][0].curSpportFileID, 0);

    // The JPEG-only application refuses any other format.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(3)));
    // Index 1 of operation 3's application list is VRNQ. It is set in the dialog's working copy,
    // because the application pop-up does not list it here.
    prefs->pushScanPref().pushScanInfo[0][3].curApplicationID = 1;
    const int tiff = formatItem(QStringLiteral("IDS_KEEP1_MSG_10"));
    ASSERT_GE(tiff, 0);
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_4"));
    prefs->mAct_SettingPopup(3, tiff);
    // The refusal puts both sides back: the stored index stays 2 and the pop-up shows the JPEG
    // title again, not the TIFF item just chosen.
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][3].curSpportFileID, 2) << "JPEG stays";
    EXPECT_EQ(w().formatPop->currentText(), LocalizedString(QStringLiteral("IDS_DLG6_MSG_2")));

    // Film saved as PICT: up to 4,799 dpi.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(12)));
    prefs->pushScanPref().pushScanInfo[0][12].scanInfo.sheetType = 2;
    // The sheet type was changed behind the dialog's back, so the pop-ups have to be filled again
    // before the PICT item can be looked up.
    prefs->mGetSupportTypes();
    const int pict = formatItem(QStringLiteral("IDS_KEEP1_MSG_14"));
    ASSERT_GE(pict, 0);
    // 2,400 dpi is below the limit of 4,799 and passes without a message; 4,800 is just above it
    // and is refused with one.
    EXPECT_TRUE(prefs->mCheckPictLimit(0, 2400, pict));
    alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2"));
    EXPECT_FALSE(prefs->mCheckPictLimit(0, 4800, pict));
    w().dialogSaveRadio->click();
    EXPECT_TRUE(prefs->mCheckPictLimit(0, 4800, pict)) << "saving with a dialog has no PICT limit";
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, HighSpeedResettlesEveryEnabledRecordOnTheCurrentSheetType)
{
    prefsCore->highSpeedItems = 1;
    ASSERT_TRUE(prefs->mInitDialog(folder));
    // Operation 1 is on sheet type 0, and that is the type the click below must carry over to the
    // other operations, including operation 0, which opened on type 7.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(1)));
    {
        ScanTypeInfo& info = prefs->pushScanPref().pushScanInfo[0][2].scanInfo.typeInfo[0];
        // The value is planted in operation 2 while operation 1 is shown, to prove that records
        // not on display are adjusted too.
        info.moire = 3;
    }
    alerts->expect(QStringLiteral("IDS_PREFERNCE_MSG_24"), 0);
    // A real click, so that the box's handler runs; it is the handler that goes through the
    // records.
    w().highSpeedCheck->click();
    ASSERT_TRUE(w().highSpeedCheck->isChecked());
    for (const int id : prefs->listedOperations()) {
        const ScanPref& scan = prefs->pushScanPref().pushScanInfo[0][id].scanInfo;
        EXPECT_EQ(scan.sheetType, 0) << id;
        EXPECT_EQ(scan.typeInfo[0].numMoires, 2) << id;
    }
    // With two values left, only bit 0 of the old one is kept: 3 is binary 11 and becomes 1.
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][2].scanInfo.typeInfo[0].moire, 1) << "two values keep bit 0";
    ASSERT_TRUE(prefs->ok());
    EXPECT_EQ(prefsCore->highSpeedStored, QStringList({QStringLiteral("Duplex Printer=1")}));
}

TEST_F(PreferencesPushScanTab, TheTabShowsWhatEachOperationUses)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    struct Row {
        const char* picture;
        int operation;
        bool radios;
        bool application;
        bool mailLimit;
    };
    const Row rows[] = {
        {"prefs-push-save.png", 0, true, false, false},
        {"prefs-push-mail.png", 2, false, true, true},
        {"prefs-push-app.png", 3, false, true, false},
        {"prefs-push-film.png", 12, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(row.operation)));
        // isHidden is asked rather than isVisible, because the dialog itself is not on screen yet
        // and every widget in it would count as not visible.
        EXPECT_EQ(!w().autoSaveRadio->isHidden(), row.radios);
        EXPECT_EQ(!w().appPop->isHidden(), row.application);
        EXPECT_EQ(!w().mailLimitPop->isHidden(), row.mailLimit);
        EXPECT_EQ(!w().saveBox->isHidden(), row.operation != 12) << "an operation that only scans saves nothing";
        if (row.operation == 2 || row.operation == 3) {
            // These two operations show no radio buttons for the way of saving, so their records
            // have to stand on automatic saving.
            EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][row.operation].autoSave, 1);
        }
        shoot(QLatin1String(row.picture));
    }
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(3)));
    // The record lists two applications, mfpA and VRNQ, but the pop-up ends up with a single item.
    EXPECT_EQ(w().appPop->count(), 1) << "an application the launcher does not know gets no item";
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, MissingApplicationRowsMoveTheRowsBelowUp)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    w().tabs->setCurrentIndex(0);
    std::array<mfpApplPrefDelegate::ApplRow, 5> rows;
    for (auto& row : rows)
        row = {true, QStringLiteral("Fixture"), false};
    rows[4].ocrLanguage = true;
    prefs->layOutApplRows(rows);
    // Measured with all five rows present; the positions after the second layout are compared with
    // these.
    const int mailY = w().mailerPop->y();
    const int pdfY = w().applTitles[6]->y();
    EXPECT_TRUE(mfpApplPrefDelegate::isObjectShown(w().ocrLanguageButton));

    rows[0].present = false;   // no photo-print application: album goes too
    rows[1].present = false;
    rows[4].ocrLanguage = false;
    prefs->layOutApplRows(rows);
    EXPECT_FALSE(mfpApplPrefDelegate::isObjectShown(w().applTitles[0]));
    // Two rows are missing, so what lies below moves up by twice the shift of one row. The next
    // check states its distance as a plain 46, so it does not follow the constant if that is
    // altered.
    EXPECT_EQ(w().mailerPop->y(), mailY - 2 * mfpApplPrefDelegate::kApplRowShift);
    EXPECT_EQ(w().applTitles[6]->y(), pdfY - 46);
    EXPECT_FALSE(mfpApplPrefDelegate::isObjectShown(w().ocrLanguageButton));
    // Without the language button, row 4's value field takes the full width, the same as row 3's.
    EXPECT_EQ(w().applValues[4]->width(), w().applValues[3]->width());
    shoot(QStringLiteral("prefs-general-norows.png"));

    // Hiding twice and showing once shows again.
    mfpApplPrefDelegate::mHideObject(w().ocrLanguageButton);
    mfpApplPrefDelegate::mHideObject(w().ocrLanguageButton);
    mfpApplPrefDelegate::mShowObject(w().ocrLanguageButton);
    EXPECT_TRUE(mfpApplPrefDelegate::isObjectShown(w().ocrLanguageButton));
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, AutomaticColourCorrectionCautionsAndPutsTheFormatRight)
{
    MFPAutoSaveCaution::setSharedForTest(std::make_unique<MFPAutoSaveCaution>());
    // Operation 0 opens on the automatic sheet type 7; its codes are
    // AUTO, FIRM, JPEG, TIFF, PDF, PICT.
    struct Row {
        const char* name;
        std::int16_t format;      // code index stored before
        std::uint8_t correction;  // option byte of type 7
        std::int16_t pictChoice;  // automatic format's choice for pictures
        int action;               // 0 choose the format item of `chooseKey`, 1 automatic saving on, 2 saving with the dialog
        const char* chooseKey;
        int cautionMode;          // 0: no caution
        std::int16_t formatAfter;
        std::uint8_t correctionAfter;
        std::int16_t pictAfter;
    };
    // The first row traced: JPEG, index 2, is stored and correction is on; choosing TIFF brings
    // the caution in mode 4, the format becomes 3 and correction 0. In the fifth, automatic saving
    // with TIFF stored gives mode 3: the format returns to 0 and the picture choice goes from 1 to
    // 0, while correction stays on.
    const Row rows[] = {
        {"TIFF chosen: correction goes off", 2, 1, 0, 0, "IDS_KEEP1_MSG_10", 4, 3, 0, 0},
        {"JPEG chosen: nothing to say", 3, 1, 0, 0, "IDS_DLG6_MSG_2", 0, 2, 1, 0},
        {"correction off: nothing to say", 2, 0, 0, 0, "IDS_KEEP1_MSG_10", 0, 3, 0, 0},
        {"a fixed mark alone is no correction", 2, 2, 0, 0, "IDS_KEEP1_MSG_10", 0, 3, 2, 0},
        {"automatic saving of TIFF: back to the automatic format", 3, 1, 1, 1, nullptr, 3, 0, 1, 0},
        {"automatic format keeping TIFF pictures: reset", 0, 1, 1, 1, nullptr, 3, 0, 1, 0},
        {"automatic format with plain choices", 0, 1, 2, 1, nullptr, 0, 0, 1, 2},
        {"saving with the dialog", 3, 1, 0, 2, nullptr, 0, 3, 1, 0},
    };
    ASSERT_TRUE(prefs->mInitDialog(folder));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Operation 0's record is edited while operation 8 is on display, so showing operation 0
        // afterwards builds its widgets from the prepared values.
        ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(8)));
        ScanActionInfo& record = prefs->pushScanPref().pushScanInfo[0][0];
        // For the row that switches automatic saving on, the record starts with it off, so the
        // click is a real change.
        record.autoSave = row.action == 1 ? 0 : 1;
        record.curSpportFileID = row.format;
        record.curAutoSaveID_Pict = row.pictChoice;
        record.curAutoSaveID_Text = 2;
        record.scanInfo.typeInfo[7].autoColorCorrect = 0;   // showing the operation asks too
        ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
        ASSERT_EQ(record.scanInfo.sheetType, 7);
        // Switched on only after the operation is shown, so that the one caution a row may raise
        // comes from the action under test.
        record.scanInfo.typeInfo[7].autoColorCorrect = row.correction;
        int shownMode = 0;
        // Rows without a caution queue no dialog; shownMode then keeps its 0, which is the value
        // they expect.
        if (row.cautionMode != 0) {
            dialogs->expectDialog(QStringLiteral("MFPAutoSaveCaution"), [&](QDialog& dialog) {
                shownMode = static_cast<MFPAutoSaveCaution&>(dialog).mode();
                return 1;
            });
        }
        if (row.action == 0) {
            const int item = formatItem(QLatin1String(row.chooseKey));
            ASSERT_GE(item, 0);
            w().formatPop->setCurrentIndex(item);
            prefs->mAct_SettingPopup(3, item);
        } else if (row.action == 1) {
            w().autoSaveRadio->click();
        } else {
            w().dialogSaveRadio->click();
        }
        EXPECT_EQ(shownMode, row.cautionMode);
        EXPECT_EQ(record.curSpportFileID, row.formatAfter);
        EXPECT_EQ(record.scanInfo.typeInfo[7].autoColorCorrect, row.correctionAfter);
        EXPECT_EQ(record.curAutoSaveID_Pict, row.pictAfter);
        // Mode 3 resets the picture choice but leaves the choice for text at 2, and the format
        // options can be reached again because the automatic item is selected.
        if (row.cautionMode == 3) {
            EXPECT_EQ(record.curAutoSaveID_Text, 2);
            EXPECT_EQ(w().formatPop->currentIndex(), 0) << "the automatic item";
            EXPECT_TRUE(w().formatOptionsButton->isEnabled());
        }
    }
    prefs->cancel();
    MFPAutoSaveCaution::setSharedForTest(nullptr);
}

TEST_F(PreferencesPushScanTab, TheCustomSizeItemOpensTheAreaSheet)
{
    mfpScanSizeDlogDelegate::setSharedForTest(std::make_unique<mfpScanSizeDlogDelegate>());
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(8)));
    ScanTypeInfo& info = prefs->pushScanPref().pushScanInfo[0][8].scanInfo.typeInfo[0];
    ASSERT_EQ(prefs->pushScanPref().pushScanInfo[0][8].scanInfo.sheetType, 0);
    const QString a4 = w().sizePop->currentText();
    // The item's title is made from the stored area, so it is looked up before that area changes.
    // The index found here serves both rounds.
    const int custom =
        w().sizePop->findText(mfp_Util_MakeCustomScanSizeTitle(info.sheetSizeCustom, info.customScanSize_filler));
    ASSERT_GE(custom, 0) << "the fixture lists the custom size";
    struct Row {
        const char* name;
        bool accept;
    };
    // The cancelled round comes first, so the confirmed one starts from an area and a size that
    // are still untouched.
    for (const Row& row : {Row {"cancelled", false}, Row {"confirmed", true}}) {
        SCOPED_TRACE(row.name);
        dialogs->expectDialog(QStringLiteral("mfpScanSizeDlogDelegate"), [&](QDialog& dialog) {
            auto& sheet = static_cast<mfpScanSizeDlogDelegate&>(dialog);
            if (!row.accept) {
                sheet.cancel();
                return 0;
            }
            // The unit is chosen before the figures are typed. In unit 0 the area is stored at ten
            // times the typed value: 100 by 150 becomes right 1000 and bottom 1500.
            sheet.mTaniPop->setCurrentIndex(0);
            sheet.mAct_TanniPop(0);
            sheet.mWidthTE->setText(QStringLiteral("100"));
            sheet.mHeightTE->setText(QStringLiteral("150"));
            sheet.ok();
            // Passes on what ok() left as the result, so an area that the sheet refused would not
            // count as confirmed.
            return dialog.result();
        });
        w().sizePop->setCurrentIndex(custom);
        prefs->mAct_SettingPopup(1, custom);
        if (!row.accept) {
            // The pop-up stood on the custom item while the sheet was open, so Cancel has to bring
            // back both the stored size 9 and the title shown before.
            EXPECT_EQ(info.sheetSize, 9) << "the size stays";
            EXPECT_EQ(w().sizePop->currentText(), a4);
            continue;
        }
        EXPECT_EQ(info.sheetSize, kCustomSizeCode);
        EXPECT_EQ(info.sheetSizeCustom.right, 1000);
        EXPECT_EQ(info.sheetSizeCustom.bottom, 1500);
        EXPECT_EQ(info.customScanSize_filler, 0);
        EXPECT_EQ(w().sizePop->currentIndex(), custom);
        // The area is part of the title, so the item is renamed in place and keeps its index.
        EXPECT_EQ(w().sizePop->currentText(), mfp_Util_MakeCustomScanSizeTitle(info.sheetSizeCustom, 0));
    }
    prefs->cancel();
    mfpScanSizeDlogDelegate::setSharedForTest(nullptr);
}

TEST_F(PreferencesPushScanTab, ARefusedResolutionFallsBackAsTheSheetTypeAsks)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    struct Row {
        const char* name;
        int operation;
        std::int64_t sheetType;
        std::int64_t size;
        std::int64_t feederDirection;
        std::uint8_t detection;
        std::int64_t expected;
    };
    // The fallback depends on more than the sheet type. Size 16 fed along its length gets 150, but
    // 300 once text direction is on or when it is fed across. Colour positive film gets 1200,
    // while the film operation's automatic type gets 300.
    const Row rows[] = {
        {"letter on the platen", 8, 0, 9, 0, 0, 300},
        {"legal fed along its length", 8, 0, 16, 1, 0, 150},
        {"legal fed along its length, text direction on", 8, 0, 16, 1, 1, 300},
        {"legal fed across", 8, 0, 16, 0, 0, 300},
        {"a merge size", 8, 0, 21, 0, 0, 150},
        {"film in a document operation", 8, 3, 9, 1, 0, 1200},
        {"the film operation's automatic type", 12, 0, 9, 0, 0, 300},   // 1,200 is not listed there
        {"the film operation's colour positive", 12, 2, 9, 0, 0, 1200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(row.operation)));
        ScanPref& scan = prefs->pushScanPref().pushScanInfo[0][row.operation].scanInfo;
        scan.sheetType = row.sheetType;
        // The settings are kept for each sheet type, so the entry is picked by the type just set
        // and not by the one the operation was shown with.
        ScanTypeInfo& info = scan.typeInfo[row.sheetType];
        info.sheetSize = row.size;
        info.feederDirection = row.feederDirection;
        info.directionDetection = row.detection;
        // 600 is not among the expected values, so each row proves that the resolution was really
        // changed.
        info.resolution = 600;
        MFP_PictCheck::resetDefaultResolution(*prefs);
        EXPECT_EQ(info.resolution, row.expected);
        EXPECT_EQ(w().resPop->currentText(), LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(row.expected));
    }
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, TheFilmOperationOffersItsFiveFilmTypes)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(12)));
    ScanActionInfo& record = prefs->pushScanPref().pushScanInfo[0][12];
    ASSERT_EQ(record.scanInfo.sheetType, 0);
    // The items stand in the order of the sheet types, so item 2 is type 2. The rows further down
    // use one number for both.
    const char* const keys[] = {"IDS_FILM1_MSG_4", "IDS_FILM1_MSG_5", "IDS_FILM1_MSG_51", "IDS_FILM1_MSG_50",
                                "IDS_FILM1_MSG_52"};
    ASSERT_EQ(w().scanTypePop->count(), 5);
    for (int item = 0; item < 5; ++item)
        EXPECT_EQ(w().scanTypePop->itemText(item), LocalizedString(QLatin1String(keys[item]))) << item;
    EXPECT_EQ(w().scanTypePop->currentIndex(), 0);
    EXPECT_EQ(w().scanTypeCaption->text(), LocalizedString(QStringLiteral("IDS_SET1_MSG_36")));
    EXPECT_EQ(w().resCaption->text(), LocalizedString(QStringLiteral("IDS_SET1_MSG_37")));
    EXPECT_TRUE(w().sizePop->isHidden());
    // Whatever film type, its Settings are the film dialog's.
    mfpScanDlog_FILMDelegate::setSharedForTest(std::make_unique<mfpScanDlog_FILMDelegate>());
    // It is enough that this dialog opens; the answer 0 closes it without taking anything over.
    dialogs->expectDialog(QStringLiteral("mfpScanDlog_FILMDelegate"), [](QDialog&) { return 0; });
    w().scanSettingsButton->click();
    mfpScanDlog_FILMDelegate::setSharedForTest(nullptr);

    // Colour positive: its own list, and a PICT file takes at most 4,799 dpi.
    struct Row {
        const char* name;
        int item;
        std::int64_t resolution;
        bool pict;
        std::int64_t after;
    };
    // 4,800 dpi with PICT is above the limit and falls back to 1,200 with an alert. The same 4,800
    // stays when the format is JPEG, so it is the format that sets the limit.
    const Row rows[] = {
        {"2,400 dpi as PICT", 2, 2400, true, 2400},
        {"4,800 dpi as PICT", 3, 4800, true, 1200},
        {"4,800 dpi as JPEG", 4, 4800, false, 4800},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Indexes into the record's format codes: 5 is PICT and 2 is JPEG.
        record.curSpportFileID = row.pict ? 5 : 2;
        record.scanInfo.typeInfo[row.item].resolution = row.resolution;
        // An alert is expected just for the row whose resolution has to give way.
        if (row.pict && row.after != row.resolution)
            alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2"));
        w().scanTypePop->setCurrentIndex(row.item);
        prefs->mAct_SCTypePop(row.item);
        EXPECT_EQ(record.scanInfo.sheetType, row.item);
        EXPECT_EQ(record.scanInfo.typeInfo[row.item].resolution, row.after);
        EXPECT_EQ(w().resPop->currentText(), LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(row.after));
        // Choosing another film type must not be taken for a change of operation.
        EXPECT_EQ(prefs->currentOperation(), 12);
    }
    // Back on another operation the captions are the document ones.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(8)));
    EXPECT_EQ(w().scanTypeCaption->text(), LocalizedString(QStringLiteral("IDS_READ1_MSG_2")));
    EXPECT_EQ(w().resCaption->text(), LocalizedString(QStringLiteral("IDS_SET1_MSG_28")));
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, WhatTheUserReachesIsCounted)
{
    MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
    // Asks for the shared manager on every call, so it still works after the manager is replaced
    // below. A name without an entry counts as 0, written as qlonglong so that both returns have
    // the same type.
    const auto count = [](const char* name) {
        for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("ALMID")).toString() == QLatin1String(name))
                return map.value(QStringLiteral("ALMCount")).toLongLong();
        }
        return qlonglong(0);
    };
    // Set before opening, so that the dialog has a high-speed box to offer.
    prefsCore->highSpeedItems = 1;
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_EQ(count("Preferences"), 1);
    EXPECT_EQ(count("ScannerButtonSetting-tab"), 1) << "the tab shown at opening";
    EXPECT_EQ(count("General-tab"), 0);

    struct Row {
        const char* name;
        std::function<void()> act;
        const char* counter;
    };
    // The order of the first two rows matters: the dialog opens on the push-scan tab, and a tab
    // widget reports a change only when the index really differs. General has to come first for
    // the second row to be a change.
    const Row rows[] = {
        {"the General tab", [&] { w().tabs->setCurrentIndex(0); }, "General-tab"},
        {"the push-scan tab", [&] { w().tabs->setCurrentIndex(1); }, "ScannerButtonSetting-tab"},
        {"the save folder", [&] {
             dialogs->expectFolderChooser(QString());
             prefs->mAct_SelectFolder();
         }, "SaveIn"},
        {"the temporary folder", [&] {
             dialogs->expectFolderChooser(QString());
             prefs->mAct_SelectTempFolder();
         }, "TempLocation"},
        {"the high-speed box", [&] { prefs->mAct_HiSpeedNetworkChk(false); }, "Compress"},
        {"another printer", [&] { ASSERT_TRUE(prefs->mAct_PrinterPop(1)); }, "ProductName"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qlonglong before = count(row.counter);
        // The sum of both tab counters, so a switch made by the dialog itself shows whichever tab
        // it goes to.
        const qlonglong tabsBefore = count("General-tab") + count("ScannerButtonSetting-tab");
        row.act();
        EXPECT_EQ(count(row.counter), before + 1);
        // A row that changes the tab raises this sum itself, so the second check does not apply to
        // it.
        if (QLatin1String(row.counter).endsWith(QLatin1String("-tab")))
            continue;
        EXPECT_EQ(count("General-tab") + count("ScannerButtonSetting-tab"), tabsBefore)
            << "tabs the dialog changes itself are not counted";
    }
    prefs->cancel();
    // The counts are in the user's count file, not only in memory.
    const QVariantList counted = MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList();
    // The list is copied before the manager is replaced. The new one has nothing in memory, so
    // equal lists mean that the counts were read back from the file.
    MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
    // The count file has to lie in the test's home folder, so that running the tests does not add
    // to a real user's counts.
    EXPECT_TRUE(MFPPCInfoManager::sharedMFPPCInfoManager().countPath().startsWith(home()));
    EXPECT_EQ(MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList(), counted);
    EXPECT_EQ(count("Preferences"), 1);
    MFPPCInfoManager::setSharedForTest(nullptr);
}

TEST_F(PreferencesPushScanTab, TheMailOperationListsTheProgramsByTheirNames)
{
    // The search paths are set before the launcher is made; the push-scan fixture does not set
    // them in its own SetUp.
    setEnv("XDG_DATA_HOME", path(QStringLiteral("user")));
    setEnv("XDG_DATA_DIRS", path(QStringLiteral("system")));
    // The file name and the Name entry differ on purpose, so the checks below can tell which of
    // the two the pop-up shows.
    writeTestFile(path(QStringLiteral("system/applications/org.example.post-office.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Post Office\nExec=post %u\n"
                  "MimeType=x-scheme-handler/mailto;\n");
    Startwick launcher;
    gMFPGlobal.coApplLauncher = &launcher;
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(2)));
    EXPECT_GE(w().appPop->findText(QStringLiteral("Post Office")), 0);
    EXPECT_EQ(w().appPop->findText(QStringLiteral("org.example.post-office")), -1);
    // The programs are followed by one closing item, so a program found by the launcher must not
    // end up last.
    EXPECT_EQ(w().appPop->itemText(w().appPop->count() - 1), LocalizedString(QStringLiteral("IDS_CUSTOM1_MSG_9")));
    prefs->cancel();
    // The launcher is local to this test, so the global pointer is cleared before it goes out of
    // scope.
    gMFPGlobal.coApplLauncher = nullptr;
}

} // namespace
