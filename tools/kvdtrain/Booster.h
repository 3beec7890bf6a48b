#pragma once

// Boosting of one channel: int8 lookup-table weak learners on LBP bins, then
// on rectangle comparisons, with rejection thresholds after each check point
// and hard negatives mined with the cascade trained so far.

#include "ModelFile.h"
#include "Samples.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kvdtrain {

struct TrainingPlan {
    int positives = 1500;
    int negatives = 2000;
    int rectCandidates = 150;
    int rectChunk = 40;
    double chunkKeep = 0.999;       // share of positives each chunk keeps
    double finalKeep = 0.99;        // share kept at the first false-alarm threshold
    double margin = 0.6;            // check points sit this share of the way from the
                                    // weakest kept positive's sum below it, towards 0
                                    // of the spread to the median
    double operatingKeep = 0.2;     // the operating point keeps at most this share
                                    // of the training positives: faces it never saw
                                    // score lower, photos it never saw higher
    int operatingFalseAlarms = 10;  // photo windows the cascade passes that may
                                    // reach the operating point
    int operatingScore = 155;       // the score under that placement that becomes the
                                    // operating point: every channel moves by the same
                                    // step of its own scale
    std::array<int, 15> channelScores {}; // when set, a channel's own operating score
    double smoothing = 1e-5;        // weight added to every bin of a lookup table's
                                    // histograms: larger keeps a bin that only a few
                                    // training faces fall into from deciding alone
    double shrinkage = 1.0;         // share of each lookup table's confidence kept
};

// Runs `body(i)` for i in [0, count) on `threads` threads; every index writes
// only its own results, so the outcome does not depend on the thread count.
void parallelFor(int threads, int count, const std::function<void(int)>& body);

// The channel with its false-alarm thresholds placed so that the score the
// scene detection keeps from starts at its operating point, and the rows
// the stock data is known by pinned.
TrainedChannel placeOperatingPoint(const TrainedChannel& raw, int index, const TrainingPlan& plan,
    const std::function<void(const std::string&)>& log);

TrainedChannel trainChannel(const Data& data, int index, std::uint64_t seed, int threads, const TrainingPlan& plan,
    const std::function<void(const std::string&)>& log);

} // namespace kvdtrain
