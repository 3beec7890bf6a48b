/*
 * Finds a recent push-scan event file and turns it into launch codes. GetPushScanFile() tries the
 * file names of the last few seconds; for a file that exists, readEventFile() checks the
 * dictionary, matches the device against pushScanDeviceList() and decodes the data block. Each
 * refusal moves on to the next older name, except an empty device list, which ends the search. The
 * caller's event is written only on success.
 */
#include "PushScanEventFile.h"

#include "mfpLaunchArgument.h"

#include "Bundle.h"
#include "Clock.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringDecoder>
#include <QVariantMap>

#include <algorithm>
#include <optional>

namespace {
constexpr qint64 kMaxEventFileBytes = 64 * 1024;
constexpr qint64 kMaxDeviceFileBytes = 1024 * 1024;
// Compared with the path's encoded bytes, not its characters, which can be fewer.
constexpr qsizetype kMaxDevicePathBytes = 2048;
// Counts the current second, so the oldest name tried is four seconds back.
constexpr int kSecondsSought = 5;
const QString kFileID = QStringLiteral("MorixKW_PushScan");
const QString kButtonOnlyDevicePrefix = QStringLiteral("Dravello Kyto");
const QString kDefaultDataSourcePrefix = QStringLiteral("Morix ");

// The dictionary of a property-list file, or nothing.
std::optional<QVariantMap> readDictionary(const QString& path, qint64 maxBytes, FileOps::Trust trust)
{
    QByteArray data;
    const StatusCode status = FileOps::readFile(path, &data, maxBytes, trust);
    if (status != kNoErr) {
        // A file that is not there is normal and stays out of the log; other failures are noted
        // with their status.
        if (status != kFnfErr)
            qCInfo(lcLaunch) << "refused" << path << "status" << status;
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // Checked before parsing, since the decoder replaces bad bytes and the parser would then see
    // valid but altered text.
    if (utf8.hasError()) {
        qCInfo(lcLaunch) << path << "is not UTF-8 text";
        return std::nullopt;
    }
    QString error;
    const auto value = PropertyList::fromXml(text.toUtf8(), &error);
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        qCInfo(lcLaunch) << path << "is not a dictionary" << error;
        return std::nullopt;
    }
    return value->toMap();
}

bool isString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

struct Match {
    QString dataSourceName;
    bool buttonOnly = false;
};

// The first device in list order that fits wins, and its network flag must equal the event's. A
// device with a name is compared by that name alone; one without is compared by its data-source
// name with the default prefix plus the event's device name. Only a match by name can mark the
// device as button-only.
std::optional<Match> matchDevice(const QList<PushScanDevice>& devices, const QString& deviceName, bool network)
{
    Match match { kDefaultDataSourcePrefix + deviceName };
    for (const PushScanDevice& device : devices) {
        if (device.network != network)
            continue;
        if (!device.deviceName.isNull()) {
            if (device.deviceName == deviceName) {
                match.dataSourceName = device.twainDSName;
                match.buttonOnly = device.twainDSName.startsWith(kButtonOnlyDevicePrefix);
                return match;
            }
        } else if (device.twainDSName == match.dataSourceName) {
            return match;
        }
    }
    return std::nullopt;
}

// The three launch codes of a block; false when the block says nothing
// usable (byte 4 other than 1).
bool decodeBlock(const PushScanEventData& block, PushScanEvent* event)
{
    if (block[4] != 1)
        return false;
    const auto from = [&block](std::size_t first) {
        return std::any_of(block.begin() + first, block.end(), [](std::uint8_t byte) { return byte != 0; });
    };
    // Byte 4 is known to be 1 here, so only the bytes after it are tested. If they are all zero,
    // fixed codes are used and bytes 0 to 3 are not looked at.
    if (!from(5)) {
        event->scantype = 1;
        event->eventtype = 1;
        event->documenttype = 6;
    } else if (block[5] != 0) {
        event->scantype = -1;
        event->eventtype = -1;
        event->documenttype = -1;
    } else {
        // Reached when byte 5 is zero but a later one is not. Byte 0 holds two codes: 0x62 gives
        // scan type 2 from the low half and document type 6 from the high half.
        event->scantype = block[0] & 0x0F;
        event->eventtype = block[1];
        event->documenttype = block[0] >> 4;
    }
    return true;
}

bool readEventFile(const QString& path, const QList<PushScanDevice>& devices, PushScanEvent* event)
{
    const auto dictionary = readDictionary(path, kMaxEventFileBytes, FileOps::Trust::OwnedPrivate);
    if (!dictionary)
        return false;
    const QVariant fileID = dictionary->value(QStringLiteral("FileID"));
    const QVariant deviceName = dictionary->value(QStringLiteral("DeviceName"));
    const QVariant eventData = dictionary->value(QStringLiteral("EventData"));
    if (!isString(fileID) || fileID.toString() != kFileID || !isString(deviceName)) {
        qCInfo(lcLaunch) << path << "is not a push-scan event";
        return false;
    }
    const QVariant connection = dictionary->value(QStringLiteral("Connection"));
    // A missing "Connection", or one with other text, counts as not network.
    const bool network = isString(connection) && connection.toString() == QLatin1String("Network");
    const auto match = matchDevice(devices, deviceName.toString(), network);
    if (!match) {
        qCInfo(lcLaunch) << path << "names no known device";
        return false;
    }
    // Data of another type becomes an empty array and is refused by the size check below.
    const QByteArray data = eventData.typeId() == QMetaType::QByteArray ? eventData.toByteArray() : QByteArray();
    if (data.size() < qsizetype(PushScanEventData().size())) {
        qCInfo(lcLaunch) << path << "carries no complete event data";
        return false;
    }
    PushScanEventData block {};
    // The size check above makes this copy safe to read; bytes past the 31st are ignored.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data.constData()), block.size(), block.begin());

    // Filled locally so that `event` stays untouched when decoding fails.
    PushScanEvent found;
    found.path = path;
    found.dataSourceName = match->dataSourceName;
    if (match->buttonOnly) {
        // A button-only device reports a task event; its block is not handed on.
        found.scantype = 0;
        // Byte 1 is taken without the check of byte 4 that decodeBlock() makes, and `found.block`
        // stays zero.
        found.eventtype = block[1];
        found.documenttype = 0;
    } else {
        found.block = block;
        if (!decodeBlock(block, &found)) {
            qCInfo(lcLaunch) << path << "carries no event";
            return false;
        }
    }
    *event = found;
    return true;
}
} // namespace

