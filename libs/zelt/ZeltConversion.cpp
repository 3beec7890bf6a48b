/*
 * Converts images by evaluating the colour maths on a grid of source colours and interpolating
 * between the results for the pixels. LFPZControlImageConversion is the set-up: it checks the
 * formats, prepares the profile's grid, builds the source grid with SetSrcGridData and fills the
 * table through TransformXRGBtoDstColor, leaving the results in PZWORK. LFPZCorrection8bitTo8bit
 * and LFPZCorrection16bitTo8bit read that state, so they must run afterwards with the same work
 * record and profile. Where no table is needed, rows go straight into the profile, or
 * LFPZPixelOperation rearranges channels and depth.
 */
#include "ZeltConversion_p.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The conversion table: the whole chain of corrections and colour spaces
// evaluated once per grid point, then applied to every pixel by tetrahedral
// interpolation.
namespace {

// Nodes for values stored as v * 255 + 32, the form TransformXRGBtoDstColor writes for extended
// output. Black falls on 32 and white on 287, and both are nodes; that is why the otherwise even
// step of 16 has 287 where 288 would be due.
constexpr std::uint64_t kExtendedPositions[23] {0,   16,  32,  48,  64,  80,  96,  112, 128, 144, 160, 176,
                                                192, 208, 224, 240, 256, 272, 287, 304, 320, 336, 352};
constexpr int kSrgb = 0x1, kSycc = 0x2, kAdobe = 0x10, kLabD50 = 0x400, kXyzD50 = 0x4000;

std::uint32_t maximumOf(std::uint8_t bits)
{
    return (1u << bits) - 1;
}

// Rows of scratch memory for one conversion call; empty when there is none.
template <class T>
std::unique_ptr<T[]> scratch(std::uint64_t count)
{
    // The nothrow form turns a failed allocation into an empty pointer, which the callers test.
    // The elements start uninitialised, so a row has to be written before it is read.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}


// Positions of one grid axis, from the caller or evenly spaced; checked to
// rise from 0 to the maximum.
bool axisPositions(std::uint8_t bits, std::uint64_t count, const std::uint64_t* given, std::uint64_t* out)
{
    // Positions must rise strictly, so an axis cannot have more nodes than levels: 256 is the most
    // for 8 bits.
    if (count < 2 || count > (std::uint64_t(1) << bits))
        return false;
    if (!given)
        return SetUniformGridData(bits, count, out) == 0;
    const std::uint64_t maximum = maximumOf(bits);
    if (given[0] != 0 || given[count - 1] != maximum)
        return false;
    // Two equal positions would make a grid cell of zero width, so equality is refused along with
    // falling values.
    for (std::uint64_t i = 1; i < count; ++i)
        if (given[i] <= given[i - 1])
            return false;
    std::memcpy(out, given, count * sizeof(std::uint64_t));
    return true;
}

} // namespace

// Node k sits at k * levels / (count - 1): 8 bits and 33 nodes give 0, 8, 16 and so on up to 248.
// The last node is the highest level, 255 and not 256, so the last cell is one level narrower than
// the rest.
long SetUniformGridData(std::uint8_t bits, std::uint64_t count, std::uint64_t* positions)
{
    if (bits < 5 || bits > 16 || count < 2 || !positions)
        return kPZBadArgument;
    const std::uint64_t levels = std::uint64_t(1) << bits;
    if (count - 1 > levels)
        return kPZBadArgument;
    for (std::uint64_t k = 0; k + 1 < count; ++k)
        positions[k] = k * levels / (count - 1);
    positions[count - 1] = levels - 1;
    return kPZNoErr;
}

// Writes the source colour of each grid point as three packed elements, one byte wide up to 8 bits
// and two bytes above; the buffer must hold 3 * total of them. The third channel changes fastest.
// TransformXRGBtoDstColor keeps this numbering, so point n here is entry n of the table.
long SetSrcGridData(std::uint8_t bits, std::uint64_t total, void* points, const PZGRID* grid)
{
    if (!points || !grid || total == 0 || bits < 1 || bits > 16)
        return kPZBadArgument;
    const std::uint64_t n0 = grid->counts[0], n1 = grid->counts[1], n2 = grid->counts[2];
    if (n0 * n1 * n2 != total)
        return kPZBadArgument;
    std::vector<std::uint64_t> axes[3];
    try {
        for (int a = 0; a < 3; ++a)
            axes[a].resize(grid->counts[a]);
    } catch (...) {
        // A failed allocation (or a count past the vector's size) is the call's out-of-memory answer.
        return kPZNoMemory;
    }
    // Fewer than 5 bits are laid out as 8, because SetUniformGridData accepts nothing below 5.
    for (int a = 0; a < 3; ++a)
        if (!axisPositions(bits < 5 ? 8 : bits, grid->counts[a], grid->positions[a], axes[a].data()))
            return kPZBadArgument;
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < n0; ++i)
        for (std::uint64_t j = 0; j < n1; ++j)
            for (std::uint64_t k = 0; k < n2; ++k, ++n) {
                const std::uint64_t v[3] {axes[0][i], axes[1][j], axes[2][k]};
                for (int c = 0; c < 3; ++c) {
                    if (bits > 8)
                        static_cast<std::uint16_t*>(points)[3 * n + c] = std::uint16_t(v[c]);
                    else
                        static_cast<std::uint8_t*>(points)[3 * n + c] = std::uint8_t(v[c]);
                }
            }
    return kPZNoErr;
}

