/*
 * Turns each side's whole-process runs into Google Benchmark entries and keeps the same figures in
 * the side's summary, from which the closing pairs are printed. Printing therefore comes after the
 * rounds.
 */
#include "BenchRounds.h"

#include <cstdio>

namespace {

void measure(benchmark::State& state, BenchSide* side)
{
    for (auto _ : state) {
        ProcessRun run;
        if (!side->run(&run)) {
            state.SkipWithError("the program failed or wrote nothing");
            return;
        }
        // Manual time is given in seconds, so 250 ms goes in as 0.25.
        state.SetIterationTime(run.wallMs / 1000);
        state.counters["cpu_ms"] = run.cpuMs;
        state.counters["peak_rss_MiB"] = run.peakRssMiB;
        if (side->counters)
            side->counters(state);
        side->summary.runs.push_back(run);
    }
}

} // namespace

bool runRounds(std::vector<BenchSide>& sides, int rounds, const char* hint)
{
    for (BenchSide& side : sides) {
        ProcessRun warm;
        if (!side.run(&warm)) {
            std::fprintf(stderr, "%s does not run (%s)\n", side.name.c_str(), hint);
            return false;
        }
    }
    for (int round = 1; round <= rounds; ++round) {
        for (BenchSide& side : sides) {
            const std::string name = side.name + "/run:" + std::to_string(round);
            // The benchmark keeps a pointer to the side until it runs below, so the vector must
            // not be resized in between. Registering round by round gives the order A/run:1,
            // B/run:1, A/run:2.
            benchmark::RegisterBenchmark(name.c_str(), measure, &side)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

void printSidePairs(const std::vector<BenchSide>& sides)
{
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    // A last side without a partner gets no ratio.
    for (std::size_t ours = 0; ours + 1 < sides.size(); ours += 2)
        printRatio(sides[ours].name.c_str(), sides[ours].summary, sides[ours + 1].name.c_str(),
            sides[ours + 1].summary);
}
