#pragma once

// True in the AddressSanitizer and ThreadSanitizer builds. Sweeps and
// quality sets that learn nothing new from the sanitizers' checks on more of
// the same values take a sample there; the plain build runs them whole.
// GCC names the sanitizers with macros, clang as features.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif
