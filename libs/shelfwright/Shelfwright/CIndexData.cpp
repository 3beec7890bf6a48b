/*
 * Builds, finds and removes the cells of both trees, supplies the memory of the picture entries,
 * and ends walks whose position goes away. Initialize makes the two roots from which later cells
 * hang. A cell stands in two structures, the path table for lookup and the parent and sibling
 * links for walking: CreateCell enters it in both, and a removal has to take it out of both before
 * freeing it. RemoveCellSub first empties the cell of its pictures, then has ForgetCell end the
 * walks that refer to it. Entry memory comes from NodePool, which hands a released slot out again.
 */
#include "CIndexData_p.h"
#include "IndexCode_p.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// A pool entry has no heap block of its own for AddressSanitizer to watch:
// released and not yet used entries are marked unreadable by hand.
#if defined(__SANITIZE_ADDRESS__)
#define TESSARO_INDEX_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARO_INDEX_POOL_POISONS 1
#endif
#endif
#ifdef TESSARO_INDEX_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

// Frees only the info block. Skip entries need DeleteCellWithSkips, and picture entries belong to
// the pool.
CIDXCell::~CIDXCell()
{
    delete info;
}

using namespace IndexDataRules;

namespace {

// The high bit of every byte of `word` that is a "/", exactly (no borrow
// from one byte into the next).
std::uint64_t slashBytes(std::uint64_t word)
{
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    // A "/" byte becomes zero here, and any other byte becomes nonzero.
    const std::uint64_t x = word ^ 0x2f2f2f2f2f2f2f2full;
    // Adding 0x7f to the low seven bits sets the high bit unless they are all zero, and at most
    // gives 0xfe, so nothing carries over. For "/", 0x00 gives 0x7f and, inverted, 0x80; for "0",
    // 0x1f gives 0x9e, the ORs make 0xff, and the result is 0.
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Whether "//" occurs: every registered picture's folder is checked, eight
// starting points a step.
bool holdsDoubleSlash(const char* p, std::size_t n)
{
    std::size_t i = 0;
    // The second word reads up to p[i + 8], so nine bytes must remain. With n = 10 one step covers
    // the starting points 0 to 7, and the loop below checks the pair at 8 and 9.
    for (; i + 9 <= n; i += 8) {
        std::uint64_t here;
        std::uint64_t next;
        std::memcpy(&here, p + i, 8);
        std::memcpy(&next, p + i + 1, 8);
        // The same byte position in both words stands for neighbouring characters, so a common bit
        // means a pair, whatever the machine's byte order.
        if (slashBytes(here) & slashBytes(next))
            return true;
    }
    // Texts shorter than nine bytes are checked here alone; with n of 0 or 1 there is no pair and
    // the answer is false.
    for (; i + 1 < n; ++i) {
        if (p[i] == '/' && p[i + 1] == '/')
            return true;
    }
    return false;
}

} // namespace

namespace {

void poisonEntry([[maybe_unused]] const void* at, [[maybe_unused]] std::size_t bytes)
{
#ifdef TESSARO_INDEX_POOL_POISONS
    __asan_poison_memory_region(at, bytes);
#endif
}

void unpoisonEntry([[maybe_unused]] const void* at, [[maybe_unused]] std::size_t bytes)
{
#ifdef TESSARO_INDEX_POOL_POISONS
    __asan_unpoison_memory_region(at, bytes);
#endif
}

// Entries per pool block: a small first block for a small index, doubling up
// to blocks of about 64 KiB, which the heap serves without mapping pages of
// their own.
constexpr std::size_t kFirstPoolEntries = 32;
constexpr std::size_t kPoolBlockBytes = 65536 - 64;

} // namespace

// Entries start directly behind the block header; the assertions in Make see to it that this
// position is aligned for an entry.
CIDXNode* CIndexData::NodePool::SlotOf(Block* block, std::size_t i)
{
    return reinterpret_cast<CIDXNode*>(reinterpret_cast<unsigned char*>(block + 1) + i * sizeof(CIDXNode));
}

CIDXNode* CIndexData::NodePool::Make()
{
    static_assert(alignof(Block) >= alignof(CIDXNode) && sizeof(Block) % alignof(CIDXNode) == 0);
    static_assert(sizeof(CIDXNode) >= sizeof(void*));
    // Released slots are used up first, the most recently released one leading.
    void* at = released;
    if (at) {
        // The link to the next released slot lies inside the slot, so the slot must be readable
        // before the link is copied out.
        unpoisonEntry(at, sizeof(CIDXNode));
        std::memcpy(&released, at, sizeof released);
    } else {
        // One counter is enough for all blocks: a new block is made only when the newest is full,
        // so the older ones have no unused slots left.
        if (!blocks || used == blocks->capacity) {
            const std::size_t most = (kPoolBlockBytes - sizeof(Block)) / sizeof(CIDXNode);
            // Capacities run 32, 64, 128 and so on until the limit of the block size caps them.
            const std::size_t capacity = blocks ? std::min(blocks->capacity * 2, most) : kFirstPoolEntries;
            auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + capacity * sizeof(CIDXNode)));
            if (!block)
                return nullptr;
            // The pool's state changes only after the allocation succeeded, so a failed Make
            // leaves it as it was.
            block->next = blocks;
            block->capacity = capacity;
            poisonEntry(SlotOf(block, 0), capacity * sizeof(CIDXNode));
            blocks = block;
            used = 0;
        }
        at = SlotOf(blocks, used++);
        unpoisonEntry(at, sizeof(CIDXNode));
    }
    return new (at) CIDXNode;
}

