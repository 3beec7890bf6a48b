#include "CIBSceneAnalysis.h"

#include "CIBException.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "IBGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kWorkEntries = 9904;

struct PassTable {
    std::int32_t outputType;
    std::int32_t inputColorType;
    std::int32_t outputColorType;
    std::int32_t channels;
    std::int32_t offsets[7];
    std::int32_t sizes[7];
    std::int32_t starts[7];
};

// RGB; YCbCr; YCbCr with chroma and hue (Y, Cr, Cb, chroma, hue, per-Y Cr and Cb sums).
constexpr PassTable kPasses[3] = {
    { 0, 1, 1, 3, { 0, 0, 0 }, { 256, 256, 256 }, { 0, 256, 512 } },
    { 1, 2, 2, 3, { 0, 128, 128 }, { 256, 256, 256 }, { 0, 256, 512 } },
    { 1, 2, 8, 7, { 0, 256, 256, 0, 0, 0, 0 }, { 256, 512, 512, 324, 360, 256, 256 },
        { 0, 256, 768, 1280, 1604, 1964, 2220 } },
};

_IICS_PLANEINFO planeOf(const CIBLayoutRGB8& image)
{
    _IICS_PLANEINFO plane;
    plane.width = image.GetWidth();
    plane.height = image.GetHeight();
    plane.rowBytes = image.GetStride();
    plane.pixels = static_cast<const std::uint8_t*>(image.GetImagePtr());
    return plane;
}

void storeChannel(_ANALYSIS_CHANNEL& out, const HST_REQUEST& request, int channel, int offset)
{
    out.maxValue = std::int16_t(request.maxLevel[channel] - offset);
    out.minValue = std::int16_t(request.minLevel[channel] - offset);
    out.meanValue = std::int16_t(request.mean[channel] - offset);
    out.variance = request.variance[channel];
}

inline int channelValue(int v, int offset)
{
    return (127 + (v + offset) * 100) / 255;
}

