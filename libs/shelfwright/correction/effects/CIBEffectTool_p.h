#pragma once

// The area and linear sampling steps, the view of an image's own pixels and
// the background rule, shared by the tool's blurs, its one-direction resize
// passes and its whole-picture resizes.

#include "CIBEffectKernels_p.h"
#include "CIBEffectTool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace CIBEffectToolSteps {

using namespace CIBEffectKernels;

using Tap = AreaTap;

// The area-average taps of every output pixel when length source pixels
// shrink to target: output i covers the source from W / w x i to
// W / w x (i + 1), its end pixels weighted by the part they cover.
struct AverageTaps {
    std::vector<Tap> taps;
    std::vector<int> first;   // target + 1 entries into taps

    AverageTaps(int length, int target)
    {
        const double scale = static_cast<double>(length) / target;
        const double whole = static_cast<double>(target) / length;
        first.reserve(static_cast<std::size_t>(target) + 1);
        for (int i = 0; i < target; ++i) {
            first.push_back(static_cast<int>(taps.size()));
            const double start = scale * i;
            const int p = static_cast<int>(start);
            const double f = start - p;
            const double end = scale * (i + 1);
            const int q = static_cast<int>(end);
            const double g = end - q;
            if (!CIBEffectTool::isZero(1 - f))
                taps.push_back({p, (1 - f) * whole});
            for (int k = p + 1; k < q; ++k)
                taps.push_back({k, whole});
            if (q < length && !CIBEffectTool::isZero(g))
                taps.push_back({q, g * whole});
        }
        first.push_back(static_cast<int>(taps.size()));
    }
};

using LinearStep = LinearSample;

inline std::vector<LinearStep> linearSteps(int length, int target, double offset)
{
    std::vector<LinearStep> steps(static_cast<std::size_t>(target));
    const double scale = static_cast<double>(length) / target;
    for (int x = 0; x < target; ++x) {
        const double s = scale * x - offset;
        const int p = static_cast<int>(s);
        const double f = s - p;
        steps[static_cast<std::size_t>(x)] = {p, f, CIBEffectTool::isZero(f) || p + 1 >= length};
    }
    return steps;
}

// trunc(from / to x i) for i = 0..to, the last entry the exclusive end.
inline std::vector<int> proportionalMap(int to, int from, bool endEntry)
{
    const int count = endEntry ? from + 1 : from;
    std::vector<int> map(static_cast<std::size_t>(count));
    const double scale = static_cast<double>(to) / from;
    for (int i = 0; i < count; ++i)
        map[static_cast<std::size_t>(i)] = std::min(static_cast<int>(scale * i), to);
    if (endEntry)
        map[static_cast<std::size_t>(from)] = to;
    return map;
}

inline int clamp16(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, kFull16));
}

inline std::uint16_t interpolate16(int a, int b, double f)
{
    return static_cast<std::uint16_t>(clamp16(a + static_cast<std::int64_t>((b - a) * f)));
}

// A view of an image's own pixels, so that an in-place form can hand the
// image to a two-image form as its source.
template <typename Img>
void borrow(Img& view, Img* img)
{
    view.SetBufferWithoutCopy(static_cast<typename Img::Element*>(img->GetImagePtr()), img->GetWidth(),
                              img->GetHeight(), img->GetStride());
    view.SetColorSpace(img->GetColorSpace());
}

// The covered-pixel sum of one output pixel with the background rule: when
// some covered pixel is background, the subject pixels contribute the
// colour of the heaviest background pixel (the earlier one on a tie).
template <typename Read, typename IsBackground>
void maskedAverage(const Tap* begin, const Tap* end, Read read, IsBackground isBackground, std::uint16_t* out)
{
    const Tap* heaviest = nullptr;
    for (const Tap* t = begin; t != end; ++t)
        if (isBackground(t->index) && (!heaviest || t->weight > heaviest->weight))
            heaviest = t;
    for (int c = 0; c < 3; ++c) {
        std::int64_t sum = 0;
        for (const Tap* t = begin; t != end; ++t) {
            const int index = heaviest && !isBackground(t->index) ? heaviest->index : t->index;
            sum += static_cast<std::int64_t>(read(index, c) * t->weight);
        }
        out[c] = static_cast<std::uint16_t>(clamp16(sum));
    }
}


} // namespace CIBEffectToolSteps
