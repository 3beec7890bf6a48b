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

// Where a window's features are read: a training sample, or a window of a
// layer whose feature images were computed once for the whole layer.
struct FeatureView {
    const std::uint8_t* bins1;
    int stride1;
    const std::uint8_t* bins2;
    int stride2;
    const std::uint32_t* integral;
    int strideI;
};

FeatureView viewOf(const Sample& sample);

// One pyramid layer of a face-free photo with its feature images (one more
// than the layer in each direction, as the detector makes them) and the
// window positions worth mining: those passing the edge test and clear of
// every face the teacher cascades saw.
struct Layer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> bins1;
    std::vector<std::uint8_t> bins2;
    std::vector<std::uint32_t> integral;
    std::vector<std::uint8_t> minable;      // per window position, (width - 19) x (height - 19)

    FeatureView viewAt(int x, int y) const;
    Window windowAt(int x, int y) const;
};

class Data {
public:
    // Loads the packaged images from `imageFolder` and the teacher cascades
    // from `cascadeFolder`.
    bool load(const std::string& imageFolder, const std::string& cascadeFolder, std::string& error);
    // Negatives from the working images the scene detection's road makes,
    // positives partly through its enlargement (set before load()).
    bool productPath = false;
    // More face-free pictures, and the mirrored photos turned obliquely (set
    // before load()).
    bool hardNegatives = false;
    // Faces of packaged photos of people beside the LFW ones (set before
    // load()).
    bool photoFacesToo = false;
    // Further photos of people, one installed path a line (set before
    // load()); their faces are labelled as the built-in ones are.
    std::string peoplePhotoList;
    // Further face-free pictures to mine, one installed path a line (set
    // before load()); faces the teacher cascades find in them are left out.
    std::string negativePhotoList;
    // The share of positives drawn from the photo faces; 0 draws every face
    // alike.
    double photoFaceShare = 0;
    // Positives turned and scaled a little more, or a fifth of them through
    // low-quality JPEG, as real photos differ from the LFW crops.
    bool widerJitter = false;
    bool jpegPositives = false;
    // The share of positives given drawn glasses: the LFW crops have few,
    // and faces behind frames were the ones most often missed.
    double glassesShare = 0;

    std::vector<Window> positives(const ChannelLayout& layout, std::mt19937_64& rng, int count) const;

    const std::vector<Layer>& layers() const { return negativeLayers; }

    int sourceCount() const { return sourceNames; }
    int trainingFaceCount() const { return int(faces.size()); }
    int photoFaceCount() const { return photoFaceTotal; }

private:
    std::vector<std::array<float, 625>> faces;  // training LFW crops, 0..1
    std::vector<Layer> negativeLayers;
    int sourceNames = 0;
    int photoFaceTotal = 0;
};

} // namespace kvdtrain
