#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBRetouchRecords.h"

// The RGB fine tune: black, mid and white points, brightness, contrast and
// balance turned into one table of 65281 doubles per channel (indexed by a
// value 0..65280) and applied to the working image. No state.
class CIBRGBFineTune {
public:
    static constexpr int kEntries = 65281;

    // Kind 3 for a null pointer or a setting out of range (black < mid <
    // white in every group); a maths failure leaves the three tables as the
    // identity.
    static void makeRGBToneTBL(double* red, double* green, double* blue, RGBTuneParam* param);
    // Source and destination of one size, possibly one image. Kind 3 for a
    // null image; a null table passes the source through.
    static void adjustRGBFineTune(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, double* red,
        double* green, double* blue);

    // Curve steps, each changing one table in place. Black, mid and white on
    // the 16-bit scale; the last three take the setting + 128.
    static void MakeBlackMidWhiteCurve(double* table, int black, int mid, int white);
    static void CreateGammaCurve(double* table, double gamma);
    static void MakeContrastCurve(double* table, int a);
    static void MakeBrightnessCurve(double* table, int a);
    static void MakeBalanceCurve(double* table, int a);
    static void initRGBToneTBL(double* red, double* green, double* blue);
};
