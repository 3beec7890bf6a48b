// The database's order and walks: depth first, a cell before its children,
// children in creation order; a picture walk goes through one tree's cells
// and their lists, optionally restricted to an index and what lies below it.

#include "CIndexData_p.h"

namespace {

// Counts the parent links up to the root, so a root has depth 0.
std::int32_t depthOf(const CIDXCell* cell)
{
    std::int32_t depth = 0;
    for (const CIDXCell* c = cell->parent; c; c = c->parent)
        ++depth;
    return depth;
}

} // namespace

// A cell counts as its own ancestor, so a condition cell matches itself as well as what lies below
// it. A null cell gives false.
bool CIndexData::IsParent(const CIDXCell* ancestor, const CIDXCell* cell)
{
    for (const CIDXCell* c = cell; c; c = c->parent) {
        if (c == ancestor)
            return true;
    }
    return false;
}

// Stores preorder positions so that CompareCell can compare two numbers instead of climbing. A
// root with children 1 and 2, and 1/1 under 1, gets 0 for the root, 1 for 1, 2 for 1/1 and 3 for
// 2.
void CIndexData::NumberIndexCells() const
{
    std::uint32_t next = 0;
    for (CIDXCell* c = roots[kIndexTree]; c;) {
        c->order = next++;
        if (c->firstChild) {
            c = c->firstChild;
            continue;
        }
        // From a leaf, climb to the nearest cell with a next sibling; climbing past the root
        // leaves c null, which ends the numbering.
        while (c && !c->nextSibling)
            c = c->parent;
        if (c)
            c = c->nextSibling;
    }
    indexOrderStale = false;
}

// Gives -1 when a comes first in the walk, 1 when b does. The index tree renumbers only when its
// order is stale; another tree is compared through its links on each call.
std::int32_t CIndexData::CompareCell(std::int32_t tree, CIDXCell* a, CIDXCell* b) const
{
    if (a == b)
        return 0;
    if (tree == kIndexTree) {
        if (indexOrderStale)
            NumberIndexCells();
        return a->order < b->order ? -1 : 1;
    }
    const std::int32_t depthA = depthOf(a);
    const std::int32_t depthB = depthOf(b);
    CIDXCell* x = a;
    CIDXCell* y = b;
    // At most one of these two loops runs: with depths 4 and 2, x climbs two steps and y stays.
    for (std::int32_t d = depthA; d > depthB; --d)
        x = x->parent;
    for (std::int32_t d = depthB; d > depthA; --d)
        y = y->parent;
    // One cell is an ancestor of the other, and the shallower one comes first.
    if (x == y)
        return depthA < depthB ? -1 : 1;
    // Both are at the same depth now, so climbing in step ends at two siblings whose order
    // decides.
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    for (const CIDXCell* s = x->nextSibling; s; s = s->nextSibling) {
        if (s == y)
            return -1;
    }
    return 1;
}

// True only strictly below a root. For "/mnt/a", the path "/mnt/a" itself is too short, and
// "/mnt/abc" fails because a slash must follow the root's text.
bool CIndexData::IsBelowRemovableRoot(const CIDXCell* cell) const
{
    const char* path = cell->info->path.Text();
    const auto length = static_cast<std::size_t>(cell->info->path.Length());
    for (const std::string& root : removableRoots) {
        if (length > root.size() + 1 && root.compare(0, root.size(), path, root.size()) == 0
            && path[root.size()] == '/')
            return true;
    }
    return false;
}

CIDXCell* CIndexData::GetFirstCell(IDXSearch* handle, std::int32_t tree, CIDXString& start, std::int32_t deep)
{
    // Must be tested before the trim, which takes the slash this comparison looks for. The trim
    // also changes the caller's string.
    handle->skipVolumes = (tree == kFolderTree && deep == 1 && start == "/") ? 1 : 0;
    start.TrimRight('/');
    handle->tree = tree;
    CIDXCell* cell = SearchCell(tree, start);
    handle->startCell = cell;
    handle->currentCell = cell;
    return cell;
}

