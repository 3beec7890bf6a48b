#pragma once

// The colour-appearance model in both directions over arrays of colours:
// XYZ triples to (J, C cos h, C sin h) and back. A null viewing-conditions
// record means the defaults below. Kind 16 for every failure; colours before
// the failing one are already written.

struct TCLViewingConditions {
    double Yb = 18; // relative background luminance
    double F = 1; // surround factor
    double c = 0.69; // impact of the surround
    double Nc = 1; // chromatic induction
    double LA = 20; // adapting luminance, cd/m2
    double D = -1; // degree of adaptation; outside 0..1 it is computed from F and LA
    double Xw = 96.42, Yw = 100, Zw = 82.49;
};

void TCLTransformXYZtoJCH(const void* input, void* output, const void* conditions, unsigned count);
// The inverse uses 3846 where the forward direction has 50000 / 13, so a
// round trip comes back close, not exact.
void TCLTransformJCHtoXYZ(const void* input, void* output, const void* conditions, unsigned count);
