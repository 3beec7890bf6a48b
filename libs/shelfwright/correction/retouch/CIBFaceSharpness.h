#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBQuadrangle.h"
#include "CIBRetouchRecords.h"

// Face sharpness: an unsharp mask limited to an ellipse per face and weakened
// in flat areas. A builder fills a UsmTable from faces and a level; the
// correction applies a table. No state.
class CIBFaceSharpness {
public:
    // One map of the picture's size holding every face (the largest weight
    // wins); the radius is that of the last face measured. Level 1..10.
    // A recoverable failure marks the table not valid.
    static void CIBMakeUnSharpMask(CIBImageRAW8_8* image, const CIBFaceArray* faces, int level, UsmTable& table);
    // A map just covering the quadrangle's ellipse, cut to the picture so a
    // face near an edge is still sharpened where it shows.
    static void CIBMakeUnSharpMask(CIBImageRAW8_8* image, const CIBQuadrangle* quadrangle, CIBUSMTARGET target,
        int level, UsmTable& table);
    // Writes the sharpened pixels under the map; a table that is not valid
    // passes the source through. Kind 3 for a table that does not fit the
    // picture.
    static void CIBFaceSharpnessCorrect(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, UsmTable* table);
};
