/*
 * Paints eight synthetic pictures with known red pupils and scores a finder's rectangles against
 * them. makeSet enlarges a background, then either pastes tinted faces and paints eyes over them,
 * or scatters red shapes. Only pupils painted red are recorded as truth, so in the other pictures
 * judge counts each rectangle as false. All random choices come from one generator with a fixed
 * seed, so adding, removing or reordering a draw changes everything drawn after it.
 */
#include "RedEyeSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace redeyeset {

namespace {

// A small fixed generator, so the set is the same on every machine.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed)
        : state(seed)
    {
    }
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low eight bits
        // are dropped because in such a generator they repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Both ends are included. hi must not be below lo: hi = lo - 1 would make the divisor zero.
    int range(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); }

private:
    std::uint32_t state;
};

Picture resized(const Picture& in, int width, int height)
{
    Picture out;
    out.width = width;
    out.height = height;
    out.rgb.resize(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Maps pixel centre to pixel centre. Enlarging 100 rows to 200, row 0 lands at -0.25,
        // where y0 and fy are both held at 0, and row 199 lands at 99.25, cut back to 99.
        const double sy = std::min((y + 0.5) * in.height / height - 0.5, double(in.height - 1));
        const int y0 = std::max(0, int(std::floor(sy)));
        const int y1 = std::min(in.height - 1, y0 + 1);
        const double fy = std::max(0.0, sy - y0);
        for (int x = 0; x < width; ++x) {
            const double sx = std::min((x + 0.5) * in.width / width - 0.5, double(in.width - 1));
            const int x0 = std::max(0, int(std::floor(sx)));
            const int x1 = std::min(in.width - 1, x0 + 1);
            const double fx = std::max(0.0, sx - x0);
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int xx, int yy) { return double(in.rgb[(std::size_t(yy) * in.width + xx) * 3 + c]); };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy)
                    + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                out.rgb[(std::size_t(y) * width + x) * 3 + c] = std::uint8_t(std::clamp(int(v + 0.5), 0, 255));
            }
        }
    }
    return out;
}

void put(Picture& p, int x, int y, int r, int g, int b)
{
    // Clipping here lets the painters run past the picture's edge without checks of their own.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    std::uint8_t* q = &p.rgb[(std::size_t(y) * p.width + x) * 3];
    q[0] = std::uint8_t(std::clamp(r, 0, 255));
    q[1] = std::uint8_t(std::clamp(g, 0, 255));
    q[2] = std::uint8_t(std::clamp(b, 0, 255));
}

// A grey LFW crop tinted to skin and enlarged to side x side at (left, top).
void pasteFace(Picture& p, const float* crop, int left, int top, int side, double warmth)
{
    const int n = kvd::heldout::kLfwSide;
    for (int y = 0; y < side; ++y) {
        const double sy = std::clamp((y + 0.5) * n / side - 0.5, 0.0, double(n - 1));
        const int y0 = int(sy), y1 = std::min(n - 1, y0 + 1);
        const double fy = sy - y0;
        for (int x = 0; x < side; ++x) {
            const double sx = std::clamp((x + 0.5) * n / side - 0.5, 0.0, double(n - 1));
            const int x0 = int(sx), x1 = std::min(n - 1, x0 + 1);
            const double fx = sx - x0;
            const double v = (crop[y0 * n + x0] * (1 - fx) + crop[y0 * n + x1] * fx) * (1 - fy)
                + (crop[y1 * n + x0] * (1 - fx) + crop[y1 * n + x1] * fx) * fy;
            // A crop value of 0 gives level 60 and 1 gives 250. At warmth 0.5 the red of level 250
            // is 257, which put cuts to 255.
            const double level = 60 + 190 * v;
            put(p, left + x, top + y, int(level * (1.0 + 0.06 * warmth)), int(level * 0.72),
                int(level * (0.6 - 0.05 * warmth)));
        }
    }
}

// The eye about a pupil: white almond, brown iris, then the pupil, dark red
// (more saturated in the middle, paler at the rim) or dark, with a
// catch-light up and left of the centre.
void paintEye(Picture& p, const Pupil& pupil, bool red)
{
    const int r = pupil.radius;
    // Half-axes of the almond and the iris radius, in pupil radii. For r = 3 they are 9.6, 4.5 and
    // 5.1: the iris is taller than the almond, so the e test below trims it at top and bottom.
    const double ax = 3.2 * r, ay = 1.5 * r, iris = 1.7 * r;
    for (int dy = -int(ay) - 1; dy <= int(ay) + 1; ++dy)
        for (int dx = -int(ax) - 1; dx <= int(ax) + 1; ++dx) {
            const double e = (dx * dx) / (ax * ax) + (dy * dy) / (ay * ay);
            const double d = std::sqrt(double(dx * dx + dy * dy));
            const int x = pupil.x + dx, y = pupil.y + dy;
            // The pupil is tested first and without the almond's limit, so it is always painted
            // whole.
            if (d <= r + 0.5) {
                const double t = d / std::max(1, r); // 0 centre .. 1 rim
                if (red)
                    put(p, x, y, int(125 + 75 * t), int(12 + 88 * t), int(20 + 75 * t));
                else
                    put(p, x, y, int(30 + 20 * t), int(24 + 14 * t), int(24 + 10 * t));
            } else if (d <= iris && e <= 1.0) {
                const double t = (d - r) / (iris - r);
                put(p, x, y, int(110 - 40 * t), int(78 - 30 * t), int(52 - 20 * t));
            } else if (e <= 1.0) {
                put(p, x, y, 228 - int(20 * e), 218 - int(20 * e), 212 - int(20 * e));
            }
        }
    // Painted last, since it must cover the pupil. For r = 8 it is a 2 x 2 square starting two
    // pixels up and left of the centre.
    const int c = std::max(1, r / 3);
    for (int dy = 0; dy < c; ++dy)
        for (int dx = 0; dx < c; ++dx)
            put(p, pupil.x - r / 3 + dx, pupil.y - r / 3 + dy, 250, 246, 240);
}

