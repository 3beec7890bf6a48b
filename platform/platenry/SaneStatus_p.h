#pragma once

// The one place a SANE status becomes the codes the application knows:
// what OpenScanner returns and the detail of error event 6 during a scan.

#include <sane/sane.h>

struct SaneStatusCodes {
    int openCode;       // OpenScanner's result
    int eventDetail;    // detail of event 6 when the status arrives during a scan
};

SaneStatusCodes saneStatusCodes(SANE_Status status);

// Not a SANE status: OpenScanner's result when high-speed transfer is asked
// of a device or source that has none.
inline constexpr int kOpenHighSpeedUnavailable = 516;
