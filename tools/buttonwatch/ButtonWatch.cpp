/*
 * Turns scanner button presses into event files and program starts. watchedDevices reads property
 * lists into records that map a sensor name to its event block. That name ties the steps together:
 * readSaneSensors looks it up on the device, ButtonWatcher::poll receives it, and
 * writePushScanEvent fetches the block with it. A round of poll clears old event files, passes
 * over devices whose lock is held, and starts the program only once an event file has been
 * written. The sensor reader is handed in, so poll itself makes no SANE calls.
 */
#include "ButtonWatch.h"

#include "Clock.h"
#include "DeviceLock_p.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "ProcessLauncher.h"
#include "PropertyList.h"
#include "SaneDevice_p.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcButtons, "tessaro.buttons")

namespace {
constexpr qsizetype kEventBlockBytes = 31;
constexpr qint64 kMaxDeviceFileBytes = 1024 * 1024;
constexpr qint64 kStaleEventSeconds = 10;
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");

// The name resolves to one second, so two events within the same second get the same name.
QString eventFileName(const QDateTime& when)
{
    return QStringLiteral("TSPS.") + when.toString(kStampFormat) + QStringLiteral(".plist");
}
} // namespace

QList<WatchedDevice> watchedDevices(const QString& databaseFolder)
{
    QList<WatchedDevice> devices;
    const QDir folder(databaseFolder);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QByteArray data;
        if (FileOps::readFile(folder.filePath(name), &data, kMaxDeviceFileBytes) != kNoErr)
            continue;
        const auto value = PropertyList::fromXml(data);
        const QVariantMap device = value ? value->toMap().value(QStringLiteral("Device")).toMap() : QVariantMap();
        const QVariantMap buttons = device.value(QStringLiteral("Buttons")).toMap();
        const QVariant platen = device.value(QStringLiteral("PLATEN"));
        // Tests the raw table, before its blocks are checked: a device whose blocks all turn out
        // unfit is still listed, with an empty button map.
        if (platen.typeId() != QMetaType::QString || buttons.isEmpty())
            continue;
        WatchedDevice watched {platen.toString(), device.value(QStringLiteral("DeviceName")).toString(),
                               device.value(QStringLiteral("Network")).toBool(), {}};
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
            const QByteArray block = it.value().toByteArray();
            if (it.value().typeId() != QMetaType::QByteArray || block.size() != kEventBlockBytes) {
                qCWarning(lcButtons) << name << "button" << it.key() << "has no event block of" << kEventBlockBytes
                                     << "bytes";
                continue;
            }
            watched.buttons.insert(it.key(), block);
        }
        devices.append(watched);
    }
    return devices;
}

QString writePushScanEvent(const QString& runtimeFolder, const WatchedDevice& device, const QString& button,
                           const QDateTime& now)
{
    // An empty folder would put the file in the root directory.
    if (runtimeFolder.isEmpty() || !device.buttons.contains(button))
        return {};
    QVariantMap event {
        {QStringLiteral("FileID"), QStringLiteral("MorixKW_PushScan")},
        {QStringLiteral("DeviceName"), device.deviceName},
        {QStringLiteral("EventData"), device.buttons.value(button)},
    };
    if (device.network)
        event.insert(QStringLiteral("Connection"), QStringLiteral("Network"));
    const auto xml = PropertyList::toXml(event);
    const QString path = runtimeFolder + QLatin1Char('/') + eventFileName(now);
    // The test of xml comes first because *xml may only be read when the conversion gave a value.
    if (!xml || FileOps::writeAtomically(path, *xml, 0600) != kNoErr) {
        qCWarning(lcButtons) << "cannot write" << path;
        return {};
    }
    return path;
}

void removeStaleEvents(const QString& runtimeFolder, const QDateTime& now)
{
    if (runtimeFolder.isEmpty())
        return;
    const QDir folder(runtimeFolder);
    const QStringList names =
        folder.entryList({QStringLiteral("TSPS.*.plist")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        // Cuts off "TSPS." (5 characters) and ".plist" (6), leaving 14 for a full stamp. The name
        // filter guarantees both parts, so the length is never negative.
        const QString stamp = name.mid(5, name.size() - 5 - 6);
        const QDateTime written = QDateTime::fromString(stamp, kStampFormat);
        // A name whose middle is not a full stamp is kept, as is one dated in the future, whose
        // age comes out negative.
        if (stamp.size() != kStampFormat.size() || !written.isValid()
            || written.secsTo(now) <= kStaleEventSeconds)
            continue;
        if (!QFile::remove(folder.filePath(name)))
            qCWarning(lcButtons) << "cannot remove" << folder.filePath(name);
    }
}

// Inside the parentheses the names mean the parameters, not the members they initialise.
ButtonWatcher::ButtonWatcher(QList<WatchedDevice> devices, QString program, SensorReader reader)
    : devices(std::move(devices)), program(std::move(program)), readSensors(std::move(reader))
{
}

void ButtonWatcher::poll()
{
    removeStaleEvents(PlatformPaths::runtimeDir(), Clock::current().now());
    for (const WatchedDevice& device : std::as_const(devices)) {
        // A scan in progress owns the device.
        if (DeviceLock::isHeld(device.saneName))
            continue;
        const QStringList pressed = readSensors(device);
        if (pressed.isEmpty())
            continue;
        // With several buttons down only the first counts; readSaneSensors lists them in key
        // order, so "copy" wins over "scan".
        const QString button = pressed.first();
        const QString path =
            writePushScanEvent(PlatformPaths::runtimeDir(), device, button, Clock::current().now());
        // Without an event file the program would start with no press to read, so the start is
        // dropped too.
        if (path.isEmpty())
            continue;
        qCInfo(lcButtons).noquote() << device.saneName << "button" << button << "pressed: wrote" << path;
        qint64 pid = 0;
        if (ProcessLauncher::shared().startDetached(program, {}, &pid))
            qCInfo(lcButtons) << "started pid" << pid;
        else
            qCWarning(lcButtons) << "cannot start" << program;
    }
}

QStringList readSaneSensors(const WatchedDevice& device)
{
    // Static, so SANE is set up at the first call and kept for later rounds.
    static SaneRuntime runtime;
    if (!runtime.isReady())
        return {};
    SANE_Status status = SANE_STATUS_GOOD;
    const std::unique_ptr<SaneDevice> opened = SaneDevice::open(device.saneName, &status);
    // A device that cannot be opened looks like one with no button pressed; the next round tries
    // it again.
    if (!opened)
        return {};
    QStringList pressed;
    for (auto it = device.buttons.cbegin(); it != device.buttons.cend(); ++it) {
        // An option the device lacks gives no value and so counts as not pressed.
        const auto value = opened->hasOption(it.key()) ? opened->numberValue(it.key()) : std::nullopt;
        if (value && *value != 0)
            pressed.append(it.key());
    }
    return pressed;
}