// A double cut to an int as x86-64's conversion cuts it: a value out of
// range becomes INT_MIN, as the results have always had it, instead of
// being undefined.
int truncatedInt(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace

void HST_CalHistogram(HST_REQUEST* request)
{
    if (!request || !request->histogram)
        throw CIBException(CIBException::kArgument);
    const long long n = request->pixels;
    for (int c = 0; c < request->channels; ++c) {
        const std::int32_t* h = request->histogram + request->starts[c];
        const int bins = request->sizes[c];
        int hi = 0, lo = 0;
        bool any = false;
        long long sum = 0;
        for (int i = 0; i < bins; ++i) {
            if (h[i] >= 1) {
                if (!any)
                    lo = i;
                hi = i;
                any = true;
            }
            sum += (long long)h[i] * i;
        }
        request->maxLevel[c] = hi;
        request->minLevel[c] = lo;
        const long long mean = (n > 0 && sum != 0) ? sum / n : 0;
        request->mean[c] = int(mean);
        double squares = 0;
        for (int i = 0; i < bins; ++i)
            squares += double(h[i]) * double(i - mean) * double(i - mean);
        request->variance[c] = n > 0 ? truncatedInt(squares / double(n)) : 0;
    }
    request->highlight = request->highlightCb = request->highlightCr = 0;
    request->shadow = request->shadowCb = request->shadowCr = 0;
    if (request->outputColorType != 2)
        return;
    const std::int32_t* y = request->histogram + request->starts[0];
    long long below = 0;
    for (int i = 0; i < 255; ++i)
        below += y[i];
    for (int level = 255; level >= 0; --level) {
        if (double(below) <= 0.995 * double(n)) {
            request->highlight = level;
            break;
        }
        if (level > 0)
            below -= y[level - 1];
    }
    long long cumulative = 0;
    request->shadow = 0;
    for (int level = 0; level < 256; ++level) {
        cumulative += y[level];
        if (double(cumulative) >= 0.005 * double(n)) {
            request->shadow = level;
            break;
        }
    }
    auto meanAt
        = [&](const std::int32_t* sums, int level) { return (sums && y[level] > 0) ? sums[level] / y[level] : 0; };
    request->highlightCb = meanAt(request->cbSums, request->highlight);
    request->highlightCr = meanAt(request->crSums, request->highlight);
    request->shadowCb = meanAt(request->cbSums, request->shadow);
    request->shadowCr = meanAt(request->crSums, request->shadow);
}

namespace {

// What HST_CalHistogram finds in a histogram of these pixels, from their
// sums: the variance's sum of squared differences from the cut mean is
// sum(v^2) - 2 mean sum(v) + mean^2 n, the same integer the histogram adds
// up (exactly, in doubles) bin by bin.
void statsRequest(const _IICS_CHANNELSTATS& stats, long long pixels, HST_REQUEST& request, int firstChannel)
{
    for (int c = firstChannel; c < 3; ++c) {
        request.maxLevel[c] = stats.maxValue[c];
        request.minLevel[c] = stats.minValue[c];
        const long long sum = stats.sum[c];
        const long long mean = (pixels > 0 && sum != 0) ? sum / pixels : 0;
        request.mean[c] = int(mean);
        const long long squares = stats.squares[c] - 2 * mean * sum + mean * mean * stats.pixels;
        request.variance[c] = pixels > 0 ? truncatedInt(double(squares) / double(pixels)) : 0;
    }
}

// One cell's counts, in pass->histogram (or `stats` for the sRGB pass's
// channels) and pass's rates, into `info`.
void storeCell(_COLORSPASEINFO* pass, _ANALYSIS_INFO* info, _IICS_ANARESULTTYPE kind, int passNumber, int index,
    long long pixels, const _IICS_CHANNELSTATS* stats = nullptr)
{
    const PassTable& table = kPasses[passNumber];
    HST_REQUEST request {};
    request.histogram = pass->histogram;
    request.channels = table.channels;
    request.sizes = table.sizes;
    request.starts = table.starts;
    request.pixels = pixels;
    request.outputColorType = table.outputColorType;
    if (passNumber == 1) {
        request.cbSums = pass->histogram + 768;
        request.crSums = pass->histogram + 1024;
    }
    // With figures the sRGB pass has no histogram, the YCbCr pass only its
    // Y one (highlight and shadow are read from it).
    if (!stats || passNumber == 1)
        HST_CalHistogram(&request);
    if (stats)
        statsRequest(*stats, pixels, request, passNumber == 0 ? 0 : 1);
    if (kind == kIICSWhole) {
        _ANALYSIS_WHOLE& whole = info->whole;
        if (passNumber == 0) {
            for (int j = 0; j < 3; ++j)
                storeChannel(whole.channels[j], request, j, table.offsets[j]);
            info->greyShare = pass->greyRate;
            info->redShare = pass->redRate;
            info->greenShare = pass->greenRate;
            info->blueShare = pass->blueRate;
        } else if (passNumber == 1) {
            for (int j = 0; j < 3; ++j)
                storeChannel(whole.channels[3 + j], request, j, table.offsets[j]);
            whole.highlightLevel = request.highlight;
            whole.shadowLevel = request.shadow;
            double best = 0;
            for (const double* set : { pass->octantRate, pass->sectorRate })
                for (int k = 0; k < 8; ++k) {
                    best = std::max(best, set[k]);
                    for (int l = 0; l < 8; ++l)
                        if (l != k)
                            best = std::max(best, set[k] + set[l]);
                }
            info->pairMaximum = best;
        } else {
            for (int j = 3; j < 7; ++j)
                storeChannel(whole.channels[3 + j], request, j, table.offsets[j]);
            for (int level = 0; level < 256; ++level) {
                info->levels[level][0] = pass->histogram[level];
                info->levels[level][1] = pass->histogram[level];
                info->levels[level][2] = pass->histogram[1964 + level];
                info->levels[level][3] = pass->histogram[2220 + level];
            }
            std::memcpy(info->chromaHistogram, pass->histogram + 1280, sizeof info->chromaHistogram);
            std::memcpy(info->hueHistogram, pass->histogram + 1604, sizeof info->hueHistogram);
        }
    } else if (index < kAnalysisBlocks) {
        _ANALYSIS_BLOCK& out = info->blocks[index];
        if (passNumber == 0) {
            for (int j = 0; j < 3; ++j)
                storeChannel(out.channels[j], request, j, table.offsets[j]);
        } else if (passNumber == 1) {
            for (int j = 0; j < 3; ++j)
                storeChannel(out.channels[3 + j], request, j, table.offsets[j]);
            out.highlightLevel = request.highlight;
            out.highlightCb = request.highlightCb;
            out.highlightCr = request.highlightCr;
            out.shadowLevel = request.shadow;
            out.shadowCb = request.shadowCb;
            out.shadowCr = request.shadowCr;
        }
    }
}

// Figures of `part` added to `total`'s.
void addStats(_IICS_CHANNELSTATS& total, const _IICS_CHANNELSTATS& part)
{
    if (part.pixels <= 0)
        return;
    for (int c = 0; c < 3; ++c) {
        total.sum[c] += part.sum[c];
        total.squares[c] += part.squares[c];
        total.maxValue[c] = total.pixels > 0 ? std::max(total.maxValue[c], part.maxValue[c]) : part.maxValue[c];
        total.minValue[c] = total.pixels > 0 ? std::min(total.minValue[c], part.minValue[c]) : part.minValue[c];
    }
    total.pixels += part.pixels;
}

// The cells of a pass. With `sums` (blocks of the first two passes only) the
// blocks' histogram entries are added up there and their shares or octant
// pairs counted into the pass's count fields; with `wholeStats` the blocks'
// channels (the sRGB pass's, the YCbCr pass's Cb and Cr) are summed instead
// of counted and their figures added up there.
void analyseCells(_COLORSPASEINFO* pass, _ANALYSIS_INFO* info, _IICS_ANARESULTTYPE kind, int columns, int rows,
    int passNumber, std::uint32_t* sums, int sumEntries, _IICS_CHANNELSTATS* wholeStats = nullptr)
{
    if (!pass || !info || !pass->source || columns < 1 || rows < 1 || passNumber < 0 || passNumber > 2)
        throw CIBException(CIBException::kArgument);
    const PassTable& table = kPasses[passNumber];
    const _IICS_PLANEINFO full = *pass->source;
    const int blockWidth = full.width / columns, blockHeight = full.height / rows;
    _IICS_PLANEINFO block = full;
    pass->source = &block;
    pass->outputType = table.outputType;
    pass->inputColorType = table.inputColorType;
    pass->outputColorType = table.outputColorType;
    _IICS_CHANNELSTATS cellStats;
    if (wholeStats)
        pass->channelStats = &cellStats;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int left = c * blockWidth, top = r * blockHeight;
            block.width = c == columns - 1 ? full.width - left : blockWidth;
            block.height = r == rows - 1 ? full.height - top : blockHeight;
            block.pixels = full.pixels + std::ptrdiff_t(top) * full.rowBytes + 3 * std::ptrdiff_t(left);
            // A block keeps no colour shares or octant rates: those passes
            // run without them unless the whole picture's are counted here.
            if (kind == kIICSBlocks && passNumber == 0)
                IICS_sRGB_to_sRGB_HST(pass, pass->outputType == 0 ? 1 : 0, sums ? 1 : 0);
            else if (kind == kIICSBlocks && passNumber == 1)
                IICS_sYCbCr_to_sYCbCr_HST(pass, sums ? 1 : 0);
            else
                IICS_ColorSpaceChange(pass);
            if (sums)
                for (int i = 0; i < sumEntries; ++i)
                    sums[i] += static_cast<std::uint32_t>(pass->histogram[i]);
            if (wholeStats)
                addStats(*wholeStats, cellStats);
            storeCell(pass, info, kind, passNumber, r * columns + c, (long long)block.width * block.height,
                wholeStats ? &cellStats : nullptr);
        }
    }
    pass->source = nullptr;
    pass->channelStats = nullptr;
}

