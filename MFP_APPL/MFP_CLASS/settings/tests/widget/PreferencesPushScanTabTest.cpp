// The preferences dialog beyond its General tab, on the fixture model
// database of two printers: the snapshot that Cancel restores after a
// printer change, the printer change itself, the tab set, the push-scan
// tab's operations, names, formats and checks, and the application rows.
// Pictures: build/test-output/prefs-push-{save,mail,app,film}.png,
// prefs-general-norows.png.

#include "mfpApplPrefDelegate.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "OneClickStoredSettings.h"
#include "ScanCodes.h"

#include "FixedRecord.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"
#include "ScanDialogFixture.h"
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
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The core as the dialog reaches it: push-scan records kept in the global
// record's block, and a "file" that each write fills with that block.
class PushScanPrefsCore final : public CoreAccess {
public:
    explicit PushScanPrefsCore(ModelDescription* database) : database(database) {}

    bool mGetCurrentPushScanPref(PushScanPref* pref, const Str255& printerName) override
    {
        return withRecord(printerName, [&](PrinterPref& record) { *pref = record.pushScanPref; });
    }
    bool mSetCurrentPushScanPref(const PushScanPref& pref, const Str255& printerName) override
    {
        return withRecord(printerName, [&](PrinterPref& record) { record.pushScanPref = pref; });
    }
    bool mChangePrinter(const Str255& printerName, const Str255& databaseName) override
    {
        changes.append(printerName.toString());
        if (database->setDatabaseByPrinterName(printerName, databaseName) != kNoErr)
            return false;
        gMFPGlobal.printerName = printerName.toString();
        gMFPGlobal.databaseName = databaseName.toString();
        mWritePreferences();
        return true;
    }
    void mWritePreferences() override
    {
        ++writes;
        file.clear();
        if (!gMFPGlobal.printerPrefs)
            return;
        for (const PrinterPref& record : gMFPGlobal.printerPrefs->values())
            file.append(reinterpret_cast<const char*>(&record), sizeof record);
        file.append(gMFPGlobal.printerName.toUtf8());
    }
    bool mReadPreferences() override { return true; }
    std::optional<QVariantMap> mGetJHSTInfoByPrinterName(const QString& printerName) override
    {
        return QVariantMap {{"numItems", highSpeedItems}, {"curItem", false}, {"printerName", printerName}};
    }
    void mSetJHSTInfo(std::int32_t value, const QString& printerName) override
    {
        highSpeedStored.append(printerName + QLatin1Char('=') + QString::number(value));
    }

    std::optional<QVariantMap> mGetSimpleOCRRegInfoByPrinterName(const QString& printerName) override
    {
        return QVariantMap {{"curRegion", 3}, {"isCombine", true}, {"printerName", printerName}};
    }
    void mSetSimpleOCRParam(std::int32_t region, bool isCombine, const QString& printerName) override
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
    for (const int id : {0, 1, 2, 3, 8, 12}) {
        ScanActionInfo& action = push.pushScanInfo[0][id];
        action.enable = 1;
        action.autoSave = 1;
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
    push.pushScanInfo[0][3].applicationList[1] = fourcc("VRNQ");
    push.pushScanInfo[0][12].scanInfo.sheetType = 2;
    return record;
}

QString pushTabOutput(const QString& name)
{
    const QString out = QStringLiteral(TESSARO_BINARY_DIR "/test-output");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

class PreferencesPushScanTab : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        prefsCore = std::make_unique<PushScanPrefsCore>(database.get());
        CoreAccess::setCurrent(prefsCore.get());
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
    }
    void TearDown() override
    {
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
    int operationItem(int id) const
    {
        const std::vector<int>& listed = prefs->listedOperations();
        const auto at = std::find(listed.begin(), listed.end(), id);
        return at == listed.end() ? -1 : int(at - listed.begin());
    }
    int formatItem(const QString& key) const
    {
        return w().formatPop->findText(LocalizedString(key));
    }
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
    ASSERT_TRUE(prefs->mAct_PrinterPop(1));
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Simplex Printer"));
    EXPECT_EQ(records.values()[0].pushScanPref.pushScanInfo[0][0].fileName.toString(), QStringLiteral("Receipt"));
    EXPECT_NE(prefsCore->file, fileBefore);
    EXPECT_EQ(w().nameCombo->currentText(), QStringLiteral("Receipt")) << "the names are the user's, not the printer's";

    prefs->cancel();
    EXPECT_EQ(prefs->mGetDialog()->result(), 0);
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Duplex Printer"));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(sameRecord(records.values()[i], before[i])) << i;
    EXPECT_EQ(prefsCore->file, fileBefore);
    EXPECT_EQ(preferencesFile(), preferencesBefore);

    EXPECT_TRUE(prefsCore->ocrStored.isEmpty());

    // Away and back again, then OK: no printer change for the opener.
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_PrinterPop(1));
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
    mfpApplPrefDelegate::PrinterItem unknown;
    unknown.printerName.assign(QStringLiteral("Gone Printer"));
    unknown.databaseName.assign(QStringLiteral("GoneFixture"));
    unknown.modelName = QStringLiteral("Gone");
    printers.push_back(unknown);
    prefs->fillPrinterPop(printers);
    const int writes = prefsCore->writes;

