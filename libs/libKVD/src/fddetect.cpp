// The detection proper: every pyramid layer is scanned with a 20 x 20 window
// on a coarse grid, the channels' LBP stages pick the positions worth a fine
// search, the rectangle stages score them, and the accepted windows are
// grouped and mapped back to the caller's image.

#include "fd_p.h"

#include <algorithm>

#define FD_SOURCE_UNIT "fddetect"

namespace {

constexpr int kEdgeSide = 18;       // min(pattern width, pattern height) - 2
constexpr int kEdgeMinimum = 60;

struct Hit {
    const FD_HidChannel* channel;
    int lbpSum;
};

struct LayerImages {
    FDImage* lbp1 = nullptr;
    FDImage* lbp2 = nullptr;
    FDImage* integral = nullptr;
    FDImage* edgeSum = nullptr;

    ~LayerImages()
    {
        fdImageRelease(&lbp1);
        fdImageRelease(&lbp2);
        fdImageRelease(&integral);
        fdImageRelease(&edgeSum);
    }
};

int edgeCount(const FDImage* edgeSum, int offset, int step)
{
    const auto* e = reinterpret_cast<const std::uint32_t*>(edgeSum->data) + offset;
    const int a = step + 1;
    const int b = (kEdgeSide + 1) * step + 1;
    return int(e[a] - e[a + kEdgeSide] - e[b] + e[b + kEdgeSide]);
}

// The LBP stage, inlined into the search loops where nearly all positions
// end: the first test comes after the fifth feature, so those five are summed
// without one. Same sums and answers as ifdLbpStage.
inline bool lbpStage(const FD_HidChannel* channel, int offset, int* sum)
{
    const FD_HidLbpFeature* f = channel->lbpFeatures;
    const std::uint8_t* bins = channel->lbpBinTable;
    const int n = channel->lbpCount;
    int s = 0;
    int k = 0;
    if (n >= 5) {
        s = f[0].weights[bins[f[0].pixel[offset]]] + f[1].weights[bins[f[1].pixel[offset]]]
            + f[2].weights[bins[f[2].pixel[offset]]] + f[3].weights[bins[f[3].pixel[offset]]]
            + f[4].weights[bins[f[4].pixel[offset]]];
        if (s < f[4].threshold) {
            *sum = s;
            return false;
        }
        k = 5;
    }
    for (; k < n; ++k) {
        s += f[k].weights[bins[f[k].pixel[offset]]];
        if ((k == 4 || k == 6 || k >= 9) && s < f[k].threshold) {
            *sum = s;
            return false;
        }
    }
    *sum = s;
    return true;
}

inline bool rectStages(const FD_HidChannel* channel, int offset, int* sum)
{
    int s = *sum;
    for (int k = 0; k < channel->rectCount; ++k) {
        const FD_HidRectFeature& f = channel->rectFeatures[k];
        std::uint32_t rect[6];
        for (int i = 0; i < 6; ++i) {
            const std::uint32_t* c = f.corner[i] + offset;
            const int w = i < 3 ? f.width1 : f.width2;
            const int hs = i < 3 ? f.heightStep1 : f.heightStep2;
            rect[i] = c[w + hs] + c[0] - c[w] - c[hs];
        }
        const int index = (rect[1] > rect[0]) + 2 * (rect[2] > rect[0]) + 4 * (rect[4] > rect[3])
            + 8 * (rect[5] > rect[3]);
        s += f.weights[index];
        if (s < f.threshold) {
            *sum = s;
            return false;
        }
    }
    *sum = s;
    return true;
}

// The windows of one coarse row still in the race for one channel: window
// offset, position in the row and running sum, compacted after every test.
struct RowRace {
    int* offset;
    int* slot;
    int* sum;
};

// Work arrays of one layer's search, from the detector's allocator.
struct RowWork {
    void* block = nullptr;
    int* candidateOffset = nullptr;
    int* candidateSlot = nullptr;
    int* hitCount = nullptr;
    RowRace race{};
    Hit* hits = nullptr;    // position-major, channelCount a position

