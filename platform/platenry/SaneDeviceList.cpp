/*
 * Lists the SANE devices and, on request, opens each one that is not locked to record its options,
 * as opened and once per source. The local SaneRuntime keeps SANE initialised throughout, and each
 * device is closed before the next is opened.
 */
#include "SaneDeviceList.h"

#include "DeviceLock_p.h"
#include "SaneDevice_p.h"

namespace SaneDeviceList {

namespace {
void describe(SaneDevice& device, SaneDeviceInfo* info)
{
    info->opened = true;
    info->options = device.describe();
    const QStringList sources = device.stringChoices(QStringLiteral("source"));
    // Read before the loop, which changes the source; it is put back at the end.
    const auto original = device.stringValue(QStringLiteral("source"));
    for (const QString& source : sources) {
        // A source the device refuses gets no entry, so optionsBySource can hold fewer keys than
        // the option has choices.
        if (device.setString(QStringLiteral("source"), source))
            info->optionsBySource.insert(source, device.describe());
    }
    if (original)
        device.setString(QStringLiteral("source"), *original);
}
} // namespace

QList<SaneDeviceInfo> devices(bool withOptions)
{
    QList<SaneDeviceInfo> list;
    SaneRuntime runtime;
    if (!runtime.isReady())
        return list;
    const SANE_Device** found = nullptr;
    // SANE_FALSE asks for network scanners too, not just local ones.
    if (sane_get_devices(&found, SANE_FALSE) != SANE_STATUS_GOOD || !found)
        return list;
    for (const SANE_Device** entry = found; *entry; ++entry) {
        SaneDeviceInfo info;
        info.name = QString::fromUtf8((*entry)->name ? (*entry)->name : "");
        info.vendor = QString::fromUtf8((*entry)->vendor ? (*entry)->vendor : "");
        info.model = QString::fromUtf8((*entry)->model ? (*entry)->model : "");
        info.type = QString::fromUtf8((*entry)->type ? (*entry)->type : "");
        list.append(info);
    }
    // The device list belongs to SANE until the next call; copy first, then open.
    if (withOptions) {
        for (SaneDeviceInfo& info : list) {
            if (DeviceLock::isHeld(info.name))
                continue;   // in use: opening it could disturb the scan
            SANE_Status status = SANE_STATUS_GOOD;
            // A device that fails to open stays in the list, with opened false and no options.
            if (auto device = SaneDevice::open(info.name, &status))
                describe(*device, &info);
        }
    }
    return list;
}

} // namespace SaneDeviceList
