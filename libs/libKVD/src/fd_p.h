#pragma once

// Helpers shared by the detector's sources; never included from outside.

#include "libKVD.h"

// Reports a failure where it is detected; callers passing the code on report
// again with kFdInner.
#define FD_REPORT(code, message) fdError((code), __func__, (message), FD_SOURCE_UNIT, __LINE__)

inline constexpr const char* kFdInner = "Inner function failed.";

// Runs an entry point and turns any exception into `failure`: no exception
// crosses the C interface.
template <typename Fn>
int fdGuarded(int failure, Fn&& fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        // No exception may cross the detector's C interface: it answers its failure code.
        return failure;
    }
}

inline int fdMax(int a, int b) { return a > b ? a : b; }
inline int fdMin(int a, int b) { return a < b ? a : b; }
inline int fdAbs(int a) { return a < 0 ? -a : a; }

// The fifteen trained channels, in the generated stock-data source.
extern "C" FD_Channel g_fdStockChannels[15];
