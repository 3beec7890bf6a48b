// What callers ask of the scanner besides scanning: whether it is in use
// (across processes), custom-area limits, file-size estimates, the devices
// SANE lists, button sensors; and the layer against SANE's own test device.

#include "CPlatenry.h"
#include "SaneDeviceList.h"
#include "SaneDevice_p.h"
#include "VirtualScanner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// Run in a second process by the test below: reports what IsScannerBusy
// says there about the device named in the environment.
TEST(BusyProbe, DISABLED_ReportsWhetherTheScannerIsBusy)
{
    // Without both variables the test skips and prints no BUSY line, which busyInAnotherProcess
    // turns into -1.
    const QByteArray runtimeDir = qgetenv("TESSARO_PROBE_RUNTIME");
    const QByteArray device = qgetenv("TESSARO_PROBE_DEVICE");
    if (runtimeDir.isEmpty() || device.isEmpty())
        GTEST_SKIP() << "run by CrossProcess.SecondProcessSeesTheScannerBusyDuringAScan";
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.constData(), 1);
    // Constructed only after XDG_RUNTIME_DIR points at the parent's folder, because this plain
    // TEST has no fixture to set it and both processes must look in the same place.
    CPlatenry scanner;
    Str255 name;
    name.assign(device);
    scanner.SetDriverName(name);
    // The parent searches the output for exactly this text, so the format and busyInAnotherProcess
    // have to change together.
    std::printf("BUSY=%d\n", scanner.IsScannerBusy() ? 1 : 0);
    std::fflush(stdout);
}

