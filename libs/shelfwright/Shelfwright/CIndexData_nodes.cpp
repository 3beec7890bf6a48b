// The database's pictures: finding, adding and linking a picture's node into
// the lists of its index and folder cells, and removing, moving and marking it.

#include "CIndexData_p.h"

#include "IndexCode_p.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace IndexDataRules;

CIDXNode* CIndexData::SearchNode(const CIDXString& imagePath) const
{
    return nodeTable.Find(imagePath.Text());
}

std::int32_t CIndexData::AddNode(const CIDXString& imagePath, const CIDXString& indexPath,
                                 const CIDXString& folderPath, std::uint8_t attribute)
{
    // The overload called below takes over the text it is given, so the caller's string is copied
    // first.
    CIDXString path;
    if (path.CopyString(imagePath.Text()) < 0)
        return kNoMemory;
    return AddNode(std::move(path), indexPath, std::string_view(folderPath.Text()), attribute);
}

std::int32_t CIndexData::AddNode(CIDXString&& imagePath, const CIDXString& indexPath, std::string_view folderPath,
                                 std::uint8_t attribute)
{
    return AddNode(std::move(imagePath), std::string_view(indexPath.Text()), folderPath, attribute);
}

std::int32_t CIndexData::AddNode(CIDXString&& imagePath, std::string_view indexPath, std::string_view folderPath,
                                 std::uint8_t attribute)
{
    // The hash is worked out once and serves both this duplicate check and the later insertion
    // into the table.
    const std::string_view key(imagePath.Text());
    const std::size_t hash = CIDXPathTable<CIDXNode>::Hash(key);
    if (nodeTable.Find(key, hash))
        return kImageExists;
    // No picture hangs in the index root, which the empty path would also name.
    if (indexPath == "." || indexPath.empty())
        return kBadPath;
    CIDXCell* indexCell = SearchCell(kIndexTree, indexPath);
    if (!indexCell)
        return kNoCell;
    // Each cell is looked up once: most pictures go into a folder that
    // already has a cell. Only a valid path gets a folder cell (AddCell
    // checks it, and the prefixes of a valid path are valid), so a folder
    // that has one needs no check.
    CIDXCell* folderCell = SearchCell(kFolderTree, folderPath);
    if (!folderCell) {
        // An empty folder path does not normally get this far, since SearchCell answers it with
        // the folder root.
        if (!IsValidKey(kFolderTree, folderPath))
            return kBadPath;
        CIDXString folder;
        if (folder.CopyString(folderPath.data(), static_cast<std::int32_t>(folderPath.size())) < 0)
            return kNoMemory;
        const CIDXString noName;
        // Missing folders above this one are made too, all with an empty name and no protection
        // bits. They stay even if the picture itself cannot be linked afterwards.
        const std::int32_t result = AddCell(kFolderTree, folder, noName, 0);
        if (result != kDone && result != kCellExists)
            return result;
        folderCell = SearchCell(kFolderTree, folder);
        if (!folderCell)
            return kNoCell;
    }
    // The folder path may be a view into imagePath, whose text is swapped away in this call, so
    // both paths must have been turned into cells by now.
    return TakeNodeIn(imagePath, hash, indexCell, folderCell, attribute) ? kDone : kNoMemory;
}

// Does not check whether the picture is registered already. MoveNode depends on that, as it makes
// the new entry while the old one still has the same path.
CIDXNode* CIndexData::CreateNode(const CIDXString& imagePath, const CIDXString& indexPath,
                                 const CIDXString& folderPath, std::uint8_t attribute)
{
    CIDXCell* indexCell = SearchCell(kIndexTree, indexPath);
    CIDXCell* folderCell = SearchCell(kFolderTree, folderPath);
    if (!indexCell || !folderCell)
        return nullptr;
    return CreateNodeIn(imagePath, indexCell, folderCell, attribute);
}

CIDXNode* CIndexData::CreateNodeIn(const CIDXString& imagePath, CIDXCell* indexCell, CIDXCell* folderCell,
                                   std::uint8_t attribute)
{
    CIDXString path;
    if (path.CopyString(imagePath.Text()) < 0)
        return nullptr;
    const std::size_t hash = CIDXPathTable<CIDXNode>::Hash(std::string_view(path.Text()));
    return TakeNodeIn(path, hash, indexCell, folderCell, attribute);
}

