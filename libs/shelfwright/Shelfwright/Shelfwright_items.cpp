// The image and index operations of the interface. Each reads its record by
// the record rules, converts its strings before it takes the database's
// region, does one database step inside it and answers an IDXRESULT.

#include "Shelfwright.h"

#include "CIndexData_p.h"
#include "IndexCode_p.h"
#include "ShelfwrightInterface_p.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace {

using ShelfwrightState::database;

// The folder of an image path: everything before its last "/" (a view
// into the path, which registering then does not copy); 2 without one.
IDXRESULT ExtractFilePath(std::string_view& folder, const CIDXString& imagePath)
{
    // For "/a/b.jpg" the slash is at 2 and the folder is "/a"; for "/b.jpg" it is at 0 and the
    // folder is empty, which is accepted.
    const std::int32_t slash = imagePath.SearchReverse('/', -1);
    if (slash < 0 || slash >= imagePath.Length())
        return kIDXBadArgument;
    folder = std::string_view(imagePath.Text(), static_cast<std::size_t>(slash));
    return kIDXNoErr;
}

// Each call is one stay in the region, so two calls in a row let other threads in between.
// database() is not tested here: callers must run inside `operation`, which has ruled out null and
// holds the lifecycle lock.
template <typename Step>
std::int32_t inRegion(Step&& step)
{
    CIndexData* data = database();
    const CriticalSection region(data->Region());
    return step(*data);
}

// Only for the internal codes that CIndexData answers; a value that is already an IDXRESULT must
// go out unconverted.
IDXRESULT converted(std::int32_t internal)
{
    return ConvertErrorCode(internal, kIDXContext);
}

// Runs an operation under the shared lifecycle lock; 1 before set-up.
template <typename Operation>
IDXRESULT operation(Operation&& run)
{
    return guarded<IDXRESULT>(kIDXNoMemory, [&]() -> IDXRESULT {
        const std::shared_lock lock(ShelfwrightState::lifecycle());
        if (!database())
            return kIDXFailed;
        return run();
    });
}

} // namespace

// Runs with the shared lifecycle lock already held, since IDXChangeImage hands over to it from
// inside `operation` and a thread must not lock a std::shared_mutex it already holds.
IDXRESULT AddImageLocked(IDXITEM* item)
{
    CIDXString imagePath;
    std::string_view folder;
    IndexPathText indexPath;
    if (const IDXRESULT result = GetIDXName(item, imagePath))
        return result;
    if (HoldsLineFeed(imagePath))
        return kIDXBadArgument;
    // `folder` points into the text of imagePath, so that text must stay unchanged until the
    // database has used the folder.
    if (const IDXRESULT result = ExtractFilePath(folder, imagePath))
        return result;
    if (const IDXRESULT result = GetIDXIndex(item, indexPath))
        return result;
    std::uint8_t attribute;
    GetIDXAttribute(item, attribute);
    return converted(inRegion([&](CIndexData& data) { return data.AddNode(std::move(imagePath), indexPath.View(), folder, attribute); }));
}

IDXRESULT RemoveImageLocked(IDXITEM* item)
{
    CIDXString imagePath;
    if (const IDXRESULT result = GetIDXName(item, imagePath))
        return result;
    std::uint8_t state;
    GetIDXState(item, state);
    return converted(inRegion([&](CIndexData& data) { return data.RemoveNode(imagePath, state); }));
}

extern "C" {

IDXRESULT IDXAddImage(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT { return AddImageLocked(item); });
}

// Moves the image and then changes its attribute, each when its valid bit is set, in separate
// stays in the region. A failed move ends the call before the attribute is touched; a failed
// attribute change leaves the move in place.
IDXRESULT IDXChangeImage(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT {
        if (!item)
            return kIDXBadArgument;
        // Tested whatever the valid bits say: -1 takes the image out of the index even in a record
        // with only the name and attribute bits.
        if (item->index == kIndexRoot)
            return RemoveImageLocked(item);
        CIDXString imagePath;
        if (const IDXRESULT result = GetIDXName(item, imagePath))
            return result;
        std::uint8_t state;
        GetIDXState(item, state);
        if (item->valid & kIDXValidIndex) {
            CIDXString indexPath;
            if (const IDXRESULT result = GetIDXIndex(item, indexPath))
                return result;
            const std::int32_t moved = inRegion([&](CIndexData& data) {
                return data.MoveNode(CIndexData::kIndexTree, imagePath, indexPath, state);
            });
            // An image not yet registered is added instead. The add reads the whole record again,
            // its attribute included, so the attribute step below is not needed for it.
            if (moved == CIndexData::kNoImage)
                return AddImageLocked(item);
            if (moved != CIndexData::kDone)
                return converted(moved);
        }
        if (item->valid & kIDXValidAttribute) {
            const std::int32_t changed =
                inRegion([&](CIndexData& data) { return data.ChangeAttributeNode(imagePath, item->attribute); });
            if (changed != CIndexData::kDone)
                return converted(changed);
        }
        return kIDXNoErr;
    });
}

IDXRESULT IDXRemoveImage(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT { return RemoveImageLocked(item); });
}

