/*
 * Builds a small self-contained world for the dialog tests: two printer models written as property
 * lists into a temporary home, a database that reads them and a scanner object. SetUp first
 * redirects the environment and the shared services, then writes the files, opens the database on
 * them and publishes the objects through gMFPGlobal. usePrinter selects a model in the database
 * and records it in the same global, and a test can call it again to change printers. TearDown
 * clears the global before it destroys what the global points to, then resets the shared services
 * and leaves the home until last.
 */
#include "ScanDialogFixture.h"

#include "MFPAutoSaveCaution.h"
#include "PreferenceManager.h"

#include "MFPGlobalRecord.h"

#include "CPlatenry.h"
#include "ModelDescription.h"
#include "PropertyList.h"
#include "RegionCode.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// libsane reads its configuration folder once per process: an empty one
// makes every device open fail at once instead of probing the system.
QString emptySaneFolder()
{
    // The folder is static so that one path serves every test in the process and the directory
    // lasts until exit; a folder per test would be removed while libsane might still refer to it.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tessaro-nosane-XXXXXX"));
    return folder.path();
}

// A row consists of the keys it is matched on, plus the codes it offers and the default among
// them. An empty match leaves a row without conditions.
QVariantMap rule(const QVariantMap& match, const QVariantList& codes, const QVariant& standard)
{
    QVariantMap row = match;
    row.insert(QStringLiteral("Codes"), codes);
    row.insert(QStringLiteral("Default"), standard);
    return row;
}

QVariantMap source(int scanType)
{
    return { { QStringLiteral("Source"), scanType } };
}

