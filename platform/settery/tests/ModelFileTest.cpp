#include "ModelDescription.h"

#include "ModelFolder.h"
#include "TempHome.h"

#include <QDir>

#include <functional>

namespace {

QVariantList numbers(std::initializer_list<int> values)
{
    QVariantList list;
    for (int value : values)
        list.append(value);
    return list;
}

QVariantList range(int from, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(from + i);
    return list;
}

QVariantMap codes(const QVariantList& list, const QVariant& defaultCode)
{
    return {{QStringLiteral("Codes"), list}, {QStringLiteral("Default"), defaultCode}};
}

// Replaces the rules of one list in the model's "Lists".
void setList(QVariantMap& model, const char* list, const QVariantMap& rule)
{
    QVariantMap lists = model.value(QStringLiteral("Lists")).toMap();
    lists.insert(QLatin1String(list), QVariantList{rule});
    model.insert(QStringLiteral("Lists"), lists);
}

void setOneClick(QVariantMap& model, const QVariantMap& job)
{
    model.insert(QStringLiteral("OneClick"), QVariantMap{{QStringLiteral("0"), job}});
}

QVariantMap files(const QStringList& supported, const QString& defaultFile)
{
    return {{QStringLiteral("SupportedFiles"), supported}, {QStringLiteral("DefaultFile"), defaultFile}};
}

QVariantList applications(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(QVariantMap{});
    return list;
}

struct RefusedModelCase {
    const char* name;
    std::function<void(QVariantMap& model)> change;
    const char* why;   // part of the error text
};

class RefusedModel : public TempHome, public ::testing::WithParamInterface<RefusedModelCase> {
protected:
    StatusCode load(const QVariantMap& model)
    {
        const QString folder = path(QStringLiteral("models"));
        writeModelFolder(folder, {printerEntry(QStringLiteral("P"), QStringLiteral("Fixture"), QStringLiteral("dev:0"))},
                         {{QStringLiteral("Fixture"), model}});
        return database.setDatabaseFolder(folder);
    }