// The (Cb, Cr) pair counts of a thread's analyses: half a megabyte, kept
// for the thread's next analysis rather than allocated (and its pages
// faulted in) on every one. Counting the pairs clears them; a count cut
// short by an exception leaves them to be cleared on the next take.
struct ChromaPairs {
    std::unique_ptr<std::uint32_t[]> counts;
    bool cleared = true;
    std::uint32_t* take()
    {
        if (!counts)
            counts = std::make_unique<std::uint32_t[]>(kIICSChromaPairs);
        else if (!cleared)
            std::fill_n(counts.get(), kIICSChromaPairs, 0u);
        cleared = false;
        return counts.get();
    }
};

ChromaPairs& threadChromaPairs()
{
    thread_local ChromaPairs pairs;
    return pairs;
}

// The first two passes over the picture once: the 6 x 6 blocks tile it, so
// the whole picture's histograms are the sums of the blocks' (modulo 2^32,
// as the 32-bit entries), its shares and octant pairs are counted with the
// blocks, and the cube, counted by both passes before, takes the blocks'
// counts twice. The same numbers as a whole-picture pass and a block pass.
void analyseBlocksAndWhole(_COLORSPASEINFO* pass, _ANALYSIS_INFO* info, _IICS_PLANEINFO* plane, int passNumber)
{
    const int entries = passNumber == 0 ? kIICSHistogramRGB : kIICSHistogramYCC;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(entries), 0);
    long long shares[5] = {}, pairs[128] = {};
    std::int32_t* cube = &info->rgbHistogram[0][0][0];
    const std::vector<std::int32_t> cubeBefore(cube, cube + 729);
    pass->shareCounts = shares;
    pass->pairCounts = pairs;
    pass->source = plane;
    // The sRGB channels and the Cb and Cr ones are needed only as figures,
    // so they are summed; the YCbCr blocks count their (Cb, Cr) pairs, whose
    // octants, saturation and hue are worked out once afterwards.
    _IICS_CHANNELSTATS wholeStats;
    ChromaPairs* chromaPairs = nullptr;
    if (passNumber == 1 && pass->chromaCounts) {
        chromaPairs = &threadChromaPairs();
        pass->chromaPairs = chromaPairs->take();
    }
    analyseCells(pass, info, kIICSBlocks, 6, 6, passNumber, sums.data(), entries,
        passNumber == 0 || chromaPairs ? &wholeStats : nullptr);
    if (chromaPairs) {
        IICS_sYCbCr_CountPairs(pass->chromaPairs, pairs, pass->chromaCounts);
        chromaPairs->cleared = true;
        pass->chromaPairs = nullptr;
    }
    pass->shareCounts = nullptr;
    pass->pairCounts = nullptr;
    pass->chromaCounts = nullptr;
    for (int i = 0; i < entries; ++i)
        pass->histogram[i] = static_cast<std::int32_t>(sums[static_cast<std::size_t>(i)]);
    const long long pixels = plane->width > 0 && plane->height > 0 ? (long long)plane->width * plane->height : 0;
    if (passNumber == 0) {
        for (int i = 0; i < 729; ++i)
            cube[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(cube[i])
                + (static_cast<std::uint32_t>(cube[i]) - static_cast<std::uint32_t>(cubeBefore[std::size_t(i)])));
        // As the sRGB pass rates its classes.
        const auto rate = [pixels](long long count) -> std::int16_t {
            if (pixels == 0 || count <= pixels / 100)
                return 0;
            return static_cast<std::int16_t>(count * 100 / pixels);
        };
        pass->greyRate = rate(shares[0]);
        pass->redRate = rate(shares[2]);
        pass->greenRate = rate(shares[3]);
        pass->blueRate = rate(shares[4]);
    } else {
        // As the YCbCr pass rates its octants and sectors.
        long long octants[8] = {}, sectors[8] = {};
        for (int k = 0; k < 128; ++k) {
            // Octants run 0..7: a pair with a low nibble of 8 or more never occurs.
            if (k & 8)
                continue;
            octants[k & 7] += pairs[k];
            sectors[k >> 4] += pairs[k];
        }
        const double count = double(plane->width) * plane->height;
        for (int k = 0; k < 8; ++k) {
            pass->octantRate[k] = count > 0 ? octants[k] * 100.0 / count : 0.0;
            pass->sectorRate[k] = count > 0 ? sectors[k] * 100.0 / count : 0.0;
        }
    }
    storeCell(pass, info, kIICSWhole, passNumber, 0, (long long)plane->width * plane->height,
        passNumber == 0 || chromaPairs ? &wholeStats : nullptr);
}

} // namespace

