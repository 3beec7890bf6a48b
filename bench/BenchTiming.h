#pragma once

// The in-process comparisons' timing loop: one unmeasured run of every side,
// then rounds in which each side runs once in turn, so that a slow spell of
// the machine falls on every side alike. Medians are taken afterwards.

#include <functional>
#include <string>
#include <vector>

struct TimedSide {
    std::string name;
    std::function<void()> run;
    // Wall times in milliseconds, one per round, filled by runInterleaved.
    std::vector<double> times;
};

double benchMedian(std::vector<double> values);
double benchMilliseconds(const std::function<void()>& run);
// warmUp false when the caller has run every side once already.
void runInterleaved(std::vector<TimedSide>& sides, int rounds, bool warmUp = true);