// Turns count pixels into corrected Y, Cb, Cr triples with chroma centred on 0. The input is first
// brought to that form in triples, then the last loop applies matrix, hue gains, saturation and
// tone curve in place. Matrix, gains and saturation are fixed-point numbers with 1024 for 1.
long ExecuteImageCorrection(const PZCONTENTS* contents, const PZPXLFORM* form, const void* pixels,
                            std::int64_t* triples, std::uint64_t count)
{
    if (!contents || !form || !pixels || !triples || form->channels != 3 || form->bits != 8)
        return kPZBadArgument;
    if (form->colorSpace == 3) {
        if (Transform_AdobeRGB8toPZYCC(form, pixels, triples, count, count, 0, 1) != 0)
            return kPZBadArgument;
    } else if (form->colorSpace == 1) {
        const auto* p = static_cast<const std::uint8_t*>(pixels);
        for (std::uint64_t i = 0; i < count; ++i, p += form->step) {
            std::int64_t* t = triples + 3 * i;
            if (form->order == 3) {
                t[0] = p[0];
                // Stored chroma bytes have their neutral value at 128, while the loop below works
                // around 0.
                t[1] = p[1] - 128;
                t[2] = p[2] - 128;
                continue;
            }
            std::int64_t r, g, b;
            if (form->order == 1)
                r = p[2], g = p[1], b = p[0];
            else if (form->order == 2)
                r = p[0], g = p[1], b = p[2];
            else if (form->order == 4)
                r = 255 - p[0], g = 255 - p[1], b = 255 - p[2];
            else
                return kPZBadArgument;
            // Weights in 1/16384. Those for Y add up to exactly 16384, so white stays 255. The
            // chroma weights leave a surplus of 4 and 2, which makes 1020 and 510 for a grey of
            // 255 and disappears in the shift, so greys get zero chroma.
            t[0] = (4899 * r + 9617 * g + 1868 * b) >> 14;
            t[1] = (8192 * b - 5425 * g - 2763 * r) >> 14;
            t[2] = (8192 * r - 6859 * g - 1331 * b) >> 14;
        }
    } else {
        return kPZBadArgument;
    }
    // A table byte of 255 becomes the full gain of 1024. A hue outside 0 to 359 gets full gain
    // too, without a table access.
    const auto gain = [](const std::uint8_t* table, std::int16_t hue) -> std::int64_t {
        return hue >= 0 && hue <= 359 ? std::int64_t(table[hue]) * 1024 / 255 : 1024;
    };
    const std::int64_t halfTone = gain(GainHalfTone, contents->hues[0]);
    const std::int64_t highlight = gain(GainHL, contents->hues[1]);
    const std::int64_t shadow = gain(GainSD, contents->hues[2]);
    // Gain by luminance, from shadow at 0 through halfTone at 128 to highlight at 255. With shadow
    // 512 and halfTone 1024, ramp[64] is 768. The two loops share no entry and together fill all
    // 256.
    std::int64_t ramp[256];
    for (int k = 0; k <= 128; ++k)
        ramp[k] = shadow + (k * (halfTone - shadow)) / 128;
    for (int k = 1; k <= 127; ++k)
        ramp[128 + k] = halfTone + (k * (highlight - halfTone)) / 127;
    const std::int64_t* m = contents->matrix;
    const std::int64_t s = contents->saturation;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int64_t* t = triples + 3 * i;
        // Full white keeps its luminance and loses its chroma, so neither the matrix nor the
        // offsets can tint it.
        if (t[0] >= 255) {
            t[1] = t[2] = 0;
            continue;
        }
        const std::int64_t y = t[0] - contents->sourceLevel;
        const std::int64_t cb = t[1] - contents->sourceCb;
        const std::int64_t cr = t[2] - contents->sourceCr;
        const std::int64_t Y = ((m[0] * y + m[1] * cb + m[2] * cr) >> 10) + contents->targetLevel;
        // At both ends of the range chroma is the source value less its offset, without matrix,
        // gain or saturation. Leaving here also keeps Y within 1 to 254 for the lookups in ramp
        // and tone.
        if (Y >= 255 || Y <= 0) {
            t[0] = Y >= 255 ? 255 : 0;
            t[1] = cb;
            t[2] = cr;
            continue;
        }
        const std::int64_t G = ramp[Y];
        const std::int64_t rowCb = (m[3] * y + m[4] * cb + m[5] * cr) >> 10;
        const std::int64_t rowCr = (m[6] * y + m[7] * cb + m[8] * cr) >> 10;
        // G blends from the shifted source chroma at 0 to the matrix result plus target at 1024.
        // With cb 10, targetCb + rowCb 30 and G 512 the blend is 20, which s then scales.
        t[1] = (((cb * 1024 + (contents->targetCb + rowCb - cb) * G) >> 10) * s) >> 10;
        t[2] = (((cr * 1024 + (contents->targetCr + rowCr - cr) * G) >> 10) * s) >> 10;
        t[0] = contents->tone[Y];
    }
    return kPZNoErr;
}

