/*
 * Converts index codes to paths and back, creates the preset indexes, picks the number of a new
 * user index and checks path texts read from a store. Code to path goes through a fixed block,
 * which the string overload then copies. A new index takes the opposite way: its path is built
 * first and its code is read from that path.
 */
#include "IndexCode_p.h"

#include "CIndexData_p.h"
#include "ShelfwrightInterface_p.h"

#include <cstdio>

IDXRESULT ConvertINTToPath(CIDXString& path, std::int32_t code)
{
    IndexPathText text;
    if (const IDXRESULT result = ConvertINTToPath(text, code))
        return result;
    return path.CopyString(text.bytes, text.length) < 0 ? kIDXNoMemory : kIDXNoErr;
}

// Takes the levels apart by division: 12030405 gives 12, 3, 4 and 5, so "12/3/4/5". Levels after a
// zero are dropped: 2000300 gives just "2".
IDXRESULT ConvertINTToPath(IndexPathText& path, std::int32_t code)
{
    if (code == kIndexRoot) {
        path = IndexPathText {};
        path.bytes[0] = '.';
        path.length = 1;
        return kIDXNoErr;
    }
    if (code < kMinIndexCode || code > kMaxIndexCode)
        return kIDXBadArgument;
    // The four levels are the code's base-100 digits; the first is 1..99
    // in the valid range, and the path ends before the first zero level.
    const int levels[4] = {code / 1000000, code / 10000 % 100, code / 100 % 100, code % 100};
    // Built aside and zero-filled, so the text ends in a NUL and the caller's path changes only on
    // success.
    IndexPathText text;
    int used = 0;
    for (int i = 0; i < 4; ++i) {
        const int level = levels[i];
        if (i > 0) {
            if (level == 0)
                break;
            text.bytes[used++] = '/';
        }
        if (level >= 10)
            text.bytes[used++] = char('0' + level / 10);
        text.bytes[used++] = char('0' + level % 10);
    }
    text.length = static_cast<std::uint8_t>(used);
    path = text;
    return kIDXNoErr;
}

// The result is not range-checked here; ChooseFreeIndexPath does that itself.
IDXRESULT ConvertPathToINT(std::int32_t& code, const CIDXString& path)
{
    code = path == "." ? kIndexRoot : path.GetIntValue(4, 2, '/');
    return kIDXNoErr;
}

IDXRESULT CreatePresetIndex(CIndexData& data, std::int32_t code)
{
    CIDXString path;
    if (ConvertINTToPath(path, code) != kIDXNoErr)
        return kIDXBadArgument;
    char text[24];
    std::snprintf(text, sizeof text, "idx%d", code);
    CIDXString name;
    if (name.CopyString(text) < 0)
        return kIDXNoMemory;
    std::int32_t result;
    {
        // The region is held only while the cell is added; the path and name are ready before.
        CriticalSection region(data.Region());
        result = data.AddCell(CIndexData::kIndexTree, path, name, 7);
    }
    return ConvertErrorCode(result, kIDXContext);
}

// The list names parents before their children, such as 2000000 before 2010000. Indexes made
// before a failure stay.
std::int32_t MakePresetIndex(CIndexData& data)
{
    for (std::int32_t code : kaPresetIndex) {
        if (CreatePresetIndex(data, code) != kIDXNoErr)
            return 0;
    }
    return 1;
}

IDXRESULT ChooseFreeIndexPath(const CIDXCell* parent, CIDXString& newPath, std::int32_t& newCode)
{
    constexpr std::int32_t kFirst = 10;
    constexpr std::int32_t kLast = 29;
    bool taken[kLast - kFirst + 1] = {};
    const bool underRoot = parent->parent == nullptr;
    for (const CIDXCell* child = parent->firstChild; child; child = child->nextSibling) {
        const CIDXString& path = child->info->path;
        // A child of the root is its whole path read as a number.
        const std::int32_t number = underRoot ? path.GetIntValue(1, 9, '/') : path.GetLastIntTag('/');
        // Numbers outside 10..29, such as those of the presets, are ignored, which also keeps the
        // array index in bounds.
        if (number >= kFirst && number <= kLast)
            taken[number - kFirst] = true;
    }
    // With 10, 11 and 13 taken, this stops at 12.
    std::int32_t number = kFirst;
    while (number <= kLast && taken[number - kFirst])
        ++number;
    if (number > kLast)
        return kIDXNoFreeNumber;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%d", number);
    // The root's path is ".", which is no prefix for its children, so the digits alone are the
    // path.
    if (underRoot) {
        if (newPath.CopyString(digits) < 0)
            return kIDXNoMemory;
    } else if (newPath.CopyString(parent->info->path.Text()) < 0 || newPath.CatString("/") < 0
               || newPath.CatString(digits) < 0) {
        return kIDXNoMemory;
    }
    ConvertPathToINT(newCode, newPath);
    // A child of "1/1/10/10" would have four slashes, one level too many. Both outputs are already
    // overwritten when this fails.
    if (newCode < kMinIndexCode || newCode > kMaxIndexCode || newPath.Count('/') > 3)
        return kIDXBadArgument;
    return kIDXNoErr;
}

// Reads one or two digits per level, then needs the end or a slash. "100" fails at its third
// digit, "1/" at the missing level, and an empty text or "." at once.
bool IsStoredIndexPath(const char* path)
{
    if (!path)
        return false;
    int levels = 0;
    const char* p = path;
    for (;;) {
        // One level: 1..99, no leading zero.
        if (*p < '1' || *p > '9')
            return false;
        ++p;
        if (*p >= '0' && *p <= '9')
            ++p;
        ++levels;
        if (*p == 0)
            return levels <= 4;
        if (*p != '/' || levels == 4)
            return false;
        ++p;
    }
}
