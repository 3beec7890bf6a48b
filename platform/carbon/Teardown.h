#pragma once

// The order in which the process lets go of what it shares, once the quit
// sequence has run and while Qt still runs: first the windows and grids
// (and the controllers that hold them), then what observes other objects,
// then the registries they were entered in, and the bus last. Left to the
// end of the process, these objects died in no fixed order, after the
// application object and after the registries and the bus they reach.
//
// An object that is made on first use enters here when it is made; the
// program's entry runs the teardown after the event loop. Main thread only.

#include <functional>

enum class TeardownStage { Windows, Observers, Registries, Bus };

namespace Teardown {

// Enters `release` for `stage` under `key`; a key already entered keeps its
// first entry.
void add(TeardownStage stage, const void* key, std::function<void()> release);
// Takes the entry of `key` out without running it (its object went first).
void remove(const void* key);
// Runs every entry, stage by stage, the newest of a stage first, each once.
// An entry made while it runs (a destructor that makes a shared object
// again) runs in its stage's turn, or next when that turn has passed.
void run();

} // namespace Teardown