// Answers the busy question from a real second process by starting this same test binary again
// with only the probe selected.
class CrossProcess : public VirtualScannerTest {
protected:
    // IsScannerBusy as another process of the application sees it.
    int busyInAnotherProcess()
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSARO_PROBE_RUNTIME"), runtime());
        environment.insert(QStringLiteral("TESSARO_PROBE_DEVICE"), QStringLiteral("tessaro:mfp-a4"));
        probe.setProcessEnvironment(environment);
        // The probe's DISABLED_ prefix keeps it out of ordinary runs, so the filter alone would
        // not run it; the second flag is needed too.
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=BusyProbe.DISABLED_ReportsWhetherTheScannerIsBusy"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        // False after 60 seconds and also when the process could not be started.
        if (!probe.waitForFinished(60'000))
            return -1;
        const QByteArray output = probe.readAllStandardOutput();
        if (output.contains("BUSY=1"))
            return 1;
        // -1 means no answer, as when the probe skipped or crashed. It is kept apart from 0 so
        // that a broken probe cannot pass for a free scanner.
        return output.contains("BUSY=0") ? 0 : -1;
    }
};

TEST_F(CrossProcess, SecondProcessSeesTheScannerBusyDuringAScan)
{
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    // Asked before the open as a baseline: selecting the device alone must not make it busy.
    EXPECT_EQ(busyInAnotherProcess(), 0);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_EQ(scanner.Scan(&EventRecorder::callback, &recorder), 0);
    // Scan has already returned while pages still arrive through the callback, so the probe runs
    // before this object closes the device.
    EXPECT_EQ(busyInAnotherProcess(), 1);
    EXPECT_TRUE(scanner.IsScannerBusy());
    // The scan writes into recorder through the pointer given to Scan, so the test waits for its
    // end before closing.
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
    scanner.CloseScanner();
    EXPECT_EQ(busyInAnotherProcess(), 0);
    EXPECT_FALSE(scanner.IsScannerBusy());

    // And the other way round: a device held elsewhere cannot be opened here.
    CPlatenry other;
    other.SetDriverName(str255("tessaro:mfp-a4"));
    ASSERT_EQ(other.OpenScanner(0), 0);
    // The other holder is a second object in this process, and it has only opened the device, not
    // scanned. That is enough for code 2 here and for a busy answer from an object that holds
    // nothing itself.
    EXPECT_EQ(scanner.OpenScanner(0), 2);
    EXPECT_TRUE(scanner.IsScannerBusy());
}

struct LimitsCase {
    const char* name;
    int scanType;
    // Tenths of a millimetre: 100 is 10 mm, 2100 x 2970 is 210 x 297 mm, and 3556 is the 355.6 mm
    // feeder length that the device list test reads as br-y.
    float minWidth, minHeight, maxWidth, maxHeight;
};

class CustomLimits : public VirtualScannerTest, public ::testing::WithParamInterface<LimitsCase> {};

TEST_P(CustomLimits, LimitsComeFromTheSourceGeometryInTenthsOfMillimetres)
{
    const LimitsCase& c = GetParam();
    CPlatenry scanner;
    // Naming the device is enough; the limits are asked for without OpenScanner.
    scanner.SetDriverName(str255("tessaro:mfp-a4"));
    float limits[4] = {};
    EXPECT_EQ(scanner.GetCustomMaxMinimum(c.scanType, &limits[0], &limits[1], &limits[2], &limits[3]), 0);
    EXPECT_FLOAT_EQ(limits[0], c.minWidth);
    EXPECT_FLOAT_EQ(limits[1], c.minHeight);
    EXPECT_FLOAT_EQ(limits[2], c.maxWidth);
    EXPECT_FLOAT_EQ(limits[3], c.maxHeight);
}

INSTANTIATE_TEST_SUITE_P(CPlatenry, CustomLimits,
    ::testing::Values(
        LimitsCase{"a4Platen", 0, 100, 100, 2100, 2970},
        LimitsCase{"feederUpToLegalLength", 1, 100, 100, 2159, 3556},
        LimitsCase{"filmFrame", 2, 100, 100, 360, 240}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileSizeCase {
    const char* name;
    int sizeCode;
    int dpi;
    // Matters only with size code 24; the rows with other codes leave it zero.
    Rect custom;
    // 0 counts three bytes per pixel, 1 one byte, 2 one bit; -1 takes the scanner's current mode,
    // which is colour on a new object.
    int colorMode;
    int result;
    float bytes;
};

class FileSizeEstimate : public VirtualScannerTest, public ::testing::WithParamInterface<FileSizeCase> {};

TEST_P(FileSizeEstimate, EstimateIsPixelsTimesBytesPerPixel)
{
    const FileSizeCase& c = GetParam();
    // No device is named or opened, so the estimate has to come from the arguments and the
    // object's own settings.
    CPlatenry scanner;
    float bytes = -1;
    EXPECT_EQ(scanner.GetScanImageFileSize(0, c.sizeCode, c.dpi, &c.custom, &bytes, c.colorMode), c.result);
    if (c.result == 0) {
        EXPECT_FLOAT_EQ(bytes, c.bytes);
    }
}

// Sides are rounded to the nearest pixel before multiplying: 210 / 25.4 * 300 = 2480.3 gives 2480,
// and 50 mm at 100 dpi is 196.85, giving 197. The custom row is thus 197 * 394 * 3 = 232854 bytes.
// Rows with result -50 never have their bytes compared.
INSTANTIATE_TEST_SUITE_P(CPlatenry, FileSizeEstimate,
    ::testing::Values(
        // A4 (210 x 297 mm) at 300 dpi is 2480 x 3508 pixels.
        FileSizeCase{"a4Colour", 9, 300, {}, 0, 0, 2480.0f * 3508 * 3},
        FileSizeCase{"a4Grey", 9, 300, {}, 1, 0, 2480.0f * 3508},
        FileSizeCase{"a4BlackAndWhite", 9, 300, {}, 2, 0, 2480.0f * 3508 / 8},
        FileSizeCase{"colourModeNowSet", 9, 300, {}, -1, 0, 2480.0f * 3508 * 3},
        // 50 x 100 mm (tenths: bottom 1000, right 500) at 100 dpi: 197 x 394 pixels.
        FileSizeCase{"customArea", 24, 100, Rect {0, 0, 1000, 500}, 0, 0, 197.0f * 394 * 3},
        FileSizeCase{"mergedA3", 21, 100, {}, 1, 0, 1169.0f * 1654},
        FileSizeCase{"emptyCustomArea", 24, 100, Rect {}, 0, -50, 0},
        FileSizeCase{"unknownSizeCode", 26, 100, {}, 0, -50, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualScannerTest, DeviceListGivesNamesAndOptionConstraintsPerSource)
{
    const QList<SaneDeviceInfo> devices = SaneDeviceList::devices();
    const auto virtualMfp = std::find_if(devices.begin(), devices.end(),
                                         [](const SaneDeviceInfo& d) { return d.name == QLatin1String("tessaro:mfp-a4"); });
    // Has to stop the test, since the lines below dereference the iterator.
    ASSERT_NE(virtualMfp, devices.end());
    EXPECT_EQ(virtualMfp->vendor, QStringLiteral("Tessaro"));
    EXPECT_EQ(virtualMfp->model, QStringLiteral("Virtual MFP A4"));
    EXPECT_TRUE(virtualMfp->opened);
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const SaneDeviceInfo& d) { return d.name == QLatin1String("test:0"); }));

    // A name that is not found yields a default-constructed info, so the end iterator is never
    // dereferenced.
    auto option = [](const QList<SaneOptionInfo>& options, const char* name) {
        const auto it = std::find_if(options.begin(), options.end(), [&](const SaneOptionInfo& o) { return o.name == QLatin1String(name); });
        return it == options.end() ? SaneOptionInfo() : *it;
    };
    const SaneOptionInfo resolution = option(virtualMfp->options, "resolution");
    EXPECT_EQ(resolution.unit, SaneOptionInfo::Unit::Dpi);
    EXPECT_EQ(resolution.choices, (QVariantList {75, 150, 200, 300, 600, 1200}));
    const SaneOptionInfo scanButton = option(virtualMfp->options, "scan");
    EXPECT_TRUE(scanButton.sensor);
    EXPECT_FALSE(scanButton.settable);
    EXPECT_EQ(virtualMfp->optionsBySource.keys(),
              (QStringList {QStringLiteral("ADF"), QStringLiteral("ADF Duplex"), QStringLiteral("Flatbed"), QStringLiteral("Transparency Adapter")}));
    const SaneOptionInfo feederLength = option(virtualMfp->optionsBySource.value(QStringLiteral("ADF Duplex")), "br-y");
    EXPECT_EQ(feederLength.unit, SaneOptionInfo::Unit::Millimetre);
    // SANE's fixed-point numbers cannot hold 355.6 exactly, hence the tolerance; value_or(0) makes
    // a missing maximum fail.
    EXPECT_NEAR(feederLength.maximum.value_or(0), 355.6, 0.001);
    const SaneOptionInfo platenLength = option(virtualMfp->optionsBySource.value(QStringLiteral("Flatbed")), "br-y");
    EXPECT_NEAR(platenLength.maximum.value_or(0), 297.0, 0.001);
}

TEST_F(VirtualScannerTest, ButtonPressReadsPressedOnce)
{
    // Declared before device so that it is destroyed after it, as locals go in reverse order.
    SaneRuntime sane;
    SANE_Status status = SANE_STATUS_GOOD;
    const QString controls = runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4");
    // Without this the isDir check after the open would not prove that opening created the folder.
    ASSERT_FALSE(QFileInfo::exists(controls));
    auto device = SaneDevice::open(QStringLiteral("tessaro:mfp-a4"), &status);
    ASSERT_TRUE(device) << sane_strstatus(status);
    // The opened device has made the folder where its buttons are pressed.
    EXPECT_TRUE(QFileInfo(controls).isDir());
    // In Qt's permission bits 0x0070 is the group and 0x0007 everyone else, so neither may have
    // any access.
    EXPECT_EQ(QFileInfo(controls).permissions() & 0x0077, QFileDevice::Permissions {}) << "ours alone";
    EXPECT_EQ(device->numberValue(QStringLiteral("email")), 0.0);
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("press-email"));
    // Reading consumes the press: the first read gives 1 and removes the press-email entry, so the
    // next one gives 0.
    EXPECT_EQ(device->numberValue(QStringLiteral("email")), 1.0);
    EXPECT_EQ(device->numberValue(QStringLiteral("email")), 0.0);
    EXPECT_FALSE(QFileInfo::exists(runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4/press-email")));
    EXPECT_EQ(device->numberValue(QStringLiteral("page-loaded")), 1.0);
    EXPECT_FALSE(device->setNumber(QStringLiteral("email"), 1)) << "sensors are read-only";
}

TEST_F(VirtualScannerTest, SaneTestDeviceFeederGivesItsTenPagesThenFinished)
{
    CPlatenry scanner;
    prepare(scanner, "test:0", 1);   // its resolution is a FIXED option
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    // Ten page events and the closing 4.
    ASSERT_EQ(recorder.events.size(), 11u);
    EXPECT_EQ(recorder.events.back().event, 4);
    const JpegInfo info = readJpegInfo(recorder.pagePaths().front());
    EXPECT_EQ(info.xDensity, 75);
    // 210 / 25.4 * 75 = 620.08, so 620 pixels.
    EXPECT_EQ(info.width, 620) << "210 mm wide at 75 dpi, from our test.conf";
}

} // namespace
