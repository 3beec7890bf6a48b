// The shipped virtual scanner's model answers every list query the way the
// settings code relies on: the count written, the default, negative when the
// option does not exist, 1 when it is fixed.

#include "ModelDescription.h"

#include "ModelFolder.h"
#include "TempHome.h"

#include <functional>

namespace {

// In queries such as getTypeList the source number and one of these codes together decide the
// answer. Source 0 lists six types with default 0 under MSIT, and seven types with default 7 under
// PCIT.
constexpr FourCharCode MSIT = fourcc("MSIT");
constexpr FourCharCode OSIT = fourcc("OSIT");
constexpr FourCharCode PCIT = fourcc("PCIT");
constexpr FourCharCode PMIT = fourcc("PMIT");
constexpr FourCharCode PHIT = fourcc("PHIT");

// What one query gave: its count, the codes written and the default.
struct Answer {
    int count = 0;
    // Holds the first count entries of the query's buffer, so it stays empty when the count is
    // zero or negative.
    std::vector<std::int32_t> codes;
    std::int32_t defaultCode = -99;   // untouched when no default is written
};

using Query = std::function<int(const ModelDescription&, std::span<std::int32_t>, std::int32_t*)>;

// On/off queries write a byte default; widen it so every row compares alike.
template <typename F>
Query onOff(F f)
{
    // Captures f by value, so the returned Query still works after the temporary lambda that
    // ON_OFF passes in is gone.
    return [f](const ModelDescription& m, std::span<std::int32_t> buffer, std::int32_t* defaultCode) {
        // 0xEE marks the byte as not written. A default of 0 or 1 replaces it and is passed on; a
        // query that writes nothing leaves *defaultCode as the caller set it, which is why the
        // rows with count -1 can expect -99.
        std::uint8_t byte = 0xEE;
        const int count = f(m, buffer, &byte);
        if (byte != 0xEE)
            *defaultCode = byte;
        return count;
    };
}

// One row of the table: a query and the three parts its Answer must have. A row for an option that
// does not exist pairs count -1 with no codes and the untouched default -99.
struct ListCase {
    const char* name;
    Query query;
    int count;
    std::vector<std::int32_t> codes;
    std::int32_t defaultCode;
};

// The rows share one model, loaded once for the suite. Queries receive it as const, so the order
// in which the rows run does not matter.
class VirtualScannerLists : public ::testing::TestWithParam<ListCase> {
protected:
    // The folder has to be set before setDatabase can load a model from it. The name check at the
    // end ties the expected lists to this one database: with another printer current, the rows
    // would fail for a reason that has nothing to do with the queries.
    static void SetUpTestSuite()
    {
        model = new ModelDescription(devicesNamed({QStringLiteral("tessaro:mfp-a4")}));
        ASSERT_EQ(model->setDatabaseFolder(shippedModelFolder()), kNoErr) << model->databaseError().toStdString();
        Str255 database;
        ASSERT_EQ(model->setDatabase(&database), kNoErr);
        ASSERT_EQ(database.toString(), QStringLiteral("TessaroMFPA4"));
    }
    static void TearDownTestSuite() { delete model; }

    static Answer ask(const Query& query)
    {
        // Room for 28 codes is more than the longest row needs, the 16 platen sizes, so no
        // expected list is cut to the size of the buffer.
        std::array<std::int32_t, 28> buffer;
        // No row expects the code -7, so an entry that a query counts but does not write shows up
        // as a mismatch in codes.
        buffer.fill(-7);
        Answer answer;
        answer.count = query(*model, buffer, &answer.defaultCode);
        // A negative count is an answer, not a length: it is kept in answer.count and copies no
        // codes.
        for (int i = 0; i < std::max(answer.count, 0); ++i)
            answer.codes.push_back(buffer[static_cast<std::size_t>(i)]);
        return answer;
    }

