// The per-call classifier: stock channels chosen by face type, mirrored and
// rotated copies, final thresholds and channel order; and its evaluation form,
// whose features are bound to one pyramid layer's feature images.

#include "fd_p.h"

#include <cstring>
#include <utility>

// Turns the shared stock channels into what the window search reads, in two steps.
// fdClassifierCreate picks channels by face type, adds mirrored clones, sets the final thresholds,
// appends turned copies and sorts the lot. fdHidClassifierCreate lays out the same channels, index
// by index, in one block, and fdHidClassifierSetImages then points their features at a layer's
// images, which must happen before a search. The evaluation form keeps pointers into its
// classifier, so the classifier must outlive it.
#define FD_SOURCE_UNIT "fdclassifier"

extern "C" {

// Uniform-LBP bins by code (bit k = neighbour k, top-left first, clockwise),
// for the upright window and for windows turned 90, 180 and 270 degrees; and
// the bin of each bin's horizontally mirrored pattern.
std::uint8_t g_uniformLbpTable0[256] = {
    1, 2, 3, 4, 5, 0, 6, 7, 8, 0, 0, 0, 9, 0, 10, 11,
    12, 0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, 14, 0, 15, 16,
    17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    18, 0, 0, 0, 0, 0, 0, 0, 19, 0, 0, 0, 20, 0, 21, 22,
    23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    25, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 27, 0, 28, 29,
    30, 31, 0, 32, 0, 0, 0, 33, 0, 0, 0, 0, 0, 0, 0, 34,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 35,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 36,
    37, 38, 0, 39, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 41,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42,
    43, 44, 0, 45, 0, 0, 0, 46, 0, 0, 0, 0, 0, 0, 0, 47,
    48, 49, 0, 50, 0, 0, 0, 51, 52, 53, 0, 54, 55, 56, 57, 58,
};

std::uint8_t g_uniformLbpTable90[256] = {
    1, 23, 30, 37, 2, 0, 31, 38, 3, 0, 0, 0, 4, 0, 32, 39,
    5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 7, 0, 33, 40,
    8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    9, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 11, 0, 34, 41,
    12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    14, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 16, 0, 35, 42,
    17, 24, 0, 43, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0, 45,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 46,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 47,
    18, 25, 0, 48, 0, 0, 0, 49, 0, 0, 0, 0, 0, 0, 0, 50,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 51,
    19, 26, 0, 52, 0, 0, 0, 53, 0, 0, 0, 0, 0, 0, 0, 54,
    20, 27, 0, 55, 0, 0, 0, 56, 21, 28, 0, 57, 22, 29, 36, 58,
};

std::uint8_t g_uniformLbpTable180[256] = {
    1, 12, 17, 18, 23, 0, 24, 25, 30, 0, 0, 0, 37, 0, 43, 48,
    2, 0, 0, 0, 0, 0, 0, 0, 31, 0, 0, 0, 38, 0, 44, 49,
    3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    4, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 39, 0, 45, 50,
    5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    7, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 0, 40, 0, 46, 51,
    8, 13, 0, 19, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 52,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 53,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 54,
    9, 14, 0, 20, 0, 0, 0, 27, 0, 0, 0, 0, 0, 0, 0, 55,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 56,
    10, 15, 0, 21, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 57,
    11, 16, 0, 22, 0, 0, 0, 29, 34, 35, 0, 36, 41, 42, 47, 58,
};

std::uint8_t g_uniformLbpTable270[256] = {
    1, 5, 8, 9, 12, 0, 13, 14, 17, 0, 0, 0, 18, 0, 19, 20,
    23, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 25, 0, 26, 27,
    30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    37, 0, 0, 0, 0, 0, 0, 0, 43, 0, 0, 0, 48, 0, 52, 55,
    2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    38, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 49, 0, 53, 56,
    3, 6, 0, 10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 21,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 57,
    4, 7, 0, 11, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 22,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 29,
    32, 33, 0, 34, 0, 0, 0, 35, 0, 0, 0, 0, 0, 0, 0, 36,
    39, 40, 0, 41, 0, 0, 0, 42, 45, 46, 0, 47, 50, 51, 54, 58,
};

std::uint8_t g_uniformLbpMirror[59] = {
    0, 1, 5, 3, 6, 2, 4, 7, 30, 31, 32, 33, 23, 37, 38, 39,
    40, 17, 24, 43, 44, 45, 46, 12, 18, 25, 48, 49, 50, 51, 8, 9,
    10, 11, 34, 41, 47, 13, 14, 15, 16, 35, 42, 19, 20, 21, 22, 36,
    26, 27, 28, 29, 52, 55, 57, 53, 56, 54, 58,
};

int fdGetPatternWidth(void) { return 20; }
int fdGetPatternHeight(void) { return 20; }
int fdGetLastThrNum(void) { return 11; }

} // extern "C"

