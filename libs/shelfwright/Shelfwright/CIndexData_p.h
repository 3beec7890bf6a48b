#pragma once

// The in-memory image index: two trees of cells and the registered pictures
// hanging in both. Tree 0 holds the indexes (categories) under their index
// paths ("1", "1/9", "9/10"); tree 1 holds the folders of the pictures under
// their folder paths ("/home/me/Pictures"). Every picture entry belongs to
// one index cell and one folder cell. Three path tables that grow with the
// count find a picture or a cell by its path; the pictures also stand in
// 1,987 hash buckets, each in registration order, whose first entries the
// interface hands out. Inside a folder cell the pictures stand
// grouped by index, groups in the index tree's walk order, with one skip
// entry per group.
//
// The database takes no lock itself: the interface holds its critical region
// around every call, so one thread at a time works on it. It owns every
// cell, entry and skip entry. Allocation failures are reported (nullptr or
// code 1), never thrown.

#include "CIDXPathTable_p.h"
#include "CIDXString_p.h"
#include "PortingLayer_p.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CIDXNode;
class CIDXSkipNode;

class CIDXCellInfo {
public:
    virtual ~CIDXCellInfo() = default;
    CIDXString path;
    CIDXString name;
    std::uint8_t attribute = 0;
    // An index cell's path as its category code, worked out once: a cell's
    // path never changes, and enumerating pictures asks for it each time.
    std::int32_t code = 0;
};

class CIDXCell {
public:
    virtual ~CIDXCell();
    CIDXCellInfo* info = nullptr;
    CIDXNode* firstNode = nullptr;
    CIDXNode* lastNode = nullptr;
    CIDXCell* parent = nullptr;
    CIDXCell* firstChild = nullptr;
    CIDXCell* lastChild = nullptr;
    CIDXCell* prevSibling = nullptr;
    CIDXCell* nextSibling = nullptr;
    CIDXSkipNode* firstSkip = nullptr;   // folder cells only
    // Place in the index tree's walk order, while the database's numbering
    // is current (index cells only).
    std::uint32_t order = 0;
};

class CIDXNodeInfo {
public:
    CIDXString path;
    std::uint8_t attribute = 0;
};

// Made and released by the database's NodePool only. No virtual functions:
// an entry carries no table pointers.
class CIDXNode {
public:
    // The entry's own information, in the same block: one allocation per
    // registered picture instead of two.
    CIDXNodeInfo ownInfo;
    CIDXNodeInfo* info = &ownInfo;
    CIDXNode* prev[2] = {nullptr, nullptr};   // by tree: index cell's list, folder cell's list
    CIDXNode* next[2] = {nullptr, nullptr};
    CIDXNode* prevHash = nullptr;
    CIDXNode* nextHash = nullptr;
    CIDXCell* cell[2] = {nullptr, nullptr};   // its index cell and its folder cell
};

class CIDXSkipNode {
public:
    CIDXNode* node = nullptr;       // the first entry of a group
    CIDXSkipNode* next = nullptr;
    // The group's index cell (node->cell[0]), kept here so that finding a
    // group does not load every group's first entry.
    CIDXCell* indexCell = nullptr;
};

class CIndexData;

// The state of one walk. Walks the interface hands out are registered with
// the database, which marks them ended when the cell or entry they stand on
// is removed; the next step then answers the end.
struct IDXSearch {
    std::int32_t tree = 0;
    std::int32_t conditionTree = 0;
    CIDXCell* startCell = nullptr;
    CIDXCell* currentCell = nullptr;
    CIDXCell* conditionCell = nullptr;
    CIDXNode* currentNode = nullptr;
    std::int32_t skipVolumes = 0;

    CIndexData* owner = nullptr;
    IDXSearch* prevOpen = nullptr;
    IDXSearch* nextOpen = nullptr;
    bool ended = false;
};

class CIndexData {
public:
    // Internal result codes; the interface converts them (ConvertErrorCode).
    enum : std::int32_t {
        kDone = 0,
        kNoMemory = 1,
        kImageExists = 2,
        kNoImage = 3,
        kCellExists = 4,
        kNoCell = 5,
        kHasChildren = 6,
        kBadPath = 8,
        kMoveProtected = 17,
        kRemoveProtected = 18,
        kRenameProtected = 19,
    };
    static constexpr std::int32_t kIndexTree = 0;
    static constexpr std::int32_t kFolderTree = 1;