namespace {

// The colour spaces of TransformColorSpace a conversion goes from and to;
// false for a pair it does not convert. Corrected input arrives as sYCC.
bool conversionSpaces(const PZCPINFO* in, const PZCPINFO* out, bool correctedInput, int* from, int* to)
{
    // Correction overrides the declared form, because ExecuteImageCorrection has already turned
    // the points into Y, Cb, Cr.
    if (correctedInput)
        *from = kSycc;
    else if (in->form.colorSpace == 1 && (in->form.order == 1 || in->form.order == 2))
        *from = kSrgb;
    else if (in->form.colorSpace == 1 && in->form.order == 3)
        *from = kSycc;
    else if (in->form.colorSpace == 3 && (in->form.order == 1 || in->form.order == 2))
        *from = kAdobe;
    else
        return false;
    // Space 6 is what prepareProfileGrid sets for the input side of a profile; the order then
    // tells R, G, B (2), Lab (10) and XYZ (11) apart.
    const std::uint8_t space = out->form.colorSpace, order = out->form.order;
    if (space == 1)
        *to = kSrgb;
    else if (space == 3)
        *to = kAdobe;
    else if (space == 6 && order == 2)
        *to = kSrgb;
    else if (space == 6 && order == 10)
        *to = kLabD50;
    else if (space == 6 && order == 11)
        *to = kXyzD50;
    else
        return false;
    // XYZ is recognised but refused, so a kind 1 profile with inputCode 2 ends in a bad-argument
    // answer when its table is to be built.
    return *to != kXyzD50;
}

// The profile's grid for a conversion into a destination profile, and the
// form the conversion table takes for it (`gridOut`). `straight` is set when
// rows go into the profile without a table.
long prepareProfileGrid(PZWORK* work, const PZDSTPROFILE* profile, const PZCPINFO& source,
                        const PZCPINFO* destination, bool correction, PZCPINFO* gridOut, bool* useExtended,
                        bool* straight)
{
    if (profile->outputChannels != destination->form.channels)
        return kPZBadArgument;
    if (profile->kind != 1 && profile->kind != 10 && profile->kind != 20)
        return kPZBadArgument;
    if (profile->inputBits < 8 || profile->inputBits > 16 || profile->outputBits < 1 || profile->outputBits > 16)
        return kPZBadArgument;
    IPLSPEC ipl {};
    ipl.inputBits = profile->inputBits;
    ipl.outputBits = profile->outputBits;
    for (int a = 0; a < 3; ++a) {
        // Kind 20 takes its 23 nodes from kExtendedPositions and ignores the counts and positions
        // in the profile.
        const std::int64_t nodes = profile->kind == 20 ? 23 : profile->gridPoints[a];
        if (nodes < 2 || nodes > (std::int64_t(1) << profile->inputBits))
            return kPZBadArgument;
        ipl.nodes[a] = std::uint64_t(nodes);
        ipl.positions[a] = profile->kind == 20 ? kExtendedPositions : profile->positions[0];
    }
    // One position table serves all three inputs, so their counts must
    // agree, and its positions must span the inputs' element range.
    if (profile->kind != 20 && profile->positions[0]) {
        if (profile->gridPoints[1] != profile->gridPoints[0] || profile->gridPoints[2] != profile->gridPoints[0])
            return kPZBadArgument;
        std::vector<std::uint64_t> check;
        try {
            check.resize(std::uint64_t(profile->gridPoints[0]));
        } catch (...) {
            // A failed allocation (or a count past the vector's size) is the call's out-of-memory answer.
            return kPZNoMemory;
        }
        if (!axisPositions(profile->inputBits, check.size(), profile->positions[0], check.data()))
            return kPZBadArgument;
    }
    // Extended-sRGB values reach 352: they need two-byte elements.
    if (profile->kind == 20 && profile->inputBits <= 8)
        return kPZBadArgument;
    if (!profile->table)
        return kPZBadArgument;
    // Made before the road is chosen, since the straight road and the table road both end with an
    // interpolation through the profile.
    if (const long r = IPLAlloc(&work->profileGrid, &ipl); r != 0)
        return r == kPZNoMemory ? kPZNoMemory : kPZBadArgument;
    if (profile->kind != 1 && source.form.bits == 8 && source.form.colorSpace == 1 && !correction) {
        // Rows go straight into the profile as bytes (kind 10) or as
        // extended-sRGB words (kind 20).
        *straight = true;
        return profile->kind == 10 && profile->inputBits != 8 ? kPZBadArgument : kPZNoErr;
    }
    // From here the table has to end in the profile's input form and not in the destination's; the
    // profile itself makes the last step.
    gridOut->form.colorSpace = 6;
    gridOut->form.bits = profile->inputBits;
    gridOut->form.channels = profile->inputChannels;
    if (profile->kind == 1) {
        if (profile->inputCode == 1)
            gridOut->form.order = 10;
        else if (profile->inputCode == 2)
            gridOut->form.order = 11;
        else
            return kPZBadArgument;
    } else {
        if (profile->inputCode != 10)
            return kPZBadArgument;
        gridOut->form.order = 2;
        *useExtended = profile->kind == 20;
    }
    return kPZNoErr;
}

} // namespace

