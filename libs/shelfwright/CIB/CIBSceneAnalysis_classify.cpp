// The scene's classification: the image vector's distances to the class
// prototypes, the judgement of the scene from the nearest classes and the
// faces, and the weights of the landscape, night and under-exposed scenes.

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

// Squared distances of `vector` to every prototype, for lengths known here
// unrolled.
template <int Length>
void squaredDistances(const _V_ALL_CLASS_INFO* classes, const _VECTOR_INFO* vector, int count, int* out)
{
    const int length = Length > 0 ? Length : classes->length;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* prototype = classes->prototypes + std::ptrdiff_t(i) * length;
        int sum = 0;
        for (int k = 0; k < length; ++k) {
            // Both bytes are widened to int before the subtraction, so a prototype of 10 against a
            // component of 200 gives -190 and adds 36100 instead of wrapping.
            const int d = int(prototype[k]) - vector->components[k];
            sum += d * d;
        }
        out[i] = sum;
    }
}

// The distance is the square root cut to an integer, exact for these sums
// (at most 8 * 255^2).
inline int rootOf(int squared)
{
    return int(std::sqrt(double(squared)));
}

} // namespace

void IICS_IVC_Main(const _V_ALL_CLASS_INFO* classes, const _VECTOR_INFO* vector, _V_CLASSIFY_RESULT* result)
{
    // The first class of the least distance wins, and the distance is a
    // cut square root: the squared distances are worked out once, and the
    // first class whose square lies below (least root + 1)^2 is the one the
    // roots would pick, without a root per class.
    const int count = std::max(classes->classCount, 1);
    // Both class tables, with 98 and 603 entries, fit in this buffer, so classifying each block in
    // turn needs no heap allocation.
    constexpr int kStackClasses = 1024;
    int onStack[kStackClasses];
    std::vector<int> onHeap;
    int* squared = onStack;
    if (count > kStackClasses) {
        onHeap.resize(std::size_t(count));
        squared = onHeap.data();
    }
    if (classes->length == 8)
        squaredDistances<8>(classes, vector, count, squared);
    else if (classes->length == 6)
        squaredDistances<6>(classes, vector, count, squared);
    else
        squaredDistances<0>(classes, vector, count, squared);
    *result = {};
    result->classCount = classes->classCount;
    const int c = rootOf(*std::min_element(squared, squared + count));
    // With squares 27 and 25 the least root is 5 and the bound 36, so the class with 27 wins if it
    // comes first: both roots are 5. The search needs no end check because the minimum itself lies
    // below the bound.
    const int nearestBound = (c + 1) * (c + 1);
    int nearest = 0;
    while (squared[nearest] >= nearestBound)
        ++nearest;
    const std::int32_t nearestScene = classes->scenes[nearest];
    // The runner-up must belong to another scene, so this pass can only start once the nearest
    // scene is known. leastOther stays -1 when all classes share one scene.
    int leastOther = -1;
    for (int i = 0; i < classes->classCount; ++i)
        if (classes->scenes[i] != nearestScene && (leastOther < 0 || squared[i] < leastOther))
            leastOther = squared[i];
    // Without a runner-up the distance 1000 stands in, more than eight byte components can reach
    // (721), so the confidence formula still works and other stays -1.
    int other = -1, a = 1000;
    if (leastOther >= 0) {
        a = rootOf(leastOther);
        const int otherBound = (a + 1) * (a + 1);
        other = 0;
        // The class that supplied leastOther passes both tests, so this loop also stops inside the
        // table.
        while (classes->scenes[other] == nearestScene || squared[other] >= otherBound)
            ++other;
    }
    result->nearestClass = nearest;
    // The reported distances are per component in whole numbers, 20 over 6 components giving 3,
    // while the confidence below uses the undivided roots.
    result->nearestDistance = c / classes->length;
    result->nearestScene = classes->scenes[nearest];
    result->nearestRatio = classes->ratios[nearest];
    result->otherClass = other;
    result->otherDistance = a / classes->length;
    result->otherScene = other >= 0 ? classes->scenes[other] : 0;
    result->otherRatio = other >= 0 ? classes->ratios[other] : 0;
    // An exact match counts as certain even if the runner-up is equally close. Otherwise roots of
    // 10 and 30 give 100 - 2000 / 40 = 50, and equal roots give 0. As a is never below c, the
    // result stays within 0 to 100.
    if (c == 0)
        result->confidence = 100;
    else
        result->confidence = (a + c) == 0 ? 0 : 100 - c * 200 / (a + c);
}

int IICS_SceneJudge(const _V_CLASSIFY_RESULT* result, int faceCount)
{
    const int s = result->nearestScene;
    // Scenes 5 and 4 become 3 and 2 when there is a face, and the switch below maps them back when
    // there is none. Scene 1 without a face is settled by the runner-up, where a missing one
    // (scene 0) leads to 5.
    if (faceCount > 0)
        return s == 5 ? 3 : s == 4 ? 2 : s;
    switch (s) {
    case 3:
        return 5;
    case 2:
        return 4;
    case 1:
        return (result->otherScene == 2 || result->otherScene == 4) ? 4 : 5;
    default:
        return s;
    }
}

