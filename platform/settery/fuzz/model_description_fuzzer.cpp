// Fuzz target of a model file: loading it into the model database and asking
// every list of it, whose counts must stay within the callers' buffers.

#include "FuzzScratch.h"
#include "ModelDescription.h"
#include "PropertyList.h"

#include <QDir>

#include <array>

namespace {

// Used both in the stored printer entry and by the lister, so that the two name the same device.
const QString kDevice = QStringLiteral("tessaro:fuzz");

QString databaseFolder()
{
    // The static initialiser runs once per process, so the folder and printer list are made for
    // the first input and reused; only the model file changes between inputs.
    static const QString folder = [] {
        const QString path = FuzzScratch::folder() + QStringLiteral("/models");
        QDir().mkpath(path);
        // "DBFileName" must match the "Fuzzed.plist" written for each input, or the fuzzed bytes
        // would not belong to this printer.
        const QVariantMap printer { { QStringLiteral("PrinterName"), QStringLiteral("Fuzz") },
            { QStringLiteral("ModelNameForPopupMenu"), QStringLiteral("Fuzz") },
            { QStringLiteral("DBFileName"), QStringLiteral("Fuzzed") }, { QStringLiteral("IsNetwork"), false },
            { QStringLiteral("MACAddress"), QString() }, { QStringLiteral("SaneDevice"), kDevice } };
        // Without the printer list the runs would test nothing useful, so a failed setup stops the
        // process loudly.
        if (!PropertyList::writeFile(path + QStringLiteral("/PrinterList.plist"),
                QVariantMap { { QStringLiteral("FormatVersion"), qint64(1) },
                    { QStringLiteral("Printers"), QVariantList { printer } } }))
            __builtin_trap();
        return path;
    }();
    return folder;
}

// Replaces real SANE enumeration with one fixed device, so results do not depend on attached
// hardware. Its other fields keep their defaults, which stand for absent options.
QList<SaneDeviceDescription> presentDevice()
{
    SaneDeviceDescription device;
    device.name = kDevice;
    return { device };
}

// Counts past the callers' fixed buffers would overrun them.
void within(int count, int cap)
{
    // The trap kills the process, which makes the fuzzer report the current input as a crash.
    if (count > cap)
        __builtin_trap();
}

} // namespace

// Runs one input: writes it as the model file, loads it through a new ModelDescription and then
// calls the list queries over ranges of arguments. Returning 0 early is normal for input that the
// database refuses; only a trap or a crash counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = databaseFolder();
    FuzzScratch::writeInput(QStringLiteral("Fuzzed.plist"), data, size, QStringLiteral("models"));
    ModelDescription models(presentDevice);
    if (models.setDatabaseFolder(folder) != kNoErr)
        return 0;
    Str255 database;
    if (models.setDatabase(&database) != kNoErr)
        return 0;
    // 64 entries exceed the largest cap checked below, 28, so a count of 29 is caught by within()
    // while it still fits this buffer.
    std::array<std::int32_t, 64> buffer {};
    std::array<FourCharCode, 64> files {};
    std::int32_t defaultCode = 0;
    std::uint8_t defaultByte = 0;
    const FourCharCode signatures[] = { fourcc("MSIT"), fourcc("OSIT"), fourcc("PCIT"), fourcc("PMIT"), fourcc("PHIT") };
    for (std::int32_t scanType = 0; scanType < 4; ++scanType) {
        for (const FourCharCode signature : signatures) {
            // Gives the kinds -1, 5 and 11: one negative value and two from the range 0 to 12 that
            // the later loops cover in full. The wide step keeps the nested loops short.
            for (std::int32_t kind = -1; kind < 13; kind += 6) {
                within(models.getTypeList(scanType, signature, buffer, &defaultCode, kind), 12);
                for (std::int32_t color = 0; color < 3; ++color) {
                    within(models.getSizeList(scanType, signature, color, buffer, &defaultCode, kind), 28);
                    within(models.getResolusionList(scanType, signature, color, buffer, &defaultCode, kind), 20);
                    within(models.getColorModeList(scanType, signature, color, buffer, &defaultCode, kind), 3);
                    within(models.getMoireList(scanType, signature, color, buffer, &defaultByte, kind), 2);
                    within(models.getPreviewList(scanType, signature, color, buffer, &defaultByte, kind), 2);
                }
            }
            // From here on results are mostly discarded; the calls are made to run the code on
            // fuzzed data, not to check answers.
            models.isADFAutoAvailable(scanType, signature);
            models.isMergeAvailable(scanType, signature);
        }
        models.queryAvaliableForScan(scanType);
    }
    // These lists depend on the kind alone, so they stay outside the scan-type loops and can
    // afford all 13 values.
    for (std::int32_t kind = 0; kind < 13; ++kind) {
        models.getEzButtonList(buffer, &defaultByte, kind);
        models.getOneClickSupportedFiles(files, &files[0], kind);
        models.getOneClickLaunchApps(files, kind);
    }
    for (std::int32_t type = 0; type < 3; ++type) {
        for (std::int32_t operation = 0; operation < 13; ++operation) {
            models.getPushScanSupportedFiles(files, type, operation);
            models.getPushScanLaunchApps(files, type, operation);
        }
    }
    float left = 0, top = 0, right = 0, bottom = 0;
    std::uint8_t unit = 0;
    models.getCustomSize(&left, &top, &right, &bottom, &unit);
    models.getHighSpeedScan(buffer, &defaultByte);
    models.getMailApplicationList();
    models.getNetworkDriveURL();
    models.retryMakeNetworkDriveURL(true);
    return 0;
}
