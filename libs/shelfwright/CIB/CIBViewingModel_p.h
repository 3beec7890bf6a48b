#pragma once

// What the viewing conditions fix for both colour-appearance entries (the
// light-source CIECAM02 pair and the array transforms): degree of
// adaptation, luminance adaptation, background and induction factors, the
// chroma scale and the white's CAT02 responses with their adaptation gains.
// Each entry keeps its own cone path and achromatic white.
struct CIBViewingModel {
    double d = 0;
    double fl = 0;
    double n = 0;
    double nbb = 0;   // equal to ncb
    double z = 0;
    double chromaScale = 0;   // (1.64 - 0.29^n)^0.73
    double whiteCone[3] = {0, 0, 0};
    double gain[3] = {0, 0, 0};
};

// d outside 0..1 (or not a number) is computed from f and la. False when the
// model cannot take the conditions (background or white Y 0, a white CAT02
// response 0); the caller reports it with its own kind.
bool CIBMakeViewingModel(double yb, double f, double la, double d, const double white[3], CIBViewingModel& model);