void IICS_ImageAnalysis_Part(
    _COLORSPASEINFO* pass, _ANALYSIS_INFO* info, _IICS_ANARESULTTYPE kind, int columns, int rows, int passNumber)
{
    analyseCells(pass, info, kind, columns, rows, passNumber, nullptr, 0);
}

void IICS_ImageAnalysis(_IICS_PLANEINFO* rgb, _IICS_PLANEINFO* rgbGrid, _IICS_PLANEINFO* ycc, _ANALYSIS_INFO* info)
{
    if (!rgb || !rgbGrid || !ycc || !info)
        throw CIBException(CIBException::kArgument);
    info->width = rgb->width;
    info->height = rgb->height;
    std::vector<std::int32_t> work(kWorkEntries, 0);
    _COLORSPASEINFO pass {};
    pass.histogram = work.data();
    // The cube is never cleared between the whole picture and the grid, so
    // it counts every pixel twice.
    pass.cube = &info->rgbHistogram[0][0][0];
    if (rgb->pixels == rgbGrid->pixels && rgb->width == rgbGrid->width && rgb->height == rgbGrid->height
        && rgb->rowBytes == rgbGrid->rowBytes) {
        analyseBlocksAndWhole(&pass, info, rgb, 0);
        // The YCbCr blocks also count the correction side's saturation and
        // hue; the rest of that histogram is the YCbCr pass's own, so the
        // picture is read once for both.
        std::vector<std::uint32_t> chroma(kIICSHistogramZELT, 0);
        pass.chromaCounts = chroma.data();
        analyseBlocksAndWhole(&pass, info, ycc, 1);
        std::vector<std::int32_t> zelt(kIICSHistogramZELT);
        IICS_sYCbCrZELT_FromYcc(pass.histogram, chroma.data(), zelt.data());
        std::copy(zelt.begin(), zelt.end(), pass.histogram);
        storeCell(&pass, info, kIICSWhole, 2, 0, (long long)ycc->width * ycc->height);
    } else {
        pass.source = rgb;
        IICS_ImageAnalysis_Part(&pass, info, kIICSWhole, 1, 1, 0);
        pass.source = rgbGrid;
        IICS_ImageAnalysis_Part(&pass, info, kIICSBlocks, 6, 6, 0);
        pass.source = ycc;
        IICS_ImageAnalysis_Part(&pass, info, kIICSWhole, 1, 1, 1);
        pass.source = ycc;
        IICS_ImageAnalysis_Part(&pass, info, kIICSBlocks, 6, 6, 1);
        pass.source = ycc;
        IICS_ImageAnalysis_Part(&pass, info, kIICSWhole, 1, 1, 2);
    }
}

