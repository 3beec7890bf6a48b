#pragma once

#include "CIB3DLUT.h"

// The 33-point table of signed 10.6 values covering -128..383, of which
// every working image carries one.
class CIB3DexsRGB : public CIB3DLUT<short, 33, 16, 383, -128, 6> {
};
