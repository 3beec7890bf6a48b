#pragma once

// Training windows: 20 x 20 grey windows turned into the detector's own
// features (LBP bins of radius 1 and 2, the integral image), positives made
// from the LFW subset for each channel's view and tilt, and the face-free
// sources negatives are mined from.

#include "KvdHeldOut.h"
#include "ModelFile.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kvdtrain {

namespace heldout = kvd::heldout;

inline constexpr int kWin = 20;

using Window = std::array<std::uint8_t, kWin * kWin>;

struct Sample {
    std::array<std::uint8_t, 18 * 18> bins1;    // uniform-LBP bin, radius 1
    std::array<std::uint8_t, 16 * 16> bins2;    // radius 2
    std::array<std::uint32_t, 21 * 21> integral;
};

// Features computed with libKVD's own image functions.
Sample makeSample(const Window& window);
// Whether the detector would score this window at all (edge test).
bool passesEdgeTest(const Window& window);

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A face-free source: its pyramid and the boxes (per layer) where the
// teacher cascades saw a face, which mining avoids.
struct NegativeSource {
    std::string name;
    std::vector<GreyImage> layers;
    std::vector<std::vector<heldout::Box>> teacherFaces;
};

class Data {
public:
    // Loads the packaged images from `imageFolder` and the teacher cascades
    // from `cascadeFolder`.
    bool load(const std::string& imageFolder, const std::string& cascadeFolder, std::string& error);

    std::vector<Window> positives(const ChannelLayout& layout, std::mt19937_64& rng, int count) const;

    // One random face-free window that passes the edge test.
    bool randomNegative(std::mt19937_64& rng, Window& window) const;

    int sourceCount() const { return int(sources.size()); }
    int trainingFaceCount() const { return int(faces.size()); }

private:
    std::vector<std::array<float, 625>> faces;  // training LFW crops, 0..1
    std::vector<NegativeSource> sources;
};

} // namespace kvdtrain
