// Faults of the device as the callers see them: OpenScanner's code, or the
// events a scan ends with, and the sources a ScanType selects.

#include "CPlatenry.h"
#include "VirtualScanner.h"

#include <QUrl>

namespace {

// Plants a control entry on the virtual device, opens and scans it through CPlatenry, and compares
// what the caller gets with a table row. A fault shows either as a nonzero OpenScanner result,
// after which no scan is tried, or as the events and last detail of a scan that did open. The
// source rows choose a scan type instead and read light path and source type back inside the event
// callback. Control entries are set before the open in both, and two plain tests cover opens
// refused without any entry.
struct FaultCase {
    const char* name;
    const char* entry;          // control entry of the virtual device
    QByteArray content;
    int openCode;               // OpenScanner's result
    std::vector<int> events;    // when it opened
    int detail;                 // of the last event when it is 6
    int feederLoaded;
};

class DeviceFaults : public VirtualScannerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeviceFaults, FaultReachesTheCallerAsItsCode)
{
    const FaultCase& c = GetParam();
    setControl(QStringLiteral("mfp-a4"), QString::fromLatin1(c.entry), c.content);
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    // Both sides are scanned, so a jam with content 2 lets sheet 1 deliver its two pages first:
    // events 3, 3, then 6 with detail 16.
    scanner.SetDuplex(1);
    ASSERT_EQ(scanner.OpenScanner(0), c.openCode);
    // Rows with code 7 or 2 end here; their events, detail and feederLoaded are not compared.
    if (c.openCode != 0) {
        EXPECT_FALSE(scanner.IsScannerBusy()) << "a failed open holds nothing";
        return;
    }
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    EXPECT_EQ(recorder.eventCodes(), c.events);
    EXPECT_EQ(recorder.events.back().detail, c.detail);
    // No row expects -1, so a call that leaves the output untouched fails the comparison.
    int loaded = -1;
    scanner.getFeederLoadedResult(&loaded);
    EXPECT_EQ(loaded, c.feederLoaded);
}

INSTANTIATE_TEST_SUITE_P(CPlatenry, DeviceFaults,
    ::testing::Values(
        FaultCase{"jamAtSecondSheet", "jam", "2\n", 0, {3, 3, 6}, 16, 1},
        FaultCase{"emptyFeeder", "no-paper", {}, 0, {7, 4}, -1, 0},
        FaultCase{"ioErrorInThePage", "io-error", {}, 0, {6}, 17, 1},
        FaultCase{"coverOpen", "cover-open", {}, 7, {}, -1, 1},
        FaultCase{"busyDevice", "busy", {}, 2, {}, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualScannerTest, UnknownDeviceIsCodeOne)
{
    CPlatenry scanner;
    scanner.SetDriverName(str255("tessaro:no-such-device"));
    EXPECT_EQ(scanner.OpenScanner(0), 1);
    scanner.SetDriverName(Str255());
    EXPECT_EQ(scanner.OpenScanner(0), 1);
}

TEST_F(VirtualScannerTest, HighSpeedTransferOfADeviceWithoutItIs516)
{
    CPlatenry scanner;
    scanner.SetDriverName(str255("tessaro:mfp-a4"));
    EXPECT_EQ(scanner.OpenScanner(1), 516);
    EXPECT_EQ(scanner.OpenScanner(0), 0) << "the refused open left nothing held";
}

struct SourceCase {
    const char* name;
    int scanType;
    const char* controlEntry;   // nullptr: none
    std::size_t pages;
    int lightPath;
    int sourceType;
};

class ScanSources : public VirtualScannerTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ScanSources, ScanTypeSelectsTheSource)
{
    const SourceCase& c = GetParam();
    if (c.controlEntry)
        setControl(QStringLiteral("mfp-a4"), QString::fromLatin1(c.controlEntry));
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", c.scanType);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    std::vector<std::pair<int, int>> seen;   // light path and source type during each page
    // Must be installed before scanToEnd. The values are read while a page event is being
    // delivered; other events, such as the closing 4, add nothing to seen.
    recorder.onEvent = [&](const RecordedEvent& e) {
        if (e.event != 3)
            return;
        int light = -1;
        int source = -1;
        scanner.GetLightPath(&light);
        scanner.GetSourceType(&source);
        seen.emplace_back(light, source);
    };
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    EXPECT_EQ(recorder.events.back().event, 4);
    ASSERT_EQ(recorder.pagePaths().size(), c.pages);
    for (const auto& [light, source] : seen) {
        EXPECT_EQ(light, c.lightPath);
        EXPECT_EQ(source, c.sourceType);
    }
}

// Type 3 chooses by paper: with the feeder loaded it gives 6 pages from source 1, with no-paper
// planted it falls back to source 0 and one page.
INSTANTIATE_TEST_SUITE_P(CPlatenry, ScanSources,
    ::testing::Values(
        SourceCase{"platenGivesOnePage", 0, nullptr, 1, 0, 0},
        SourceCase{"filmGivesOneFrameByTransmittedLight", 2, nullptr, 1, 1, 2},
        SourceCase{"autoWithPaperUsesTheFeeder", 3, nullptr, 6, 0, 1},
        SourceCase{"autoWithoutPaperUsesThePlaten", 3, "no-paper", 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