namespace {

constexpr int kPattern = 20;

// Sorts by group first and by the size of the angle within a group: group 1 at -90 degrees gives
// 450. Groups stay apart only while angles are below 360 either way, as group 1 at 360 would tie
// with group 2 at 0.
int channelKey(const void* channel)
{
    const auto* c = static_cast<const FD_Channel*>(channel);
    return c->group * 360 + fdAbs(c->angle);
}

int compareChannels(const void* a, const void* b)
{
    return channelKey(a) - channelKey(b);
}

// Side of the square an LBP feature covers. Mirroring and turning need it, because a feature is
// stored by its top-left corner and another corner takes that place afterwards.
int blockSide(int radiusIndex)
{
    return radiusIndex == 0 ? 3 : 5;
}

// Points a channel's features at one layer's images, for the window at the
// origin turned by Rotation. Differences are taken modulo 256, as the packed
// coordinates are bytes.
template <int Rotation>
void bindTurnedFeatures(FD_HidChannel& channel, const FD_Channel& source, const FDImage* const* lbp,
    const std::uint32_t* integral, const int* rowOff, int W, int H)
{
    // Also keeps the row index inside the 256 entries of rowOff: a difference of -1 becomes 255.
    auto b = [](int v) { return v & 0xff; };
    // The turned position of a w x h block at (x, y).
    auto turn = [&](int x, int y, int w, int h) {
        // The turns are clockwise. With a 20 x 20 pattern, a 3 x 3 block at (2, 4) moves to (13,
        // 2) for 90 degrees, to (15, 13) for 180 and to (4, 15) for 270.
        if constexpr (Rotation == 90)
            return std::pair<int, int>(b(H - h - y), x);
        else if constexpr (Rotation == 180)
            return std::pair<int, int>(b(W - w - x), b(H - h - y));
        else if constexpr (Rotation == 270)
            return std::pair<int, int>(y, b(W - w - x));
        else
            return std::pair<int, int>(x, y);
    };
    for (int k = 0; k < channel.lbpCount; ++k) {
        const FD_LbpFeature& f = source.lbpFeatures[k];
        const int s = blockSide(f.radiusIndex);
        const std::pair<int, int> at = turn(f.x, f.y, s, s);
        // The address is for the window at the origin. The search adds y * step + x to reach any
        // other window, so one binding serves the whole layer.
        channel.lbpFeatures[k].pixel = lbp[f.radiusIndex ? 1 : 0]->data + rowOff[at.second] + at.first;
    }
    for (int k = 0; k < channel.rectCount; ++k) {
        const FD_RectFeature& f = source.rectFeatures[k];
        FD_HidRectFeature& bound = channel.rectFeatures[k];
        for (int r = 0; r < 6; ++r) {
            // Rectangles 0 to 2 share the first width and height, 3 to 5 the second. Each keeps
            // its index through the turn, so the comparisons between them, and the weights these
            // select, need no reordering.
            const std::pair<int, int> at = turn(f.x[r], f.y[r], f.size[r < 3 ? 0 : 2], f.size[r < 3 ? 1 : 3]);
            // The integral image has 32-bit entries and as many per row as the LBP images have
            // bytes, so the same rowOff counts entries here and bytes above.
            bound.corner[r] = integral + rowOff[at.second] + at.first;
        }
        // A quarter turn swaps width and height: a 4 x 6 rectangle turned by 90 degrees gets width
        // 6 and a height step of 4 rows. Heights are stored as row offsets so that the search can
        // add them to a corner directly.
        const bool upright = Rotation == 0 || Rotation == 180;
        bound.width1 = f.size[upright ? 0 : 1];
        bound.heightStep1 = rowOff[f.size[upright ? 1 : 0]];
        bound.width2 = f.size[upright ? 2 : 3];
        bound.heightStep2 = rowOff[f.size[upright ? 3 : 2]];
    }
}

} // namespace