    // Its application list cannot be read: the pop-up goes back.
    w().printerPop->setCurrentIndex(2);
    EXPECT_FALSE(prefs->mAct_PrinterPop(2));
    EXPECT_EQ(w().printerPop->currentIndex(), 0);
    EXPECT_EQ(gMFPGlobal.printerName, QStringLiteral("Duplex Printer"));
    EXPECT_EQ(prefsCore->writes, writes);

    // A refused save name keeps the printer too.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
    w().nameCombo->setEditText(QStringLiteral("a/b"));
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"));
    EXPECT_FALSE(prefs->mAct_PrinterPop(1));
    EXPECT_EQ(w().printerPop->currentIndex(), 0);

    // Without a snapshot Cancel could not undo a change: refused.
    gMFPGlobal.printerPrefs = nullptr;
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_FALSE(prefs->hasSnapshot());
    EXPECT_FALSE(prefs->mAct_PrinterPop(1));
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
    for (int id = 1; id < 13; ++id)
        EXPECT_EQ(push.pushScanInfo[0][id].scanInfo.sheetType, 0) << id;

    // A printer whose type 0 is off has no push-scan tab.
    records.values();
    {
        const HandleLock<PrinterPref> locked(records);
        locked[0].pushScanPref.pushScanEnable[0] = 0;
    }
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_EQ(w().tabs->count(), 1);
    EXPECT_EQ(w().tabs->currentIndex(), 0);
    prefs->cancel();
}

