#pragma once

// Helpers for the fixed-layout records (preference records, C-interface
// records). Header-only and free of Qt, so the SANE backend can use them too.

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

static_assert(std::endian::native == std::endian::little, "the stored records are little-endian");

// Whole-record comparison. Records are value-initialised and spell out every
// gap as a member, so comparing their bytes compares their values.
template <typename T>
bool sameRecord(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Runs `fn` and turns any exception into `defaultResult`: no exception may
// cross a C entry point.
template <typename Result, typename Fn>
Result guarded(Result defaultResult, Fn&& fn) noexcept
{
    try {
        return std::forward<Fn>(fn)();
    } catch (...) {
        // No exception may cross a C entry point: it answers the interface's failure code.
        return defaultResult;
    }
}