extern "C" {

// Builds the horizontally mirrored twin of a channel with feature arrays of its own. On failure
// the copy has no arrays and owns nothing, but its counts are still those of the source, so the
// caller must not count it as a channel.
int ifdChannelClone(FD_Channel* dst, const FD_Channel* src)
{
    *dst = *src;
    dst->code = src->code == 2 ? 4 : src->code == 8 ? 16 : src->code;
    dst->angle = -src->angle;
    dst->lbpFeatures = nullptr;
    dst->rectFeatures = nullptr;
    dst->owned = 1;
    void* block = nullptr;
    const std::size_t lbpBytes = sizeof(FD_LbpFeature) * std::size_t(src->lbpCount);
    const std::size_t rectBytes = sizeof(FD_RectFeature) * std::size_t(src->rectCount);
    // Both arrays share one block that starts at lbpFeatures, so fdClassifierRelease frees them
    // together through that pointer alone.
    if (fdMalloc(&block, lbpBytes + rectBytes) != 0) {
        dst->owned = 0;
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    dst->lbpFeatures = static_cast<FD_LbpFeature*>(block);
    dst->rectFeatures = reinterpret_cast<FD_RectFeature*>(static_cast<std::uint8_t*>(block) + lbpBytes);
    for (int i = 0; i < src->lbpCount; ++i) {
        const FD_LbpFeature& from = src->lbpFeatures[i];
        FD_LbpFeature& to = dst->lbpFeatures[i];
        to = from;
        // The right edge becomes the left one: a 3-wide block at x = 2 goes to 20 - 3 - 2 = 15.
        // The row is unchanged.
        to.x = std::uint8_t(kPattern - blockSide(from.radiusIndex) - from.x);
        // Each weight moves to the bin of the mirrored pattern, so the clone scores a mirrored
        // window as the source scores the plain one.
        for (int k = 0; k < 59; ++k)
            to.weights[g_uniformLbpMirror[k]] = from.weights[k];
    }
    for (int i = 0; i < src->rectCount; ++i) {
        const FD_RectFeature& from = src->rectFeatures[i];
        FD_RectFeature& to = dst->rectFeatures[i];
        to = from;
        // The same flip with the width of the rectangle's own triple: width 6 at x = 3 goes to 11.
        // Sizes, rows and weights stay as copied.
        for (int k = 0; k < 6; ++k)
            to.x[k] = std::uint8_t(kPattern - from.size[k < 3 ? 0 : 2] - from.x[k]);
    }
    return 0;
}

// Appends the mirrored channels the face type asks for. It walks the stock rather than the
// channels already chosen, so face type 4 alone still gets its clones although the code 2 sources
// are not in the classifier.
int ifdSetupUprightChannels(FD_Classifier* cf, int faceType)
{
    int stockCount = 0;
    const FD_Channel* stock = fdGetStockChannels(&stockCount);
    for (int i = 0; i < stockCount; ++i) {
        const bool mirrorHalf = stock[i].code == 2 && (faceType & 4);
        const bool mirrorProfile = stock[i].code == 8 && (faceType & 16);
        if (!mirrorHalf && !mirrorProfile)
            continue;
        if (cf->channelCount >= FD_MAX_CHANNELS) {
            FD_REPORT(FD_ERR_INTERNAL, "too many channels.");
            return FD_ERR_INTERNAL;
        }
        if (ifdChannelClone(&cf->channels[cf->channelCount], &stock[i]) != 0) {
            FD_REPORT(FD_ERR_MEMORY, kFdInner);
            return FD_ERR_MEMORY;
        }
        // Counted only once the clone is complete, so a release after a failure never meets a
        // half-made channel.
        ++cf->channelCount;
    }
    return 0;
}

// On a failure after the first allocation, *out still holds the partly built classifier, and
// fdClassifierRelease frees it with the clones made so far.
int fdClassifierCreate(FD_Classifier** out, int faceType, int falseAlarmLevel, int omniDirection, int wsLevel,
    int edgeLevel)
{
    if (fdMalloc(reinterpret_cast<void**>(out), sizeof(FD_Classifier)) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    FD_Classifier* cf = *out;
    cf->omniDirection = omniDirection;
    cf->wsLevel = wsLevel;
    cf->edgeLevel = edgeLevel;
    cf->patternWidth = kPattern;
    cf->patternHeight = kPattern;
    cf->channelCount = 0;

    int stockCount = 0;
    FD_Channel* stock = fdGetStockChannels(&stockCount);
    for (int i = 0; i < stockCount; ++i) {
        // These records are shallow copies that point at the stock feature arrays. Clearing owned
        // keeps the release from freeing them.
        if (stock[i].code & faceType) {
            cf->channels[cf->channelCount] = stock[i];
            cf->channels[cf->channelCount].owned = 0;
            ++cf->channelCount;
        }
    }
    // The clones copy the feature arrays, so they must exist before the thresholds are written
    // below: each clone then gets the chosen value in its own last feature.
    if (int result = ifdSetupUprightChannels(cf, faceType); result != 0) {
        FD_REPORT(result, kFdInner);
        return result;
    }

    // The chosen final threshold goes into the last rectangle feature. Channels
    // sharing the stock arrays write into the stock data itself, so the
    // setting stays in force until the next classifier is built.
    for (int i = 0; i < cf->channelCount; ++i) {
        // The last rectangle feature is the last test a window meets, so this value decides final
        // acceptance while the earlier stages stay the same. A level outside the channel's list,
        // such as -1, writes nothing.
        FD_Channel& channel = cf->channels[i];
        if (channel.rectCount > 0 && falseAlarmLevel >= 0 && falseAlarmLevel < channel.alarmThresholdCount)
            channel.rectFeatures[channel.rectCount - 1].threshold = channel.alarmThresholds[falseAlarmLevel];
    }

    // Taken before the loop appends anything, so that turned copies are not turned again. With
    // omniDirection 1, 5 upright channels end as 20; with 2, as 15.
    const int uprightCount = cf->channelCount;
    const int copies = omniDirection == 1 ? 3 : omniDirection == 2 ? 2 : 0;
    const int rotations1[3] = {90, 180, 270};
    const int rotations2[2] = {90, 270};
    const int* rotations = omniDirection == 1 ? rotations1 : rotations2;
    for (int i = 0; i < uprightCount; ++i) {
        for (int r = 0; r < copies; ++r) {
            if (cf->channelCount >= FD_MAX_CHANNELS) {
                FD_REPORT(FD_ERR_INTERNAL, "too many channels.");
                return FD_ERR_INTERNAL;
            }
            // The copy shares its source's feature arrays, which stay in upright coordinates; the
            // turn is applied later, when the evaluation form is built and bound.
            FD_Channel copy = cf->channels[i];
            copy.rotation = rotations[r];
            // Adds the turn to the channel's own tilt: -30 becomes 60, 150 and 240 for the three
            // turns.
            copy.angle += rotations[r];
            // The source may be a mirrored clone that owns its block. If the copy kept the flag,
            // the release would free that block twice.
            copy.owned = 0;
            cf->channels[cf->channelCount++] = copy;
        }
    }
    // The fine search stops at the first channel of a later group once one has passed, so it needs
    // the channels in group order. Sorting must be finished before the evaluation form is made,
    // because the two are matched by index.
    fdBubbleSort(cf->channels, cf->channelCount, int(sizeof(FD_Channel)), compareChannels);
    return 0;
}

// Frees the clones' blocks, then the record, and nulls the caller's pointer. Evaluation forms
// built from this classifier must no longer be used afterwards.
void fdClassifierRelease(FD_Classifier** cf)
{
    if (!cf || !*cf)
        return;
    for (int i = 0; i < (*cf)->channelCount; ++i) {
        FD_Channel& channel = (*cf)->channels[i];
        if (channel.owned) {
            void* block = channel.lbpFeatures;
            fdFree(&block);
            channel.lbpFeatures = nullptr;
            channel.rectFeatures = nullptr;
            channel.owned = 0;
        }
    }
    fdFree(reinterpret_cast<void**>(cf));
}

// Must add up exactly what fdHidClassifierCreate lays out behind the header. fdHidClassifierClone
// computes the size again from the classifier, so the channel and feature counts must not change
// while evaluation forms exist.
static std::size_t hidBlockSize(const FD_Classifier* cf)
{
    std::size_t size = sizeof(FD_HidClassifier);
    for (int i = 0; i < cf->channelCount; ++i)
        size += (sizeof(FD_HidLbpFeature) + FD_UPRIGHT_WEIGHT_STRIDE) * std::size_t(cf->channels[i].lbpCount)
            + sizeof(FD_HidRectFeature) * std::size_t(cf->channels[i].rectCount);
    return size;
}

// Leaves the image and feature addresses null, as fdMalloc zeroed them, until
// fdHidClassifierSetImages fills them in.
int fdHidClassifierCreate(FD_HidClassifier** out, const FD_Classifier* cf)
{
    if (!out || !cf) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    if (fdMalloc(reinterpret_cast<void**>(out), hidBlockSize(cf)) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    FD_HidClassifier* hid = *out;
    hid->channelCount = cf->channelCount;
    hid->classifier = cf;
    // The cursor walks the block behind the header. For each channel come its LBP features, its
    // rectangle features and then one weight table per LBP feature.
    auto* cursor = reinterpret_cast<std::uint8_t*>(hid) + sizeof(FD_HidClassifier);
    for (int i = 0; i < cf->channelCount; ++i) {
        const FD_Channel& from = cf->channels[i];
        FD_HidChannel& to = hid->channels[i];
        to.rotation = from.rotation;
        to.code = from.code;
        to.angle = from.angle;
        to.lbpCount = from.lbpCount;
        to.rectCount = from.rectCount;
        to.alarmThresholds = from.alarmThresholds;
        to.alarmThresholdCount = from.alarmThresholdCount;
        to.group = from.group;
        // A quarter turn swaps the window's sides. Both are 20 at present, so this matters only if
        // the pattern stops being square.
        const bool upright = from.rotation == 0 || from.rotation == 180;
        to.windowWidth = upright ? cf->patternWidth : cf->patternHeight;
        to.windowHeight = upright ? cf->patternHeight : cf->patternWidth;
        to.lbpBinTable = from.rotation == 0 ? g_uniformLbpTable0
            : from.rotation == 90           ? g_uniformLbpTable90
            : from.rotation == 180          ? g_uniformLbpTable180
                                            : g_uniformLbpTable270;
        to.lbpFeatures = reinterpret_cast<FD_HidLbpFeature*>(cursor);
        cursor += sizeof(FD_HidLbpFeature) * std::size_t(from.lbpCount);
        to.rectFeatures = reinterpret_cast<FD_HidRectFeature*>(cursor);
        cursor += sizeof(FD_HidRectFeature) * std::size_t(from.rectCount);
        // A turn permutes the uniform patterns, so the turned table's bin is
        // a fixed permutation of the upright one's: bin(code) = turn[upright(code)].
        std::uint8_t turn[59] = {};
        for (int code = 0; code < 256; ++code)
            turn[g_uniformLbpTable0[code]] = to.lbpBinTable[code];
        // Reordering the weights once here lets the search look codes up in the upright table
        // alone and share that one image of bins among the channels of every rotation.
        for (int k = 0; k < from.lbpCount; ++k) {
            const std::int8_t* weights = from.lbpFeatures[k].weights;
            auto* upright = reinterpret_cast<std::int8_t*>(cursor);
            // The search steps from one feature's weights to the next by this stride, so a
            // channel's tables must lie back to back. The vector path loads 64 bytes per table,
            // more than the 59 weights; the bytes after them stay zero.
            cursor += FD_UPRIGHT_WEIGHT_STRIDE;
            for (int b = 0; b < 59; ++b)
                upright[b] = weights[turn[b]];
            // Points into the classifier's own feature data, while the reordered table lies in
            // this block. The two are for the plain window test and the many-window search.
            to.lbpFeatures[k].weights = weights;
            to.lbpFeatures[k].uprightWeights = upright;
            to.lbpFeatures[k].threshold = from.lbpFeatures[k].threshold;
        }
        for (int k = 0; k < from.rectCount; ++k) {
            to.rectFeatures[k].weights = from.rectFeatures[k].weights;
            // Thresholds are copied, so a later fdClassifierCreate that writes another level into
            // the stock arrays does not change this form.
            to.rectFeatures[k].threshold = from.rectFeatures[k].threshold;
        }
    }
    return 0;
}

// Features and weight tables lie in the same block as the header, so one call frees them all. The
// classifier is left alone.
void fdHidClassifierRelease(FD_HidClassifier** hid)
{
    fdFree(reinterpret_cast<void**>(hid));
}

// Gives an independent evaluation form over the same classifier. It starts with the source's image
// bindings, and fdHidClassifierSetImages can then point it elsewhere without touching the source.
int fdHidClassifierClone(const FD_HidClassifier* src, FD_HidClassifier** out)
{
    if (!src || !src->classifier || !out) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    const std::size_t size = hidBlockSize(src->classifier);
    if (fdMalloc(reinterpret_cast<void**>(out), size) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    std::memcpy(*out, src, size);
    const auto* from = reinterpret_cast<const std::uint8_t*>(src);
    auto* to = reinterpret_cast<std::uint8_t*>(*out);
    for (int i = 0; i < src->channelCount; ++i) {
        FD_HidChannel& channel = (*out)->channels[i];
        // After the byte copy these pointers still lead into the source block. Each is moved to
        // the same distance from the new start: an array 1000 bytes into the source is found 1000
        // bytes into the copy. Pointers into the classifier or the images need no change.
        channel.lbpFeatures = reinterpret_cast<FD_HidLbpFeature*>(
            to + (reinterpret_cast<const std::uint8_t*>(src->channels[i].lbpFeatures) - from));
        channel.rectFeatures = reinterpret_cast<FD_HidRectFeature*>(
            to + (reinterpret_cast<const std::uint8_t*>(src->channels[i].rectFeatures) - from));
        for (int k = 0; k < channel.lbpCount; ++k)
            channel.lbpFeatures[k].uprightWeights = reinterpret_cast<const std::int8_t*>(
                to + (reinterpret_cast<const std::uint8_t*>(src->channels[i].lbpFeatures[k].uprightWeights) - from));
    }
    return 0;
}

// Binds every feature to one pyramid layer; call it again for each layer. Only the mask may be
// null, and the images must stay alive while the form is searched, since just their addresses are
// kept.
int fdHidClassifierSetImages(FD_HidClassifier* hid, const FDImage* mask, const FDImage* edgeSum, const FDImage* lbp1,
    const FDImage* lbp2, const FDImage* integral)
{
    if (!hid || !hid->classifier || !edgeSum || !lbp1 || !lbp2 || !integral) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    const int imgStep = lbp1->step;
    // One offset has to reach the same pixel in every image. The sums are 32-bit, so their byte
    // step is divided by 4: an LBP step of 640 needs an integral step of 2560.
    if (integral->step / 4 != imgStep || lbp2->step != imgStep || edgeSum->step / 4 != imgStep
        || (mask && mask->step != imgStep)) {
        FD_REPORT(FD_ERR_INTERNAL, "image steps differ.");
        return FD_ERR_INTERNAL;
    }
    hid->maskImg = mask;
    hid->edgeSumImg = edgeSum;
    hid->lbpImg[0] = lbp1;
    hid->lbpImg[1] = lbp2;
    hid->integralImg = integral;

    const int W = hid->classifier->patternWidth;
    const int H = hid->classifier->patternHeight;
    // Packed coordinates and sizes are bytes: every row offset is one of 256.
    int rowOff[256];
    for (int k = 0; k < 256; ++k)
        rowOff[k] = k * imgStep;
    const auto* integralData = reinterpret_cast<const std::uint32_t*>(integral->data);
    for (int i = 0; i < hid->channelCount; ++i) {
        FD_HidChannel& channel = hid->channels[i];
        // Relies on both forms listing the channels in the same order. The upright coordinates are
        // read from here on every call, so binding a new layer does not build on the previous one.
        const FD_Channel& source = hid->classifier->channels[i];
        switch (channel.rotation) {
        case 0: bindTurnedFeatures<0>(channel, source, hid->lbpImg, integralData, rowOff, W, H); break;
        case 90: bindTurnedFeatures<90>(channel, source, hid->lbpImg, integralData, rowOff, W, H); break;
        case 180: bindTurnedFeatures<180>(channel, source, hid->lbpImg, integralData, rowOff, W, H); break;
        default: bindTurnedFeatures<270>(channel, source, hid->lbpImg, integralData, rowOff, W, H); break;
        }
    }
    return 0;
}

} // extern "C"

// Hands out the shared array itself, not a copy, so whatever is written through the pointer is
// seen by later callers. The count may be null if it is not wanted.
extern "C" FD_Channel* fdGetStockChannels(int* count)
{
    if (count)
        *count = 15;
    return g_fdStockChannels;
}
