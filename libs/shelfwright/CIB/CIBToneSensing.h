#pragma once

class CIBImageY8;
class CIBImageYCC24;
class CIBImagesRAW8_0;
class CIBParamPrv;

// Target luminance of the dynamic-range lift for level y at strength
// (percent), rounded half away from zero.
int DrcCalcTargetY(int y, int strength);

// Exif control, the dynamic-range weight, the face tone step and the
// face-tone sensing on its result. A recoverable failure clears the weight
// and marks the face-tone sensing unusable (10000).
void IB_SensingMain_Sensing(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv);
// Brightens source around the faces into target (created with its size),
// and records the mapped face colours and block highlights. Kind 16 for a
// black picture (highlight 0), kind 11 for a colour space other than sRGB
// and Adobe RGB.
void CIB_LSEToneCorrection(CIBImageYCC24* source, CIBImageYCC24* target, CIBParamPrv* prv);
// The 65,536-entry 8.8 tone table of the face tone step.
void CIB_LSEMakeToneTable(CIBParamPrv* prv, int* table);

// Parameter making of the automatic photo fix: which of its parts apply, the
// faces measured against the tone curves, lookup tables A and B. Kind 16
// (handled here) without a valid scene analysis; a recoverable failure
// clears the dynamic-range weight and leaves LUT B straight.
void IB_SensingMain_MakeParam(CIBImagesRAW8_0* rgb, CIBImageYCC24* ycc, CIBParamPrv* prv);

// The dynamic-range mask from the grey picture; a failure clears the weight.
void IB_SensingMain_MakeMask(CIBImageY8* grey, CIBImageY8* mask, CIBParamPrv* prv);
// The noise sensing's flat-area picture; none for a shorter side below 32.
void IB_SensingMain_NR(CIBImageY8* grey, CIBImageY8* flat, CIBParamPrv* prv);
