// The SANE entry points of the virtual multifunction scanner (SANE standard
// 1.0, section 4.3). libsane's dll backend calls them by the prefix
// "sane_tessaro_". No exception crosses them.

#include "BackendConfig_p.h"
#include "FixedRecord.h"
#include "VirtualDevice_p.h"

#include <sane/sane.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// C linkage keeps the plain names that libsane looks up, and default visibility exports them even
// when the library is built with hidden symbols.
#define TESSARO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr SANE_Int kBuild = 1;

// The lists hang on one another: devices holds pointers to the strings in configs, and deviceList
// holds pointers to the elements of devices. They must be rebuilt together, in that order. open
// owns the devices handed out as handles, and mutex guards all the other members.
struct Backend {
    std::mutex mutex;
    std::vector<DeviceConfig> configs;
    std::vector<SANE_Device> devices;
    std::vector<const SANE_Device*> deviceList;
    std::set<VirtualDevice*> open;
};

Backend& backend()
{
    // Made on the first call, and only once even if several threads arrive together.
    static Backend instance;
    return instance;
}

// Handles come back from the front end: use only those we gave out.
VirtualDevice* deviceOf(SANE_Handle handle)
{
    // Only the pointer value is compared, so an unknown handle is never followed. The lock is let
    // go on return, so a slow read on one device does not hold up the others. Callers must not
    // hold the mutex already, since it cannot be locked twice.
    Backend& b = backend();
    std::scoped_lock lock(b.mutex);
    auto* device = static_cast<VirtualDevice*>(handle);
    return b.open.count(device) ? device : nullptr;
}

// The caller holds the mutex. Emptying the set makes deviceOf() refuse the old handles.
void closeAll(Backend& b)
{
    for (VirtualDevice* device : b.open)
        delete device;
    b.open.clear();
}

} // namespace

TESSARO_EXPORT SANE_Status sane_tessaro_init(SANE_Int* version_code, SANE_Auth_Callback)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        if (version_code)
            *version_code = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, kBuild);
        Backend& b = backend();
        std::scoped_lock lock(b.mutex);
        // A second init without an exit starts afresh: devices still open are deleted and their
        // handles end.
        closeAll(b);
        b.configs = BackendConfig::load();
        b.devices.clear();
        // The entries borrow the strings of configs, so configs must stay unchanged for as long as
        // devices is in use.
        for (const DeviceConfig& config : b.configs)
            b.devices.push_back({config.name.c_str(), "Tessaro", config.model.c_str(), "multi-function peripheral"});
        b.deviceList.clear();
        // A separate loop, because devices may move its elements while it grows, which would leave
        // pointers taken earlier dangling.
        for (const SANE_Device& device : b.devices)
            b.deviceList.push_back(&device);
        // The SANE device list ends with a null pointer.
        b.deviceList.push_back(nullptr);
        return SANE_STATUS_GOOD;
    });
}

TESSARO_EXPORT void sane_tessaro_exit(void)
{
    // The zeros only give the call a value; this entry point returns nothing.
    guarded(0, [] {
        Backend& b = backend();
        std::scoped_lock lock(b.mutex);
        closeAll(b);
        // Cleared from the pointers towards what they point at, the reverse of init.
        b.deviceList.clear();
        b.devices.clear();
        b.configs.clear();
        return 0;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_get_devices(const SANE_Device*** device_list, SANE_Bool)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        Backend& b = backend();
        std::scoped_lock lock(b.mutex);
        if (!device_list)
            return SANE_STATUS_INVAL;
        // Before init and after exit the list lacks even its end mark, so one is added and the
        // caller still gets a valid empty list. The array stays the backend's and holds until the
        // next init or exit.
        if (b.deviceList.empty())
            b.deviceList.push_back(nullptr);
        *device_list = b.deviceList.data();
        return SANE_STATUS_GOOD;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_open(SANE_String_Const name, SANE_Handle* handle)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        if (!handle)
            return SANE_STATUS_INVAL;
        Backend& b = backend();
        std::scoped_lock lock(b.mutex);
        // A null name counts as an empty one, and an empty name opens the first configured device.
        const std::string wanted = name ? name : "";
        const auto config = std::find_if(b.configs.begin(), b.configs.end(),
                                         [&](const DeviceConfig& c) { return wanted.empty() || c.name == wanted; });
        if (config == b.configs.end())
            return SANE_STATUS_INVAL;
        // Tested before the device is made, so a busy one leaves *handle untouched.
        if (ControlFolder(config->name).has("busy"))
            return SANE_STATUS_DEVICE_BUSY;
        auto device = std::make_unique<VirtualDevice>(*config);
        *handle = device.get();
        b.open.insert(device.release());
        return SANE_STATUS_GOOD;
    });
}

TESSARO_EXPORT void sane_tessaro_close(SANE_Handle handle)
{
    guarded(0, [&] {
        Backend& b = backend();
        std::scoped_lock lock(b.mutex);
        auto* device = static_cast<VirtualDevice*>(handle);
        // erase() gives 0 for an unknown or already closed handle, so nothing is deleted twice.
        // The set is searched directly, as deviceOf() would lock the held mutex again.
        if (b.open.erase(device))
            delete device;
        return 0;
    });
}

TESSARO_EXPORT const SANE_Option_Descriptor* sane_tessaro_get_option_descriptor(SANE_Handle handle, SANE_Int option)
{
    return guarded(static_cast<const SANE_Option_Descriptor*>(nullptr), [&]() -> const SANE_Option_Descriptor* {
        // An unknown handle gives a null descriptor, since this call has no status to return.
        VirtualDevice* device = deviceOf(handle);
        return device ? device->descriptor(option) : nullptr;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                                       void* value, SANE_Int* info)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        VirtualDevice* device = deviceOf(handle);
        return device ? device->control(option, action, value, info) : SANE_STATUS_INVAL;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_get_parameters(SANE_Handle handle, SANE_Parameters* params)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        VirtualDevice* device = deviceOf(handle);
        return device && params ? device->parameters(params) : SANE_STATUS_INVAL;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_start(SANE_Handle handle)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        VirtualDevice* device = deviceOf(handle);
        return device ? device->start() : SANE_STATUS_INVAL;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        // Set first, so that the early error return below also reports no bytes.
        if (length)
            *length = 0;
        VirtualDevice* device = deviceOf(handle);
        // A max_length of 0 is let through to the device; only negative ones are refused.
        if (!device || !data || !length || max_length < 0)
            return SANE_STATUS_INVAL;
        return device->read(data, max_length, length);
    });
}

TESSARO_EXPORT void sane_tessaro_cancel(SANE_Handle handle)
{
    guarded(0, [&] {
        // There is no status to return, so an unknown handle is passed over silently.
        if (VirtualDevice* device = deviceOf(handle))
            device->cancel();
        return 0;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        if (!deviceOf(handle))
            return SANE_STATUS_INVAL;
        // Reads are blocking only: asking for that mode succeeds and changes nothing.
        return non_blocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
    });
}

TESSARO_EXPORT SANE_Status sane_tessaro_get_select_fd(SANE_Handle handle, SANE_Int* fd)
{
    return guarded(SANE_STATUS_NO_MEM, [&] {
        (void)fd;
        // fd is left unwritten. An open handle gets "unsupported", an unknown one "invalid", so
        // the two cases can be told apart.
        return deviceOf(handle) ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_INVAL;
    });
}