std::vector<int> heldOutFaces()
{
    std::vector<int> faces;
    for (int i = 0; i < kvd::heldout::kLfwFaces; ++i)
        if (kvd::heldout::isHeldOutFace(i))
            faces.push_back(i);
    return faces;
}

} // namespace

std::vector<Sample> makeSet(const kvd::heldout::LfwSubset& lfw, const std::vector<Picture>& backgrounds)
{
    std::vector<Sample> set;
    // Besides refusing unusable input with an empty set, this keeps the modulo by
    // backgrounds.size() below from dividing by zero.
    if (backgrounds.empty() || lfw.count < kvd::heldout::kLfwFaces)
        return set;
    const std::vector<int> faces = heldOutFaces();
    Lcg random(0x5eed43u);
    // Runs on across pictures, so successive faces differ until the list wraps.
    std::size_t nextFace = 0;
    // Eye centres of the frontal template in a 25-pixel crop.
    const double window = 20.6, windowLeft = 1.9, windowTop = 4.25;
    // The eyes come out at x 6.95 and 17.45, and y 9.30, in crop pixels.
    const double eyeX[2] = { windowLeft + 0.245 * window, windowLeft + 0.755 * window };
    const double eyeY = windowTop + 0.245 * window;
    for (int i = 0; i < 8; ++i) {
        Sample sample;
        sample.kind = i < 3 ? "red" : i < 6 ? "dark" : "objects";
        sample.picture = resized(backgrounds[std::size_t(i) % backgrounds.size()], kWidth, kHeight);
        if (i < 6) {
            const int count = 1 + i % 3;
            for (int f = 0; f < count; ++f) {
                const int side = random.range(80, 240);
                // One face per column third, so faces never overlap.
                const int columnWidth = kWidth / count;
                // The max keeps the upper bound above 20, so range gets a valid span even where
                // the face nearly fills its column.
                const int left = f * columnWidth + random.range(20, std::max(21, columnWidth - side - 20));
                const int top = random.range(40, kHeight - side - 40);
                const float* crop = lfw.crop(faces[nextFace++ % faces.size()]);
                pasteFace(sample.picture, crop, left, top, side, (random.next() % 100) / 100.0);
                const double scale = side / double(kvd::heldout::kLfwSide);
                for (double ex : eyeX) {
                    // The same scale as the pasted face puts the pupils on its eyes. With a
                    // 25-pixel crop and side 200, the left pupil is at left + 56, top + 74 with
                    // radius 7; the floor of 3 keeps small faces' pupils visible.
                    Pupil pupil { left + int(ex * scale + 0.5), top + int(eyeY * scale + 0.5),
                        std::max(3, int(side * 0.035 + 0.5)) };
                    paintEye(sample.picture, pupil, i < 3);
                    if (i < 3)
                        sample.redPupils.push_back(pupil);
                }
            }
        } else {
            // Red objects: discs and boxes of many sizes.
            for (int k = 0; k < 14; ++k) {
                const int r = random.range(4, 40);
                // The margin of r + 10 keeps the whole shape inside the picture.
                const int cx = random.range(r + 10, kWidth - r - 10), cy = random.range(r + 10, kHeight - r - 10);
                const bool disc = k % 2 == 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        if (!disc || dx * dx + dy * dy <= r * r)
                            put(sample.picture, cx + dx, cy + dy, 190 + (dx + dy) % 20, 30, 35);
            }
        }
        set.push_back(std::move(sample));
    }
    return set;
}

// Each pupil can be claimed once, by the first rectangle in list order that is near enough, not by
// the nearest. A second rectangle on the same pupil therefore counts as false.
Row judge(const Sample& sample, const std::vector<Rect>& rects)
{
    Row row;
    row.eyes = int(sample.redPupils.size());
    std::vector<bool> taken(sample.redPupils.size(), false);
    for (const Rect& r : rects) {
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        bool hit = false;
        for (std::size_t k = 0; k < sample.redPupils.size() && !hit; ++k) {
            const Pupil& p = sample.redPupils[k];
            // Only the rectangle's centre matters, not its size: for a pupil of radius 7 it may
            // lie up to 14 pixels away.
            if (!taken[k] && std::hypot(cx - p.x, cy - p.y) <= 2.0 * p.radius) {
                taken[k] = true;
                hit = true;
            }
        }
        if (hit)
            ++row.found;
        else
            ++row.falseRects;
    }
    return row;
}

} // namespace redeyeset