    static ModelDescription* model;
};

ModelDescription* VirtualScannerLists::model = nullptr;

TEST_P(VirtualScannerLists, AnswerAsTheSettingsCodeExpects)
{
    // The three parts are checked with EXPECT rather than ASSERT, so a wrong count does not hide
    // what the codes and the default were.
    const ListCase& expected = GetParam();
    const Answer answer = ask(expected.query);
    EXPECT_EQ(answer.count, expected.count);
    EXPECT_EQ(answer.codes, expected.codes);
    EXPECT_EQ(answer.defaultCode, expected.defaultCode);
}

// The names b and d in a row are the parameters of this lambda, so a row must use exactly these.
// The commas inside the call do not split the macro argument because they stand within the call's
// own parentheses.
#define LIST(call) [](const ModelDescription& m, std::span<std::int32_t> b, std::int32_t* d) { return m.call; }
// As LIST, but d points to a byte here; onOff turns the result into the 32-bit form that ListCase
// compares.
#define ON_OFF(call) onOff([](const ModelDescription& m, std::span<std::int32_t> b, std::uint8_t* d) { return m.call; })

// Neighbouring rows change one argument to show what it does: the feeder offers types {0, 5, 6,
// 8}, and {0, 6} once the last argument is true. A list of one entry, such as {0} for the film
// size, is a different answer from -1. The row names become test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settery, VirtualScannerLists,
    ::testing::Values(
        ListCase{"platenTypes", LIST(getTypeList(0, MSIT, b, d)), 6, {0, 1, 2, 3, 4, 5}, 0},
        ListCase{"platenTypesOfPushScansFirstRuleWins", LIST(getTypeList(0, PCIT, b, d)), 7, {0, 1, 2, 3, 4, 5, 7}, 7},
        ListCase{"feederTypes", LIST(getTypeList(1, MSIT, b, d, -1, false)), 4, {0, 5, 6, 8}, 0},
        ListCase{"feederTypesInHighSpeed", LIST(getTypeList(1, MSIT, b, d, -1, true)), 2, {0, 6}, 0},
        ListCase{"feederTypesOfAPushScanOperation", LIST(getTypeListForADFPushScan(5, PMIT, b, d)), 3, {0, 6, 7}, 0},
        ListCase{"feederTypesOfOperationZeroAreTheOrdinaryOnes", LIST(getTypeListForADFPushScan(0, PMIT, b, d)), 4, {0, 5, 6, 8}, 0},
        ListCase{"filmTypesOfOneClickJobs", LIST(getTypeList(2, OSIT, b, d, 4)), 3, {2, 3, 4}, 2},
        ListCase{"filmTypesOfThePanel", LIST(getTypeList(2, MSIT, b, d)), 5, {0, 1, 2, 3, 4}, 0},
        ListCase{"autoScanHasOneType", LIST(getTypeList(3, MSIT, b, d)), 1, {0}, 0},
        ListCase{"platenSizes", LIST(getSizeList(0, MSIT, 0, b, d)), 16, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 14, 15, 20, 21, 24}, 9},
        ListCase{"filmSizeIsFixed", LIST(getSizeList(2, MSIT, 2, b, d)), 1, {0}, 0},
        ListCase{"feederSizesWithAutomaticDuplex", LIST(getSizeList_ADFAuto(1, MSIT, 6, b, d)), 4, {9, 10, 12, 25}, 9},
        ListCase{"mergeSizes", LIST(getSizeList_Merge(0, MSIT, 0, b, d)), 2, {9, 12}, 9},
        ListCase{"noMergeOnTheFeeder", LIST(getSizeList_Merge(1, MSIT, 0, b, d)), -1, {}, -99},
        ListCase{"platenResolutions", LIST(getResolusionList(0, MSIT, 0, b, d)), 5, {75, 150, 200, 300, 600}, 300},
        ListCase{"resolutionsInHighSpeed", LIST(getResolusionList(1, OSIT, 6, b, d, 0, true)), 2, {150, 300}, 300},
        ListCase{"resolutionsOfHighSpeedPushScans", LIST(getResolusionList(1, PHIT, 0, b, d)), 2, {150, 300}, 300},
        ListCase{"autoScanResolutionIsTheDevicesChoice", LIST(getResolusionList(3, MSIT, 0, b, d)), 1, {-1}, -1},
        ListCase{"colourModesOfOneClickJobs", LIST(getColorModeList(0, OSIT, 0, b, d, 2, false)), 3, {0, 1, 2}, 0},
        ListCase{"filmColourModes", LIST(getColorModeList(2, OSIT, 2, b, d, 4, false)), 2, {0, 1}, 0},
        ListCase{"feederRejection", LIST(getRejectionList(1, MSIT, 0, b, d)), 2, {0, 1}, 0},
        ListCase{"noRejectionOnThePlaten", LIST(getRejectionList(0, MSIT, 0, b, d)), -1, {}, -99},
        ListCase{"descreening", ON_OFF(getMoireList(0, MSIT, 1, b, d)), 2, {0, 1}, 0},
        ListCase{"noDescreeningOnTheFeeder", ON_OFF(getMoireList(1, MSIT, 0, b, d)), -1, {}, -99},
        ListCase{"sharpening", ON_OFF(getOutlineList(1, OSIT, 0, b, d, 0)), 2, {0, 1}, 0},
        ListCase{"filmPreviewIsOnByDefault", ON_OFF(getPreviewList(2, MSIT, 0, b, d)), 2, {0, 1}, 1},
        ListCase{"feederPreviewIsFixedOff", ON_OFF(getPreviewList(1, MSIT, 0, b, d)), 1, {0}, 0},
        ListCase{"textDirectionForDocumentTypes", ON_OFF(getDirectionDetectionList(0, MSIT, 2, b, d)), 2, {0, 1}, 0},
        ListCase{"noTextDirectionForPhotographs", ON_OFF(getDirectionDetectionList(0, MSIT, 1, b, d)), -1, {}, -99},
        ListCase{"skewCorrection", ON_OFF(getTiltCorrectionList(3, MSIT, 0, b, d)), 2, {0, 1}, 0},
        ListCase{"gutterShadow", ON_OFF(getShadowList(0, MSIT, 0, b, d)), 2, {0, 1}, 0},
        ListCase{"noGutterShadowOnFilm", ON_OFF(getShadowList(2, MSIT, 0, b, d)), -1, {}, -99},
        ListCase{"showThrough", ON_OFF(getPreventShowThroughList(1, MSIT, 0, b, d)), 2, {0, 1}, 0},
        ListCase{"filmColourCorrectionIsOnByDefault", ON_OFF(getAutoColorCorrectList(2, MSIT, 2, b, d)), 2, {0, 1}, 1},
        ListCase{"highSpeedChoices", [](const ModelDescription& m, std::span<std::int32_t> b, std::int32_t* d) {
                     std::uint8_t byte = 0;
                     const int count = m.getHighSpeedScan(b, &byte);
                     *d = byte;
                     return count;
                 }, 2, {0, 1}, 0},
        ListCase{"scannerButtonChoices", ON_OFF(getEzButtonList(b, d, 10)), 2, {0, 1}, 0},
        ListCase{"noScannerButtonChoicesForAnUnknownKind", ON_OFF(getEzButtonList(b, d, 13)), -1, {}, -99}),
    [](const auto& info) { return std::string(info.param.name); });