IDXRESULT IDXSearchImage(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT {
        CIDXString imagePath;
        if (const IDXRESULT result = GetIDXName(item, imagePath))
            return result;
        // The lambda answers IDXRESULT codes itself, so nothing is converted. The outputs depend
        // on the valid bits alone; the fill bit of the operation is not asked here, unlike in the
        // enumerations.
        return inRegion([&](CIndexData& data) -> std::int32_t {
            const CIDXNode* node = data.SearchNode(imagePath);
            if (!node)
                return kIDXNoImage;
            if (item->valid & kIDXValidIndex)
                ConvertPathToINT(item->index, node->cell[CIndexData::kIndexTree]->info->path);
            if (item->valid & kIDXValidAttribute)
                item->attribute = node->info->attribute;
            return kIDXNoErr;
        });
    });
}

// item->index is the parent's code on the way in, -1 for a new top-level category, and with the
// fill and index bits the category's own code on the way out.
IDXRESULT IDXAddIndex(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT {
        CIDXString parentPath;
        CIDXString name;
        if (const IDXRESULT result = GetIDXIndex(item, parentPath))
            return result;
        if (const IDXRESULT result = GetIDXName(item, name))
            return result;
        if (HoldsLineFeed(name))
            return kIDXBadArgument;
        std::uint8_t attribute;
        GetIDXAttribute(item, attribute);
        const bool fill = GetIDXOperation(item, kIDXOperationFill) && (item->valid & kIDXValidIndex);
        // One stay in the region from the parent lookup to the add, so two
        // threads cannot take the same number.
        return inRegion([&](CIndexData& data) -> std::int32_t {
            const CIDXCell* parent = data.SearchCell(CIndexData::kIndexTree, parentPath);
            if (!parent)
                return kIDXNoIndex;
            // Names have to be unique only among the children of one parent. On a match the caller
            // gets 10 and, with `fill`, the existing category's code, so it can go on with that
            // one.
            for (const CIDXCell* child = parent->firstChild; child; child = child->nextSibling) {
                if (child->info->name == name) {
                    if (fill)
                        ConvertPathToINT(item->index, child->info->path);
                    return kIDXIndexExists;
                }
            }
            CIDXString newPath;
            std::int32_t newCode = 0;
            if (const IDXRESULT chosen = ChooseFreeIndexPath(parent, newPath, newCode))
                return chosen;
            const std::int32_t added = data.AddCell(CIndexData::kIndexTree, newPath, name, attribute);
            if (fill)
                item->index = newCode;
            return converted(added);
        });
    });
}

// The rename's answer is kept while the attribute is still changed, so a rename refused with 14
// does not stop the attribute. If the attribute change fails too, its code is answered in place of
// the rename's.
IDXRESULT IDXChangeIndex(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT {
        if (!item)
            return kIDXBadArgument;
        if (!(item->valid & (kIDXValidName | kIDXValidAttribute)))
            return kIDXNoErr;
        CIDXString indexPath;
        if (const IDXRESULT result = GetIDXIndex(item, indexPath))
            return result;
        std::uint8_t state;
        GetIDXState(item, state);
        IDXRESULT renamed = kIDXNoErr;
        if (item->valid & kIDXValidName) {
            CIDXString name;
            if (const IDXRESULT result = GetIDXName(item, name))
                return result;
            if (HoldsLineFeed(name))
                return kIDXBadArgument;
            renamed = converted(inRegion([&](CIndexData& data) {
                return data.RenameCell(CIndexData::kIndexTree, indexPath, name, state);
            }));
        }
        if (item->valid & kIDXValidAttribute) {
            const std::int32_t changed = inRegion([&](CIndexData& data) {
                return data.ChangeAttributeCell(CIndexData::kIndexTree, indexPath, item->attribute);
            });
            if (changed != CIndexData::kDone)
                return converted(changed);
        }
        return renamed;
    });
}

IDXRESULT IDXRemoveIndex(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT {
        CIDXString indexPath;
        if (const IDXRESULT result = GetIDXIndex(item, indexPath))
            return result;
        std::uint8_t state;
        GetIDXState(item, state);
        // Children and protections are not looked at here; whether the category may go is left to
        // RemoveCell, which gets the state bits for it.
        return converted(
            inRegion([&](CIndexData& data) { return data.RemoveCell(CIndexData::kIndexTree, indexPath, state); }));
    });
}

IDXRESULT IDXSearchIndex(IDXITEM* item)
{
    return operation([item]() -> IDXRESULT {
        CIDXString indexPath;
        if (const IDXRESULT result = GetIDXIndex(item, indexPath))
            return result;
        return inRegion([&](CIndexData& data) -> std::int32_t {
            const CIDXCell* cell = data.SearchCell(CIndexData::kIndexTree, indexPath);
            if (!cell)
                return kIDXNoIndex;
            // In this call the name is an output. A name bit without a slot is passed over rather
            // than refused, and the string is made inside the region because the cell could be
            // removed once it is left.
            if ((item->valid & kIDXValidName) && item->name)
                SetIDXName(item, cell->info->name);
            if (item->valid & kIDXValidAttribute)
                item->attribute = cell->info->attribute;
            return kIDXNoErr;
        });
    });
}

} // extern "C"