void CIB_SensingMain_FaceAnalysis(CIBImageYCC24* ycc, CIBParamPrv* prv, CIBFaceArray& faces)
{
    if (!ycc || !prv)
        throw CIBException(CIBException::kArgument);
    _ANALYSIS_INFO& info = prv->analysisInfo;
    const int count = std::min(faces.GetCount(), kAnalysisMaxFaces);
    info.faceCount = count;
    if (count == 0)
        return;
    const int width = ycc->GetWidth(), height = ycc->GetHeight();
    // Without the face-detection size there is no scale to measure with.
    if (prv->faceDetectWidth <= 0 || prv->faceDetectHeight <= 0 || width < 2 || height < 2)
        throw CIBException(CIBException::kIncomplete);
    const double g = (width / prv->faceDetectWidth) < (height / prv->faceDetectHeight)
        ? double(height) / prv->faceDetectHeight
        : double(width) / prv->faceDetectWidth;
    for (int i = 0; i < count; ++i) {
        const CIBFacePosition& face = faces[i];
        _ANALYSIS_FACE& out = info.faces[i];
        out.score = 100;
        for (int k = 0; k < 4; ++k) {
            out.corners[k][0] = std::int16_t(face.corners[k].x);
            out.corners[k][1] = std::int16_t(face.corners[k].y);
        }
        // Corners 3 and 2 each moved a third of the way toward the other;
        // wide arithmetic, since positions may lie anywhere.
        const CIBPoint c2 = face.corners[2], c3 = face.corners[3];
        const long long moved[4][2]
            = { { face.corners[0].x, face.corners[0].y }, { face.corners[1].x, face.corners[1].y },
                  { c3.x + ((long long)c2.x - c3.x) / 3, c3.y + ((long long)c2.y - c3.y) / 3 },
                  { c2.x + ((long long)c3.x - c2.x) / 3, c2.y + ((long long)c3.y - c2.y) / 3 } };
        CIBPoint shape[4];
        int minX = width, maxX = -1, minY = height, maxY = -1;
        for (int k = 0; k < 4; ++k) {
            CIBPoint& p = shape[k];
            p.x = int(std::clamp(std::trunc(double(moved[k][0]) * g), 0.0, double(width - 2)));
            p.y = int(std::clamp(std::trunc(double(moved[k][1]) * g), 0.0, double(height - 2)));
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        long long n = 0, sumY = 0, sumCb = 0, sumCr = 0;
        int maxYv = 0, minYv = 255, maxCb = 0, minCb = 255, maxCr = 0, minCr = 255;
        for (int y = minY; y <= maxY; ++y) {
            const std::uint8_t* row = ycc->PictureRow(y);
            for (int x = minX; x <= maxX; ++x) {
                const CIBPoint p { x, y };
                if (!IBQuadrangle_IsPointRightSide(p, shape[0], shape[1])
                    || !IBQuadrangle_IsPointRightSide(p, shape[1], shape[2])
                    || !IBQuadrangle_IsPointRightSide(p, shape[2], shape[3])
                    || !IBQuadrangle_IsPointRightSide(p, shape[3], shape[0]))
                    continue;
                const int vy = row[3 * x], vcb = row[3 * x + 1] - 128, vcr = row[3 * x + 2] - 128;
                ++n;
                sumY += vy;
                sumCb += vcb;
                sumCr += vcr;
                maxYv = std::max(maxYv, vy);
                minYv = std::min(minYv, vy);
                maxCb = std::max(maxCb, vcb);
                minCb = std::min(minCb, vcb);
                maxCr = std::max(maxCr, vcr);
                minCr = std::min(minCr, vcr);
            }
        }
        if (maxX < minX || maxY < minY || n == 0)
            throw CIBException(CIBException::kIncomplete);
        out.maxY = maxYv;
        out.minY = minYv;
        out.meanY = int(sumY / n);
        out.maxCb = maxCb;
        out.minCb = minCb;
        out.meanCb = int(sumCb / n);
        out.maxCr = maxCr;
        out.minCr = minCr;
        out.meanCr = int(sumCr / n);
    }
}

void IB_SensingMain_SceneAnalysis(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv, CIBFaceArray& faces)
{
    if (!rgb || !ycc || !prv)
        throw CIBException(CIBException::kArgument);
    withRecovery([&] {
        std::memset(&prv->analysisInfo, 0, sizeof prv->analysisInfo);
        _IICS_PLANEINFO whole = planeOf(*rgb), grid = planeOf(*rgb), yccPlane = planeOf(*ycc);
        if (yccPlane.width != whole.width || yccPlane.height != whole.height)
            throw CIBException(CIBException::kArgument);
        IICS_ImageAnalysis(&whole, &grid, &yccPlane, &prv->analysisInfo);
        if (prv->analysisInfo.whole.highlightLevel <= prv->analysisInfo.whole.shadowLevel)
            throw CIBException(CIBException::kIncomplete);
        CIB_SensingMain_FaceAnalysis(ycc, prv, faces);
    }, [&] {
        prv->sceneSensingResult.sceneAnalysisValid = 0;
    });
}

// --- classification -----------------------------------------------------------

int IICS_ImageAnalysis_FaceSize(const _ANALYSIS_INFO* analysis)
{
    const int faces = std::min<int>(analysis->faceCount, kAnalysisMaxFaces);
    const double d = std::trunc(
        std::sqrt(double(analysis->width) * analysis->width + double(analysis->height) * analysis->height));
    if (faces <= 0 || d < 1)
        return 0;
    double longest = 0;
    for (int i = 0; i < faces; ++i) {
        const auto& c = analysis->faces[i].corners;
        const double dx = c[3][0] - c[0][0], dy = c[3][1] - c[0][1];
        longest = std::max(longest, std::sqrt(dx * dx + dy * dy));
    }
    if (d < longest)
        return 100;
    return int(longest * 100 / d);
}

void IICS_IVC_Init(_V_ALL_CLASS_INFO* classes, bool blocks)
{
    if (blocks)
        *classes = { 603, 8, VectorColorSpaceTable_Part, VectorAnalysisDataTable_Part, &VectorClassAxisTable_Part[0][0],
            VectorClassSceneTable_Part, VectorClassRatioTable_Part };
    else
        *classes = { 98, 6, VectorColorSpaceTable, VectorAnalysisDataTable, &VectorClassAxisTable[0][0],
            VectorClassSceneTable, VectorClassRatioTable };
}

void IICS_IVC_Proc(const _ANALYSIS_INFO* analysis, const _V_ALL_CLASS_INFO* classes, int block, _VECTOR_INFO* vector)
{
    vector->length = classes->length;
    int source = 0;
    for (int k = 0; k < classes->length; ++k) {
        if (classes->sources[k] != 14)
            source = classes->sources[k];
        // Sources 0..2 are R, G, B; 9..11 are Y, Cb, Cr.
        const int channel = source <= 2 ? source : 3 + (source - 9);
        const _ANALYSIS_CHANNEL& record
            = block < 0 ? analysis->whole.channels[channel] : analysis->blocks[block].channels[channel];
        const int offset = (source == 10 || source == 11) ? 128 : 0;
        int value = 0;
        switch (classes->measures[k]) {
        case 2:
            value = channelValue(record.meanValue, offset);
            break;
        case 18:
            value = channelValue(record.maxValue - record.minValue, 0);
            break;
        case 19: {
            const int level = block < 0 ? analysis->whole.highlightLevel : analysis->blocks[block].highlightLevel;
            value = (level * 100 + 127) / 255;
            break;
        }
        case 13:
            value = analysis->faceCount > 0 ? 100 : 0;
            break;
        case 14:
            value = analysis->faceSizePercent;
            break;
        default:
            value = 0;
        }
        vector->components[k] = std::uint8_t(std::clamp(value, 0, 255));
    }
}