// Evaluates the conversion at each grid point and writes three elements per point to table.
// Colours travel as doubles with 1 for full scale: through the correction if contents is given and
// the points are 8-bit, then through TransformColorSpace, and last into the output's own encoding.
// Points wider than 8 bits ignore contents.
long TransformXRGBtoDstColor(const void* points, void* table, const PZCPINFO* in, const PZCPINFO* out,
                             const PZEXTINFO* extended, const PZCONTENTS* contents, std::uint64_t vividMode)
{
    if (!points || !table || !in || !out || in->width != out->width || in->rows != out->rows)
        return kPZBadArgument;
    if (in->form.channels != 3 || out->form.channels != 3 || in->form.bits < 8 || in->form.bits > 16
        || out->form.bits < 8 || out->form.bits > 16)
        return kPZBadArgument;
    const std::uint64_t count = in->width * in->rows;
    const bool wideIn = in->form.bits > 8;
    const bool wideOut = out->form.bits > 8;
    const double inMax = maximumOf(in->form.bits);
    int from = 0, to = 0;
    if (!conversionSpaces(in, out, contents && !wideIn, &from, &to))
        return kPZBadArgument;
    const std::uint8_t order = out->form.order;
    std::unique_ptr<std::int64_t[]> corrected;
    if (contents && !wideIn) {
        corrected = scratch<std::int64_t>(3 * count);
        if (!corrected)
            return kPZBadArgument;
        // Grid points are packed triples whatever step the image has, so a copy of the form gets a
        // step of 3.
        PZPXLFORM form = in->form;
        form.step = 3;
        if (ExecuteImageCorrection(contents, &form, points, corrected.get(), count) != 0)
            return kPZBadArgument;
    }
    // Extended output is bounded by its top node, 352, and not by its bit depth.
    const double outMax = extended ? 352 : maximumOf(out->form.bits);
    // Clamps first and then rounds halves up, so 127.5 is stored as 128. The clamp keeps negative
    // and oversized values away from the conversion to an unsigned integer.
    const auto put = [&](std::uint64_t index, double value) {
        double v;
        if (value <= 0)
            v = 0;
        else if (value >= outMax)
            v = outMax;
        else
            v = double(std::uint64_t(value + 0.5));
        if (wideOut)
            static_cast<std::uint16_t*>(table)[index] = std::uint16_t(v);
        else
            static_cast<std::uint8_t*>(table)[index] = std::uint8_t(v);
    };
    // From 8-bit Adobe RGB to sRGB each grid level is decoded once, not once
    // for every point it is part of; the sums and encoding are those of
    // TransformColorSpace, so the table is the same.
    const bool adobeLevels = from == kAdobe && to == kSrgb && !corrected && !wideIn;
    double decoded[256];
    if (adobeLevels)
        for (int level = 0; level < 256; ++level)
            decoded[level] = ZeltColour::adobeDecode(double(level) / inMax);
    // One grid point through TransformColorSpace.
    const auto pointThroughSpaces = [&](std::uint64_t n, double result[3]) -> long {
        double colour[3];
        if (corrected) {
            // Corrected chroma is already centred on 0, so no offset comes off here, unlike in the
            // stored Y, Cb, Cr case below.
            for (int c = 0; c < 3; ++c)
                colour[c] = double(corrected[3 * n + c]) / 255;
        } else {
            double e[3];
            for (int c = 0; c < 3; ++c)
                e[c] = wideIn ? static_cast<const std::uint16_t*>(points)[3 * n + c]
                              : static_cast<const std::uint8_t*>(points)[3 * n + c];
            if (in->form.order == 3) {
                // Neutral chroma for wide elements is half the range rounded up: 32768 for 16 bits
                // and 512 for 10.
                const double half = wideIn ? std::floor(inMax / 2) + 1 : 128;
                const double scale = wideIn ? inMax : 255;
                colour[0] = e[0] / scale;
                colour[1] = (e[1] - half) / scale;
                colour[2] = (e[2] - half) / scale;
            } else {
                const bool bgr = in->form.order == 1;
                colour[0] = (bgr ? e[2] : e[0]) / inMax;
                colour[1] = e[1] / inMax;
                colour[2] = (bgr ? e[0] : e[2]) / inMax;
            }
        }
        return TransformColorSpace(colour, result, from, to) != 0 ? kPZBadArgument : kPZNoErr;
    };
    for (std::uint64_t n = 0; n < count; ++n) {
        double result[3];
        if (adobeLevels) {
            const auto* e = static_cast<const std::uint8_t*>(points) + 3 * n;
            const bool bgr = in->form.order == 1;
            const double linear[3] {decoded[bgr ? e[2] : e[0]], decoded[e[1]], decoded[bgr ? e[0] : e[2]]};
            ZeltColour::linearAdobeToSrgb(linear, result);
        } else if (const long r = pointThroughSpaces(n, result); r != 0) {
            return r;
        }
        // In Lab, an L of 100 fills the range while a and b are shifted to the middle: a = -10
        // becomes -2560 + 32768 = 30208 in the wide form and 118 in bytes. The channel swap
        // further down does not apply to Lab.
        if (to == kLabD50) {
            if (vividMode && LabtoLabforVIVID(nullptr, 1, &result[0], &result[1], &result[2], nullptr) != 0)
                return kPZBadArgument;
            if (wideOut) {
                put(3 * n, result[0] * 65535 / 100);
                put(3 * n + 1, result[1] * 256 + 32768);
                put(3 * n + 2, result[2] * 256 + 32768);
            } else {
                put(3 * n, result[0] * 255 / 100);
                put(3 * n + 1, result[1] + 128);
                put(3 * n + 2, result[2] + 128);
            }
            continue;
        }
        const bool bgr = order == 1;
        for (int c = 0; c < 3; ++c) {
            const double v = result[bgr ? 2 - c : c];
            // The extended form leaves room on both sides of the normal range: 0 becomes 32 and 1
            // becomes 287, so results from about -0.125 to 1.25 pass the clamp in put unchanged.
            put(3 * n + c, extended ? v * 255 + 32 : v * (wideOut ? maximumOf(out->form.bits) : 255));
        }
    }
    return kPZNoErr;
}

