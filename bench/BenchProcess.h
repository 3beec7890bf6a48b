#pragma once

// Whole-process measurements for the benchmarks that compare us with another
// program: each side runs as a process of its own, started the same way, and
// is timed from start to exit.

#include <QString>
#include <QStringList>

#include <vector>

struct ProcessRun {
    bool ok = false;          // started and ended with status 0
    double wallMs = 0;
    double cpuMs = 0;         // user and system time of all its threads
    double peakRssMiB = 0;
};

// Runs `command` (program first; found on PATH when it has no slash) with
// the bench's environment through tessaro-bench-run, on the first `cpus`
// processors the bench may use (0: all of them); its standard output is
// dropped. The wall time includes the measuring step's fork, the same for
// every side.
ProcessRun runProcess(const QStringList& command, int cpus = 0);

// The processors this process may use (its affinity, as taskset sets it).
int usableProcessors();
// Says on standard output that `rows` are skipped because they need `needed`
// processors and this run may use fewer: not a failure of either side.
void printSkippedForProcessors(const char* rows, int needed);

// A program built beside the running bench.
QString siblingProgram(const QString& name);

double median(std::vector<double> values);

// The runs of one side: medians of wall and CPU time, and peak memory.
struct RunSummary {
    std::vector<ProcessRun> runs;
    double wallMs() const;
    double cpuMs() const;
    double peakRssMiB() const;
};

// Prints one line: the medians and every run's wall time.
void printRuns(const char* label, const RunSummary& summary);
// Prints the ratios of the medians, ours over the peer's.
void printRatio(const char* ours, const RunSummary& oursSummary, const char* peer, const RunSummary& peerSummary);
