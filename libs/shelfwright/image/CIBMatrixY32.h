#pragma once

#include "CIBImageLayouts.h"

// One unsigned 32-bit channel: a summed-area table of a grey image.
class CIBMatrixY32 : public CIBLayoutSum32 {
};