// Prepares work for the correction calls. It can succeed in three ways: with no table, when the
// colour spaces agree and there is neither a profile nor a correction; with the profile's grid
// alone, for rows that go straight in; or with a source grid and a filled table.
long LFPZControlImageConversion(PZWORK* work, const PZSPEC* spec, const PZDSTPROFILE* profile)
{
    // A record that already holds a table is refused, so one work record cannot be set up twice
    // without releasing its table in between.
    if (!work || !spec || !MyNullPHCheck(&work->table))
        return kPZBadArgument;
    const PZCPINFO* destination = Zelt::destinationOf(work);
    PZCPINFO source = work->source;
    // Y, Cb, Cr outside colour space 1 is gridded as R, G, B. The flag tells
    // LFPZCorrection8bitTo8bit to convert its rows to match before the lookup. Just the local copy
    // changes; work->source keeps order 3.
    if (source.form.order == 3 && source.form.colorSpace != 1) {
        work->yccAsRgb = 1;
        source.form.order = 2;
    }
    if (source.form.channels != 3 || source.form.bits == 0 || destination->form.bits == 0)
        return kPZBadArgument;
    const bool correction = !MyNullPHCheck(&work->contents);
    PZCPINFO gridOut = *destination;
    PZEXTINFO extended {{32, 32, 32}, {352, 352, 352}, {255, 255, 255}};
    bool useExtended = false;
    if (!profile) {
        if (!correction && source.form.colorSpace == destination->form.colorSpace)
            return source.form.channels == destination->form.channels ? kPZNoErr : kPZBadArgument;
    } else {
        bool straight = false;
        const long r = prepareProfileGrid(work, profile, source, destination, correction, &gridOut, &useExtended,
                                          &straight);
        if (r != kPZNoErr || straight)
            return r;
    }
    // The grid over the source cube.
    PZGRID grid {};
    // Without a grid from the caller there are 33 nodes an axis, 35937 points in all. The position
    // pointers are then null, which makes axisPositions space them evenly.
    if (spec->grid)
        grid = *spec->grid;
    else
        grid.counts[0] = grid.counts[1] = grid.counts[2] = 33;
    const std::uint8_t bits = source.form.bits;
    std::vector<std::uint64_t> positions[3];
    try {
        for (int a = 0; a < 3; ++a)
            positions[a].resize(grid.counts[a]);
    } catch (...) {
        // A failed allocation (or a count past the vector's size) is the call's out-of-memory answer.
        return kPZNoMemory;
    }
    for (int a = 0; a < 3; ++a) {
        if (!axisPositions(bits, grid.counts[a], grid.positions[a], positions[a].data()))
            return kPZBadArgument;
        // From here the grid refers to the checked copies, which live until the function returns,
        // so SetSrcGridData and IPLAlloc work from the same nodes.
        grid.positions[a] = positions[a].data();
    }
    const unsigned __int128 total128 = (unsigned __int128)grid.counts[0] * grid.counts[1] * grid.counts[2];
    const std::uint64_t total = std::uint64_t(total128);
    IPLSPEC ipl {};
    ipl.inputBits = bits < 8 ? 8 : bits;
    ipl.outputBits = gridOut.form.bits;
    for (int a = 0; a < 3; ++a) {
        ipl.nodes[a] = grid.counts[a];
        ipl.positions[a] = positions[a].data();
    }
    if (const long r = IPLAlloc(&work->sourceGrid, &ipl); r != 0)
        return r == kPZNoMemory ? kPZNoMemory : kPZBadArgument;
    const std::uint64_t pointBytes = work->sourceElement * 3;
    // The points serve just to compute the table, and their record is released on the way out. The
    // table stays in work for the correction calls.
    tagPTRHDL pointsRecord {};
    if (MyNewPH(std::int64_t(total * pointBytes), &pointsRecord) != 0)
        return kPZNoMemory;
    void* points = MyLockPH(&pointsRecord);
    long result = points ? SetSrcGridData(bits, total, points, &grid) : -2;
    if (result == 0) {
        const std::uint64_t element = gridOut.form.bits <= 8 ? 1 : gridOut.form.bits <= 16 ? 2 : 0;
        if (element == 0) {
            result = -1;
        } else if (MyNewPH(std::int64_t(total * 3 * element), &work->table) != 0) {
            result = -2;
        } else {
            work->tableElement = element;
            void* table = MyLockPH(&work->table);
            // Grid and table are described as images of one row with total packed pixels, so the
            // conversion needs to know nothing about the grid's shape.
            PZCPINFO gridIn = source;
            gridIn.width = total;
            gridIn.rows = 1;
            gridIn.form.step = 3;
            gridIn.rowBytes = total * pointBytes;
            gridOut.width = total;
            gridOut.rows = 1;
            gridOut.form.step = 3;
            PZCONTENTS* contents = correction ? static_cast<PZCONTENTS*>(MyLockPH(&work->contents)) : nullptr;
            result = table ? TransformXRGBtoDstColor(points, table, &gridIn, &gridOut,
                                                     useExtended ? &extended : nullptr, contents, spec->vividMode)
                           : -2;
        }
    }
    MyDisposePH(&pointsRecord);
    return result;
}