// Links the entry into its index cell, its folder cell and the hash structures, and undoes the
// finished steps when a later one fails.
CIDXNode* CIndexData::TakeNodeIn(CIDXString& imagePath, std::size_t hash, CIDXCell* indexCell,
                                 CIDXCell* folderCell, std::uint8_t attribute)
{
    CIDXNode* node = nodePool.Make();
    if (!node)
        return nullptr;
    node->info->path.Swap(imagePath);
    node->info->attribute = attribute;
    // The text is swapped back before the release, which destroys whatever the entry still holds.
    const auto fail = [&] {
        imagePath.Swap(node->info->path);
        nodePool.Release(node);
        return nullptr;
    };
    // The index cell has to come first: linking into the folder reads node->cell[kIndexTree] to
    // choose the group.
    if (!LinkNodesIn(kIndexTree, indexCell, node, 0))
        return fail();
    if (!LinkNodesIn(kFolderTree, folderCell, node, 1)) {
        // The failed link has reset the folder cell to nullptr, so this call leaves the folder's
        // skip entries alone.
        ReleaseNode(kIndexTree, node);
        return fail();
    }
    if (!HashNode(node, hash)) {
        ReleaseNode(kIndexTree, node);
        ReleaseNode(kFolderTree, node);
        return fail();
    }
    return node;
}

// With no neighbour before, the entry becomes the cell's first, and with none after, its last;
// with neither it is both.
void CIndexData::LinkNodesSub(std::int32_t tree, CIDXNode* before, CIDXNode* after, CIDXNode* node, CIDXCell* cell)
{
    node->prev[tree] = before;
    node->next[tree] = after;
    (before ? before->next[tree] : cell->firstNode) = node;
    (after ? after->prev[tree] : cell->lastNode) = node;
}

CIDXNode* CIndexData::LinkNodes(std::int32_t tree, const CIDXString& cellPath, CIDXNode* node, std::int32_t mode)
{
    CIDXCell* cell = SearchCell(tree, cellPath);
    if (!cell)
        return nullptr;
    return LinkNodesIn(tree, cell, node, mode);
}

// Mode 1 keeps the entries grouped by index with skip entries, which TakeNodeIn asks for in
// folders; any other mode appends at the end.
CIDXNode* CIndexData::LinkNodesIn(std::int32_t tree, CIDXCell* cell, CIDXNode* node, std::int32_t mode)
{
    node->cell[tree] = cell;
    if (!cell->firstNode) {
        if (mode == 1) {
            auto* skip = new (std::nothrow) CIDXSkipNode;
            if (!skip) {
                // Cleared so that ReleaseNode does not try to unlink an entry that never entered
                // the list.
                node->cell[tree] = nullptr;
                return nullptr;
            }
            skip->node = node;
            skip->indexCell = node->cell[kIndexTree];
            // An empty folder has no skip entries, so this one starts the list.
            cell->firstSkip = skip;
        }
        LinkNodesSub(tree, nullptr, nullptr, node, cell);
        return node;
    }
    if (mode == 1) {
        if (!InsertNode(tree, cell, node)) {
            node->cell[tree] = nullptr;
            return nullptr;
        }
        return node;
    }
    LinkNodesSub(tree, cell->lastNode, nullptr, node, cell);
    return node;
}

// Finds the place by walking the skip entries instead of the pictures. With groups 2 (a, b) and 5
// (c), an entry of index 2 goes between b and c and needs no new skip entry; one of index 3 goes
// to the same place but gets its own, and one of index 7 goes behind c.
CIDXNode* CIndexData::InsertNode(std::int32_t tree, CIDXCell* folder, CIDXNode* node)
{
    CIDXCell* index = node->cell[kIndexTree];
    CIDXSkipNode* before = nullptr;
    CIDXSkipNode* stop = folder->firstSkip;
    // Equal counts as passed, so the search stops behind the entry's own group and a new picture
    // becomes the last of it.
    while (stop && CompareCell(kIndexTree, stop->indexCell, index) <= 0) {
        before = stop;
        stop = stop->next;
    }
    CIDXNode* stopNode = stop ? stop->node : nullptr;
    // The last entry of the group before is the one ahead of the stopping group's first, or the
    // folder's last when no group follows.
    CIDXNode* previous = stopNode ? stopNode->prev[tree] : folder->lastNode;
    if (before && before->indexCell == index) {
        LinkNodesSub(tree, previous, stopNode, node, folder);
        return node;
    }
    // Allocated before anything is linked, so running out of memory leaves the folder unchanged.
    auto* skip = new (std::nothrow) CIDXSkipNode;
    if (!skip)
        return nullptr;
    skip->node = node;
    skip->indexCell = index;
    skip->next = stop;
    (before ? before->next : folder->firstSkip) = skip;
    LinkNodesSub(tree, previous, stopNode, node, folder);
    return node;
}

