#pragma once

// What the interface's source files share: the process-wide objects, the
// lifecycle lock, the conversion of the database's codes, the rules by which
// an operation reads and writes an IDXITEM, and the guard that keeps
// exceptions inside the library.
//
// The lifecycle lock is a reader-writer lock: IDXInitialize, IDXUninitialize
// and IDXSetFilePath hold it exclusively; every other call holds it shared
// for its whole run, so the database, the detector and the file folder never
// change or go away under a running call.

#include "CIDXString_p.h"
#include "Shelfwright.h"

#include <QLoggingCategory>

#include <cstdint>
#include <shared_mutex>

class CIndexData;
class CDetectScene;
struct IndexPathText;

Q_DECLARE_LOGGING_CATEGORY(lcIndex)

// The context that selects the database's code table.
inline constexpr std::int32_t kIDXContext = 4096;

// The database's internal code as an IDXRESULT.
IDXRESULT ConvertErrorCode(std::int32_t code, std::int32_t context);

namespace ShelfwrightState {
std::shared_mutex& lifecycle();
// nullptr before IDXInitialize and after IDXUninitialize.
CIndexData* database();
CDetectScene* detector();
// The folder of the index files, ending in "/" once set.
const CIDXString& filePath();
} // namespace ShelfwrightState

// Runs fn, turning any exception into `failure` (allocation failures then
// answer as such instead of crossing the C interface).
template <typename Result, typename Fn>
Result guarded(Result failure, Fn&& fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        // No exception may cross the index library's C interface: it answers its failure code.
        return failure;
    }
}

// Record rules. The name and path rules read a slot: 2 without the valid bit,
// the slot or its string, 12 when it yields no bytes.
IDXRESULT GetIDXName(const IDXITEM* item, CIDXString& name);
IDXRESULT GetIDXPath(const IDXITEM* item, CIDXString& path);
// -1 gives ".", 2 without bit 4 or for a code that is not valid.
IDXRESULT GetIDXIndex(const IDXITEM* item, CIDXString& indexPath);
IDXRESULT GetIDXIndex(const IDXITEM* item, IndexPathText& indexPath);
// The field with its bit, else 0 (and 2).
IDXRESULT GetIDXAttribute(const IDXITEM* item, std::uint8_t& attribute);
IDXRESULT GetIDXState(const IDXITEM* item, std::uint8_t& state);
// New strings into the name or path slot: 2 without bit or slot, 12 for an
// empty text or when the string cannot be made.
IDXRESULT SetIDXName(IDXITEM* item, const CIDXString& name);
IDXRESULT SetIDXPath(IDXITEM* item, const CIDXString& path);
IDXRESULT SetIDXIndex(IDXITEM* item, const CIDXString& indexPath);
IDXRESULT SetIDXAttribute(IDXITEM* item, std::uint8_t attribute);
// 1 when the operation mask has any bit of `mask`.
std::int32_t GetIDXOperation(const IDXITEM* item, std::uint8_t mask);

// A line feed cannot be stored in the index text: a name or path holding one
// would split its line and shift every line after it on the next load.
bool HoldsLineFeed(const CIDXString& text);

// The image and index operations without taking the lifecycle lock, for the
// operations that hand over to another.
IDXRESULT AddImageLocked(IDXITEM* item);
IDXRESULT RemoveImageLocked(IDXITEM* item);
