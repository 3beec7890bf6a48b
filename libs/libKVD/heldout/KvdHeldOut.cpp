/*
 * Builds pictures with known face positions and scores a face detector's results on them. Crops
 * read from a NumPy array are split by index; the held-out ones are blended into random cut-outs
 * of background photos, and the true box is noted for each paste. Detection options are derived
 * from the picture size. The faces the detector reports are filtered, turned into upright squares
 * and matched to the true boxes, and the counts add up in a tally the caller keeps across images.
 */
#include "KvdHeldOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

namespace kvd::heldout {

namespace {

// Window of the frontal template inside a 25 x 25 LFW crop, found from the
// mean face: eyes at (7, 9.3) and (17.5, 9.3), mouth at (12.3, 18.5).
constexpr double kWindowLeft = 1.9;
constexpr double kWindowTop = 4.25;
constexpr double kWindowSide = 20.6;

// Bilinear sample of one channel. Positions outside the picture take the nearest edge value; the
// picture must be at least 1 x 1, or the clamp bounds cross.
std::uint8_t sampleRgb(const Picture& p, double x, double y, int channel)
{
    x = std::clamp(x, 0.0, double(p.width - 1));
    y = std::clamp(y, 0.0, double(p.height - 1));
    const int x0 = int(x);
    const int y0 = int(y);
    // On the last column x0 + 1 would lie outside, so x1 falls back to x0; fx is 0 there, so the
    // result is unchanged.
    const int x1 = std::min(x0 + 1, p.width - 1);
    const int y1 = std::min(y0 + 1, p.height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    auto at = [&](int xx, int yy) { return double(p.rgb[(std::size_t(yy) * p.width + xx) * 3 + channel]); };
    const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Same interpolation on a one-channel crop, but unrounded and in the crop's own units, so the
// caller can scale and blend before rounding.
double sampleCrop(const float* crop, double x, double y)
{
    x = std::clamp(x, 0.0, double(kLfwSide - 1));
    y = std::clamp(y, 0.0, double(kLfwSide - 1));
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, kLfwSide - 1);
    const int y1 = std::min(y0 + 1, kLfwSide - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    auto at = [&](int xx, int yy) { return double(crop[yy * kLfwSide + xx]); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

// True when the boxes are closer than gap on both axes. With gap 8, a box ending at x = 100
// clashes with one starting at 107 but not at 108.
bool overlaps(const Box& a, const Box& b, int gap)
{
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap
        && b.y < a.y + a.height + gap;
}

} // namespace

bool readLfwSubset(const std::string& path, LfwSubset& out)
{
    std::ifstream in(path, std::ios::binary);
    char magic[6] = {};
    if (!in.read(magic, 6) || std::memcmp(magic, "\x93NUMPY", 6) != 0)
        return false;
    unsigned char version[2] = {};
    in.read(reinterpret_cast<char*>(version), 2);
    std::uint32_t headerLength = 0;
    // Version 1 of the .npy format stores the header length in 2 bytes, later ones in 4. Both are
    // little-endian and read straight into the integer, so the host must be little-endian too.
    if (version[0] == 1) {
        std::uint16_t length = 0;
        in.read(reinterpret_cast<char*>(&length), 2);
        headerLength = length;
    } else {
        in.read(reinterpret_cast<char*>(&headerLength), 4);
    }
    if (!in || headerLength > 4096)
        return false;
    std::string header(headerLength, '\0');
    // A short read here leaves the stream failed, so the read of the values below fails as well.
    in.read(header.data(), headerLength);
    if (header.find("'<f8'") == std::string::npos || header.find("'fortran_order': False") == std::string::npos)
        return false;
    const auto shape = header.find("'shape': (");
    if (shape == std::string::npos)
        return false;
    int n = 0;
    int h = 0;
    int w = 0;
    if (std::sscanf(header.c_str() + shape, "'shape': (%d, %d, %d)", &n, &h, &w) != 3 || h != kLfwSide
        || w != kLfwSide || n <= 0 || n > 100000)
        return false;
    // 625 is 25 x 25, one crop; it must change together with kLfwSide.
    std::vector<double> values(std::size_t(n) * 625);
    if (!in.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * sizeof(double))))
        return false;
    // The output is written only after every read has succeeded, so a failed call leaves it
    // untouched.
    out.count = n;
    out.pixels.assign(values.begin(), values.end());
    return true;
}

// Picks indexes 4, 9, 14 and so on, one in five. makeScenes pastes only these crops.
bool isHeldOutFace(int index)
{
    return index % 5 == 4;
}

const std::vector<LabelledPhoto>& labelledPhotos()
{
    static const std::vector<LabelledPhoto> photos = {
        // Boxes in the frontal template's convention: eyes a quarter down,
        // a quarter in from either side (the cameraman, in profile facing
        // right, by his eye and mouth).
        {"astronaut.png", {{180, 80, 88, 88}}},
        {"camera.png", {{185, 129, 72, 72}}},
    };
    return photos;
}

// Scales the template window to a crop pasted at side x side pixels. For side 100 at (10, 10) the
// scale is 4, giving (17.6, 27) and side 82.4, rounded to {18, 27, 82, 82}.
Box faceBoxOfCrop(int x, int y, int side)
{
    const double s = side / double(kLfwSide);
    return {int(std::lround(x + kWindowLeft * s)), int(std::lround(y + kWindowTop * s)),
        int(std::lround(kWindowSide * s)), int(std::lround(kWindowSide * s))};
}

std::vector<Scene> makeScenes(const LfwSubset& lfw, const std::vector<Picture>& backgrounds, int count)
{
    std::vector<int> heldOut;
    for (int i = 0; i < std::min(lfw.count, kLfwFaces); ++i)
        if (isHeldOutFace(i))
            heldOut.push_back(i);
    std::vector<Scene> scenes;
    if (heldOut.empty() || backgrounds.empty())
        return scenes;
    for (int s = 0; s < count; ++s) {
        // Each scene has its own seed, so scene s stays the same whatever count is. Adding,
        // removing or reordering draws below changes the scenes.
        std::mt19937 rng(20261214u + unsigned(s));
        auto uniform = [&](int low, int high) { return low + int(rng() % unsigned(high - low + 1)); };
        const Picture& bg = backgrounds[std::size_t(s) % backgrounds.size()];
        Scene scene;
        scene.name = "scene-" + std::to_string(s);
        Picture& p = scene.picture;
        p.width = kSceneWidth;
        p.height = kSceneHeight;
        p.rgb.resize(std::size_t(p.width) * p.height * 3);
        // A crop of the background with the scene's aspect, at least half as
        // high as the photo, possibly mirrored.
        const double maxScale = std::min(bg.width / double(kSceneWidth), bg.height / double(kSceneHeight));
        // Between 0.5 and 0.9995 of the largest scale that fits, so the cut-out stays inside the
        // photo and the offsets below are not negative.
        const double scale = maxScale * (0.5 + 0.5 * (rng() % 1000) / 1000.0);
        const double cropW = kSceneWidth * scale;
        const double cropH = kSceneHeight * scale;
        const double left = (bg.width - cropW) * (rng() % 1000) / 1000.0;
        const double top = (bg.height - cropH) * (rng() % 1000) / 1000.0;
        const bool mirror = rng() % 2;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // Maps pixel centres to pixel centres: at scale 2 and left 0, x = 0 samples 0.5,
                // midway between source pixels 0 and 1.
                const double sx = left + ((mirror ? p.width - 1 - x : x) + 0.5) * scale - 0.5;
                const double sy = top + (y + 0.5) * scale - 0.5;
                for (int c = 0; c < 3; ++c)
                    p.rgb[(std::size_t(y) * p.width + x) * 3 + c] = sampleRgb(bg, sx, sy, c);
            }
        const int faces = 1 + s % 3;
        std::vector<Box> placed;
        for (int f = 0; f < faces; ++f) {
            const float* crop = lfw.crop(heldOut[std::size_t(uniform(0, int(heldOut.size()) - 1))]);
            const int side = uniform(40, 120);
            Box where;
            bool free = false;
            for (int attempt = 0; attempt < 50 && !free; ++attempt) {
                where = {uniform(0, kSceneWidth - side), uniform(0, kSceneHeight - side), side, side};
                free = std::none_of(placed.begin(), placed.end(), [&](const Box& b) { return overlaps(b, where, 8); });
            }
            // After 50 failed tries the face is dropped, so a scene may hold fewer than 1 + s % 3
            // faces. The first always fits, as nothing is placed yet.
            if (!free)
                continue;
            placed.push_back(where);
            // Feathered ellipse over the crop, so no square edge is pasted.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const double cx = (x + 0.5) * kLfwSide / side - 0.5;
                    const double cy = (y + 0.5) * kLfwSide / side - 0.5;
                    const double ex = (cx - 12.0) / 12.0;
                    const double ey = (cy - 13.0) / 13.0;
                    const double r = std::sqrt(ex * ex + ey * ey);
                    // Opaque up to r = 0.92, half at r = 1, gone from 1.08 on.
                    const double alpha = std::clamp((1.08 - r) / 0.16, 0.0, 1.0);
                    if (alpha <= 0.0)
                        continue;
                    // The factor 255 expects crop values in 0..1. The grey result is blended into
                    // all three channels.
                    const double v = 255.0 * sampleCrop(crop, cx, cy);
                    std::uint8_t* px = &p.rgb[(std::size_t(where.y + y) * p.width + where.x + x) * 3];
                    for (int c = 0; c < 3; ++c)
                        px[c] = std::uint8_t(std::lround(std::clamp(alpha * v + (1 - alpha) * px[c], 0.0, 255.0)));
                }
            scene.faces.push_back(faceBoxOfCrop(where.x, where.y, side));
        }
        scenes.push_back(std::move(scene));
    }
    return scenes;
}

FD_OPTION sceneDetectionOption(int width, int height)
{
    FD_OPTION option{};
    FdInitOption(&option);
    const int shortSide = std::min(width, height);
    const int longSide = std::max(width, height);
    option.resizeShortSide = 416;
    // Keeps the aspect ratio: 640 x 480 gives 416 and 555. Both sides must be above zero.
    option.resizeLongSide = int(std::lround(416.0 * longSide / shortSide));
    option.faceType = 31;
    option.omniDirection = 1;
    option.wsLevel = 1;
    option.edgeLevel = 0;
    return option;
}

// The side is the distance between corners 0 and 3, plus one for inclusive ends, so it holds for
// tilted boxes too. Corners 0 and 2 are taken as opposite, their midpoint as the centre: (10, 10),
// (30, 30) and (10, 30) as corners 0, 2 and 3 give {10, 10, 21, 21}.
Box boxOfFace(const FD_FACEINFO& face)
{
    const FD_POS* p = face.faceBox;
    const int side = int(std::lround(std::hypot(p[3].x - p[0].x, p[3].y - p[0].y))) + 1;
    const int cx = (p[0].x + p[2].x) / 2;
    const int cy = (p[0].y + p[2].y) / 2;
    return {cx - side / 2, cy - side / 2, side, side};
}

// A null result gives an empty list. Channels 8 and 16 are left out whatever their score.
std::vector<Box> keptFaces(const FD_DETECTRESULT* result)
{
    std::vector<Box> kept;
    for (int i = 0; result && i < result->count; ++i) {
        const FD_FACEINFO& face = result->faces[i];
        if (face.channel != 8 && face.channel != 16 && face.score >= kKeptScore)
            kept.push_back(boxOfFace(face));
    }
    return kept;
}

// Greedy matching in list order: a detection takes the first free true box that fits, and each
// true box is taken once, so a second detection of the same face counts as a false positive.
// Missed faces are faces minus hits.
void judge(const std::vector<Box>& truth, const std::vector<Box>& detections, Tally& tally)
{
    std::vector<bool> taken(truth.size(), false);
    tally.faces += int(truth.size());
    ++tally.images;
    for (const Box& d : detections) {
        bool hit = false;
        for (std::size_t t = 0; t < truth.size() && !hit; ++t) {
            const Box& g = truth[t];
            if (taken[t])
                continue;
            const double dx = (d.x + d.width / 2.0) - (g.x + g.width / 2.0);
            const double dy = (d.y + d.height / 2.0) - (g.y + g.height / 2.0);
            const double ratio = double(d.width) / g.width;
            // For a true box 80 wide and high, the centre may be off by up to 40 pixels on each
            // axis and the detected width may be 40 to 160.
            if (std::abs(dx) <= g.width / 2.0 && std::abs(dy) <= g.height / 2.0 && ratio >= 0.5 && ratio <= 2.0) {
                taken[t] = true;
                hit = true;
            }
        }
        if (hit)
            ++tally.hits;
        else
            ++tally.falsePositives;
    }
}

} // namespace kvd::heldout
