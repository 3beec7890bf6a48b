// The enumerations: a first-call opens a walk and answers its first entry,
// next-calls step it, IDXCloseFind frees it. Each call holds the database's
// region only for its own step; a walk whose entry was removed in between
// answers its end.

#include "Shelfwright.h"

#include "CIndexData_p.h"
#include "IndexCode_p.h"
#include "ShelfwrightInterface_p.h"

#include <mutex>
#include <new>

namespace {

using ShelfwrightState::database;

// Writes the found image into the caller's record, only with the fill bit set and then only the
// fields whose valid bits are on. The name slot gets a new string at each step without the old one
// being released, so the caller has to take the previous one before it steps again.
void fillImage(IDXITEM* item, const CIDXNode* node)
{
    if (!GetIDXOperation(item, kIDXOperationFill))
        return;
    if ((item->valid & kIDXValidName) && item->name)
        SetIDXName(item, node->info->path);
    if (item->valid & kIDXValidIndex)
        item->index = node->cell[CIndexData::kIndexTree]->info->code;
    if (item->valid & kIDXValidAttribute)
        item->attribute = node->info->attribute;
}

void fillIndex(IDXITEM* item, const CIDXCell* cell)
{
    if (!GetIDXOperation(item, kIDXOperationFill))
        return;
    if ((item->valid & kIDXValidName) && item->name)
        SetIDXName(item, cell->info->name);
    if (item->valid & kIDXValidIndex)
        ConvertPathToINT(item->index, cell->info->path);
    if (item->valid & kIDXValidAttribute)
        item->attribute = cell->info->attribute;
}

// Folders carry no index code, so the index bit is not looked at. As in fillImage, the slots
// receive new strings that the caller owns.
void fillPath(IDXITEM* item, const CIDXCell* cell)
{
    if (!GetIDXOperation(item, kIDXOperationFill))
        return;
    if ((item->valid & kIDXValidName) && item->name)
        SetIDXName(item, cell->info->name);
    if ((item->valid & kIDXValidPath) && item->path)
        SetIDXPath(item, cell->info->path);
    if (item->valid & kIDXValidAttribute)
        item->attribute = cell->info->attribute;
}

// Opens a walk: under the shared lifecycle lock and the region, with a new
// zeroed handle registered with the database. `open` answers 0 and leaves
// the handle standing on the first entry, or a failure code.
template <typename Open>
SearchHandle openWalk(IDXRESULT* result, Open&& open)
{
    // Stands until `open` has answered: an exception thrown before then ends in guarded with this
    // value untouched, so the caller reads 12 beside the null handle.
    IDXRESULT code = kIDXNoMemory;
    SearchHandle handle = guarded<SearchHandle>(nullptr, [&]() -> SearchHandle {
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        CIndexData* data = database();
        if (!data) {
            code = kIDXFailed;
            return nullptr;
        }
        const CriticalSection region(data->Region());
        auto* walk = new (std::nothrow) IDXSearch;
        if (!walk) {
            code = kIDXNoMemory;
            return nullptr;
        }
        code = open(*data, walk);
        if (code != kIDXNoErr) {
            delete walk;
            return nullptr;
        }
        data->OpenWalk(walk);
        return walk;
    });
    if (result)
        *result = code;
    return handle;
}

// One step of an open walk: `end` when the handle is none, ended or its
// index was torn down.
template <typename Step>
IDXRESULT stepWalk(SearchHandle handle, IDXRESULT end, Step&& step)
{
    if (!handle)
        return kIDXNoImage;
    return guarded<IDXRESULT>(kIDXNoMemory, [&]() -> IDXRESULT {
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        CIndexData* data = database();
        // After a tear-down and a new set-up an old handle must not step through the new database,
        // so its owner has to be the present one.
        if (!data || handle->owner != data)
            return end;
        const CriticalSection region(data->Region());
        // Read inside the region, so a removal by another thread cannot come between this test and
        // the step.
        if (handle->ended)
            return end;
        return step(*data);
    });
}

} // namespace

