/*
 * Works on a colour table of 17 points per axis, either filling it with the identity or handling
 * one grid point at a time as luma and two colour differences. SetCurrentPoint chooses the point;
 * reading reports the colour the point stands for, and writing stores a new output colour in its
 * entry. The colour mode says whether the table is in sRGB or Adobe RGB, and the latter is
 * converted through linear light on the way in and out.
 */
#include "CIB3DRGB.h"

#include "CIBColourStep_p.h"

#include <algorithm>
#include <cmath>

// Grid points are 16 levels apart, except that the last cell runs from 240 to 255. With 8 fraction
// bits the input indexes end at 255 * 256 = 65280.
template class CIB3DLUT<unsigned short, 17, 16, 255, 0, 8>;

// The table must have been allocated by SetUpLUT. Red varies slowest and blue fastest, the order
// SetCurrentsYCC relies on to find an entry.
void CIB3DRGB::SetStraightTable()
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    unsigned short* entry = table;
    for (int red = 0; red < kPoints; ++red) {
        for (int green = 0; green < kPoints; ++green) {
            for (int blue = 0; blue < kPoints; ++blue, entry += 3) {
                // The cap matters at the last point: 16 * 16 = 256 would become 65536, which wraps
                // to 0 in 16 bits.
                entry[0] = static_cast<unsigned short>(std::min(16 * red, 255) * 256);
                entry[1] = static_cast<unsigned short>(std::min(16 * green, 255) * 256);
                entry[2] = static_cast<unsigned short>(std::min(16 * blue, 255) * 256);
            }
        }
    }
    filled = 1;
}

void CIB3DRGB::SetCurrentPoint(int red, int green, int blue)
{
    // All three indexes are checked before any is stored, so a refused call keeps the previous
    // point.
    for (int index : {red, green, blue}) {
        if (index < 0 || index >= kPoints)
            throw CIBException(CIBException::kArgument);
    }
    currentPoint[0] = red;
    currentPoint[1] = green;
    currentPoint[2] = blue;
}

void CIB3DRGB::GetCurrentPoint(int& red, int& green, int& blue) const
{
    red = currentPoint[0];
    green = currentPoint[1];
    blue = currentPoint[2];
}

// Computes from the grid position and not from the stored entry, so it needs no table and does not
// reflect earlier writes. Point 8, 8, 8 is grey 128 and gives a luma of 128 with differences close
// to 0. A mode not chosen yet is refused.
void CIB3DRGB::GetCurrentsYCC(double& y, double& cb, double& cr) const
{
    double rgb[3] = {16.0 * currentPoint[0], 16.0 * currentPoint[1], 16.0 * currentPoint[2]};
    if (colorMode == 1) {
        double linear[3];
        for (int channel = 0; channel < 3; ++channel)
            linear[channel] = CIBColourStep::adobeLinear(rgb[channel] / 255.0);
        double mixed[3];
        CIBColourStep::mixToSrgb(linear, mixed);
        for (int channel = 0; channel < 3; ++channel)
            rgb[channel] = CIBColourStep::srgbEncode(mixed[channel]) * 255.0;
    } else if (colorMode != 0) {
        throw CIBException(CIBException::kColorSpace);
    }
    y = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    cb = -0.1687 * rgb[0] - 0.3312 * rgb[1] + 0.5 * rgb[2];
    cr = 0.5 * rgb[0] - 0.4187 * rgb[1] - 0.0813 * rgb[2];
}

void CIB3DRGB::SetCurrentsYCC(double y, double cb, double cr)
{
    // Undoes the weights used in GetCurrentsYCC. The result may fall outside 0..255 and is only
    // limited when it is stored.
    double rgb[3] = {y + 1.401978 * cr, y - 0.34412 * cb - 0.71411 * cr, y + 1.771973 * cb};
    if (colorMode == 1) {
        double linear[3];
        for (int channel = 0; channel < 3; ++channel)
            linear[channel] = CIBColourStep::srgbLinear(rgb[channel] / 255.0);
        double mixed[3];
        CIBColourStep::mixToAdobe(linear, mixed);
        for (int channel = 0; channel < 3; ++channel)
            rgb[channel] = CIBColourStep::adobeEncode(mixed[channel]) * 255.0;
    } else if (colorMode != 0) {
        throw CIBException(CIBException::kColorSpace);
    }
    if (!table)
        throw CIBException(CIBException::kArgument);
    // Point 1, 2, 3 starts at value ((1 * 17 + 2) * 17 + 3) * 3 = 978.
    unsigned short* entry =
        table + ((currentPoint[0] * kPoints + currentPoint[1]) * kPoints + currentPoint[2]) * 3;
    // Scales to 8 fraction bits and rounds to nearest: 100.3 becomes 25677. Only this entry
    // changes, and the filled flag is left as it was.
    for (int channel = 0; channel < 3; ++channel) {
        // NaN (a colour the conversions could not take) lands on 0, not on
        // an undefined conversion.
        const double value = std::trunc(rgb[channel] * scale + 0.5);
        entry[channel] = static_cast<unsigned short>(!(value > 0.0) ? 0.0 : value > 65280.0 ? 65280.0 : value);
    }
}