namespace {

// Reorders or converts an 8-bit source row to R, G, B for a profile.
void sourceToRgb(const std::uint8_t* in, std::uint8_t* out, std::uint64_t width, std::int16_t step,
                 std::uint8_t order)
{
    // The row leaves as packed R, G, B. Swapping the first and third channel undoes itself, so the
    // RGB to BGR routine serves for B, G, R input as well. Orders without a case of their own are
    // passed on as R, G, B.
    switch (order) {
    case 1:
        TransformRGB8toBGR8(in, out, width, step, 3);
        break;
    case 3:
        TransformYCC8toRGB8(in, out, width, step, 3);
        break;
    case 4:
        TransformCMY8toRGB8(in, out, width, step, 3);
        break;
    default:
        TransformSrc8toDst8(in, out, 0, 0, width, 255, 255, step, 3);
        break;
    }
}

// Through the profile into the destination row: 16-bit outputs are scaled
// down, and a B, G, R destination is swapped.
long throughProfile(PZWORK* work, const PZDSTPROFILE* profile, const void* row, std::uint8_t* out,
                    std::uint64_t width, std::int16_t step, std::uint16_t* wide, std::uint8_t order)
{
    // A 16-bit result first lands packed in wide, which must hold 3 * width elements; the second
    // call scales it, swaps if asked and spreads it to the destination's step.
    if (profile->outputBits > 8) {
        if (IPLCorrectionTetra(&work->profileGrid, profile->table, row, wide, width, 3, 3) != 0)
            return kPZBadArgument;
        TransformSrc16toDst8(wide, out, 0, order == 1, width, 65535, 255, 3, step);
        return kPZNoErr;
    }
    if (IPLCorrectionTetra(&work->profileGrid, profile->table, row, out, width, 3, step) != 0)
        return kPZBadArgument;
    // The interpolation has written R, G, B to the destination, so the swap runs in place on the
    // finished row.
    if (order == 1)
        TransformRGB8toBGR8(out, out, width, step, step);
    return kPZNoErr;
}

} // namespace

