#pragma once

/* The one test seam that test programs outside the index library reach
 * through libShelfwright.so, which exports nothing else beside the IDX
 * interface: scene detection reads its parameters from `path` instead of
 * the bundled file; null restores the bundled one. */

#include "Shelfwright.h"

#ifdef __cplusplus
extern "C" {
#endif

IDX_EXPORT void IDXSetDetectionParameterFileForTest(const char* path);

#ifdef __cplusplus
}
#endif
