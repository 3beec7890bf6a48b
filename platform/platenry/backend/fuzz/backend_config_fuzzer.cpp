// Fuzz target of the virtual scanner's configuration file: every device it
// gives must have a valid, unique name and values inside their ranges.

#include "BackendConfig_p.h"

#include <algorithm>
#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<DeviceConfig> devices = BackendConfig::parse(text, "/etc/sane.d");
    std::set<std::string> names;
    for (const DeviceConfig& device : devices) {
        if (device.name.empty() || device.name.size() > 64 || !names.insert(device.name).second)
            __builtin_trap();
        if (device.resolutions.empty() || !std::is_sorted(device.resolutions.begin(), device.resolutions.end())
            || device.resolutions.front() < 75 || device.resolutions.back() > 1200)
            __builtin_trap();
        if (device.buttons.size() > 16 || device.feederSheets < 0 || device.feederSheets > 100000)
            __builtin_trap();
    }
    return 0;
}
