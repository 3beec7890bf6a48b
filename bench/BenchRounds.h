#pragma once

// The measuring loop the whole-process comparisons share: one unmeasured run
// of every side, then rounds in which each side runs once in turn, each run
// its own benchmark timed by the run's wall time.

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

struct BenchSide {
    std::string name;
    // One whole run; false when the program failed or wrote nothing.
    std::function<bool(ProcessRun*)> run;
    // Counters of a run beside its times and memory; may be empty.
    std::function<void(benchmark::State&)> counters;
    // Filled by runRounds, in run order.
    RunSummary summary;
};

// False, after a message naming the side that does not run and `hint` (the
// package that provides it), when a warm-up run fails. benchmark::Initialize
// must have been called.
bool runRounds(std::vector<BenchSide>& sides, int rounds, const char* hint);

// Prints every side's runs, then the ratio of each pair of sides in order
// (0 over 1, 2 over 3, ...: ours first, its peer second).
void printSidePairs(const std::vector<BenchSide>& sides);
