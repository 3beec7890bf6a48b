// Fuzz target of the push-scan event file: the input is the file a device's
// software leaves in our runtime folder. It is looked up as at start, turned
// into launch words and an event block, and those are parsed, which decodes
// the block's scan and save settings. Three known devices: one matched by its
// device name, one button-only, one network device matched by its data-source
// name.

#include "FuzzScratch.h"
#include "ExPushScanSetting.h"
#include "MFPGlobalRecord.h"
#include "PushScanEventFile.h"
#include "mfpLaunchArgument.h"
#include "mfpMain.h"

#include "Bundle.h"
#include "Clock.h"
#include "PlatformPaths.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>

#include <initializer_list>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 30, 15));

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void writeDevice(const QString& folder, const QString& fileName, const QVariantMap& device)
{
    const auto xml = PropertyList::toXml(QVariantMap { { QStringLiteral("Device"), device } });
    check(xml.has_value());
    FuzzScratch::writeFile(folder + QLatin1Char('/') + fileName, reinterpret_cast<const std::uint8_t*>(xml->constData()),
        std::size_t(xml->size()));
}

// The bundle with its device files, the clock, and the path the event file
// of this second must have.
const QString& eventPath()
{
    static const QString path = [] {
        const QString bundle = FuzzScratch::folder() + QStringLiteral("/bundle");
        const QString database = bundle + QStringLiteral("/share/Tessaro/Database");
        QDir().mkpath(database);
        writeDevice(database, QStringLiteral("mfp-a4.plist"),
            { { QStringLiteral("PLATEN"), QStringLiteral("tessaro:mfp-a4") },
                { QStringLiteral("DeviceName"), QStringLiteral("Virtual MFP A4") } });
        writeDevice(database, QStringLiteral("buttons.plist"),
            { { QStringLiteral("PLATEN"), QStringLiteral("Dravello Kyto 3") },
                { QStringLiteral("DeviceName"), QStringLiteral("Kyto 3") } });
        writeDevice(database, QStringLiteral("net.plist"),
            { { QStringLiteral("PLATEN"), QStringLiteral("Morix NetMFP") }, { QStringLiteral("Network"), true } });
        Bundle::setMainBundlePathForTest(bundle);
        static ManualClock clock(kNow);
        Clock::setCurrentForTest(&clock);
        const QString runtime = PlatformPaths::runtimeDir();
        check(!runtime.isEmpty());
        return runtime + QStringLiteral("/TSPS.") + kNow.toString(QStringLiteral("yyyyMMddHHmmss"))
            + QStringLiteral(".plist");
    }();
    return path;
}

bool within(int value, std::initializer_list<int> allowed)
{
    for (const int one : allowed) {
        if (value == one)
            return true;
    }
    return false;
}

// Every decoded setting is "not given" (-1) or a code of the application.
void checkSettings(const ExPushScanSetting& s)
{
    check(within(s.getScanEvent(), { -1, 0, 2 }));
    check(within(s.getSheetType(), { -1, 0, 1, 2, 7 }));
    for (const int onOff : { s.getColor(), s.getScanType(), s.getAutoDuplex(), s.getScanPrevent(), s.getScanMoire(),
             s.getScanSharpness(), s.getADFFeeder(), s.getADFBind(), s.getADFReject() })
        check(within(onOff, { -1, 0, 1 }));
    check(s.getScanSize() >= -1 && s.getScanSize() <= 26);
    check(within(s.getSaveType(), { -1, 0, 1, 2 }));
    check(within(s.getScanResolution(), { 75, 150, 300, 400, 600, 1200, 2400, 4800 }));
    check(within(s.getPDFCompress(), { 0, 1 }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString& path = eventPath();
    FuzzScratch::writeFile(path, data, size);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gMFPGlobal = MFPGlobalRecord {};
    ExPushScanSetting::setSharedForTest(nullptr);

    PushScanEvent event;
    const bool found = GetPushScanFile(&event);
    const QString program = QStringLiteral("/opt/Tessaro.app/bin/Tessaro");
    const LaunchArguments launch = mfpLaunchArguments({ program });
    check(launch.fromEvent == found);
    if (!found) {
        check(launch.words == QStringList { program } && !launch.block);
        return 0;
    }
    check(event.path == path && !event.dataSourceName.isEmpty());
    check(launch.block.has_value() == (event.scantype == -1));

    mfpAnalyzeArgument(launch.words, launch.block ? &*launch.block : nullptr);
    const MFPGlobalRecord& g = gMFPGlobal;
    check(g.scannerName == event.dataSourceName);
    if (event.scantype == 0) {
        check(g.launchMode == LaunchMode::Normal && g.buttonTaskEvent == event.eventtype);
    } else {
        check(g.launchMode == LaunchMode::PushScan);
        // Only an event described by its block alone carries decoded settings.
        const ExPushScanSetting* settings = ExPushScanSetting::getSharedObject();
        check((settings != nullptr) == launch.block.has_value());
        if (settings)
            checkSettings(*settings);
        else
            check(g.pushScanSettingsURL == QUrl::fromLocalFile(path));
    }
    return 0;
}
