#include "CIBCorrectionAuto.h"

#include <cstdint>

#include "CIBAutoTables.inc"