    CIndexData();
    ~CIndexData();
    CIndexData(const CIndexData&) = delete;
    CIndexData& operator=(const CIndexData&) = delete;

    std::int32_t Initialize();
    std::int32_t Uninitialize();

    CriticalRegionID* Region() { return &region; }
    CIDXCell* Root(std::int32_t tree) const { return roots[tree]; }
    // Folders below which a walk from "/" does not go.
    void SetRemovableRoots(std::vector<std::string> roots) { removableRoots = std::move(roots); }
    const std::vector<std::string>& RemovableRoots() const { return removableRoots; }

    // Cells.
    CIDXCell* SearchCell(std::int32_t tree, const CIDXString& path) const;
    CIDXCell* SearchCell(std::int32_t tree, std::string_view path) const;
    bool IsValidKey(std::int32_t tree, const CIDXString& path) const;
    bool IsValidKey(std::int32_t tree, std::string_view path) const;
    CIDXCell* CreateCell(std::int32_t tree, CIDXCell* parent, const char* path, std::int32_t pathLength,
                         const CIDXString& name, std::uint8_t attribute);
    std::int32_t AddCell(std::int32_t tree, const CIDXString& path, const CIDXString& name, std::uint8_t attribute);
    std::int32_t RemoveCell(std::int32_t tree, const CIDXString& path, std::uint8_t state);
    std::int32_t RemoveCellSub(std::int32_t tree, CIDXCell* cell, std::uint8_t state);
    std::int32_t RenameCell(std::int32_t tree, const CIDXString& path, const CIDXString& name, std::uint8_t state);
    std::int32_t ChangeAttributeCell(std::int32_t tree, const CIDXString& path, std::uint8_t attribute);
    CIDXCell* ReleaseCell(CIDXCell* cell);

    // Picture entries.
    CIDXNode* SearchNode(const CIDXString& imagePath) const;
    std::int32_t AddNode(const CIDXString& imagePath, const CIDXString& indexPath, const CIDXString& folderPath,
                         std::uint8_t attribute);
    // The same, the entry taking the text of `imagePath` (left as it was
    // unless the picture was registered); `folderPath` may lie in it.
    std::int32_t AddNode(CIDXString&& imagePath, const CIDXString& indexPath, std::string_view folderPath,
                         std::uint8_t attribute);
    // The same with the index path as a view.
    std::int32_t AddNode(CIDXString&& imagePath, std::string_view indexPath, std::string_view folderPath,
                         std::uint8_t attribute);
    CIDXNode* CreateNode(const CIDXString& imagePath, const CIDXString& indexPath, const CIDXString& folderPath,
                         std::uint8_t attribute);
    CIDXNode* LinkNodes(std::int32_t tree, const CIDXString& cellPath, CIDXNode* node, std::int32_t mode);
    // The same, into the cells already found.
    CIDXNode* CreateNodeIn(const CIDXString& imagePath, CIDXCell* indexCell, CIDXCell* folderCell,
                           std::uint8_t attribute);
    // The same, taking the text of `imagePath` (left there on failure);
    // `hash` is the path table's hash of it.
    CIDXNode* TakeNodeIn(CIDXString& imagePath, std::size_t hash, CIDXCell* indexCell, CIDXCell* folderCell,
                         std::uint8_t attribute);
    CIDXNode* LinkNodesIn(std::int32_t tree, CIDXCell* cell, CIDXNode* node, std::int32_t mode);
    CIDXNode* InsertNode(std::int32_t tree, CIDXCell* folder, CIDXNode* node);
    void LinkNodesSub(std::int32_t tree, CIDXNode* before, CIDXNode* after, CIDXNode* node, CIDXCell* cell);
    std::int32_t RemoveNode(const CIDXString& imagePath, std::uint8_t state);
    std::int32_t RemoveNodeSub(CIDXNode* node, std::uint8_t state);
    CIDXNode* ReleaseNode(std::int32_t tree, CIDXNode* node);
    std::int32_t MoveNode(std::int32_t tree, const CIDXString& imagePath, const CIDXString& target,
                          std::uint8_t state);
    std::int32_t ChangeAttributeNode(const CIDXString& imagePath, std::uint8_t attribute);