int IICS_SceneJudge_Extra(const _SCENEJUDGE_RESULTINFO* info)
{
    // The fallback choice is the block with the lowest maximum Y among those not of scene 5, the
    // first one on a tie.
    int chosen = -1, lowest = 0;
    long long belowSum = 0, belowCount = 0;
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        if (info->scenes[b] == 5)
            continue;
        const int maxY = info->blockSummary[b][0];
        if (chosen < 0 || maxY < lowest) {
            chosen = b;
            lowest = maxY;
        }
        if (maxY < 100) {
            belowSum += maxY;
            ++belowCount;
        }
    }
    // If any candidate lies below 100, the one closest to the mean of those replaces the darkest:
    // maxima of 40, 60 and 95 have the mean 65, so the block with 60 is taken.
    if (belowCount > 0) {
        const long long mean = belowSum / belowCount;
        long long bestGap = -1;
        for (int b = 0; b < kAnalysisBlocks; ++b) {
            if (info->scenes[b] == 5 || info->blockSummary[b][0] >= 100)
                continue;
            const long long gap = std::llabs(info->blockSummary[b][0] - mean);
            if (bestGap < 0 || gap < bestGap) {
                bestGap = gap;
                chosen = b;
            }
        }
    }
    // Block 0 is returned when every block is of scene 5, so callers always get a usable index.
    return chosen < 0 ? 0 : chosen;
}

int IICS_CalcWeightforLandScape(
    const _SCENEJUDGE_RESULTINFO* info, long long s4, long long s5, long long s6, int& block)
{
    block = IICS_SceneJudge_Extra(info);
    // The votes of scenes 4 and 6 as a percentage of those of scene 5, capped at 100: 300 and 200
    // against 1000 give 50.
    return s5 <= 0 ? 100 : int(std::min<long long>(100, (s4 + s6) * 100 / s5));
}

int IICS_CalcWeightforNightScape(const _SCENEJUDGE_RESULTINFO* info, long long s4, long long s6, int& block)
{
    block = IICS_SceneJudge_Extra(info);
    // Scene 4 is chosen only when s6 does not exceed s4, so the weight runs from 0 to 50.
    return s4 <= 0 ? 0 : int(s6 * 50 / s4);
}

int IICS_CalcWeightforUnderExp(const _SCENEJUDGE_RESULTINFO* info, long long s4, long long s6, int& block)
{
    block = IICS_SceneJudge_Extra(info);
    // Scene 6 needs more votes than scene 4, so the weight stays above 50: s4 = 200 and s6 = 400
    // give 75.
    return s6 <= 0 ? 100 : int(100 - s4 * 50 / s6);
}

void IICS_SceneJudgePart(_SCENEJUDGE_RESULTINFO* info)
{
    long long s1 = 0, s4 = 0, s5 = 0, s6 = 0;
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        // A block votes with its class ratio times its confidence, so one midway between two
        // scenes (confidence 0) has no say. Scenes other than 1, 4, 5 and 6 are not counted.
        const long long vote = (long long)info->ratios[b] * info->confidences[b];
        switch (info->scenes[b]) {
        case 1:
            s1 += vote;
            break;
        case 4:
            s4 += vote;
            break;
        case 5:
            s5 += vote;
            break;
        case 6:
            s6 += vote;
            break;
        default:
            break;
        }
    }
    // The strict comparisons settle ties: 5 holds against 4, and 6 or 1 must exceed the leader so
    // far. With no votes at all the scene is 5.
    int scene = s4 > s5 ? 4 : 5;
    long long d = scene == 4 ? s4 : s5;
    if (s6 > d) {
        scene = 6;
        d = s6;
    }
    if (s1 > d) {
        scene = 1;
        d = s1;
    }
    // Scene 1 has no weight function and keeps block 1 and weight 0.
    int block = 1, weight = 0;
    if (scene == 4)
        weight = IICS_CalcWeightforNightScape(info, s4, s6, block);
    else if (scene == 6)
        weight = IICS_CalcWeightforUnderExp(info, s4, s6, block);
    else if (scene == 5)
        weight = IICS_CalcWeightforLandScape(info, s4, s5, s6, block);
    long long e = 0;
    for (int code : { 1, 4, 5, 6 })
        if (code != scene)
            e = std::max(e, code == 1 ? s1 : code == 4 ? s4 : code == 5 ? s5 : s6);
    // The winner is set against its strongest rival as in IICS_IVC_Main: 600 votes against 200
    // give 100 - 40000 / 800 = 50.
    const int confidence = (d == 0 || e + d == 0) ? 0 : int(100 - e * 200 / (e + d));
    const long long total = s1 + s4 + s5 + s6;
    // The weight fades as scene 1 gains votes: a share of 5 percent turns 80 into 15 * 80 / 20 =
    // 60, and from 20 percent on it is 0.
    if (total <= 0 || s1 * 100 / total > 20)
        weight = 0;
    else
        weight = int((20 - s1 * 100 / total) * weight / 20);
    info->judgement[0] = confidence;
    info->judgement[1] = block;
    info->judgement[2] = scene;
    info->judgement[3] = weight;
}