// Moves the walk one cell on in preorder within the start cell's subtree. The result is stored
// even when null, so a finished walk stays finished.
CIDXCell* CIndexData::GetNextCellSub(IDXSearch* handle, std::int32_t deep)
{
    CIDXCell* current = handle->currentCell;
    if (!current)
        return nullptr;
    CIDXCell* next = nullptr;
    if (deep == 0) {
        next = nullptr;
    } else if (current->firstChild) {
        next = current->firstChild;
    } else if (current != handle->startCell) {
        // The climb stops at the start cell before looking at its siblings, which keeps the walk
        // from leaving the subtree.
        for (CIDXCell* c = current; c && c != handle->startCell; c = c->parent) {
            if (c->nextSibling) {
                next = c->nextSibling;
                break;
            }
        }
    }
    handle->currentCell = next;
    return next;
}

// Cells under a removable root are stepped over one by one; the root's own cell is still returned.
CIDXCell* CIndexData::GetNextCell(IDXSearch* handle, std::int32_t deep)
{
    CIDXCell* next = GetNextCellSub(handle, deep);
    while (next && handle->skipVolumes && IsBelowRemovableRoot(next))
        next = GetNextCellSub(handle, deep);
    return next;
}

// Finds the first picture of a cell that meets the condition. A cell without skip groups gives its
// first node unchecked; otherwise the first group whose index is the condition or lies below it
// decides.
CIDXNode* CIndexData::SearchSkipNode(std::int32_t, CIDXCell* cell, CIDXCell* condition) const
{
    if (!cell->firstSkip)
        return cell->firstNode;
    if (condition == roots[kIndexTree] || condition == roots[kFolderTree])
        return cell->firstSkip->node;
    for (const CIDXSkipNode* skip = cell->firstSkip; skip; skip = skip->next) {
        if (IsParent(condition, skip->indexCell))
            return skip->node;
    }
    return nullptr;
}

// Walks the index tree when no folder is given, else the folder tree with the index as a filter.
// The current node is cleared first, so after a failed start GetNextNode returns null.
CIDXNode* CIndexData::GetFirstNode(IDXSearch* handle, CIDXString& indexPath, CIDXString* folderPath,
                                   std::int32_t deep)
{
    handle->currentNode = nullptr;
    CIDXCell* start = (!folderPath || *folderPath == ".") ? GetFirstCell(handle, kIndexTree, indexPath, deep)
                                                           : GetFirstCell(handle, kFolderTree, *folderPath, deep);
    if (!start)
        return nullptr;
    handle->conditionTree = kIndexTree;
    handle->conditionCell = SearchCell(kIndexTree, indexPath);
    if (!handle->conditionCell)
        return nullptr;
    for (CIDXCell* cell = start; cell; cell = GetNextCell(handle, deep)) {
        if (CIDXNode* node = SearchSkipNode(kIndexTree, cell, handle->conditionCell)) {
            handle->currentNode = node;
            handle->currentCell = cell;
            return node;
        }
    }
    return nullptr;
}

// Follows the list of the walked tree, then goes on through later cells until one has a picture.
// It doesn't look at the condition.
CIDXNode* CIndexData::GetNextNodeSub(IDXSearch* handle, std::int32_t deep)
{
    if (!handle->currentNode)
        return nullptr;
    CIDXNode* next = handle->currentNode->next[handle->tree];
    while (!next) {
        CIDXCell* cell = GetNextCell(handle, deep);
        if (!cell)
            break;
        next = cell->firstNode;
    }
    handle->currentNode = next;
    return next;
}

CIDXNode* CIndexData::GetNextNode(IDXSearch* handle, std::int32_t deep)
{
    // Kept to tell afterwards whether the step stayed in the same cell or already entered a new
    // one.
    CIDXCell* remembered = handle->currentCell;
    CIDXNode* node = GetNextNodeSub(handle, deep);
    if (!node)
        return nullptr;
    CIDXCell* condition = handle->conditionCell;
    if (condition == roots[kIndexTree] || condition == roots[kFolderTree]
        || IsParent(condition, node->cell[kIndexTree]))
        return node;
    // The entries below one index stand in one run of groups inside a folder,
    // so the rest of this folder holds none.
    if (handle->currentCell == remembered)
        GetNextCell(handle, deep);
    // A newly entered cell is searched from its first group, since its first picture may miss the
    // condition while a later group meets it.
    for (CIDXCell* cell = handle->currentCell; cell; cell = GetNextCell(handle, deep)) {
        if (CIDXNode* found = SearchSkipNode(kIndexTree, cell, condition)) {
            handle->currentNode = found;
            return found;
        }
    }
    handle->currentNode = nullptr;
    return nullptr;
}
