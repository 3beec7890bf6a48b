// The interface unit: the process-wide objects behind the IDX functions,
// set-up and tear-down, the file folder, the preset names, the record rules
// and the conversion of the database's codes.

#include "Shelfwright.h"

#include "CDetectScene_p.h"
#include "CIndexData_p.h"
#include "IndexCode_p.h"
#include "ShelfwrightInterface_p.h"

#include <mutex>
#include <new>

Q_LOGGING_CATEGORY(lcIndex, "tessaro.index")

namespace {

// Held exclusively by the calls that replace the objects below or change the folder, and shared by
// those that only use them. It is taken before a Region() lock.
std::shared_mutex lifecycleLock;
// Null until IDXInitialize has made it and again after tear-down; the entry points test for that
// under the lock.
CIndexData* idData = nullptr;
CDetectScene* dsScene = nullptr;
CIDXString g_strFilePath;

struct CodeRow {
    std::int32_t internal;
    IDXRESULT result;
};

// Internal database codes and the public results they become. Several rows share a result, so a
// public code cannot be turned back into the internal one.
constexpr CodeRow kErrorCodes[] = {
    {CIndexData::kNoMemory, kIDXNoMemory},
    {CIndexData::kImageExists, kIDXImageExists},
    {CIndexData::kNoImage, kIDXNoImage},
    {CIndexData::kCellExists, kIDXIndexExists},
    {CIndexData::kNoCell, kIDXNoIndex},
    {CIndexData::kHasChildren, kIDXHasChildren},
    {7, kIDXHasChildren},
    {CIndexData::kBadPath, kIDXBadArgument},
    {CIndexData::kMoveProtected, kIDXProtected},
    {CIndexData::kRemoveProtected, kIDXProtected},
    {CIndexData::kRenameProtected, kIDXProtected},
};

// The caller must hold lifecycleLock exclusively. Deleting null does nothing, so this also clears
// up after an IDXInitialize that stopped halfway.
void uninitializeLocked()
{
    delete idData;
    idData = nullptr;
    delete dsScene;
    dsScene = nullptr;
    g_strFilePath.ClearString();
}

} // namespace

namespace ShelfwrightState {

// The three accessors below take no lock themselves, so a caller must hold this one, at least
// shared, for as long as it uses what they return.
std::shared_mutex& lifecycle()
{
    return lifecycleLock;
}

CIndexData* database()
{
    return idData;
}

CDetectScene* detector()
{
    return dsScene;
}

const CIDXString& filePath()
{
    return g_strFilePath;
}

} // namespace ShelfwrightState

IDXRESULT ConvertErrorCode(std::int32_t code, std::int32_t context)
{
    if (code == 0)
        return kIDXNoErr;
    // Outside the kIDXContext the code is only shifted: 3 with a context of 100 gives 103. Zero
    // has already been answered as success.
    if (context != kIDXContext)
        return code + context;
    for (const CodeRow& row : kErrorCodes) {
        if (row.internal == code)
            return row.result;
    }
    // A code without a row in the table still has to be reported as a failure.
    return kIDXFailed;
}

bool HoldsLineFeed(const CIDXString& text)
{
    // A position at or past the end of the text counts as not found.
    return text.Search('\n', 0) < text.Length();
}

namespace {

// Shared by the name and path getters: the record must mark the field valid and its text must not
// be empty, or `out` is left untouched.
IDXRESULT copySlot(const IDXITEM* item, std::uint32_t bit, IDXSTR slot, CIDXString& out)
{
    if (!item || !(item->valid & bit) || !slot || !*slot)
        return kIDXBadArgument;
    return out.CopyString(slot) > 0 ? kIDXNoErr : kIDXNoMemory;
}

IDXRESULT storeSlot(IDXITEM* item, std::uint32_t bit, IDXSTR slot, const CIDXString& text)
{
    if (!item || !(item->valid & bit) || !slot)
        return kIDXBadArgument;
    // An empty text is refused before GetStringRef is called, so the slot keeps what it had.
    if (text.Length() == 0 || text.GetStringRef(slot) < 0)
        return kIDXNoMemory;
    return kIDXNoErr;
}

} // namespace

