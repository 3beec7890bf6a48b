#pragma once

// The trained stock channels as the trainer keeps them: a binary model file
// (little-endian) and the generated stock-data source compiled into libKVD.

#include "libKVD.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvdtrain {

struct TrainedChannel {
    std::int32_t code = 1;
    std::int32_t angle = 0;
    std::int32_t group = 0;
    std::vector<FD_LbpFeature> lbp;
    std::vector<FD_RectFeature> rect;
    std::array<std::int16_t, 11> alarm{};
    // Kept with a trained channel until its operating point is placed: the
    // final sums of the training positives it keeps and the highest sums of
    // the photo windows its cascade still passes, on the channel's own scale.
    std::vector<std::int32_t> positiveSums;
    std::vector<std::int32_t> negativeSums;
};

struct Model {
    std::uint64_t seed = 0;
    std::vector<TrainedChannel> channels;
};

// The fixed layout of the fifteen stock channels: code, angle, group and
// feature counts by index.
struct ChannelLayout {
    int code;
    int angle;
    int group;
    int lbpCount;
    int rectCount;
};
const std::array<ChannelLayout, 15>& stockLayout();

// A channel checkpoint holds the channel with its measured sums.
bool writeChannel(const std::string& path, const TrainedChannel& channel, std::uint64_t seed);
bool readChannel(const std::string& path, TrainedChannel& channel, std::uint64_t seed);
bool writeModel(const std::string& path, const Model& model);
bool readModel(const std::string& path, Model& model);
bool writeSource(const std::string& path, const Model& model, const std::string& modelName);

// Problems of a model against the stock layout; empty when it is sound.
std::vector<std::string> validate(const Model& model);

} // namespace kvdtrain