#undef LIST
#undef ON_OFF

// Builds a new model for each test, unlike the shared one above, and leaves it with the virtual
// scanner's database current.
class VirtualScannerModel : public TempHome {
protected:
    void SetUp() override
    {
        // This override hides the base class's SetUp, so the base has to be called explicitly, and
        // first.
        TempHome::SetUp();
        ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);
        Str255 database;
        ASSERT_EQ(model.setDatabase(&database), kNoErr);
    }

    ModelDescription model{devicesNamed({QStringLiteral("tessaro:mfp-a4")})};
};

TEST_F(VirtualScannerModel, DescribesAFeederFilmAndSevenButtonDevice)
{
    Str255 text;
    ASSERT_EQ(model.getModelName(&text), kNoErr);
    EXPECT_EQ(text.toString(), QStringLiteral("Virtual MFP A4"));
    EXPECT_EQ(model.getDeviceName(), QStringLiteral("Tessaro Virtual MFP A4"));
    // The valid sources are 0 to 3; the table above uses them for the platen, feeder, film and
    // automatic scan. Source 4, one past the end, is checked after the loop and must be refused by
    // both calls.
    for (int source = 0; source < 4; ++source) {
        EXPECT_TRUE(model.queryAvaliableForScan(source)) << source;
        ASSERT_EQ(model.getTwainDSName(source, &text), kNoErr);
        EXPECT_EQ(text.toString(), QStringLiteral("tessaro:mfp-a4")) << "the SANE device drives every source";
    }
    EXPECT_FALSE(model.queryAvaliableForScan(4));
    EXPECT_NE(model.getTwainDSName(4, &text), kNoErr);
    // Despite its name, isSFS gives a number here, not a yes or no.
    EXPECT_EQ(model.isSFS(), 7);
    // Its print button sends the photo slot's event: the slot starts a print.
    EXPECT_EQ(model.defaultScannerButtonLinks(), (std::array<std::int32_t, 4> {2, 4, 3, 7}));
    EXPECT_TRUE(model.isFilmAdapterUnit());
    EXPECT_TRUE(model.isADFAutoAvailable(1, MSIT));
    EXPECT_TRUE(model.isADFAutoAvailable(3, OSIT, 0));
    EXPECT_FALSE(model.isADFAutoAvailable(0, MSIT));
    // Merging depends on the operation as well as the source: the platen has it under MSIT and not
    // under OSIT.
    EXPECT_TRUE(model.isMergeAvailable(0, MSIT));
    EXPECT_FALSE(model.isMergeAvailable(0, OSIT));
    EXPECT_FALSE(model.isNetworkDriveAvailable());
    EXPECT_TRUE(model.isPushScanSimply());
    EXPECT_EQ(model.isMultipagePushScanEnable(), 1);

    // The starting values differ from the expected ones, so an output that getCustomSize leaves
    // unwritten fails the checks below. The expected 210 by 297 is A4 in millimetres.
    float left = -1, top = -1, right = -1, bottom = -1;
    std::uint8_t unit = 9;
    ASSERT_TRUE(model.getCustomSize(&left, &top, &right, &bottom, &unit));
    EXPECT_EQ(std::vector<float>({left, top, right, bottom}), std::vector<float>({0, 0, 210, 297}));
    EXPECT_EQ(unit, 0);

    // This list is not the platen's: that one offers both 200 and 300, while here 200 is absent.
    EXPECT_TRUE(model.hasItemInResolutionListForJHST(300));
    EXPECT_FALSE(model.hasItemInResolutionListForJHST(200));
}

