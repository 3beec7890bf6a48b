#pragma once

// The fine-tune correction the retouch benches and the tables tool run:
// neutral black, mid and white points with the overall contrast raised.

#include "CIBCorrectionRetouch.h"

#include <vector>

inline void makeBenchFineTuneCurves(std::vector<double> (&curves)[3])
{
    for (auto& curve : curves)
        curve.resize(CIBRGBFineTune::kEntries);
    RGBTuneParam tune {};
    for (int i = 0; i < 4; ++i) {
        tune.black[i] = 0;
        tune.mid[i] = 128;
        tune.white[i] = 255;
    }
    tune.contrast[3] = 30;
    CIBRGBFineTune::makeRGBToneTBL(curves[0].data(), curves[1].data(), curves[2].data(), &tune);
}