IDXRESULT GetIDXName(const IDXITEM* item, CIDXString& name)
{
    // The argument is evaluated before copySlot can test the record, so a null item has to be
    // caught here too.
    return copySlot(item, kIDXValidName, item ? item->name : nullptr, name);
}

IDXRESULT GetIDXPath(const IDXITEM* item, CIDXString& path)
{
    return copySlot(item, kIDXValidPath, item ? item->path : nullptr, path);
}

IDXRESULT GetIDXIndex(const IDXITEM* item, CIDXString& indexPath)
{
    if (!item || !(item->valid & kIDXValidIndex))
        return kIDXBadArgument;
    return ConvertINTToPath(indexPath, item->index);
}

IDXRESULT GetIDXIndex(const IDXITEM* item, IndexPathText& indexPath)
{
    if (!item || !(item->valid & kIDXValidIndex))
        return kIDXBadArgument;
    return ConvertINTToPath(indexPath, item->index);
}

IDXRESULT GetIDXAttribute(const IDXITEM* item, std::uint8_t& attribute)
{
    const bool valid = item && (item->valid & kIDXValidAttribute);
    // The output is set to 0 on failure as well, so it never keeps an old value.
    attribute = valid ? item->attribute : 0;
    return valid ? kIDXNoErr : kIDXBadArgument;
}

IDXRESULT GetIDXState(const IDXITEM* item, std::uint8_t& state)
{
    const bool valid = item && (item->valid & kIDXValidState);
    state = valid ? item->state : 0;
    return valid ? kIDXNoErr : kIDXBadArgument;
}

IDXRESULT SetIDXName(IDXITEM* item, const CIDXString& name)
{
    return storeSlot(item, kIDXValidName, item ? item->name : nullptr, name);
}

IDXRESULT SetIDXPath(IDXITEM* item, const CIDXString& path)
{
    return storeSlot(item, kIDXValidPath, item ? item->path : nullptr, path);
}

IDXRESULT SetIDXIndex(IDXITEM* item, const CIDXString& indexPath)
{
    if (!item || !(item->valid & kIDXValidIndex))
        return kIDXBadArgument;
    // The reverse of GetIDXIndex: the path text is turned into the integer code kept in the
    // record.
    return ConvertPathToINT(item->index, indexPath);
}

IDXRESULT SetIDXAttribute(IDXITEM* item, std::uint8_t attribute)
{
    if (!item || !(item->valid & kIDXValidAttribute))
        return kIDXBadArgument;
    item->attribute = attribute;
    return kIDXNoErr;
}

// One shared bit is enough: mask 6 against operation 2 gives 1. A null record gives 0.
std::int32_t GetIDXOperation(const IDXITEM* item, std::uint8_t mask)
{
    return (item && (item->operation & mask)) ? 1 : 0;
}

