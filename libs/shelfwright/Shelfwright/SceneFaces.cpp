#include "SceneFaces_p.h"

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBImagesDIB8_0.h"
#include "CIBParam.h"
#include "CIBParamInterface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t kFaceDetectionFailed = 512;
constexpr int kLeastWorkingSide = 32;
constexpr int kFaceCopyLongestSide = 10000;

// One axis of a resampling: for each output position the source positions
// it reads and their weights in 1/65536. Reducing averages the source span
// each output pixel covers; enlarging interpolates linearly between the two
// nearest source pixels.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> index;
    std::vector<int> weight;
};

Taps tapsFor(int from, int to)
{
    Taps taps;
    taps.first.resize(std::size_t(to));
    taps.count.resize(std::size_t(to));
    const double scale = double(from) / to;
    for (int o = 0; o < to; ++o) {
        taps.first[std::size_t(o)] = int(taps.index.size());
        std::vector<std::pair<int, double>> parts;
        if (scale > 1.0) {
            const double low = o * scale;
            const double high = low + scale;
            for (int i = int(low); i < from && i < high; ++i)
                parts.emplace_back(i, std::min<double>(i + 1, high) - std::max<double>(i, low));
        } else {
            const double centre = std::clamp((o + 0.5) * scale - 0.5, 0.0, double(from - 1));
            const int i = std::min(int(centre), from - 1);
            const double f = centre - i;
            parts.emplace_back(i, 1.0 - f);
            if (i + 1 < from && f > 0.0)
                parts.emplace_back(i + 1, f);
        }
        double total = 0.0;
        for (const auto& part : parts)
            total += part.second;
        int given = 0;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const int w = k + 1 == parts.size() ? 65536 - given : int(std::lround(parts[k].second / total * 65536.0));
            taps.index.push_back(parts[k].first);
            taps.weight.push_back(w);
            given += w;
        }
        taps.count[std::size_t(o)] = int(parts.size());
    }
    return taps;
}

} // namespace

bool MakeFaceCopy(const std::uint8_t* pixels, int width, int height, int rowBytes, FacePicture& out)
{
    if (width < 1 || height < 1 || rowBytes < width * 3)
        return false;
    const int shortSide = std::min(width, height);
    if (shortSide == kFaceShortSide)
        return false;
    const double scale = double(kFaceShortSide) / shortSide;
    // A strip whose copy would be longer than the engine takes is left to
    // the engine's own reduction.
    if (std::max(width, height) * scale > kFaceCopyLongestSide)
        return false;
    out.width = width <= height ? kFaceShortSide : int(std::lround(width * scale));
    out.height = width <= height ? int(std::lround(height * scale)) : kFaceShortSide;
    out.rowBytes = (out.width * 3 + 3) / 4 * 4;
    out.pixels.assign(std::size_t(out.rowBytes) * out.height, 0);
    const Taps across = tapsFor(width, out.width);
    const Taps down = tapsFor(height, out.height);
    // Rows are resampled across first, then down; row order is kept, so
    // bottom-up rows stay bottom-up.
    std::vector<std::uint32_t> row(std::size_t(out.width) * 3);
    std::vector<std::uint64_t> sum(std::size_t(out.width) * 3);
    for (int y = 0; y < out.height; ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        const int firstRow = down.first[std::size_t(y)];
        for (int k = 0; k < down.count[std::size_t(y)]; ++k) {
            const std::uint8_t* src = pixels + std::size_t(down.index[std::size_t(firstRow + k)]) * rowBytes;
            for (int x = 0; x < out.width; ++x) {
                const int first = across.first[std::size_t(x)];
                std::uint32_t c[3] = {0, 0, 0};
                for (int t = 0; t < across.count[std::size_t(x)]; ++t) {
                    const std::uint8_t* p = src + std::size_t(across.index[std::size_t(first + t)]) * 3;
                    const std::uint32_t w = std::uint32_t(across.weight[std::size_t(first + t)]);
                    c[0] += p[0] * w;
                    c[1] += p[1] * w;
                    c[2] += p[2] * w;
                }
                for (int ch = 0; ch < 3; ++ch)
                    row[std::size_t(x) * 3 + ch] = c[ch];
            }
            const std::uint64_t w = std::uint64_t(down.weight[std::size_t(firstRow + k)]);
            for (std::size_t i = 0; i < row.size(); ++i)
                sum[i] += row[i] * w;
        }
        std::uint8_t* dst = out.pixels.data() + std::size_t(y) * out.rowBytes;
        for (std::size_t i = 0; i < sum.size(); ++i)
            dst[i] = std::uint8_t(std::min<std::uint64_t>(255, (sum[i] + (std::uint64_t(1) << 31)) >> 32));
    }
    return true;
}

std::int32_t CountFacesWithEngine(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
    std::int32_t rowBytes, std::int32_t* faces, std::vector<FaceSpot>* spots)
{
    *faces = 0;
    // Released in reverse: the borrowing image, the handle, the engine.
    CIB engine;
    CIBParam param;
    param.errorCode = 0;
    if (!param.handle)
        return kFaceDetectionFailed;
    // The engine makes its face image by picking pixels, which turns grain,
    // foliage and a small picture's repeated pixels into face-like patterns;
    // handed a copy of the face image's size, it keeps every pixel of it.
    FacePicture copy;
    if (MakeFaceCopy(pixels, width, height, rowBytes, copy)) {
        pixels = copy.pixels.data();
        width = copy.width;
        height = copy.height;
        rowBytes = copy.rowBytes;
    }
    CIBImagesDIB8_0 view;
    try {
        // The view only reads: the engine converts the rows into its own images.
        view.SetBufferWithoutCopy(const_cast<std::uint8_t*>(pixels), width, height, rowBytes);
    } catch (...) {
        // A picture the engine cannot view has no faces to find: the stage answers its failure code.
        return kFaceDetectionFailed;
    }
    // Faces are found on the engine's own reduced copies of the source; the
    // working image is never output here, so it is kept at the least short
    // side instead of a full-size 16-bit copy of the picture.
    engine.SetCIBShortSize(kLeastWorkingSide);
    if (!engine.SetImage(param, view))
        return kFaceDetectionFailed;
    CIB_FaceDetectOn(&param);
    if (!engine.Exec(param))
        return kFaceDetectionFailed;
    *faces = CIB_GetFacePosNum(&param);
    if (spots && *faces > 0) {
        std::vector<CIBFacePosition> kept(static_cast<std::size_t>(*faces));
        CIB_GetFacePos(&param, kept.data(), *faces);
        for (const CIBFacePosition& face : kept) {
            const CIBPoint centre = face.GetCenter();
            const double angle = std::atan2(double(face.corners[1].y - face.corners[0].y),
                                     double(face.corners[1].x - face.corners[0].x)) * 180.0 / M_PI;
            spots->push_back({centre.x, centre.y, angle < 0 ? angle + 360.0 : angle, face.score});
        }
    }
    return 0;
}