    int allocate(int positions, int channels)
    {
        const std::size_t P = std::size_t(positions);
        const std::size_t ints = 6 * P;
        if (fdMalloc(&block, ints * sizeof(int) + P * std::size_t(channels) * sizeof(Hit)) != 0)
            return FD_ERR_MEMORY;
        int* i = static_cast<int*>(block);
        candidateOffset = i;
        candidateSlot = i + P;
        hitCount = i + 2 * P;
        race = {i + 3 * P, i + 4 * P, i + 5 * P};
        hits = reinterpret_cast<Hit*>(i + ints);
        return 0;
    }
    ~RowWork() { fdFree(&block); }
};

inline bool lbpTestAfter(int k) { return k == 4 || k == 6 || k >= 9; }

// Adds features k .. k + M - 1 for every window in the race and keeps those
// whose sum reaches the threshold of the last one (all of them when it is not
// a test). No branch depends on a sum: exits spread over many features, and
// a window-by-window early exit mispredicted on nearly every window.
template <int M>
int raceSegment(const FD_HidChannel* channel, int k, bool test, RowRace race, int alive)
{
    const FD_HidLbpFeature* f = channel->lbpFeatures + k;
    const std::uint8_t* bins = channel->lbpBinTable;
    const int threshold = f[M - 1].threshold;
    int kept = 0;
    for (int i = 0; i < alive; ++i) {
        const int p = race.offset[i];
        int s = race.sum[i];
        for (int j = 0; j < M; ++j)
            s += f[j].weights[bins[f[j].pixel[p]]];
        race.offset[kept] = p;
        race.slot[kept] = race.slot[i];
        race.sum[kept] = s;
        kept += test ? int(s >= threshold) : 1;
    }
    return kept;
}

// lbpStage for every window of the race at once; the windows left have
// passed, in their order, with their sums.
int lbpStageRace(const FD_HidChannel* channel, RowRace race, int alive)
{
    const int n = channel->lbpCount;
    int k = 0;
    if (n >= 10) {
        // Tests after features 4, 6 and 9, then after every one.
        alive = raceSegment<5>(channel, 0, true, race, alive);
        if (alive > 0)
            alive = raceSegment<2>(channel, 5, true, race, alive);
        if (alive > 0)
            alive = raceSegment<3>(channel, 7, true, race, alive);
        k = 10;
    }
    for (; k < n && alive > 0; ++k)
        alive = raceSegment<1>(channel, k, lbpTestAfter(k), race, alive);
    return alive;
}

// Scores the hits at one fine position; returns whether a channel passed.
bool scorePosition(const Hit* hits, int hitCount, int offset, bool coarse, FDFaceCandidate* best)
{
    const FD_HidChannel* winner = nullptr;
    int firstGroup = 0;
    int bestScore = -1;
    for (int h = 0; h < hitCount; ++h) {
        const FD_HidChannel* channel = hits[h].channel;
        // Hits come in group order: once a channel passed here, views of a
        // later group are not tried.
        if (winner && channel->group > firstGroup)
            break;
        int sum = hits[h].lbpSum;
        if (!coarse && !lbpStage(channel, offset, &sum))
            continue;
        if (!rectStages(channel, offset, &sum))
            continue;
        const int score = ifdNormalizeScore(channel, sum);
        if (!winner) {
            firstGroup = channel->group;
            winner = channel;
            bestScore = score;
        } else if (score > bestScore) {
            winner = channel;
            bestScore = score;
        }
    }
    if (!winner)
        return false;
    best->width = winner->windowWidth;
    best->height = winner->windowHeight;
    best->code = winner->code;
    best->angle = winner->angle;
    best->score = bestScore;
    return true;
}

} // namespace

