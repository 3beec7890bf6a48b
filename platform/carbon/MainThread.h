#pragma once

// Handing work to the main thread. Workers never touch widgets, pixmaps, the
// notification centre or main-thread singletons; they post a function here.

#include <functional>

namespace MainThread {

bool isMainThread();
// Queued: runs later on the main thread's event loop, never inside the caller.
void post(std::function<void()> fn);
// Runs `fn` on the main thread and waits for it; runs it at once when called
// on the main thread. Never call while the main thread may wait for the caller.
// True when `fn` ran; false when it was dropped unrun (the application went,
// or there is none), so the caller must not count on its effects.
bool postAndWait(std::function<void()> fn);

} // namespace MainThread