void CIndexData::NodePool::Release(CIDXNode* node)
{
    node->~CIDXNode();
    // The destructor has run, so the slot is plain storage and its first bytes can hold the link.
    // Poisoning has to come after this write.
    std::memcpy(static_cast<void*>(node), &released, sizeof released);
    released = node;
    poisonEntry(node, sizeof(CIDXNode));
}

void CIndexData::NodePool::Clear()
{
    // Runs no entry destructors: an entry still alive here would lose whatever its path holds.
    // DeleteAllNodes destroys them beforehand.
    for (Block* block = blocks; block;) {
        Block* next = block->next;
        // The marks are lifted first, since the memory goes back to the heap for other uses.
        unpoisonEntry(SlotOf(block, 0), block->capacity * sizeof(CIDXNode));
        std::free(block);
        block = next;
    }
    blocks = nullptr;
    used = 0;
    released = nullptr;
}

CIndexData::CIndexData()
{
    InitializeCriticalSectionAPI(&region);
}

CIndexData::~CIndexData()
{
    DeleteCriticalSectionAPI(&region);
    Uninitialize();
    // The handles are not owned here and are not deleted; they are cut loose so that none keeps
    // pointing at the database.
    for (IDXSearch* walk = openWalks; walk; walk = walk->nextOpen) {
        walk->owner = nullptr;
        walk->ended = true;
    }
    openWalks = nullptr;
}

// Can be called again, as it first drops all content. If the second root cannot be made, the first
// stays until the next Uninitialize.
std::int32_t CIndexData::Initialize()
{
    Uninitialize();
    CIDXString dot;
    if (dot.CopyString(".") < 0)
        return kNoMemory;
    for (std::int32_t tree : {kIndexTree, kFolderTree}) {
        // The value 7 includes bits 2 and 4, which RemoveCellSub and RenameCell read as
        // protection; RemoveCellSub refuses a root even with an overriding state.
        roots[tree] = CreateCell(tree, nullptr, ".", 1, dot, 7);
        if (!roots[tree])
            return kNoMemory;
    }
    return kDone;
}