void IICS_IVC_Part(const _ANALYSIS_INFO* analysis, _SCENEJUDGE_RESULTINFO* info)
{
    _V_ALL_CLASS_INFO classes;
    IICS_IVC_Init(&classes, true);
    for (int b = 0; b < kAnalysisBlocks; ++b) {
        _VECTOR_INFO vector {};
        IICS_IVC_Proc(analysis, &classes, b, &vector);
        _V_CLASSIFY_RESULT result;
        IICS_IVC_Main(&classes, &vector, &result);
        info->scenes[b] = result.nearestScene;
        info->ratios[b] = std::uint8_t(result.nearestRatio);
        info->confidences[b] = result.confidence;
        const _ANALYSIS_BLOCK& block = analysis->blocks[b];
        // The channels hold R, G, B before Y, Cb, Cr, but the summary puts Y first.
        // IICS_SceneJudge_Extra reads column 0 as the maximum Y, so this order must be kept.
        info->blockSummary[b][0] = block.channels[3].maxValue;
        info->blockSummary[b][1] = block.channels[4].maxValue;
        info->blockSummary[b][2] = block.channels[5].maxValue;
        info->blockSummary[b][3] = block.channels[0].maxValue;
        info->blockSummary[b][4] = block.channels[1].maxValue;
        info->blockSummary[b][5] = block.channels[2].maxValue;
    }
    IICS_SceneJudgePart(info);
}

void IICS_ImageVectorClassification(_ANALYSIS_INFO* analysis, _SCENE_SENSING_RESULT* result)
{
    if (!analysis || !result)
        throw CIBException(CIBException::kArgument);
    analysis->faceSizePercent = IICS_ImageAnalysis_FaceSize(analysis);

    _V_ALL_CLASS_INFO classes;
    IICS_IVC_Init(&classes, false);
    _VECTOR_INFO vector {};
    IICS_IVC_Proc(analysis, &classes, -1, &vector);
    _V_CLASSIFY_RESULT whole;
    IICS_IVC_Main(&classes, &vector, &whole);
    const int wholeScene = IICS_SceneJudge(&whole, analysis->faceCount);

    _SCENEJUDGE_RESULTINFO part {};
    IICS_IVC_Part(analysis, &part);
    int finalScene = part.judgement[2];
    // A grey share above 97 overrides only the final scene; blockScene and both confidences still
    // report what the votes gave.
    if (analysis->greyShare > 97)
        finalScene = 10;

    result->finalScene = finalScene;
    result->confidence = part.judgement[0];
    std::copy(std::begin(part.scenes), std::end(part.scenes), result->blockScenes);
    // The count is limited before it indexes the face records, and the limited count is what the
    // result reports.
    const int faces = std::min<int>(analysis->faceCount, kAnalysisMaxFaces);
    result->faceCount = std::int16_t(faces);
    for (int i = 0; i < faces; ++i)
        result->faces[i] = { std::int16_t(analysis->faces[i].meanY), std::int16_t(analysis->faces[i].meanCb),
            std::int16_t(analysis->faces[i].meanCr) };
    result->wholeScene = wholeScene;
    result->wholeConfidence = whole.confidence;
    result->blockScene = part.judgement[2];
    result->blockConfidence = part.judgement[0];
    result->weight = part.judgement[3];
    const int chosen = std::clamp(part.judgement[1], 0, kAnalysisBlocks - 1);
    result->chosenMaxY = std::int16_t(part.blockSummary[chosen][0]);
    result->chosenMaxCb = std::int16_t(part.blockSummary[chosen][1]);
    result->chosenMaxCr = std::int16_t(part.blockSummary[chosen][2]);
}

void IB_SensingMain_SceneClassification(CIBParamPrv* prv)
{
    if (!prv)
        throw CIBException(CIBException::kArgument);
    _SCENE_SENSING_RESULT& result = prv->sceneSensingResult;
    // The null check stays outside because the recovery step itself writes through prv. That step
    // clears the scenes, confidences and weight but not the block scenes, faces or chosen levels,
    // so readers must go by sceneAnalysisValid, which is not set to 1 here on success.
    withRecovery([&] {
        IICS_ImageVectorClassification(&prv->analysisInfo, &result);
    }, [&] {
        result.finalScene = result.confidence = 0;
        result.wholeScene = result.wholeConfidence = 0;
        result.blockScene = result.blockConfidence = 0;
        result.weight = 0;
        result.sceneAnalysisValid = 0;
    });
}
