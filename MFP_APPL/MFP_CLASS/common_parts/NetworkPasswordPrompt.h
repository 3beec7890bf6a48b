#pragma once

// The password window of the network card drive. The volume layer asks on
// the thread that mounts (the card read's worker); the question is handed
// to the main thread, which shows the window: the server's message, the
// user name, the domain when the server wants one, the password, and
// "Remember password" when the volume layer can keep it in the keyring.
// Cancel aborts the mount. The password is never logged or stored here.

#include "VolumeMonitor.h"

#include <optional>

namespace NetworkPasswordPrompt {

// Installs the window as the volume layer's credential prompt.
void install();
// Asks on the main thread (at once when called there) and waits for the
// answer; nullopt when the user cancelled or the wait was cancelled.
std::optional<VolumeMonitor::Credentials> ask(const VolumeMonitor::CredentialRequest& request);
// Main thread: answers every question still waiting for the main thread
// with Cancel, so a worker that asked can end. Called before the main
// thread waits for such a worker.
void cancelWaiting();

} // namespace NetworkPasswordPrompt
