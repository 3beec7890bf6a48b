#pragma once

// The held-out face set that measures the detector's quality: faces of the
// packaged LFW subset that training never sees, pasted into photos that
// training never sees, plus two photos with real faces. The test, the trainer's
// report and the benchmark build it alike from the same decoded inputs and
// judge detections with one hit rule. Standard library only; the callers
// decode the package images.

#include "libKVD.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvd::heldout {

// An 8-bit RGB picture, rows top first, 3 bytes per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Scene {
    std::string name;
    Picture picture;
    std::vector<Box> faces;     // face boxes in the detector's own convention
};

// The LFW subset file: 200 grey 25 x 25 crops, faces first, values 0..1.
struct LfwSubset {
    int count = 0;
    std::vector<float> pixels;  // count * 25 * 25
    const float* crop(int index) const { return pixels.data() + std::size_t(index) * 625; }
};

inline constexpr int kLfwSide = 25;
inline constexpr int kLfwFaces = 100;
inline constexpr int kSceneWidth = 555;
inline constexpr int kSceneHeight = 416;

// Reads the NumPy file; false when it is not a little-endian float64 array of
// n x 25 x 25.
bool readLfwSubset(const std::string& path, LfwSubset& out);

// Training uses every face for which this is false.
bool isHeldOutFace(int index);

// Backgrounds, in the order the scenes use them.
inline const std::vector<std::string>& backgroundFiles()
{
    static const std::vector<std::string> files = {"coffee.png", "chelsea.png", "motorcycle_left.png", "page.png"};
    return files;
}

// The photos with real faces, and their hand-marked face boxes.
struct LabelledPhoto {
    const char* file;
    std::vector<Box> faces;
};
const std::vector<LabelledPhoto>& labelledPhotos();

// `count` scenes of 555 x 416 from the backgrounds (decoded in the order of
// backgroundFiles()), each with one to three held-out faces of 40 to 120
// pixels.
std::vector<Scene> makeScenes(const LfwSubset& lfw, const std::vector<Picture>& backgrounds, int count);

// Where the detector's 20 x 20 window sits in a 25 x 25 crop: its face box.
Box faceBoxOfCrop(int x, int y, int side);

// The hit rule shared by every detector judged here: a detection hits a face
// when its centre lies within half the face's side of the face's centre and
// its side is between half and twice the face's. Each face and each detection
// counts once (greedy, in detection order).
struct Tally {
    int faces = 0;
    int hits = 0;
    int falsePositives = 0;
    int images = 0;
    double recall() const { return faces ? double(hits) / faces : 0.0; }
    double falsePositivesPerImage() const { return images ? double(falsePositives) / images : 0.0; }
};
void judge(const std::vector<Box>& truth, const std::vector<Box>& detections, Tally& tally);

// The options the scene detection passes for a picture of this size: short
// side limited to 416, all views in four orientations, the fast search.
FD_OPTION sceneDetectionOption(int width, int height);

// A detected face as the hit rule sees it: a square of the face's side about
// its centre, whatever its tilt.
Box boxOfFace(const FD_FACEINFO& face);

// The scene detection keeps a face when the detector scores it at least this
// (its own threshold of 30 after rescaling) and sets profiles apart.
inline constexpr int kKeptScore = 155;

// The faces the scene detection keeps from a result, as the hit rule sees
// them: frontal and half-profile faces scoring at least kKeptScore.
std::vector<Box> keptFaces(const FD_DETECTRESULT* result);

} // namespace kvd::heldout