std::int32_t CIndexData::Uninitialize()
{
    DeleteAllNodes();
    DeleteAllCells(kIndexTree);
    DeleteAllCells(kFolderTree);
    roots[0] = roots[1] = nullptr;
    // Walks stay registered, so CloseWalk still has to be called for them, but their pointers must
    // not be followed any more.
    for (IDXSearch* walk = openWalks; walk; walk = walk->nextOpen)
        walk->ended = true;
    return kDone;
}

void CIndexData::DeleteAllNodes()
{
    // Entries are not unlinked from their cells, whose lists then point at destroyed entries; the
    // caller has to delete the cells as well.
    nodeTable.Clear();
    for (auto& bucket : nodeBuckets) {
        // The pool cannot tell live slots from released ones, but every registered entry stands in
        // a bucket, so the buckets lead to each destructor call.
        for (CIDXNode* node = bucket.first; node;) {
            CIDXNode* next = node->nextHash;
            node->~CIDXNode();
            node = next;
        }
        bucket = {};
    }
    nodePool.Clear();
}

void CIndexData::DeleteAllCells(std::int32_t tree)
{
    // Parent and sibling links are not mended, because the whole tree goes at once.
    cellTables[tree].ForEach([this](CIDXCell* cell) { DeleteCellWithSkips(cell); });
    cellTables[tree].Clear();
}

void CIndexData::DeleteCellWithSkips(CIDXCell* cell)
{
    for (CIDXSkipNode* skip = cell->firstSkip; skip;) {
        CIDXSkipNode* next = skip->next;
        delete skip;
        skip = next;
    }
    delete cell;
}

CIDXCell* CIndexData::FindInTable(std::int32_t tree, std::string_view path) const
{
    return cellTables[tree].Find(path, CIDXPathTable<CIDXCell>::Hash(path));
}

// The empty path means the root, which is also found under its own path ".". Before Initialize the
// empty path gives nullptr.
CIDXCell* CIndexData::SearchCell(std::int32_t tree, const CIDXString& path) const
{
    if (path.Length() == 0)
        return roots[tree];
    return FindInTable(tree, path.Text());
}

CIDXCell* CIndexData::SearchCell(std::int32_t tree, std::string_view path) const
{
    return path.empty() ? roots[tree] : FindInTable(tree, path);
}

bool CIndexData::IsValidKey(std::int32_t tree, const CIDXString& path) const
{
    return IsValidKey(tree, std::string_view(path.Text(), static_cast<std::size_t>(path.Length())));
}

// Accepts "1/9" in the index tree but not "/1", "1/" or "1//9". In the folder tree a leading "/"
// and the empty path are allowed, while "/" alone fails for its trailing slash.
bool CIndexData::IsValidKey(std::int32_t tree, std::string_view path) const
{
    const std::size_t n = path.size();
    if (n == 0)
        return tree == kFolderTree;
    if (tree == kIndexTree && path[0] == '/')
        return false;
    return path[n - 1] != '/' && !holdsDoubleSlash(path.data(), n);
}

bool CIndexData::HashCell(std::int32_t tree, CIDXCell* cell)
{
    return cellTables[tree].Insert(cell);
}

void CIndexData::ReleaseHashCell(std::int32_t tree, CIDXCell* cell)
{
    cellTables[tree].Remove(cell);
}

bool CIndexData::HashNode(CIDXNode* node, std::size_t hash)
{
    // The table comes first because it can fail; the bucket is then still untouched. The given
    // hash serves the table only, and the bucket is chosen by the path's own GetHashKey.
    if (!nodeTable.Insert(node, hash))
        return false;
    auto& bucket = nodeBuckets[node->info->path.GetHashKey()];
    node->prevHash = bucket.last;
    node->nextHash = nullptr;
    (bucket.last ? bucket.last->nextHash : bucket.first) = node;
    bucket.last = node;
    return true;
}

// Finds the bucket through the entry's path, so it must run before the entry is destroyed.
void CIndexData::ReleaseHashNode(CIDXNode* node)
{
    nodeTable.Remove(node);
    auto& bucket = nodeBuckets[node->info->path.GetHashKey()];
    (node->prevHash ? node->prevHash->nextHash : bucket.first) = node->nextHash;
    (node->nextHash ? node->nextHash->prevHash : bucket.last) = node->prevHash;
    node->prevHash = node->nextHash = nullptr;
}

