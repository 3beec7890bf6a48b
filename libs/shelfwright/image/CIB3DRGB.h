#pragma once

#include "CIB3DLUT.h"

// The 17-point table of 8.8 values (0..65280) that the photo correction
// builds and applies to the working image.
class CIB3DRGB : public CIB3DLUT<unsigned short, 17, 16, 255, 0, 8> {
public:
    // Fills the identity mapping; the last grid point holds 65280.
    void SetStraightTable();

    // The point that GetCurrentsYCC and SetCurrentsYCC work on: red, green
    // and blue grid indexes, each 0..16 (kind 3 otherwise).
    void SetCurrentPoint(int red, int green, int blue);
    void GetCurrentPoint(int& red, int& green, int& blue) const;
    // 0 sRGB, 1 Adobe RGB.
    void SetColorMode(int mode) { colorMode = mode; }
    int GetColorMode() const { return colorMode; }

    // YCbCr of the current grid point (Cb and Cr centred on 0), converted
    // from Adobe RGB first in colour mode 1. Kind 17 in any mode but 0 and 1.
    void GetCurrentsYCC(double& y, double& cb, double& cr) const;
    // Writes the current grid point's entry from a YCbCr value, converted to
    // Adobe RGB first in colour mode 1. Kind 17 in any mode but 0 and 1,
    // kind 3 before the table is set up; nothing is written then.
    void SetCurrentsYCC(double y, double cb, double cr);
};