    ModelDescription database{devicesNamed({QStringLiteral("dev:0")})};
};

TEST_F(RefusedModel, TheUnchangedFixtureLoads)
{
    EXPECT_EQ(load(minimalModel()), kNoErr) << database.databaseError().toStdString();
    EXPECT_EQ(database.getNumberOfAvailablePrinters(), 1);
}

TEST_P(RefusedModel, WholeWithTheBrokenRuleNamed)
{
    QVariantMap model = minimalModel();
    GetParam().change(model);
    EXPECT_EQ(load(model), kModelDatabaseErr);
    EXPECT_TRUE(database.databaseError().startsWith(QStringLiteral("Fixture.plist: ")));
    EXPECT_TRUE(database.databaseError().contains(QLatin1String(GetParam().why))) << database.databaseError().toStdString();
    EXPECT_FALSE(database.databaseError().contains(QLatin1String("secret")));
    EXPECT_EQ(database.getNumberOfAvailablePrinters(), 0) << "nothing of a refused database is offered";
}

INSTANTIATE_TEST_SUITE_P(
    Settery, RefusedModel,
    ::testing::Values(
        RefusedModelCase{"thirteenSheetTypes", [](QVariantMap& m) { setList(m, "SheetTypes", codes(numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3}), 0)); },
                         "13 codes, at most 12"},
        RefusedModelCase{"sheetTypeNine", [](QVariantMap& m) { setList(m, "SheetTypes", codes(numbers({0, 9}), 0)); },
                         "9 is outside 0..8"},
        RefusedModelCase{"twentyNineSizes", [](QVariantMap& m) { setList(m, "Sizes", codes(range(0, 29), 0)); },
                         "29 codes, at most 28"},
        RefusedModelCase{"sizeCode26", [](QVariantMap& m) { setList(m, "SizesADFAuto", codes(numbers({9, 26}), 9)); },
                         "26 is outside 0..25"},
        RefusedModelCase{"twentyOneResolutions", [](QVariantMap& m) { setList(m, "Resolutions", codes(range(100, 21), 100)); },
                         "21 codes, at most 20"},
        RefusedModelCase{"resolutionZero", [](QVariantMap& m) { setList(m, "Resolutions", codes(numbers({0, 300}), 300)); },
                         "0 is neither -1 nor within 1..19200"},
        RefusedModelCase{"fourColourModes", [](QVariantMap& m) { setList(m, "ColorModes", codes(numbers({0, 1, 2, 0}), 0)); },
                         "4 codes, at most 3"},
        RefusedModelCase{"colourModeThree", [](QVariantMap& m) { setList(m, "ColorModes", codes(numbers({3}), 3)); },
                         "3 is outside 0..2"},
        RefusedModelCase{"threeOnOffEntries", [](QVariantMap& m) { setList(m, "Moire", codes(numbers({0, 1, 0}), 0)); },
                         "3 codes, at most 2"},
        RefusedModelCase{"onOffCodeTwo", [](QVariantMap& m) { setList(m, "Preview", codes(numbers({0, 2}), 0)); },
                         "2 is outside 0..1"},
        RefusedModelCase{"defaultOutsideItsCodes", [](QVariantMap& m) { setList(m, "Sizes", codes(numbers({9, 13}), 24)); },
                         "default 24 is not among its codes"},
        RefusedModelCase{"codeListedTwice", [](QVariantMap& m) { setList(m, "Resolutions", codes(numbers({300, 300}), 300)); },
                         "300 is listed twice"},
        RefusedModelCase{"defaultMissing",
                         [](QVariantMap& m) { setList(m, "Shadow", {{QStringLiteral("Codes"), numbers({0, 1})}}); },
                         "\"Default\" is missing"},
        RefusedModelCase{"absentWithCodes",
                         [](QVariantMap& m) {
                             QVariantMap rule = codes(numbers({0}), 0);
                             rule.insert(QStringLiteral("Absent"), true);
                             setList(m, "Shadow", rule);
                         },
                         "an absent option has no codes"},
        RefusedModelCase{"eightApplications", [](QVariantMap& m) { m.insert(QStringLiteral("ApplicationList"), applications(8)); },
                         "8 entries; the application list has exactly 9"},
        RefusedModelCase{"tenApplications", [](QVariantMap& m) { m.insert(QStringLiteral("ApplicationList"), applications(10)); },
                         "10 entries; the application list has exactly 9"},
        RefusedModelCase{"threeByteFileCode", [](QVariantMap& m) { setOneClick(m, files({"PDF"}, "PDF")); },
                         "\"PDF\" is not a four-character code of 4 bytes"},
        RefusedModelCase{"fourCharactersFiveBytes", [](QVariantMap& m) { setOneClick(m, files({"JPÉG"}, "JPÉG")); },
                         "is not a four-character code of 4 bytes"},
        RefusedModelCase{"fiveByteCreator",
                         [](QVariantMap& m) {
                             QVariantList apps = applications(9);
                             apps[3] = QVariantMap{{QStringLiteral("Creator"), QStringLiteral("TEXTS")}};
                             m.insert(QStringLiteral("ApplicationList"), apps);
                         },
                         "ApplicationList[3]/Creator"},
        RefusedModelCase{"eightSupportedFiles",
                         [](QVariantMap& m) { setOneClick(m, files({"JPEG", "TIFF", "PDF ", "PDFM", "PDFA", "AUTO", "PICT", "FIRM"}, "JPEG")); },
                         "8 entries, at most 7"},
        RefusedModelCase{"defaultFileNotOffered", [](QVariantMap& m) { setOneClick(m, files({"PDF "}, "JPEG")); },
                         "default file \"JPEG\" is not among its supported files"},
        RefusedModelCase{"elevenApplicationsForAJob",
                         [](QVariantMap& m) {
                             QVariantMap job = files({"JPEG"}, "JPEG");
                             job.insert(QStringLiteral("Applications"),
                                        QStringList{"A001", "A002", "A003", "A004", "A005", "A006", "A007", "A008", "A009", "A010", "A011"});
                             setOneClick(m, job);
                         },
                         "11 entries, at most 10"},
        RefusedModelCase{"threeScannerButtonChoices",
                         [](QVariantMap& m) {
                             QVariantMap job = files({"JPEG"}, "JPEG");
                             job.insert(QStringLiteral("ScannerButtons"), codes(numbers({0, 1, 1}), 0));
                             setOneClick(m, job);
                         },
                         "3 codes, at most 2"},
        RefusedModelCase{"threeCardReaders", [](QVariantMap& m) { m.insert(QStringLiteral("CardReaderIDs"), numbers({1, 2, 3})); },
                         "3 readers, at most 2"},
        RefusedModelCase{"driveURLWithCredentials",
                         [](QVariantMap& m) {
                             m.insert(QStringLiteral("NetworkDrive"), true);
                             m.insert(QStringLiteral("NetworkDriveURLs"), QStringList{"smb://user:secret@mfp.local/CARD"});
                         },
                         "carries a user name or password"},
        RefusedModelCase{"networkDriveWithoutURL", [](QVariantMap& m) { m.insert(QStringLiteral("NetworkDrive"), true); },
                         "a network drive needs at least one URL"},
        RefusedModelCase{"unknownTopKey", [](QVariantMap& m) { m.insert(QStringLiteral("Colour"), 1); },
                         "unknown key \"Colour\""},
        RefusedModelCase{"misspeltMatchKey",
                         [](QVariantMap& m) {
                             QVariantMap rule = codes(numbers({0, 1}), 0);
                             rule.insert(QStringLiteral("Sheettype"), 1);
                             setList(m, "Outline", rule);
                         },
                         "unknown key \"Sheettype\""},
        RefusedModelCase{"sheetTypeMatchOnTheTypeList",
                         [](QVariantMap& m) {
                             QVariantMap rule = codes(numbers({0}), 0);
                             rule.insert(QStringLiteral("SheetType"), 0);
                             setList(m, "SheetTypes", rule);
                         },
                         "unknown key \"SheetType\""},
        RefusedModelCase{"sourceFour",
                         [](QVariantMap& m) {
                             QVariantMap rule = codes(numbers({0, 1}), 0);
                             rule.insert(QStringLiteral("Source"), numbers({0, 4}));
                             setList(m, "Outline", rule);
                         },
                         "Lists/Outline[0]/Source: 4 is outside 0..3"},
        RefusedModelCase{"pushScanOperation13",
                         [](QVariantMap& m) {
                             m.insert(QStringLiteral("PushScan"),
                                      QVariantMap{{QStringLiteral("0"), QVariantMap{{QStringLiteral("13"), QVariantMap{}}}}});
                         },
                         "key \"13\" is not a number within 0..12"},
        RefusedModelCase{"scannerButtonLinkBeyondTheFunctions",
                         [](QVariantMap& m) { m.insert(QStringLiteral("ScannerButtonLinks"), QVariantMap{{QStringLiteral("Photo"), 9}}); },
                         "ScannerButtonLinks.Photo: 9 is outside 0..8"},
        RefusedModelCase{"scannerButtonLinkOfAnUnknownSlot",
                         [](QVariantMap& m) { m.insert(QStringLiteral("ScannerButtonLinks"), QVariantMap{{QStringLiteral("Fax"), 1}}); },
                         "unknown key \"Fax\""},
        RefusedModelCase{"scannerButtonLayoutThree", [](QVariantMap& m) { m.insert(QStringLiteral("SFSLayout"), 3); },
                         "3 is not one of the layouts 2, 4, 5, 7"},
        RefusedModelCase{"newerFormat", [](QVariantMap& m) { m.insert(QStringLiteral("FormatVersion"), 2); },
                         "FormatVersion: 2 is outside 1..1"},
        RefusedModelCase{"emptyCustomArea",
                         [](QVariantMap& m) {
                             QVariantMap area = m.value(QStringLiteral("CustomArea")).toMap();
                             area.insert(QStringLiteral("Right"), 0);
                             m.insert(QStringLiteral("CustomArea"), area);
                         },
                         "CustomArea: the area is empty"},
        RefusedModelCase{"helpFileOutsideTheApplication", [](QVariantMap& m) { m.insert(QStringLiteral("HelpFile"), QStringLiteral("../../etc/x")); },
                         "must be a path inside the application folder"},
        RefusedModelCase{"noScanSource", [](QVariantMap& m) { m.insert(QStringLiteral("DataSourceNames"), QVariantMap{}); },
                         "names no scan source"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedFolderCase {
    const char* name;
    std::function<void(const QString& folder)> make;
    StatusCode status;
};

class RefusedFolder : public TempHome, public ::testing::WithParamInterface<RefusedFolderCase> {};

TEST_P(RefusedFolder, GivesItsStatus)
{
    const QString folder = path(QStringLiteral("models/"));
    GetParam().make(folder);
    ModelDescription database(devicesNamed({QStringLiteral("dev:0"), QStringLiteral("dev:1")}));
    EXPECT_EQ(database.setDatabaseFolder(folder), GetParam().status) << database.databaseError().toStdString();
    EXPECT_FALSE(database.databaseError().isEmpty());
    EXPECT_EQ(database.getNumberOfAvailablePrinters(), 0);
}

const QVariantMap kFixtureModel{{QStringLiteral("Fixture"), minimalModel()}};

INSTANTIATE_TEST_SUITE_P(
    Settery, RefusedFolder,
    ::testing::Values(
        RefusedFolderCase{"noFolder", [](const QString& f) { QDir(f).removeRecursively(); }, kNoModelDatabaseErr},
        RefusedFolderCase{"noPrinterList", [](const QString&) {}, kNoModelDatabaseErr},
        RefusedFolderCase{"modelFileMissing",
                          [](const QString& f) { writeModelFolder(f, {printerEntry("P", "Absent", "dev:0")}, {}); },
                          kModelDatabaseErr},
        RefusedFolderCase{"databaseNameWithAPath",
                          [](const QString& f) { writeModelFolder(f, {printerEntry("P", "../Fixture", "dev:0")}, kFixtureModel); },
                          kModelDatabaseErr},
        RefusedFolderCase{"printerListedTwice",
                          [](const QString& f) {
                              writeModelFolder(f, {printerEntry("P", "Fixture", "dev:0"), printerEntry("P", "Fixture", "dev:1")}, kFixtureModel);
                          },
                          kModelDatabaseErr},
        RefusedFolderCase{"macAddressNotTwelveDigits",
                          [](const QString& f) { writeModelFolder(f, {printerEntry("P", "Fixture", "dev:0", "0A1B2C")}, kFixtureModel); },
                          kModelDatabaseErr},
        RefusedFolderCase{"oneBrokenModelAmongGoodOnes",
                          [](const QString& f) {
                              QVariantMap broken = minimalModel();
                              broken.remove(QStringLiteral("CustomArea"));
                              writeModelFolder(f, {printerEntry("P", "Fixture", "dev:0"), printerEntry("Q", "Broken", "dev:1")},
                                               {{QStringLiteral("Fixture"), minimalModel()}, {QStringLiteral("Broken"), broken}});
                          },
                          kModelDatabaseErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelDatabase, WithoutAnyScannerPresentNamesTheSupportedOnes)
{
    ModelDescription database(devicesNamed({}));
    EXPECT_EQ(database.setDatabaseFolder(shippedModelFolder()), kNoModelDatabaseErr);
    EXPECT_EQ(database.getScannerListString(),
              QStringLiteral("Virtual MFP A4\nNetwork MFP Letter\nSANE Test Scanner"));
    Str255 name;
    EXPECT_NE(database.setDatabase(&name), kNoErr);
}

} // namespace
