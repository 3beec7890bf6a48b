// The parameter tool: what its description refuses, and that calibration
// gives the shipped file again, byte for byte.

#include "Calibration.h"
#include "TestPaths.h"
#include "ParamDescription.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using PluvParam::Record;

// A record that validate accepts, from which the refusal cases start. Each case then alters one
// field, so a refusal can be traced to that change. Its third and fourth thresholds are equal on
// purpose of the rule that permits it.
Record shippable()
{
    Record r;
    for (auto& ratio : r.ratios)
        ratio = {1, 10};
    r.gammaRatio = {1, 2};
    r.divisor = 10000;
    r.logFloor = 35000;
    r.ranges = {{25, 19200, {-8000, -14000, -14200, -14200, -23000}}};
    return r;
}

// `change` works on a fresh record for each case, so no case sees the alterations of another.
// `reason` is compared as a part of the message, which leaves the rest of the wording free to
// change.
struct RefusalCase {
    const char* name;
    std::function<void(Record&)> change;
    const char* reason;   // part of the message; empty: accepted
};

class ShippedRecordChecks : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ShippedRecordChecks, RefuseWhatWouldMakeEveryRecognitionFailOrMisjudge)
{
    Record r = shippable();
    GetParam().change(r);
    const std::string why = PluvParam::validate(r);
    // The accepted cases need a branch of their own: an empty string is found in any text, so the
    // search below would pass even if validate had refused the record.
    if (std::string(GetParam().reason).empty())
        EXPECT_EQ(why, "");
    else
        EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

// The threshold cases mark out the order that is required: 5 4 3 3 1 passes with T3 equal to T4,
// while 4 4 3 2 1 fails because T1 must lie above T2, and 5 4 3 1 2 fails because T4 is below T5.
// The case names become test names, so they must be unique and without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(PluvParam, ShippedRecordChecks,
    ::testing::Values(
        RefusalCase{"calibratedRecord", [](Record&) {}, ""},
        RefusalCase{"zeroLogFloor", [](Record& r) { r.logFloor = 0; }, "log floor"},
        RefusalCase{"negativeLogFloor", [](Record& r) { r.logFloor = -5; }, "log floor"},
        RefusalCase{"zeroRatioDenominator", [](Record& r) { r.ratios[6].denominator = 0; }, "ratio 6"},
        RefusalCase{"zeroGammaRatioDenominator", [](Record& r) { r.gammaRatio.denominator = 0; }, "gamma ratio"},
        RefusalCase{"zeroDivisor", [](Record& r) { r.divisor = 0; }, "divisor"},
        RefusalCase{"configurationCodeIndexFour", [](Record& r) { r.configCodes[3] = 0x84; }, "configuration code"},
        RefusalCase{"configurationCodeZero", [](Record& r) { r.configCodes[0] = 0; }, "configuration code"},
        RefusalCase{"t3EqualT4Accepted", [](Record& r) { r.ranges[0].thresholds = {5, 4, 3, 3, 1}; }, ""},
        RefusalCase{"t1NotAboveT2", [](Record& r) { r.ranges[0].thresholds = {4, 4, 3, 2, 1}; }, "ordered"},
        RefusalCase{"t4BelowT5", [](Record& r) { r.ranges[0].thresholds = {5, 4, 3, 1, 2}; }, "ordered"},
        RefusalCase{"shortForm", [](Record& r) { r.size = 768; }, "1024"},
        RefusalCase{"noRange", [](Record& r) { r.ranges.clear(); }, "ranges"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the built bytes, so a value that describe leaves out or rounds shows up as soon as it
// matters to the file. Two devices with equal values also check that a second device line begins a
// new record and that the order is kept.
TEST(PluvParamDescription, PrintedDescriptionBuildsTheSameBytes)
{
    const std::vector<PluvParam::DeviceRecord> records {{0x1080, shippable()}, {0x1000, shippable()}};
    std::vector<PluvParam::DeviceRecord> parsed;
    std::string error;
    ASSERT_TRUE(PluvParam::parseDescription(PluvParam::describe(records), &parsed, &error)) << error;
    EXPECT_EQ(PluvParam::recognitionData(parsed), PluvParam::recognitionData(records));
}

// `error` is the whole message, compared exactly, unlike the partial reason of RefusalCase.
struct ParseCase {
    const char* name;
    const char* text;
    const char* error;
};

class DescriptionErrors : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DescriptionErrors, NameTheLine)
{
    std::vector<PluvParam::DeviceRecord> records;
    std::string error;
    EXPECT_FALSE(PluvParam::parseDescription(GetParam().text, &records, &error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(PluvParam, DescriptionErrors,
    ::testing::Values(
        ParseCase{"valueBeforeDevice", "divisor 10\n", "line 1: a value before the first device line"},
        ParseCase{"notANumber", "device 0x1080\n# note\ndivisor ten\n", "line 3: 'ten' is not a number"},
        ParseCase{"unknownKey", "device 0x1080\nthreshold 1\n", "line 2: 'threshold' with 1 values is not understood"},
        ParseCase{"ratioIndexOutOfRange", "device 0x1080\nratio 8 1 1\n", "line 2: 'ratio' with 3 values is not understood"},
        ParseCase{"empty", "# nothing\n", "no device"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the same steps as the calibrate command but compares in memory and writes nothing. It
// needs the picture packages and fails, rather than skips, when one is missing. A change to the
// samples, the measures or the choice that alters the result needs the shipped file to be written
// again.
TEST(PluvParamCalibration, CalibrationWritesTheShippedFileAgain)
{
    QStringList missing;
    const auto pictures = PluvSamples::load(PluvSamples::Set::Calibration, &missing);
    ASSERT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
    const PluvCalibration::Choice choice = PluvCalibration::choose(pictures);
    const PluvParam::Record record = PluvCalibration::shippedRecord(choice);
    EXPECT_EQ(PluvParam::validate(record), "");
    const PluvParam::Bytes bytes = PluvParam::recognitionData({{0x1080, record}});

    QFile shipped(tessaroSourcePath("/resources/pluvparam.dat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray expected = shipped.readAll();
    // The sizes are compared first, so a difference in length stops the test before the contents
    // are compared.
    ASSERT_EQ(bytes.size(), std::size_t(expected.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), expected);
    // Measured on the scene detection's own copies, 7 of the 108 pictures
    // are judged wrong: six typeset pages rendered at 75 dpi, whose small
    // type leaves soft edges, and a drawn page at 100 dpi.
    EXPECT_LE(choice.errors, 7);
}

} // namespace
