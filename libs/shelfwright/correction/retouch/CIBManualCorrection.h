#pragma once

#include "CIBImageRAW8_8.h"

#include <cstdint>

// A main and a sub table of 65281 values, both the identity when made.
class CIBManualCorrectionTbl {
public:
    static constexpr int kEntries = 65281;

    CIBManualCorrectionTbl();
    virtual ~CIBManualCorrectionTbl();
    CIBManualCorrectionTbl(const CIBManualCorrectionTbl&) = delete;
    CIBManualCorrectionTbl& operator=(const CIBManualCorrectionTbl&) = delete;

    // The linear main table of one setting -300..300; the flag raises the
    // darkest level reached (the automatic photo fix is on).
    void MakeMainTbl2(int setting, bool autoFix);
    // The power-curve main table and the sub-table scaling; the engine does
    // not use them.
    void MakeMainTbl(int setting, bool autoFix);
    void MakeSubTbl(int setting);

    std::int32_t* main;
    std::int32_t* sub;
};

// The manual cyan, magenta, yellow and density settings through one table per
// channel (cyan on red, magenta on green, yellow on blue, density on all).
// Positive settings darken. Not polymorphic.
class CIBManualCorrection {
public:
    static constexpr int kEntries = CIBManualCorrectionTbl::kEntries;

    CIBManualCorrection();
    ~CIBManualCorrection();
    CIBManualCorrection(const CIBManualCorrection&) = delete;
    CIBManualCorrection& operator=(const CIBManualCorrection&) = delete;

    // Settings -300..300, method 0 (linear) or 1 (power curves); kind 3
    // otherwise. A recoverable failure passes the source through.
    void ManualCMYDAdjust(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int cyan, int magenta, int yellow,
        int density, int method, bool autoFix);

    void MakeTbl2(int cyan, int magenta, int yellow, int density, bool autoFix);
    void CorrectImg(CIBImageRAW8_8* source, CIBImageRAW8_8* destination);
    void ManualCorrectionN(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int cyan, int magenta, int yellow,
        int density);

    // Kept with the class; the engine does not use them.
    void MakeTbl(int cyan, int magenta, int yellow, int density, bool autoFix);
    void MargeTblR(int* table);
    void MargeTblG(int* table);
    void MargeTblB(int* table);

    std::int32_t* red;
    std::int32_t* green;
    std::int32_t* blue;
};
