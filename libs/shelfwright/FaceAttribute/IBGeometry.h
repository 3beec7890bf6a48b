#pragma once

#include "CIBQuadrangle.h"

// Geometry on quadrangles, circles and face positions. Results of double
// arithmetic are truncated towards zero; invalid input is reported only
// through the boolean or integer results, nothing raises. Intermediate
// products are 64-bit, so any coordinates give defined results.

void IBQuadrangle_Multiply(CIBQuadrangle* quadrangle, double factor);
void IBQuadrangle_MultiplyXY(CIBQuadrangle* quadrangle, double fx, double fy);
void IBFacePosition_MultiplyXY(CIBFacePosition* position, double fx, double fy);
void IBQuadrangle_Move(CIBQuadrangle* quadrangle, int dx, int dy);
// Degrees, about the bounding-box centre; angles below 0.001 (negative ones
// too) leave the quadrangle as it is.
void IBQuadrangle_Rotate(CIBQuadrangle* quadrangle, double angle);
void IBQuadrangle_Inflate(CIBQuadrangle* quadrangle, double factor);
void IBQuadrangle_SetSquare(CIBQuadrangle* quadrangle, const CIBPoint& from, const CIBPoint& to);
void IBQuadrangle_SetEyeQuadrangle(CIBQuadrangle* quadrangle, const CIBPoint& eye1, const CIBPoint& eye2);
// Whether p lies on the right-hand side of the directed line a -> b.
bool IBQuadrangle_IsPointRightSide(const CIBPoint& p, const CIBPoint& a, const CIBPoint& b);
// Corners inside 0..w x 0..h and an upright shape; when out is given it gets
// the corners in top-left, top-right, bottom-left, bottom-right order.
bool IBQuadrangle_IsValid(const CIBQuadrangle* quadrangle, int w, int h, CIBQuadrangle* out);
bool IBCircle_IsValid(int w, int h, int cx, int cy, int r);
// False for an empty list.
bool IBFaceArray_IsValidFacePositions(const CIBFaceArray* faces, int w, int h);
bool IBFacePosition_JudgeFacePosOverlap(CIBFacePosition* a, CIBFacePosition* b);
// The face quadrangle from both eyes and the mouth: 0, or 3 when the mouth
// does not fit.
int IBFacePosition_PartsToFacePosition(CIBFacePosition* position);
