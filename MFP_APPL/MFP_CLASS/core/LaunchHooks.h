#pragma once

// The two calls the launch code makes into the running application, whose
// delegate and D-Bus service are set up later in start-up. Until a handler is
// installed, each call only logs what it would have done. Main thread only.

#include <QtGlobal>

#include <functional>

namespace LaunchHooks {

// Brings the instance with `pid` (this one or another of our user) to the
// front. Filled by the application's D-Bus "Reopen" handling.
void bringProcessToFront(qint64 pid);
void setBringProcessToFront(std::function<void(qint64 pid)> handler);

// Runs the scanner-button task of a device event (the delegate's
// oneClickActionFromSFSButton).
void oneClickActionFromSFSButton(int eventType);
void setOneClickActionFromSFSButton(std::function<void(int eventType)> handler);

} // namespace LaunchHooks
