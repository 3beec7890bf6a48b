#pragma once

#include <cstdint>

// The measures of the scene analysis and the result of the scene
// classification, as the private block keeps them. Plain records, cleared by
// zero-filling.

struct _ANALYSIS_CHANNEL {
    std::int16_t maxValue;
    std::int16_t minValue;
    std::int16_t meanValue;
    std::int32_t variance;
};

// The whole picture: R, G, B, Y, Cb, Cr, then chroma, hue and the two per-Y
// sums of the third pass.
struct _ANALYSIS_WHOLE {
    _ANALYSIS_CHANNEL channels[10];
    std::int32_t highlightLevel;
    std::int32_t shadowLevel;
};

// One cell of the 6 x 6 grid: R, G, B, Y, Cb, Cr, then the highlight and
// shadow levels of Y with the mean Cb and Cr (less 128) of their pixels.
struct _ANALYSIS_BLOCK {
    _ANALYSIS_CHANNEL channels[6];
    std::int32_t highlightLevel;
    std::int32_t highlightCb;
    std::int32_t highlightCr;
    std::int32_t shadowLevel;
    std::int32_t shadowCb;
    std::int32_t shadowCr;
};

struct _ANALYSIS_FACE {
    std::int32_t score;
    std::int16_t corners[4][2]; // top-left, top-right, bottom-left, bottom-right; face-detection coordinates
    std::int32_t maxY, minY, meanY;
    std::int32_t maxCb, minCb, meanCb;
    std::int32_t maxCr, minCr, meanCr;
};

inline constexpr int kAnalysisMaxFaces = 10;
inline constexpr int kAnalysisBlocks = 36;

struct _ANALYSIS_INFO {
    _ANALYSIS_WHOLE whole;
    _ANALYSIS_BLOCK blocks[kAnalysisBlocks]; // row by row
    std::int32_t faceCount;
    _ANALYSIS_FACE faces[kAnalysisMaxFaces];
    std::int32_t faceSizePercent;
    std::int32_t width;
    std::int32_t height;
    std::int16_t greyShare;
    std::int16_t redShare;
    std::int16_t greenShare;
    std::int16_t blueShare;
    double pairMaximum;
    std::int32_t levels[256][4]; // count, count, sum of Cr - 128, sum of Cb - 128
    std::int32_t chromaHistogram[324];
    std::int32_t hueHistogram[360];
    std::int32_t rgbHistogram[9][9][9];
};

struct _SCENE_FACE_COLOUR {
    std::int16_t y;
    std::int16_t cb;
    std::int16_t cr;
};

// Scene codes: 1 other, 4 night scene, 5 landscape, 6 under-exposure,
// 10 monochrome; the whole-picture code with faces turns 5 into 3 and 4 into 2.
struct _SCENE_SENSING_RESULT {
    std::int32_t finalScene;
    std::int32_t confidence;
    _ANALYSIS_INFO* analysis;
    std::int32_t blockScenes[kAnalysisBlocks];
    std::int16_t faceCount;
    _SCENE_FACE_COLOUR faces[kAnalysisMaxFaces];
    std::int32_t wholeScene;
    std::int32_t wholeConfidence;
    std::int32_t blockScene;
    std::int32_t blockConfidence;
    std::int32_t weight;
    std::int16_t chosenMaxY;
    std::int16_t chosenMaxCb;
    std::int16_t chosenMaxCr;
    std::int32_t sceneAnalysisValid;
};