    // -1 when a comes before b in the tree's walk order, 1 after, 0 same.
    // Index cells are compared by their numbers, renumbered after the tree
    // changed: every picture filed into a folder compares its index with
    // the folder's groups.
    std::int32_t CompareCell(std::int32_t tree, CIDXCell* a, CIDXCell* b) const;
    // True when `ancestor` is `cell` or lies above it.
    static bool IsParent(const CIDXCell* ancestor, const CIDXCell* cell);

    // Walks. `start` loses one trailing "/".
    CIDXCell* GetFirstCell(IDXSearch* handle, std::int32_t tree, CIDXString& start, std::int32_t deep);
    CIDXCell* GetNextCell(IDXSearch* handle, std::int32_t deep);
    CIDXCell* GetNextCellSub(IDXSearch* handle, std::int32_t deep);
    // folderPath nullptr: no folder condition.
    CIDXNode* GetFirstNode(IDXSearch* handle, CIDXString& indexPath, CIDXString* folderPath, std::int32_t deep);
    CIDXNode* GetNextNode(IDXSearch* handle, std::int32_t deep);
    CIDXNode* GetNextNodeSub(IDXSearch* handle, std::int32_t deep);
    CIDXNode* SearchSkipNode(std::int32_t tree, CIDXCell* cell, CIDXCell* condition) const;

    // Walks the interface hands out.
    void OpenWalk(IDXSearch* handle);
    void CloseWalk(IDXSearch* handle);

    // The first entry of an image bucket.
    CIDXNode* FirstNodeInBucket(std::int32_t bucket) const { return nodeBuckets[bucket].first; }

private:
    // The entries' memory: blocks the database keeps until it is cleared,
    // entries in them one after another and released ones reused. Saves a
    // heap call and a heap header per registered picture.
    class NodePool {
    public:
        NodePool() = default;
        ~NodePool() { Clear(); }
        NodePool(const NodePool&) = delete;
        NodePool& operator=(const NodePool&) = delete;
        // A new entry; nullptr when no block can be had.
        CIDXNode* Make();
        void Release(CIDXNode* node);
        // Frees the blocks; every entry has been released.
        void Clear();

    private:
        struct Block {
            Block* next;
            std::size_t capacity;   // entries
        };
        static CIDXNode* SlotOf(Block* block, std::size_t i);
        Block* blocks = nullptr;   // newest first
        std::size_t used = 0;      // entries taken from the newest block
        void* released = nullptr;  // released entries, each holding the next
    };

    template <typename T>
    struct Bucket {
        T* first = nullptr;
        T* last = nullptr;
    };

    CIDXCell* FindInTable(std::int32_t tree, std::string_view path) const;
    bool HashCell(std::int32_t tree, CIDXCell* cell);
    void ReleaseHashCell(std::int32_t tree, CIDXCell* cell);
    bool HashNode(CIDXNode* node, std::size_t hash);
    void ReleaseHashNode(CIDXNode* node);
    void DeleteCellWithSkips(CIDXCell* cell);
    void IsolateNode(CIDXNode* node);
    bool IsBelowRemovableRoot(const CIDXCell* cell) const;
    void ForgetCell(const CIDXCell* cell);
    void ForgetNode(const CIDXNode* node);
    void DeleteAllNodes();
    void DeleteAllCells(std::int32_t tree);
    void NumberIndexCells() const;

    CIDXCell* roots[2] = {nullptr, nullptr};
    Bucket<CIDXNode> nodeBuckets[CIDXString::kHashBuckets];
    NodePool nodePool;
    CIDXPathTable<CIDXNode> nodeTable;
    CIDXPathTable<CIDXCell> cellTables[2];
    CriticalRegionID region = nullptr;
    std::vector<std::string> removableRoots;
    IDXSearch* openWalks = nullptr;
    // Set when a cell is linked into or out of a tree.
    mutable bool indexOrderStale = true;
};

// Rules the database's cell and picture operations share.
namespace IndexDataRules {

// The state bits of a removal or change that override a protection.
inline bool isOverride(std::uint8_t state)
{
    return (state & 3) != 0;
}

// "." is the path of both roots.
inline bool isRootPath(const CIDXString& path)
{
    return path == ".";
}

} // namespace IndexDataRules