// A file that cannot be read, has no "Device" dictionary or has no string "PLATEN" is left out and
// the rest still count. The file-name order decides which device matchDevice() meets first.
QList<PushScanDevice> pushScanDeviceList()
{
    QList<PushScanDevice> devices;
    const QDir folder(Bundle::mainBundle().sharedSupportPath() + QStringLiteral("/Database"));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (QFile::encodeName(path).size() > kMaxDevicePathBytes)
            continue;
        const auto dictionary = readDictionary(path, kMaxDeviceFileBytes, FileOps::Trust::Any);
        if (!dictionary)
            continue;
        const QVariantMap device = dictionary->value(QStringLiteral("Device")).toMap();
        const QVariant platen = device.value(QStringLiteral("PLATEN"));
        if (!isString(platen))
            continue;
        const QVariant deviceName = device.value(QStringLiteral("DeviceName"));
        // A missing name is passed as a null string, which matchDevice() needs to tell such a
        // device from a named one; a missing "Network" reads as false.
        devices.append({ platen.toString(), isString(deviceName) ? deviceName.toString() : QString(),
            device.value(QStringLiteral("Network")).toBool() });
    }
    return devices;
}

bool GetPushScanFile(PushScanEvent* event)
{
    // Read once, so the names stay consecutive even if the clock moves on during the search.
    const qint64 now = Clock::current().now().toSecsSinceEpoch();
    const QString folder = PlatformPaths::runtimeDir();
    if (folder.isEmpty())
        return false;
    std::optional<QList<PushScanDevice>> devices;
    for (int n = 0; n < kSecondsSought; ++n) {
        // The stamp is in local time. At 12:00:02 the names tried end in 120002, 120001, 120000,
        // 115959 and 115958.
        const QString stamp = QDateTime::fromSecsSinceEpoch(now - n).toString(QStringLiteral("yyyyMMddHHmmss"));
        const QString path = folder + QStringLiteral("/TSPS.") + stamp + QStringLiteral(".plist");
        // exists() follows links and is false for one with no target; the second test sends such a
        // link on to the reader as well.
        if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        // Loaded only once a candidate file is found, and then kept for the older ones, so a
        // normal start does not read the device folder.
        if (!devices)
            devices = pushScanDeviceList();
        if (devices->isEmpty()) {
            qCInfo(lcLaunch) << "no device list; push-scan events are ignored";
            return false;
        }
        if (readEventFile(path, *devices, event))
            return true;
    }
    return false;
}