extern "C" {

// The folder and index conditions are read from the record only at this opening call and go into
// the walk with GetFirstNode; next-calls pass just the handle. So item->index can serve twice:
// with operation 3 and the index bit set, it is read as the condition and then overwritten with
// the found image's code.
SearchHandle IDXFindFirstImage(IDXITEM* item, IDXRESULT* result)
{
    return openWalk(result, [item](CIndexData& data, IDXSearch* walk) -> IDXRESULT {
        if (!item)
            return kIDXBadArgument;
        CIDXString indexPath;
        CIDXString folder;
        bool hasFolder = false;
        if (GetIDXOperation(item, kIDXOperationCondition)) {
            if (item->valid & kIDXValidPath) {
                if (const IDXRESULT copied = GetIDXPath(item, folder))
                    return copied;
                hasFolder = true;
            }
            // -1 (the root) restricts nothing; an invalid code such as 0 sets
            // no condition either.
            if ((item->valid & kIDXValidIndex) && ConvertINTToPath(indexPath, item->index) == kIDXNoMemory)
                return kIDXNoMemory;
        }
        const CIDXNode* node = data.GetFirstNode(walk, indexPath, hasFolder ? &folder : nullptr, 1);
        if (!node)
            return kIDXNoImage;
        fillImage(item, node);
        return kIDXNoErr;
    });
}

IDXRESULT IDXFindNextImage(SearchHandle handle, IDXITEM* item)
{
    return stepWalk(handle, kIDXNoImage, [&](CIndexData& data) -> IDXRESULT {
        const CIDXNode* node = data.GetNextNode(handle, 1);
        if (!node)
            return kIDXNoImage;
        if (item)
            fillImage(item, node);
        return kIDXNoErr;
    });
}

SearchHandle IDXFindFirstIndex(IDXITEM* item, IDXRESULT* result)
{
    return openWalk(result, [item](CIndexData& data, IDXSearch* walk) -> IDXRESULT {
        if (!item)
            return kIDXBadArgument;
        CIDXString start;
        // With the condition bit the walk begins at the given category, which is itself the first
        // entry; a record without the index bit or with an invalid code is refused. Without it
        // `start` stays empty and the cell the walk opens on, the root, is stepped over below.
        const bool fromStart = GetIDXOperation(item, kIDXOperationCondition);
        if (fromStart) {
            if (const IDXRESULT converted = GetIDXIndex(item, start))
                return converted;
        }
        const CIDXCell* cell = data.GetFirstCell(walk, CIndexData::kIndexTree, start, 1);
        if (cell && !fromStart)
            cell = data.GetNextCell(walk, 1);
        if (!cell)
            return kIDXNoIndex;
        fillIndex(item, cell);
        return kIDXNoErr;
    });
}

IDXRESULT IDXFindNextIndex(SearchHandle handle, IDXITEM* item)
{
    return stepWalk(handle, kIDXNoIndex, [&](CIndexData& data) -> IDXRESULT {
        const CIDXCell* cell = data.GetNextCell(handle, 1);
        if (!cell)
            return kIDXNoIndex;
        if (item)
            fillIndex(item, cell);
        return kIDXNoErr;
    });
}

SearchHandle IDXFindFirstPath(IDXITEM* item, IDXRESULT* result)
{
    return openWalk(result, [item](CIndexData& data, IDXSearch* walk) -> IDXRESULT {
        if (!item)
            return kIDXBadArgument;
        CIDXString start;
        // Unlike the start of an index walk, a missing path is no error here: without the bit, the
        // slot or its string, `start` stays empty and the walk begins at the root.
        if (GetIDXOperation(item, kIDXOperationCondition) && (item->valid & kIDXValidPath) && item->path
            && *item->path)
            start.CopyString(item->path);
        // An empty start and "/" both mean the root, which is not reported: the walk steps once
        // more and answers the folder after it. A start such as "/a", when found, is answered
        // itself.
        const bool fromFolderRoot = start.Length() == 0 || start == "/";
        const CIDXCell* cell = data.GetFirstCell(walk, CIndexData::kFolderTree, start, 1);
        if (cell && fromFolderRoot)
            cell = data.GetNextCell(walk, 1);
        if (!cell)
            return kIDXNoIndex;
        fillPath(item, cell);
        return kIDXNoErr;
    });
}

IDXRESULT IDXFindNextPath(SearchHandle handle, IDXITEM* item)
{
    return stepWalk(handle, kIDXNoIndex, [&](CIndexData& data) -> IDXRESULT {
        const CIDXCell* cell = data.GetNextCell(handle, 1);
        if (!cell)
            return kIDXNoIndex;
        if (item)
            fillPath(item, cell);
        return kIDXNoErr;
    });
}

// Answers 0 for a bucket outside the range and 1 for one inside it, so a caller can count up from
// 0 until it reads 0. An empty bucket gives an empty string, not an end. Only the bucket's first
// image is reported.
IDXRESULT IDXFindFirstHash(int32_t bucket, IDXSTR path)
{
    return guarded<IDXRESULT>(kIDXNoMemory, [=]() -> IDXRESULT {
        if (bucket < 0 || bucket >= CIDXString::kHashBuckets)
            return 0;
        if (!path)
            return kIDXBadArgument;
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        CIndexData* data = database();
        if (!data)
            return kIDXFailed;
        const CriticalSection region(data->Region());
        const CIDXNode* node = data->FirstNodeInBucket(bucket);
        *path = node ? IDXStringCreate(node->info->path.Text(), static_cast<size_t>(node->info->path.Length()))
                     : IDXStringCreate("", 0);
        return 1;
    });
}

IDXRESULT IDXCloseFind(SearchHandle handle)
{
    if (!handle)
        return kIDXNoErr;
    return guarded<IDXRESULT>(kIDXNoErr, [handle]() -> IDXRESULT {
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        // The walk is taken out of the database under the region before it is freed, so that no
        // pointer to freed memory stays behind; a walk without an owner is only deleted. No other
        // call may be using the handle, since the delete comes after the region is left.
        if (CIndexData* data = handle->owner) {
            const CriticalSection region(data->Region());
            data->CloseWalk(handle);
        }
        delete handle;
        return kIDXNoErr;
    });
}

} // extern "C"