TEST_F(PreferencesPushScanTab, SaveNamesAreCheckedAndStoredOnOk)
{
    ASSERT_TRUE(prefs->mInitDialog(folder));
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(0)));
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
        alerts->expect(QLatin1String(row.alert));
        EXPECT_FALSE(prefs->ok());
        // Nor may the operation change.
        alerts->expect(QLatin1String(row.alert));
        EXPECT_FALSE(prefs->mAct_SelectBtnEventPop(operationItem(1)));
        EXPECT_EQ(prefs->currentOperation(), 0);
    }
    // Saving with a dialog does not need a name.
    w().nameCombo->setEditText(QString());
    w().dialogSaveRadio->click();
    EXPECT_FALSE(w().nameCombo->isEnabled());
    EXPECT_FALSE(w().formatPop->isEnabled());
    w().autoSaveRadio->click();
    EXPECT_TRUE(w().nameCombo->isEnabled());

    w().nameCombo->setEditText(QStringLiteral("Receipt"));
    ASSERT_TRUE(prefs->ok());
    EXPECT_EQ(records.values()[0].pushScanPref.pushScanInfo[0][0].fileName.toString(), QStringLiteral("Receipt"));
    const QList<QStringList> names = OneClickStoredSettings::pushScanFileNames(
        PreferenceManager::sharedManager().prefObjectForKey(
            QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)));
    EXPECT_EQ(names[0], QStringList({QStringLiteral("Receipt"), QStringLiteral("IMG")}));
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
    prefs->mAct_SettingPopup(3, 1);
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][0].curSpportFileID, 1) << "'FIRM', not 'AUTO'";
    EXPECT_FALSE(w().formatPop->isEnabled()) << "the device chooses";
    alerts->expect(QStringLiteral("IDS_AUTO_MSG_1"));
    prefs->mAct_SettingPopup(3, 0);
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][0].curSpportFileID, 0);

    // The JPEG-only application refuses any other format.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(3)));
    prefs->pushScanPref().pushScanInfo[0][3].curApplicationID = 1;
    const int tiff = formatItem(QStringLiteral("IDS_KEEP1_MSG_10"));
    ASSERT_GE(tiff, 0);
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_4"));
    prefs->mAct_SettingPopup(3, tiff);
    EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][3].curSpportFileID, 2) << "JPEG stays";
    EXPECT_EQ(w().formatPop->currentText(), LocalizedString(QStringLiteral("IDS_DLG6_MSG_2")));

    // Film saved as PICT: up to 4,799 dpi.
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(12)));
    prefs->pushScanPref().pushScanInfo[0][12].scanInfo.sheetType = 2;
    prefs->mGetSupportTypes();
    const int pict = formatItem(QStringLiteral("IDS_KEEP1_MSG_14"));
    ASSERT_GE(pict, 0);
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
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(1)));
    {
        ScanTypeInfo& info = prefs->pushScanPref().pushScanInfo[0][2].scanInfo.typeInfo[0];
        info.moire = 3;
    }
    alerts->expect(QStringLiteral("IDS_PREFERNCE_MSG_24"), 0);
    w().highSpeedCheck->click();
    ASSERT_TRUE(w().highSpeedCheck->isChecked());
    for (const int id : prefs->listedOperations()) {
        const ScanPref& scan = prefs->pushScanPref().pushScanInfo[0][id].scanInfo;
        EXPECT_EQ(scan.sheetType, 0) << id;
        EXPECT_EQ(scan.typeInfo[0].numMoires, 2) << id;
    }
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
        EXPECT_EQ(!w().autoSaveRadio->isHidden(), row.radios);
        EXPECT_EQ(!w().appPop->isHidden(), row.application);
        EXPECT_EQ(!w().mailLimitPop->isHidden(), row.mailLimit);
        EXPECT_EQ(!w().saveBox->isHidden(), row.operation != 12) << "an operation that only scans saves nothing";
        if (row.operation == 2 || row.operation == 3) {
            EXPECT_EQ(prefs->pushScanPref().pushScanInfo[0][row.operation].autoSave, 1);
        }
        shoot(QLatin1String(row.picture));
    }
    ASSERT_TRUE(prefs->mAct_SelectBtnEventPop(operationItem(3)));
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
    const int mailY = w().mailerPop->y();
    const int pdfY = w().applTitles[6]->y();
    EXPECT_TRUE(mfpApplPrefDelegate::isObjectShown(w().ocrLanguageButton));

    rows[0].present = false;   // no photo-print application: album goes too
    rows[1].present = false;
    rows[4].ocrLanguage = false;
    prefs->layOutApplRows(rows);
    EXPECT_FALSE(mfpApplPrefDelegate::isObjectShown(w().applTitles[0]));
    EXPECT_EQ(w().mailerPop->y(), mailY - 2 * mfpApplPrefDelegate::kApplRowShift);
    EXPECT_EQ(w().applTitles[6]->y(), pdfY - 46);
    EXPECT_FALSE(mfpApplPrefDelegate::isObjectShown(w().ocrLanguageButton));
    EXPECT_EQ(w().applValues[4]->width(), w().applValues[3]->width());
    shoot(QStringLiteral("prefs-general-norows.png"));

    // Hiding twice and showing once shows again.
    mfpApplPrefDelegate::mHideObject(w().ocrLanguageButton);
    mfpApplPrefDelegate::mHideObject(w().ocrLanguageButton);
    mfpApplPrefDelegate::mShowObject(w().ocrLanguageButton);
    EXPECT_TRUE(mfpApplPrefDelegate::isObjectShown(w().ocrLanguageButton));
    prefs->cancel();
}

} // namespace
