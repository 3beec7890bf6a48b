#pragma once

// Scanner use across processes: whoever opens a device holds an advisory
// lock (flock) on its lock file in the runtime folder until it closes it.

#include <QString>

namespace DeviceLock {

// $XDG_RUNTIME_DIR/Tessaro/<device>.lock; empty without a runtime folder.
QString pathFor(const QString& deviceName);
// True while some process (this one included) holds the device's lock.
bool isHeld(const QString& deviceName);

} // namespace DeviceLock
