#pragma once

#include <memory>

// The colour-appearance pieces the light-source parameters need: the
// CIECAM02 model forward (XYZ to lightness J, chroma C, hue h) and back, and
// one YCbCr colour adapted from a source white to the D65 white through it.

struct CIBViewingConditions {
    double yb = 20;       // relative background luminance (0 fails)
    double f = 1.0;       // adaptation factor
    double c = 0.69;      // surround
    double nc = 1.0;
    double la = 38.197;   // adapting luminance
    double d = 1.0;       // degree of adaptation; outside 0..1 computed from f and la
    double whiteX = 95.04, whiteY = 100, whiteZ = 108.89;
};

// Kind 15 for conditions the model cannot take (Yb or the white's Y 0).
void CIBCam02Forward(const CIBViewingConditions& conditions, double x, double y, double z, double& j, double& c,
    double& h);
void CIBCam02Inverse(const CIBViewingConditions& conditions, double j, double c, double h, double& x, double& y,
    double& z);
// XYZ (white Y 100) to YCbCr through sRGB; Y clamped to 0..255.
void XYZtoYCC(double x, double y, double z, double& luma, double& cb, double& cr);
// The colour (Y, Cb, Cr) seen under the white (X, Y, Z) with degree of
// adaptation d, as it looks under D65; left unchanged when the model fails.
void CIECAM02(double whiteX, double whiteY, double whiteZ, double d, double& luma, double& cb, double& cr);

// CIECAM02 above for many colours under one white: the two models are made
// once, and the way back reuses what the way forward worked out.
class CIBCam02Adaptation {
public:
    CIBCam02Adaptation(double whiteX, double whiteY, double whiteZ, double d);
    ~CIBCam02Adaptation();
    void adapt(double& luma, double& cb, double& cr) const;

private:
    struct Models;
    std::unique_ptr<Models> models;
};