TEST_F(VirtualScannerModel, OffersOneClickAndPushScanJobs)
{
    std::array<FourCharCode, 7> files{};
    FourCharCode defaultFile = 0;
    EXPECT_EQ(model.getOneClickSupportedFiles(files, &defaultFile, 1), 3);
    EXPECT_EQ(std::vector<FourCharCode>(files.begin(), files.begin() + 3),
              (std::vector<FourCharCode>{fourcc("PDF "), fourcc("PDFM"), fourcc("PDFA")}));
    // The default is the second file kind of the list, so a caller cannot take the first entry for
    // it.
    EXPECT_EQ(defaultFile, fourcc("PDFM"));
    std::array<FourCharCode, 10> apps{};
    EXPECT_EQ(model.getOneClickLaunchApps(apps, 3), 1);
    EXPECT_EQ(apps[0], fourcc("TEXT"));
    // A kind without launch applications answers 0, an empty list, and not a negative count.
    EXPECT_EQ(model.getOneClickLaunchApps(apps, 0), 0);

    EXPECT_TRUE(model.queryAvailablePushScan(0));
    EXPECT_TRUE(model.queryAvailablePushScan(1));
    EXPECT_FALSE(model.queryAvailablePushScan(2));
    // Operation 12 exists for source 0 but not for source 1, so having push scan on a source does
    // not imply having each operation there.
    EXPECT_TRUE(model.queryAvailablePushScanOperation(0, 12));
    EXPECT_FALSE(model.queryAvailablePushScanOperation(1, 12));
    EXPECT_FALSE(model.queryAvailablePushScanOperation(0, 13));
    EXPECT_EQ(model.getPushScanSupportedFiles(files, 0, 4), 5);
    EXPECT_EQ(files[0], fourcc("AUTO"));
    EXPECT_EQ(model.getPushScanLaunchApps(apps, 1, 6), 2);
    // Source 2 has no push scan at all, as checked above, and its file list is therefore -1 rather
    // than 0.
    EXPECT_EQ(model.getPushScanSupportedFiles(files, 2, 0), -1);

    std::array<ModelApplication, 9> list;
    Str255 database, printer;
    database.assign(QStringLiteral("TessaroMFPA4"));
    printer.assign(QStringLiteral("Tessaro Virtual MFP A4"));
    ASSERT_EQ(model.getApplicationListFromDBFile(database, printer, &list), kNoErr);
    // The place in the array carries meaning and the list may have gaps: slot 4 is filled while
    // slot 0 has no file name.
    EXPECT_EQ(list[4].creator, fourcc("TEXT"));
    EXPECT_TRUE(list[0].fileName.isEmpty());
    EXPECT_EQ(model.getMailApplicationList().size(), 1);
}

TEST_F(VirtualScannerModel, ABufferSmallerThanTheListGetsOnlyWhatFits)
{
    // The full list has 16 sizes, as the platenSizes row shows. With three places the result is 3:
    // the count tells how many codes were written, not how many exist.
    std::array<std::int32_t, 3> small{};
    std::int32_t defaultSize = 0;
    EXPECT_EQ(model.getSizeList(0, MSIT, 0, small, &defaultSize), 3);
    EXPECT_EQ(small, (std::array<std::int32_t, 3>{0, 1, 2}));
}

TEST(ModelQueries, AnswerNothingBeforeAPrinterIsCurrent)
{
    // setDatabase is left out on purpose here: the folder is known, but no printer has been made
    // current.
    ModelDescription model(devicesNamed({QStringLiteral("tessaro:mfp-a4")}));
    ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);
    std::array<std::int32_t, 12> buffer{};
    // A failed query must not touch the caller's default, so 42 has to come back unchanged.
    std::int32_t defaultType = 42;
    EXPECT_LT(model.getTypeList(0, MSIT, buffer, &defaultType), 0);
    EXPECT_EQ(defaultType, 42);
    EXPECT_FALSE(model.queryAvaliableForScan(0));
    Str255 name;
    EXPECT_NE(model.getModelName(&name), kNoErr);
}

} // namespace