extern "C" {

int ifdLbpStage(const FD_HidChannel* channel, int offset, int* sum)
{
    return lbpStage(channel, offset, sum) ? 1 : -1;
}

int ifdEvalRectStages(const FD_HidChannel* channel, int offset, int* sum)
{
    return rectStages(channel, offset, sum) ? 1 : -1;
}

int ifdNormalizeScore(const FD_HidChannel* channel, int s)
{
    const int n = channel->alarmThresholdCount;
    const std::int16_t* t = channel->alarmThresholds;
    if (n < 2)
        return 255;
    const int first = t[0];
    const int last = t[n - 1];
    if (s >= 2 * last - first || last - first <= 0)
        return 255;
    const int step = 524288 / (n - 1);
    for (int i = 0; i < n - 1; ++i) {
        if (t[i] <= s && s < t[i + 1]) {
            const long long v = ((long long)i * step + (long long)(s - t[i]) * step / (t[i + 1] - t[i])) / 4096;
            return int(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    if (s < first)
        return 0;
    const long long v = (long long)(s - last) * 127 / (last - first) + 128;
    return int(v < 0 ? 0 : v > 255 ? 255 : v);
}

int ifdCoarseToFineSearch(FD_HidClassifier* hid, int W, int H, FDArray* faces)
{
    const FDImage* integral = hid->integralImg;
    const int step = hid->lbpImg[0]->step;
    if (integral->step / 4 != step || hid->edgeSumImg->step / 4 != step || hid->lbpImg[1]->step != step
        || (hid->maskImg && hid->maskImg->step != step)) {
        FD_REPORT(FD_ERR_INTERNAL, "image steps differ.");
        return FD_ERR_INTERNAL;
    }
    const FD_Classifier* cf = hid->classifier;
    const int h = cf->wsLevel;
    const int K = 2 * h + 1;
    int winW = cf->patternWidth;
    int winH = cf->patternHeight;
    if (cf->omniDirection != 0)
        winW = winH = fdMax(winW, winH);
    const int marginX = cf->edgeLevel * W / 100;
    const int marginY = cf->edgeLevel * H / 100;
    const int xMax = W - winW - marginX;
    const int yMax = H - winH - marginY;
    const int rX = (xMax - marginX) % K;
    const int rY = (yMax - marginY) % K;
    const int xStart = rX <= 0 || rX > h ? marginX + h : marginX;
    const int yStart = rY <= 0 || rY > h ? marginY + h : marginY;

    if (xMax < xStart || yMax < yStart)
        return 0;
    // Each coarse row is raced channel by channel; the hits of a position
    // come out in channel order, as the fine search wants them.
    const int C = hid->channelCount;
    const int P = (xMax - xStart) / K + 1;
    RowWork work;
    if (work.allocate(P, C) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    for (int y = yStart; y <= yMax; y += K) {
        int candidates = 0;
        for (int i = 0; i < P; ++i) {
            const int p = y * step + xStart + i * K;
            work.hitCount[i] = 0;
            if (hid->maskImg && hid->maskImg->data[p] == 0)
                continue;
            if (edgeCount(hid->edgeSumImg, p, step) < kEdgeMinimum)
                continue;
            work.candidateOffset[candidates] = p;
            work.candidateSlot[candidates] = i;
            ++candidates;
        }
        if (candidates == 0)
            continue;
        for (int c = 0; c < C; ++c) {
            std::copy(work.candidateOffset, work.candidateOffset + candidates, work.race.offset);
            std::copy(work.candidateSlot, work.candidateSlot + candidates, work.race.slot);
            std::fill(work.race.sum, work.race.sum + candidates, 0);
            const int passed = lbpStageRace(&hid->channels[c], work.race, candidates);
            for (int r = 0; r < passed; ++r) {
                const int i = work.race.slot[r];
                work.hits[std::size_t(i) * C + work.hitCount[i]++] = {&hid->channels[c], work.race.sum[r]};
            }
        }
        for (int i = 0; i < P; ++i) {
            const int hitCount = work.hitCount[i];
            if (hitCount == 0)
                continue;
            const Hit* hits = work.hits + std::size_t(i) * C;
            const int x = xStart + i * K;
            // The fine search around this coarse position.
            for (int fy = fdMax(0, y - h); fy <= fdMin(y + h, yMax); ++fy) {
                for (int fx = fdMax(0, x - h); fx <= fdMin(x + h, xMax); ++fx) {
                    FDFaceCandidate candidate{fx, fy, 0, 0, 0, 0, 0};
                    if (!scorePosition(hits, hitCount, fy * step + fx, fx == x && fy == y, &candidate))
                        continue;
                    if (FDArray_Append(faces, &candidate) != 0) {
                        fdError(FD_ERR_MEMORY, "ifdFineSearchInWindow", kFdInner, FD_SOURCE_UNIT, __LINE__);
                        FD_REPORT(FD_ERR_MEMORY, kFdInner);
                        return FD_ERR_MEMORY;
                    }
                }
            }
        }
    }
    return 0;
}

int fdDetectMultiScale(const FDImagePyramid* pyramid, const FD_SEARCHAREAS* areas, FD_HidClassifier* hid,
    FDArray* faces)
{
    (void)areas;    // areas restrict nothing in this scan
    for (int layer = 0; layer < pyramid->count; ++layer) {
        if (int result = EXCLUSIVE_USE_KVDAPP::fdDetectOneScale(pyramid, layer, nullptr, hid, faces); result != 0) {
            FD_REPORT(result, kFdInner);
            return result;
        }
    }
    return 0;
}

void fdNormalizeFaceArray(FDArray* faces, const FDImage* work, const FD_IMAGEINFO* image)
{
    const long long sx = (long long)image->width * 4096 / work->width;
    const long long sy = (long long)image->height * 4096 / work->height;
    auto clamp = [](long long v, int high) { return int(v < 0 ? 0 : v > high ? high : v); };
    for (int i = 0; i < FDArray_GetCount(faces); ++i) {
        auto* f = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, i));
        const int x0 = clamp(f->x * sx / 4096, image->width - 1);
        const int x1 = clamp((f->x + f->width - 1LL) * sx / 4096, image->width - 1);
        const int y0 = clamp(f->y * sy / 4096, image->height - 1);
        const int y1 = clamp((f->y + f->height - 1LL) * sy / 4096, image->height - 1);
        f->x = x0;
        f->y = y0;
        f->width = x1 - x0 + 1;
        f->height = y1 - y0 + 1;
    }
}

int ifdDetectPipeline(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces, int extended)
{
    FD_Classifier* cf = nullptr;
    FD_HidClassifier* hid = nullptr;
    FDImage* work = nullptr;
    FDImagePyramid* pyramid = nullptr;
    FD_SEARCHAREAS* areas = nullptr;
    int result = fdClassifierCreate(&cf, option->faceType, option->falseAlarmLevel, option->omniDirection,
        option->wsLevel, option->edgeLevel);
    if (result == 0)
        result = fdHidClassifierCreate(&hid, cf);
    if (result == 0)
        result = fdGetInternalImage(&work, image, option);
    if (result == 0 && extended) {
        ifdPreProcess(work, option);
        result = fdSearchAreaCreateFrom(&areas, option);
        if (result == 0)
            fdSearchAreaNormalize(areas, work, image);
    }
    if (result == 0) {
        const int minW = fdMax(option->minFaceWidth, fdGetPatternWidth());
        const int minH = fdGetPatternHeight() * minW / fdGetPatternWidth();
        result = fdImagePyramidCreate(&pyramid, work, option->scaleFactor ? 4871 : 5160, fdSize(minW, minH));
    }
    if (result == 0)
        result = fdDetectMultiScale(pyramid, areas, hid, faces);
    if (result == 0)
        result = fdGroupFace(faces);
    if (result == 0)
        fdNormalizeFaceArray(faces, work, image);
    fdSearchAreaRelease(&areas);
    fdImagePyramidRelease(&pyramid);
    fdImageRelease(&work);
    fdHidClassifierRelease(&hid);
    fdClassifierRelease(&cf);
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

int fdDetectFace(const FD_IMAGEINFO* image, const FD_OPTION* option, FDArray* faces)
{
    return ifdDetectPipeline(image, option, faces, 0);
}

} // extern "C"

namespace EXCLUSIVE_USE_KVDAPP {

int fdDetectOneScale(const FDImagePyramid* pyramid, int layer, const FD_SEARCHAREAS* areas, FD_HidClassifier* hid,
    FDArray* faces)
{
    (void)areas;
    if (!pyramid || layer < 0 || layer >= pyramid->count || !hid || !faces) {
        FD_REPORT(FD_ERR_INTERNAL, "invalid argument.");
        return FD_ERR_INTERNAL;
    }
    const FDImage* image = pyramid->layers[layer];
    const int W = image->width;
    const int H = image->height;
    const int before = FDArray_GetCount(faces);
    LayerImages images;
    int result = fdImageCreate(&images.lbp1, H + 1, W + 1, FD_IMAGE_TYPE_UCHAR);
    if (result == 0)
        result = fdImageCreate(&images.lbp2, H + 1, W + 1, FD_IMAGE_TYPE_UCHAR);
    if (result == 0)
        result = fdImageCreate(&images.integral, H + 1, W + 1, FD_IMAGE_TYPE_INT);
    if (result == 0)
        result = fdImageCreate(&images.edgeSum, H + 1, W + 1, FD_IMAGE_TYPE_INT);
    if (result == 0)
        result = fdImageLBP(image, images.lbp1, 1);
    if (result == 0)
        result = fdImageLBP(image, images.lbp2, 2);
    if (result == 0)
        result = fdImageIntegral(image, images.integral);
    if (result == 0)
        result = fdImageEdgeIntegral(image, images.edgeSum);
    if (result == 0)
        result = fdHidClassifierSetImages(hid, nullptr, images.edgeSum, images.lbp1, images.lbp2, images.integral);
    if (result == 0)
        result = ifdCoarseToFineSearch(hid, W, H, faces);
    if (result == 0) {
        const long long f = (long long)pyramid->layers[0]->width * 4096 / W;
        for (int i = before; i < FDArray_GetCount(faces); ++i) {
            auto* c = static_cast<FDFaceCandidate*>(FDArray_GetAt(faces, i));
            c->x = int(c->x * f / 4096);
            c->y = int(c->y * f / 4096);
            c->width = int(c->width * f / 4096);
            c->height = int(c->height * f / 4096);
        }
    }
    // The bound pointers must not outlive this layer's images.
    hid->maskImg = hid->edgeSumImg = hid->integralImg = nullptr;
    hid->lbpImg[0] = hid->lbpImg[1] = nullptr;
    if (result != 0)
        FD_REPORT(result, kFdInner);
    return result;
}

} // namespace EXCLUSIVE_USE_KVDAPP