// Applies to 8-bit rows what the set-up left in work. With neither table nor profile the pixels
// are just rearranged; a table alone leads straight to the destination; a table with a profile
// goes through a middle row; a profile alone takes rows converted to its input form. The profile
// must be the one given to the set-up, as profileGrid was made for it.
long LFPZCorrection8bitTo8bit(PZWORK* work, const void* source, void* destination, const PZDSTPROFILE* profile)
{
    if (!work || !source || !destination)
        return kPZBadArgument;
    const PZCPINFO& in = work->source;
    const PZCPINFO& out = *Zelt::destinationOf(work);
    if (work->sourceElement != 1 || out.form.bits != 8 || (out.form.order != 1 && out.form.order != 2))
        return kPZBadArgument;
    const bool haveTable = !MyNullPHCheck(&work->table);
    if (!haveTable && !profile)
        return LFPZPixelOperation(source, destination, &in, &out);
    if (profile && (!profile->table || MyNullPHCheck(&work->profileGrid)))
        return kPZBadArgument;
    // Without a table, rows can be fed to kinds 10 and 20; kind 1 expects the Lab form that the
    // table produces.
    if (!haveTable && profile->kind != 10 && profile->kind != 20)
        return kPZBadArgument;
    const std::uint64_t width = in.width;
    auto rgb = scratch<std::uint8_t>(3 * width);
    auto wide = scratch<std::uint16_t>(3 * width);
    // Twice the bytes of a packed row, because the profile's input may have two-byte elements,
    // both from the table and as extended words.
    auto middle = scratch<std::uint8_t>(3 * width * 2);
    if (!rgb || !wide || !middle)
        return kPZNoMemory;
    const void* table = haveTable ? MyLockPH(&work->table) : nullptr;
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    // Rows that follow each other without a gap on both sides are one run:
    // the interpolation sets up its axis entries once, not once a row.
    if (haveTable && !profile && !work->yccAsRgb && in.rowBytes == width * in.form.step
        && out.rowBytes == width * out.form.step)
        return IPLCorrectionTetra(&work->sourceGrid, table, src, dst, width * in.rows, in.form.step, out.form.step)
                == 0
            ? 0
            : -1;
    for (std::uint64_t r = 0; r < in.rows; ++r) {
        const std::uint8_t* row = src + r * in.rowBytes;
        std::uint8_t* target = dst + r * out.rowBytes;
        if (haveTable) {
            const void* from = row;
            std::int16_t step = in.form.step;
            // The table was built over R, G, B for these images, so the lookup needs the
            // converted, packed row and a step of 3.
            if (work->yccAsRgb) {
                TransformYCC8toRGB8(row, rgb.get(), width, in.form.step, 3);
                from = rgb.get();
                step = 3;
            }
            if (!profile) {
                // No swap follows here: without a profile the table was written in the
                // destination's channel order.
                if (IPLCorrectionTetra(&work->sourceGrid, table, from, target, width, step, out.form.step) != 0)
                    return kPZBadArgument;
                continue;
            }
            if (IPLCorrectionTetra(&work->sourceGrid, table, from, middle.get(), width, step, 3) != 0)
                return kPZBadArgument;
            if (throughProfile(work, profile, middle.get(), target, width, out.form.step, wide.get(),
                               out.form.order) != 0)
                return kPZBadArgument;
            continue;
        }
        // This road has no table, and the set-up sends just uncorrected 8-bit rows of colour space
        // 1 here. Kind 10 takes them as bytes, kind 20 as extended words.
        if (profile->kind == 10) {
            sourceToRgb(row, rgb.get(), width, in.form.step, in.form.order);
            if (throughProfile(work, profile, rgb.get(), target, width, out.form.step, wide.get(), out.form.order)
                != 0)
                return kPZBadArgument;
        } else {
            auto* extended = reinterpret_cast<std::uint16_t*>(middle.get());
            switch (in.form.order) {
            case 1:
                TransformBGR8toEXTsRGB(row, extended, width, in.form.step, 3);
                break;
            case 2:
                TransformRGB8toEXTsRGB(row, extended, width, in.form.step, 3);
                break;
            case 3:
                TransformYCC8toEXTsRGB(row, extended, width, in.form.step, 3);
                break;
            default:
                TransformCMY8toEXTsRGB(row, extended, width, in.form.step, 3);
                break;
            }
            if (throughProfile(work, profile, extended, target, width, out.form.step, wide.get(), out.form.order)
                != 0)
                return kPZBadArgument;
        }
    }
    return kPZNoErr;
}