extern "C" {

IDXRESULT IDXInitialize(void)
{
    return guarded<IDXRESULT>(kIDXNoMemory, []() -> IDXRESULT {
        const std::unique_lock lock(lifecycleLock);
        // A repeated call starts afresh, and the objects of the earlier one are freed first.
        uninitializeLocked();
        auto* data = new (std::nothrow) CIndexData;
        if (!data)
            return kIDXNoMemory;
        // Handed to the global before any further step can fail, so the next tear-down frees it in
        // every case.
        idData = data;
        data->SetRemovableRoots(RemovableMountRoots());
        // Returning here leaves dsScene null, and IDXDetectScene then answers kIDXNoParameters.
        if (const std::int32_t result = data->Initialize(); result != CIndexData::kDone)
            return ConvertErrorCode(result, kIDXContext);
        // A preset that cannot be made ends the loop; the index is still usable.
        for (std::int32_t code : kaPresetIndex) {
            if (CreatePresetIndex(*data, code) != kIDXNoErr)
                break;
        }
        auto* scene = new (std::nothrow) CDetectScene;
        if (!scene)
            return kIDXNoMemory;
        dsScene = scene;
        // The index is already in place by now, so a failure reported from here concerns the
        // detector alone.
        return scene->Initialize();
    });
}

IDXRESULT IDXUninitialize(void)
{
    return guarded<IDXRESULT>(kIDXNoErr, []() -> IDXRESULT {
        // Waits until calls holding the lock shared have finished, so no object is deleted while
        // in use.
        const std::unique_lock lock(lifecycleLock);
        uninitializeLocked();
        return kIDXNoErr;
    });
}

IDXRESULT IDXSetFilePath(IDXSTR folder)
{
    return guarded<IDXRESULT>(kIDXNoMemory, [folder]() -> IDXRESULT {
        const std::unique_lock lock(lifecycleLock);
        // The folder must be set after IDXInitialize, because its tear-down step clears the stored
        // path.
        if (!idData)
            return kIDXFailed;
        if (!folder || !*folder)
            return kIDXBadArgument;
        if (g_strFilePath.CopyString(folder) <= 0)
            return kIDXNoMemory;
        // "/home/a" becomes "/home/a/", and a path that ends in a slash stays as it is. The text
        // is not empty here, so the last position exists.
        if (*g_strFilePath[g_strFilePath.Length() - 1] != '/' && g_strFilePath.CatString("/") < 0)
            return kIDXNoMemory;
        return kIDXNoErr;
    });
}

IDXRESULT IDXSetPresetIndexName(const IDXSTR* names, const int32_t* codes, int32_t count)
{
    return guarded<IDXRESULT>(kIDXNoMemory, [=]() -> IDXRESULT {
        // Shared is enough, since the database object stays in place; its contents are guarded by
        // the region taken for each rename.
        const std::shared_lock lock(lifecycleLock);
        if (!idData)
            return kIDXFailed;
        // Tested before the arrays, so a count of 0 succeeds even with null pointers.
        if (count <= 0)
            return kIDXNoErr;
        if (!names || !codes)
            return kIDXBadArgument;
        // A bad entry does not stop the others: with the second of three names empty, the first
        // and third are still tried and the call returns kIDXBadArgument.
        IDXRESULT result = kIDXNoErr;
        for (std::int32_t i = 0; i < count; ++i) {
            CIDXString path;
            CIDXString name;
            if (ConvertINTToPath(path, codes[i]) != kIDXNoErr || !names[i] || !*names[i]) {
                result = kIDXBadArgument;
                continue;
            }
            name.CopyString(names[i]);
            if (HoldsLineFeed(name)) {
                result = kIDXBadArgument;
                continue;
            }
            std::int32_t renamed;
            {
                // Held for one rename at a time, so other threads can reach the database between
                // names.
                const CriticalSection region(idData->Region());
                renamed = idData->RenameCell(CIndexData::kIndexTree, path, name, 1);
            }
            if (renamed != CIndexData::kDone)
                result = kIDXBadArgument;
        }
        return result;
    });
}

IDXRESULT IDXDetectScene(IDXDSDATA* data)
{
    return guarded<IDXRESULT>(kIDXNoMemory, [data]() -> IDXRESULT {
        if (!data)
            return kIDXBadArgument;
        const std::shared_lock lock(lifecycleLock);
        if (!dsScene) {
            data->result = kIndexRoot;
            return kIDXNoParameters;
        }
        // Undecided until detection ends, also when it ends by an exception.
        data->result = kIndexRoot;
        // These values are converted even when detection reports an error, so they need a defined
        // start.
        std::int32_t kind = -1;
        std::int32_t detail = -1;
        IDXRESULT result;
        {
            // Let go before the conversion, which works on the two local values only.
            const CriticalSection region(dsScene->Region());
            result = dsScene->DetectScene(data, &kind, &detail);
        }
        data->result = CDetectScene::ConvertSceneToIndex(kind, detail);
        return result;
    });
}

} // extern "C"