// Uses only the first pathLength characters of path, so AddCell can pass prefixes of one text. Any
// failure gives nullptr with nothing left in the table or the tree.
CIDXCell* CIndexData::CreateCell(std::int32_t tree, CIDXCell* parent, const char* path, std::int32_t pathLength,
                                 const CIDXString& name, std::uint8_t attribute)
{
    auto* cell = new (std::nothrow) CIDXCell;
    if (!cell)
        return nullptr;
    cell->info = new (std::nothrow) CIDXCellInfo;
    if (!cell->info || cell->info->path.CopyString(path, pathLength) < 0
        || cell->info->name.CopyString(name.Text()) < 0) {
        delete cell;
        return nullptr;
    }
    cell->info->attribute = attribute;
    if (tree == kIndexTree)
        ConvertPathToINT(cell->info->code, cell->info->path);
    // Entering the table is the last step that can fail, so the links to the parent and siblings
    // never have to be undone.
    if (!HashCell(tree, cell)) {
        delete cell;
        return nullptr;
    }
    if (tree == kIndexTree)
        indexOrderStale = true;
    if (parent) {
        cell->parent = parent;
        cell->prevSibling = parent->lastChild;
        (parent->lastChild ? parent->lastChild->nextSibling : parent->firstChild) = cell;
        parent->lastChild = cell;
    }
    return cell;
}

std::int32_t CIndexData::AddCell(std::int32_t tree, const CIDXString& path, const CIDXString& name,
                                 std::uint8_t attribute)
{
    // Looked up before the path is checked, so once the roots stand, "." and the empty path give
    // kCellExists and not kBadPath.
    if (SearchCell(tree, path))
        return kCellExists;
    if (!IsValidKey(tree, path))
        return kBadPath;
    const char* text = path.Text();
    const std::int32_t n = path.Length();

    // The anchor: the longest prefix (text before a "/") that has a cell. An
    // empty prefix is looked up as such, not taken as the root.
    CIDXCell* anchor = roots[tree];
    std::int32_t anchorEnd = -1;
    CIDXString prefix;
    // For "1/9/4" with only "1" present, "1/9" is tried and missed, then "1" is found and
    // anchorEnd becomes 1.
    for (std::int32_t i = n - 1; i >= 0; --i) {
        if (text[i] != '/')
            continue;
        if (prefix.CopyString(text, i) < 0)
            return kNoMemory;
        if (CIDXCell* found = FindInTable(tree, prefix.Text())) {
            anchor = found;
            anchorEnd = i;
            break;
        }
    }

    // Make the missing cells downwards, each with the given name and
    // attribute; when one cannot be made, the ones made here go again,
    // deepest first.
    CIDXCell* parent = anchor;
    // Each "/" and the end of the text close one cell's path: after the anchor "1", "1/9" is made
    // at end = 3 and "1/9/4" at end = 5. Without an anchor, "/home" starts at end = 0 and first
    // makes a cell with an empty path.
    for (std::int32_t end = anchorEnd + 1; end <= n; ++end) {
        if (end < n && text[end] != '/')
            continue;
        CIDXCell* cell = CreateCell(tree, parent, text, end, name, attribute);
        if (!cell) {
            while (parent != anchor) {
                // Read before ReleaseCell, which clears the parent link.
                CIDXCell* above = parent->parent;
                ReleaseCell(parent);
                ReleaseHashCell(tree, parent);
                DeleteCellWithSkips(parent);
                parent = above;
            }
            return kNoMemory;
        }
        parent = cell;
    }
    return kDone;
}