// Follows the table roads of LFPZCorrection8bitTo8bit one row at a time. The 16-bit elements reach
// the interpolation directly, with no channel conversion before it, because the grid was built in
// the source's own order.
long LFPZCorrection16bitTo8bit(PZWORK* work, const void* source, void* destination, const PZDSTPROFILE* profile)
{
    if (!work || !source || !destination)
        return kPZBadArgument;
    const PZCPINFO& in = work->source;
    const PZCPINFO& out = *Zelt::destinationOf(work);
    if (work->sourceElement != 2 || out.form.bits != 8 || (out.form.order != 1 && out.form.order != 2))
        return kPZBadArgument;
    // Only the table road converts a 16-bit source; anything else is refused.
    if (MyNullPHCheck(&work->table) || work->yccAsRgb)
        return kPZBadArgument;
    if (profile && (!profile->table || MyNullPHCheck(&work->profileGrid)))
        return kPZBadArgument;
    const std::uint64_t width = in.width;
    auto wide = scratch<std::uint16_t>(3 * width);
    auto middle = scratch<std::uint8_t>(3 * width * 2);
    if (!wide || !middle)
        return kPZNoMemory;
    const void* table = MyLockPH(&work->table);
    // rowBytes counts bytes, so rows are located through a byte pointer even though the source
    // elements are two bytes wide.
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    for (std::uint64_t r = 0; r < in.rows; ++r) {
        const void* row = src + r * in.rowBytes;
        std::uint8_t* target = dst + r * out.rowBytes;
        if (!profile) {
            if (IPLCorrectionTetra(&work->sourceGrid, table, row, target, width, in.form.step, out.form.step) != 0)
                return kPZBadArgument;
            continue;
        }
        // With a profile the table yields the profile's input form and not the destination's, so
        // its result goes to middle first.
        if (IPLCorrectionTetra(&work->sourceGrid, table, row, middle.get(), width, in.form.step, 3) != 0)
            return kPZBadArgument;
        if (throughProfile(work, profile, middle.get(), target, width, out.form.step, wide.get(), out.form.order)
            != 0)
            return kPZBadArgument;
    }
    return kPZNoErr;
}

// Changes channel order, depth and complement between two images of the same size and colour
// space, without a table. Both sides need three channels, and the destination has to be B, G, R or
// R, G, B.
long LFPZPixelOperation(const void* source, void* destination, const PZCPINFO* in, const PZCPINFO* out)
{
    if (!source || !destination || !in || !out)
        return kPZBadArgument;
    if (in->form.colorSpace != out->form.colorSpace || in->form.channels != 3 || out->form.channels != 3
        || in->width != out->width || in->rows != out->rows)
        return kPZBadArgument;
    if ((in->form.order == 3 || out->form.order == 3) && in->form.colorSpace != 1)
        return kPZBadArgument;
    if (out->form.order != 1 && out->form.order != 2)
        return kPZBadArgument;
    const std::uint64_t inElement = Zelt::elementOf(in->form.bits);
    const std::uint64_t outElement = Zelt::elementOf(out->form.bits);
    const std::uint32_t inMax = maximumOf(in->form.bits), outMax = maximumOf(out->form.bits);
    const bool ycc = in->form.order == 3;
    // Y, Cb, Cr converts only between 8-bit sides; other widths are refused.
    if (ycc && (inElement != 1 || outElement != 1))
        return kPZBadArgument;
    if (in->form.order != 1 && in->form.order != 2 && in->form.order != 3 && in->form.order != 4)
        return kPZBadArgument;
    const bool invert = in->form.order == 4;
    // The complement of order 4 is R, G, B, so it is swapped just for a B, G, R destination.
    // Orders 1 and 2 are swapped when the two sides differ: 1 to 2 swaps, 2 to 2 does not.
    const bool swap = invert ? out->form.order == 1 : in->form.order != out->form.order;
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    const std::uint64_t width = in->width;
    for (std::uint64_t r = 0; r < in->rows; ++r) {
        const std::uint8_t* a = src + r * in->rowBytes;
        std::uint8_t* b = dst + r * out->rowBytes;
        // Y, Cb, Cr comes first, as it has been limited to byte elements on both sides above; the
        // remaining branches are told apart by element size alone.
        if (ycc) {
            if (out->form.order == 2)
                TransformYCC8toRGB8(a, b, width, in->form.step, out->form.step);
            else
                TransformYCC8toBGR8(a, b, width, in->form.step, out->form.step);
        } else if (inElement == 1 && outElement == 1) {
            TransformSrc8toDst8(a, b, invert, swap, width, std::uint8_t(inMax), std::uint8_t(outMax), in->form.step,
                                out->form.step);
        } else if (inElement == 1) {
            TransformSrc8toDst16(a, reinterpret_cast<std::uint16_t*>(b), invert, swap, width, std::uint8_t(inMax),
                                 std::uint16_t(outMax), in->form.step, out->form.step);
        } else if (outElement == 2) {
            TransformSrc16toDst16(reinterpret_cast<const std::uint16_t*>(a), reinterpret_cast<std::uint16_t*>(b),
                                  invert, swap, width, std::uint16_t(inMax), std::uint16_t(outMax), in->form.step,
                                  out->form.step);
        } else {
            if (inMax == outMax)
                return kPZBadArgument;
            TransformSrc16toDst8(reinterpret_cast<const std::uint16_t*>(a), b, invert, swap, width,
                                 std::uint16_t(inMax), std::uint8_t(outMax), in->form.step, out->form.step);
        }
    }
    return kPZNoErr;
}
