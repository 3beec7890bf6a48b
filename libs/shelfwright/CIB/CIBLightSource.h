#pragma once

class CIBImageYCC24;
class CIBImagesRAW8_0;
class CIBParamPrv;

// The light-source estimation's sensing half: from the tone-corrected YCbCr
// sensing image and the same picture as packed RGB (one size), the colour
// temperature in kelvin (3000..8000) or a code saying why there is none
// (10000 no highlight with faces listed, 20000 faces listed, 30000 no skin
// found, 40000 black skin), the highlight point, the skin colour and the
// indoor reliability. Kind 2 when its working storage cannot be had.
void CIB_LSESensing(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv);
// The highlight point from the 6 x 6 grid of cell highlights: the brightest
// cell's Y and the chroma of the cells near it, weighted, rounded.
void CIB_LSECalcHLP(int& y, int& cb, int& cr, CIBParamPrv* prv);
// 100 less half the summed luma of the bright, flat, bluish cells (at most 200).
void CIB_LSEIndoorReliability(CIBParamPrv* prv);

// Parameter making from the estimate (temperatures below 10,000 only): the
// cast-cancel matrix, row by row in Y, Cb, Cr, that turns the skin toward
// the reference skin of the estimated light, and its weight per luma level.
void CIB_LSEMakeParamCancel(CIBParamPrv* prv);
// The target chroma for a skin chroma: itself inside the target region,
// else the first point inside on a walk toward the middle reference skin,
// else itself.
void CIB_LSECalcTargetSkinColor(double cb, double cr, double& targetCb, double& targetCr);
// x + w (M x - x) with the block's matrix M and the weight w at x's luma
// (0..255).
void ApplyCanselingforFace(double y, double cb, double cr, double& outY, double& outCb, double& outCr,
    CIBParamPrv* prv);
// YCbCr to CIE XYZ (white Y 100) through linear sRGB; negative results 0.
void YCCtoXYZ(double y, double cb, double cr, double& x, double& yOut, double& z);
// The white and adaptation ratio of the face-colour step: the white on the
// line from the estimate's white to the highlight that brings the cancelled,
// adapted skin nearest its target; none found clears the cancel weights.
void CIB_LSEMakeParamCam02(CIBParamPrv* prv);
// Cancel, then the adapted white.
void CIB_LSEMakeParam(CIBParamPrv* prv);
// ApplyCanselingforFace, then CIECAM02 from the white (x, y, z) with d.
void ApplyCIECAMO2(double y, double cb, double cr, double& outY, double& outCb, double& outCr, double whiteX,
    double whiteY, double whiteZ, double d, CIBParamPrv* prv);
// Appends eleven adapted greys to LSEtestCIECAM02.csv in the working folder;
// a line that cannot be written is skipped.
void CIB_LSETestCIECAM02();
