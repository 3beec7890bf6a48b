#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The sizes and shapes the effects derive from a picture's size and level,
// in the arithmetic the effects use (double or 64-bit, never a 32-bit
// product).
namespace CIBEffectGeometry {

struct Size {
    int width;
    int height;
};

// Soft focus blurs at 2000 x 1500 over twice the level (upright pictures
// swap the two).
inline Size softFocusBlurSize(int width, int height, int level)
{
    const int longer = static_cast<int>(2000.0 / level * 0.5 + 0.5);
    const int shorter = static_cast<int>(1500.0 / level * 0.5 + 0.5);
    return width >= height ? Size{longer, shorter} : Size{shorter, longer};
}

// The background blur works with the shorter side at 960, the longer one
// capped at 5000.
inline Size backgroundBlurWorkingSize(int width, int height)
{
    if (width > height)
        return {static_cast<int>(std::min(960.0 * width / height, 5000.0)), 960};
    return {960, static_cast<int>(std::min(960.0 * height / width, 5000.0))};
}

// The box mean's radius grows with the shorter side past 960, up to 90.
inline int shadeOffRadius(int width, int height, int radius)
{
    const std::int64_t grown = static_cast<std::int64_t>(std::min(width, height)) * radius / 960;
    return grown > radius ? static_cast<int>(std::min<std::int64_t>(grown, 90)) : radius;
}

// The pinhole's undarkened radius, the darkening's curve and the share of
// colour kept.
struct PinholeShape {
    double diagonal;
    int keptRadius;
    double curve;
    double saturation;
};

inline PinholeShape pinholeShape(int width, int height, int level)
{
    PinholeShape shape;
    shape.diagonal = std::sqrt(static_cast<double>(static_cast<std::int64_t>(width) * width
                                                   + static_cast<std::int64_t>(height) * height));
    const int side = std::max(width, height);
    shape.keptRadius = static_cast<int>(static_cast<double>(level) * side * (-0.03) + 0.4 * shape.diagonal);
    const double span = 0.58 * shape.diagonal - shape.keptRadius;
    shape.curve = -1 / (span * span);
    shape.saturation = (100 - 5 * level) / 100.0;
    return shape;
}

// The bokeh disc of a level: per row of the 4L + 1 square, the span's start
// and exclusive end as offsets from the centre, by the midpoint circle rule,
// and the weights that grow from 0.05 at the centre to 0.1 at the rim.
struct BokehDisc {
    int radius;
    int size;
    std::vector<int> start;
    std::vector<int> end;
    std::vector<double> weights;

    explicit BokehDisc(int level)
        : radius(2 * level)
        , size(4 * level + 1)
    {
        start.assign(static_cast<std::size_t>(size), -1);
        end.assign(static_cast<std::size_t>(size), -1);
        auto offer = [&](int row, int halfWidth) {
            if (row < 0 || row >= size)
                return;
            int& s = start[static_cast<std::size_t>(row)];
            if (s < 0 || s > -halfWidth) {
                s = -halfWidth;
                end[static_cast<std::size_t>(row)] = halfWidth + 1;
            }
        };
        int x = radius + 1;
        int y = 0;
        double decision = 1;
        int step = -8 * radius;
        int increment = 4;
        for (;;) {
            if (decision > 0) {
                decision += step;
                step += 8;
                --x;
            }
            offer(radius + y, x);
            offer(radius - y, x);
            offer(radius + x, y);
            offer(radius - x, y);
            decision += increment;
            increment += 8;
            const int previous = y++;
            if (!(previous < x))
                break;
        }
        weights.resize(static_cast<std::size_t>(size) * size);
        const double r2 = static_cast<double>(radius) * radius;
        for (int j = 0; j < size; ++j)
            for (int k = 0; k < size; ++k) {
                const double dx = std::abs(k - radius);
                const double dy = std::abs(j - radius);
                const double dist = std::sqrt(dx * dx + dy * dy);
                weights[static_cast<std::size_t>(j) * size + k] = ((0.5 / r2) * dist * dist + 0.5) * 0.1;
            }
    }
};

} // namespace CIBEffectGeometry
