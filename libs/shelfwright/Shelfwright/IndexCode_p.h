#pragma once

// Index codes and their paths. A code packs four levels of two decimal
// digits (level1 x 1,000,000 + level2 x 10,000 + level3 x 100 + level4);
// the path writes the non-zero levels joined by "/" (2090000 is "2/9",
// 9100000 is "9/10"); -1 is the root, ".". The ten preset indexes exist in
// every index from set-up on; user indexes take the numbers 10 to 29 under
// their parent.

#include "CIDXString_p.h"
#include "Shelfwright.h"

#include <array>
#include <cstdint>
#include <string_view>

class CIndexData;
class CIDXCell;

inline constexpr std::int32_t kIndexRoot = -1;
inline constexpr std::int32_t kMinIndexCode = 1000000;
inline constexpr std::int32_t kMaxIndexCode = 99999999;

// In the order they are created and named.
inline constexpr std::array<std::int32_t, 10> kaPresetIndex = {
    1000000, 2000000, 9000000, 1010000, 1090000, 2010000, 2020000, 2030000, 2040000, 2090000,
};

// A code's path in a fixed block: registering a picture converts its code,
// and a heap block for every picture was a measurable share of the step.
struct IndexPathText {
    char bytes[12] = {};   // "99/99/99/99" and a NUL at most
    std::uint8_t length = 0;
    std::string_view View() const { return std::string_view(bytes, length); }
};

// 0, 2 for a code outside 1,000,000..99,999,999 (the path is untouched), or 12.
IDXRESULT ConvertINTToPath(CIDXString& path, std::int32_t code);
// The same into a fixed block: 0 or 2.
IDXRESULT ConvertINTToPath(IndexPathText& path, std::int32_t code);
// Always 0; "." gives -1.
IDXRESULT ConvertPathToINT(std::int32_t& code, const CIDXString& path);

// Creates one preset index (name "idx<code>", attribute 7): 0, 2, 10 or 12.
IDXRESULT CreatePresetIndex(CIndexData& data, std::int32_t code);
// 1 when all ten were made; stops at the first that fails.
std::int32_t MakePresetIndex(CIndexData& data);

// The free-number rule for a new index under `parent` (held under the
// database's region): the lowest number 10..29 no child uses, as the new
// path and code. 0, 11 when all are taken, 2 when the code would leave the
// valid range (a fifth level), 12 for memory.
IDXRESULT ChooseFreeIndexPath(const CIDXCell* parent, CIDXString& newPath, std::int32_t& newCode);

// An index path as an index text may bring it: one to four levels, each a
// number 1..99 without leading zeros.
bool IsStoredIndexPath(const char* path);
