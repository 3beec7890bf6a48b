#pragma once

// What the launcher says of the application of one purpose, in the record
// the send-to-application controller keeps and hands back. The layout is
// fixed (584 bytes); the alias and the URL are ObjectTable ids of the
// application's stored path (its desktop entry, or a program), checked when
// used; the file types are MIME type names.

#include "MacTypes.h"
#include "ObjectTable.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct LaunchApplInfo {
    std::uint8_t enable = 0;   // the model's application is installed
    std::uint8_t _pad1[7] = {};
    ObjectSlot alisH;          // stored path of the application
    ObjectSlot url;            // the same path, as the location
    FourCharCode type = 0;
    FourCharCode creator = 0;  // 'TEXT' the simple OCR, 'mfpA' this application
    ObjectSlot supportedFileTypes[3] = {};
    std::uint8_t supportPluralFiles = 0; // one request may carry several files
    std::uint8_t _pad57[3] = {};
    std::int32_t supportedBitSample = 0;
    Str255 appFileName;
    Str255 appDispName;
    std::uint8_t bVersionInvalid = 0;
    std::uint8_t _pad577[7] = {};
};
static_assert(sizeof(LaunchApplInfo) == 584);
static_assert(offsetof(LaunchApplInfo, alisH) == 8);
static_assert(offsetof(LaunchApplInfo, url) == 16);
static_assert(offsetof(LaunchApplInfo, creator) == 28);
static_assert(offsetof(LaunchApplInfo, supportedFileTypes) == 32);
static_assert(offsetof(LaunchApplInfo, supportPluralFiles) == 56);
static_assert(offsetof(LaunchApplInfo, supportedBitSample) == 60);
static_assert(offsetof(LaunchApplInfo, appFileName) == 64);
static_assert(offsetof(LaunchApplInfo, appDispName) == 320);
static_assert(offsetof(LaunchApplInfo, bVersionInvalid) == 576);
static_assert(std::is_trivially_copyable_v<LaunchApplInfo>);