// Both printers share these lists and differ in the model name and the AutoDuplex entry, so a
// difference in a dialog between them comes from duplex scanning.
QVariantMap fixtureModel(bool autoDuplex)
{
    QVariantList applications;
    // The application list has nine places that are addressed by position. Empty maps hold the
    // others, so that the editor stays at index 2.
    for (int i = 0; i < 9; ++i)
        applications.append(QVariantMap {});
    applications[2] = QVariantMap { { QStringLiteral("FileName"), QStringLiteral("editor.desktop") },
        { QStringLiteral("DisplayName"), QStringLiteral("Fixture Editor") },
        { QStringLiteral("Creator"), QStringLiteral("ZEDI") }, { QStringLiteral("URL"), QString() } };
    const QVariantList onOff { 0, 1 };
    // Text direction on source 0 is limited to sheet types 0, 2, 4 and 5; on source 1 its row has
    // no such limit.
    QVariantMap platenDirection = source(0);
    platenDirection.insert(QStringLiteral("SheetType"), QVariantList { 0, 2, 4, 5 });
    // This row and the plain source 0 row both fit a PCIT request for source 0, but they offer
    // different sheet types and defaults (7 against 0). The narrower row is listed first, and the
    // resolutions likewise end with the row that has no conditions.
    QVariantMap pushPlaten = source(0);
    pushPlaten.insert(QStringLiteral("Signature"), QStringLiteral("PCIT"));
    const QVariantMap highSpeedResolutions { { QStringLiteral("Signature"), QStringLiteral("PHIT") } };
    QVariantMap pushFilm { { QStringLiteral("Signature"), QStringLiteral("PCIT") } };
    pushFilm.insert(QStringLiteral("SheetType"), QVariantList { 2, 3, 4 });
    // Some lists deliberately lack a source: Sizes has no row for source 2, Preview has one for
    // source 0 alone and Rejection one for source 1 alone. Moire offers source 1 a single code, so
    // there is nothing to choose there. Tests rely on these exact codes and defaults.
    const QVariantMap lists {
        { QStringLiteral("SheetTypes"),
            QVariantList { rule(pushPlaten, { 0, 1, 7 }, 7), rule(source(0), { 0, 1, 2, 3, 4, 5 }, 0),
                rule(source(1), { 0, 5, 6, 7, 8 }, 0), rule(source(2), { 0, 1, 2, 3, 4 }, 1),
                rule(source(3), { 0 }, 0) } },
        { QStringLiteral("Sizes"),
            QVariantList { rule(source(0), { 0, 1, 2, 9, 10, 21, 24, 25 }, 9), rule(source(1), { 9, 10, 13, 24 }, 9),
                rule(source(3), { 9, 10 }, 9) } },
        { QStringLiteral("SizesADFAuto"), QVariantList { rule(source(1), { 9, 10, 25 }, 10) } },
        { QStringLiteral("SizesMerge"), QVariantList { rule(source(0), { 9, 12 }, 9) } },
        { QStringLiteral("Resolutions"),
            QVariantList { rule(highSpeedResolutions, { 100, 150, 200, 300, 400 }, 300),
                rule(pushFilm, { 300, 600, 1200, 2400, 4800 }, 1200),
                rule(source(2), { 300, 600, 1200, 2400, 4800 }, 1200), rule(source(3), { 150, 300 }, 300),
                rule({}, { 75, 100, 150, 200, 300, 400, 600 }, 300) } },
        { QStringLiteral("Moire"), QVariantList { rule(source(1), { 0 }, 0), rule({}, onOff, 0) } },
        { QStringLiteral("Outline"), QVariantList { rule({}, onOff, 0) } },
        { QStringLiteral("Preview"), QVariantList { rule(source(0), onOff, 0) } },
        { QStringLiteral("DirectionDetection"),
            QVariantList { rule(platenDirection, onOff, 0), rule(source(1), onOff, 0) } },
        { QStringLiteral("TiltCorrection"), QVariantList { rule({}, onOff, 0) } },
        { QStringLiteral("Shadow"), QVariantList { rule({}, onOff, 0) } },
        { QStringLiteral("PreventShowThrough"), QVariantList { rule({}, onOff, 0) } },
        { QStringLiteral("AutoColorCorrect"), QVariantList { rule({}, onOff, 0) } },
        { QStringLiteral("Rejection"), QVariantList { rule(source(1), onOff, 1) } },
    };
    QVariantMap model {
        { QStringLiteral("FormatVersion"), qint64(1) },
        { QStringLiteral("ModelName"),
            autoDuplex ? QStringLiteral("Duplex Fixture") : QStringLiteral("Simplex Fixture") },
        { QStringLiteral("DataSourceNames"),
            QVariantMap { { QStringLiteral("0"), QStringLiteral("{device}") },
                { QStringLiteral("1"), QStringLiteral("{device}") },
                { QStringLiteral("2"), QStringLiteral("{device}") },
                { QStringLiteral("3"), QStringLiteral("{device}") } } },
        { QStringLiteral("SFSLayout"), qint64(2) },
        { QStringLiteral("ApplicationList"), applications },
        { QStringLiteral("CustomArea"),
            QVariantMap { { QStringLiteral("Left"), 0 }, { QStringLiteral("Top"), 0 }, { QStringLiteral("Right"), 100 },
                { QStringLiteral("Bottom"), 150 }, { QStringLiteral("Unit"), 0 } } },
        { QStringLiteral("Lists"), lists },
    };
    // The simplex model leaves the key out altogether instead of storing it as false.
    if (autoDuplex)
        model.insert(QStringLiteral("AutoDuplex"),
            QVariantList { QVariantMap { { QStringLiteral("Source"), 1 }, { QStringLiteral("Available"), true } } });
    return model;
}

// The database file name is given without its extension and must match a plist that SetUp writes.
// The device must be one of the names that the device callback lists.
QVariantMap printer(const QString& name, const QString& dbFileName, const QString& device)
{
    return { { QStringLiteral("PrinterName"), name }, { QStringLiteral("ModelNameForPopupMenu"), name },
        { QStringLiteral("DBFileName"), dbFileName }, { QStringLiteral("IsNetwork"), false },
        { QStringLiteral("MACAddress"), QString() }, { QStringLiteral("SaneDevice"), device } };
}

} // namespace

