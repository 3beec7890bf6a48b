/*
 * Compiles the 33-point signed table's template members in this translation unit.
 */
#include "CIB3DexsRGB.h"

template class CIB3DLUT<short, 33, 16, 383, -128, 6>;