// Only unlinks: the cell keeps its children and its place in the path table, and the caller frees
// it.
CIDXCell* CIndexData::ReleaseCell(CIDXCell* cell)
{
    indexOrderStale = true;
    if (CIDXCell* parent = cell->parent) {
        (cell->prevSibling ? cell->prevSibling->nextSibling : parent->firstChild) = cell->nextSibling;
        (cell->nextSibling ? cell->nextSibling->prevSibling : parent->lastChild) = cell->prevSibling;
    }
    cell->parent = cell->prevSibling = cell->nextSibling = nullptr;
    return cell;
}

std::int32_t CIndexData::RemoveCell(std::int32_t tree, const CIDXString& path, std::uint8_t state)
{
    CIDXCell* cell = SearchCell(tree, path);
    if (!cell)
        return kNoCell;
    return RemoveCellSub(tree, cell, state);
}

// Refuses a cell with children and a root whatever the state; only the protection bit 2 can be
// overridden.
std::int32_t CIndexData::RemoveCellSub(std::int32_t tree, CIDXCell* cell, std::uint8_t state)
{
    if (cell->firstChild)
        return kHasChildren;
    if (cell == roots[tree])
        return kBadPath;
    if (!isOverride(state) && (cell->info->attribute & 2))
        return kRemoveProtected;
    // Each removal moves firstNode on, so the loop ends. A protected picture stops it with the
    // cell still standing and the pictures before it already gone.
    while (cell->firstNode) {
        const std::int32_t result = RemoveNodeSub(cell->firstNode, state);
        if (result != kDone)
            return result;
    }
    // Must precede the deletion, or a registered walk would keep a pointer to a freed cell.
    ForgetCell(cell);
    ReleaseCell(cell);
    ReleaseHashCell(tree, cell);
    DeleteCellWithSkips(cell);
    return kDone;
}

std::int32_t CIndexData::RenameCell(std::int32_t tree, const CIDXString& path, const CIDXString& name,
                                    std::uint8_t state)
{
    CIDXCell* cell = SearchCell(tree, path);
    if (!cell)
        return kNoCell;
    if (!isOverride(state) && (cell->info->attribute & 4))
        return kRenameProtected;
    // Only the display name changes; the path, which is the table key, stays, so nothing is
    // rehashed.
    return cell->info->name.CopyString(name.Text()) < 0 ? kNoMemory : kDone;
}

std::int32_t CIndexData::ChangeAttributeCell(std::int32_t tree, const CIDXString& path, std::uint8_t attribute)
{
    CIDXCell* cell = SearchCell(tree, path);
    if (!cell)
        return kNoCell;
    // Replaces the whole attribute without looking at the protection bits it held.
    cell->info->attribute = attribute;
    return kDone;
}

// The handle must not be in the list already: linking the first handle again would make it its own
// successor.
void CIndexData::OpenWalk(IDXSearch* handle)
{
    handle->owner = this;
    handle->prevOpen = nullptr;
    handle->nextOpen = openWalks;
    if (openWalks)
        openWalks->prevOpen = handle;
    openWalks = handle;
}

void CIndexData::CloseWalk(IDXSearch* handle)
{
    // Closing clears the owner, so a second call for the same handle does nothing.
    if (handle->owner != this)
        return;
    (handle->prevOpen ? handle->prevOpen->nextOpen : openWalks) = handle->nextOpen;
    if (handle->nextOpen)
        handle->nextOpen->prevOpen = handle->prevOpen;
    handle->owner = nullptr;
    handle->prevOpen = handle->nextOpen = nullptr;
}

void CIndexData::ForgetCell(const CIDXCell* cell)
{
    for (IDXSearch* walk = openWalks; walk; walk = walk->nextOpen) {
        if (walk->startCell == cell || walk->currentCell == cell || walk->conditionCell == cell)
            walk->ended = true;
    }
}

void CIndexData::ForgetNode(const CIDXNode* node)
{
    for (IDXSearch* walk = openWalks; walk; walk = walk->nextOpen) {
        if (walk->currentNode == node)
            walk->ended = true;
    }
}
