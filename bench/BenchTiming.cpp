/*
 * Times callables inside this process on the steady clock, taking the sides in turn and leaving
 * the medians to the caller.
 */
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>

double benchMedian(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // An even count takes the upper middle value: 1, 2, 3, 4 gives 3.
    return values[values.size() / 2];
}

double benchMilliseconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void runInterleaved(std::vector<TimedSide>& sides, int rounds, bool warmUp)
{
    if (warmUp)
        for (TimedSide& side : sides)
            side.run();
    // Rounds are the outer loop, so times[n] of every side comes from neighbouring moments.
    for (int round = 0; round < rounds; ++round)
        for (TimedSide& side : sides)
            side.times.push_back(benchMilliseconds(side.run));
}