// A failed ASSERT here returns from SetUp at once; GoogleTest then skips the test body but still
// runs TearDown, which therefore has to cope with objects that were never made.
void ScanDialogTest::SetUp()
{
    TempHome::SetUp();
    // This has to come before anything opens a device, because a configuration folder set later
    // would go unnoticed.
    setEnv("SANE_CONFIG_DIR", emptySaneFolder());
    RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    alerts = &ScriptedAlerts::install();
    dialogs = &ScriptedDialogs::install();
    // The global access point now refers to a member of this fixture, so TearDown must clear it
    // before the fixture is gone.
    CoreAccess::setCurrent(&core);

    const QString folder = path(QStringLiteral("models"));
    QDir().mkpath(folder);
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/PrinterList.plist"),
        QVariantMap { { QStringLiteral("FormatVersion"), qint64(1) },
            { QStringLiteral("Printers"),
                QVariantList { printer(QStringLiteral("Duplex Printer"), QStringLiteral("DuplexFixture"),
                                   QStringLiteral("fixture:duplex")),
                    printer(QStringLiteral("Simplex Printer"), QStringLiteral("SimplexFixture"),
                        QStringLiteral("fixture:simplex")) } } }));
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/DuplexFixture.plist"), fixtureModel(true)));
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/SimplexFixture.plist"), fixtureModel(false)));
    // The callback stands in for a search for real devices. It reports the two names used in the
    // printer list and fills in nothing but the name.
    database = std::make_unique<ModelDescription>([] {
        QList<SaneDeviceDescription> devices;
        for (const char* name : { "fixture:duplex", "fixture:simplex" }) {
            SaneDeviceDescription device;
            device.name = QLatin1String(name);
            devices.append(device);
        }
        return devices;
    });
    // The folder is opened after its three files have been written; the error text is added to the
    // failure message because the code alone would not say which entry was refused.
    ASSERT_EQ(database->setDatabaseFolder(folder), kNoErr) << database->databaseError().toStdString();
    scanner = std::make_unique<CPlatenry>();
    // The global holds plain pointers while the fixture's unique_ptr members keep ownership, so
    // these pointers are valid only until TearDown.
    gMFPGlobal.modelDescription = database.get();
    gMFPGlobal.scanner = scanner.get();
    usePrinter(QStringLiteral("Duplex Printer"));
}

void ScanDialogTest::TearDown()
{
    // Assigning a fresh record drops the pointers to the database and the scanner before the next
    // two lines destroy them.
    gMFPGlobal = MFPGlobalRecord {};
    scanner.reset();
    database.reset();
    CoreAccess::setCurrent(nullptr);
    // A reset clears the caution notice's choice in the preferences; both go
    // while Qt runs.
    MFPAutoSaveCaution::setSharedForTest(nullptr);
    PreferenceManager::setSharedForTest(nullptr);
    RegionCode::setLocaleForTest(std::nullopt);
    AlertService::setSharedForTest(nullptr);
    DialogService::setSharedForTest(nullptr);
    // The base class goes last, in reverse of SetUp, so the temporary home still exists while the
    // services above are released.
    TempHome::TearDown();
}

void ScanDialogTest::usePrinter(const QString& printerName)
{
    Str255 name;
    Str255 dbFileName;
    name.assign(printerName);
    // Every name other than "Duplex Printer" is given the simplex file, so a misspelt name is not
    // caught here but has to be refused by the database lookup below.
    dbFileName.assign(printerName == QStringLiteral("Duplex Printer") ? QStringLiteral("DuplexFixture")
                                                                      : QStringLiteral("SimplexFixture"));
    // On failure the ASSERT leaves this method before the global is changed, so the printer name
    // and the database name there stay a matching pair.
    ASSERT_EQ(database->setDatabaseByPrinterName(name, dbFileName), kNoErr);
    gMFPGlobal.printerName = printerName;
    gMFPGlobal.databaseName = dbFileName.toString();
}