std::int32_t CIndexData::RemoveNode(const CIDXString& imagePath, std::uint8_t state)
{
    CIDXNode* node = SearchNode(imagePath);
    if (!node)
        return kNoImage;
    return RemoveNodeSub(node, state);
}

std::int32_t CIndexData::RemoveNodeSub(CIDXNode* node, std::uint8_t state)
{
    // Bit 2 of the attribute guards against removal; a state with bit 1 or 2 set overrides it.
    if (!isOverride(state) && (node->info->attribute & 2))
        return kRemoveProtected;
    ReleaseNode(kIndexTree, node);
    ReleaseNode(kFolderTree, node);
    // Reads the path to find the bucket, so it has to come before the pool destroys the entry.
    ReleaseHashNode(node);
    // The pool gives this slot to the next entry made, so a walk left standing on it would go on
    // from an unrelated picture.
    ForgetNode(node);
    nodePool.Release(node);
    return kDone;
}

// Takes the entry out of one cell's list. The skip entry is looked after only in the call for the
// index tree, so a full removal needs the calls for both trees. The entry's own links are left as
// they were.
CIDXNode* CIndexData::ReleaseNode(std::int32_t tree, CIDXNode* node)
{
    if (tree == kIndexTree) {
        // The folder's skip entry of the group this entry begins moves to the
        // next entry of the group, or goes with the group.
        if (CIDXCell* folder = node->cell[kFolderTree]) {
            CIDXSkipNode* before = nullptr;
            CIDXSkipNode* skip = folder->firstSkip;
            // A match exists only if the entry is the first of its group; for others the list runs
            // out and nothing changes.
            while (skip && skip->node != node) {
                before = skip;
                skip = skip->next;
            }
            if (skip) {
                CIDXNode* next = node->next[kFolderTree];
                // In a group a, b, removing a makes the skip entry point to b; removing b as well
                // finds another group or the end, and the skip entry is deleted.
                if (next && next->cell[kIndexTree] == node->cell[kIndexTree]) {
                    skip->node = next;
                } else {
                    (before ? before->next : folder->firstSkip) = skip->next;
                    delete skip;
                }
            }
        }
    }
    // The cell is nullptr when linking into this tree failed, and there is then nothing to unlink.
    if (CIDXCell* cell = node->cell[tree]) {
        (node->prev[tree] ? node->prev[tree]->next[tree] : cell->firstNode) = node->next[tree];
        (node->next[tree] ? node->next[tree]->prev[tree] : cell->lastNode) = node->prev[tree];
    }
    return node;
}

std::int32_t CIndexData::MoveNode(std::int32_t tree, const CIDXString& imagePath, const CIDXString& target,
                                  std::uint8_t state)
{
    CIDXNode* node = SearchNode(imagePath);
    if (!node)
        return kNoImage;
    // Neither root can be a target, whether named by "." or by the empty path.
    if (isRootPath(target) || target.Length() == 0)
        return kBadPath;
    // Unlike AddNode, a move makes no missing folder cell; an unknown target gives kNoCell.
    CIDXCell* cell = SearchCell(tree, target);
    if (!cell)
        return kNoCell;
    // Tested before the protection, so moving a protected picture to where it already is succeeds.
    if (cell == node->cell[tree])
        return kDone;
    if (!isOverride(state) && (node->info->attribute & 1))
        return kMoveProtected;
    const std::uint8_t attribute = node->info->attribute;
    CIDXString path;
    CIDXString other;
    // 1 - tree is the other tree, whose cell the picture keeps; its path is copied for the lookup
    // in CreateNode.
    if (path.CopyString(imagePath.Text()) < 0 || other.CopyString(node->cell[1 - tree]->info->path.Text()) < 0)
        return kNoMemory;
    // The entry in its new place is made while the old one still stands: a
    // move that runs out of memory leaves the picture filed where it was.
    // Both cells exist (the target was found, the other is the entry's own).
    const CIDXString& indexPath = tree == kIndexTree ? target : other;
    const CIDXString& folderPath = tree == kIndexTree ? other : target;
    if (!CreateNode(path, indexPath, folderPath, attribute))
        return kNoMemory;
    // State 3 overrides the removal protection, which would otherwise leave two entries for one
    // picture. Walks standing on the old entry end here, and the new one stands last in its hash
    // bucket.
    RemoveNodeSub(node, 3);
    return kDone;
}

std::int32_t CIndexData::ChangeAttributeNode(const CIDXString& imagePath, std::uint8_t attribute)
{
    CIDXNode* node = SearchNode(imagePath);
    if (!node)
        return kNoImage;
    // Replaces the whole value whatever protection was set: bit 1 is what MoveNode checks, bit 2
    // what RemoveNodeSub checks.
    node->info->attribute = attribute;
    return kDone;
}
