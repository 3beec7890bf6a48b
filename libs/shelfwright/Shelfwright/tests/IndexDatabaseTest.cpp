// The index database: cells made with their ancestors, picture entries
// grouped by index inside their folders with one skip entry per group,
// removal and moves, and the walks.

#include "CIndexData_p.h"
#include "IndexCode_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Counts down the allocations the index makes (all of them new (std::nothrow));
// the one that reaches zero fails. 0: none fails.
std::atomic<int> nothrowAllocationsBeforeFailure {0};

} // namespace

// Replaces the non-throwing operator new for the whole test program, so allocations inside the
// index can be made to fail on demand. Memory comes from the ordinary operator new, so the
// ordinary delete still matches it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    int left = nothrowAllocationsBeforeFailure.load();
    // Each allocation takes exactly one count, even when several threads compete, because a failed
    // exchange reloads left. With the counter at 2, the first allocation sees 2 and succeeds, the
    // second sees 1 and fails, and the third sees 0 and succeeds.
    while (left > 0 && !nothrowAllocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
        return nullptr;
    // The function is noexcept, so an exception passing through it would end the program; it
    // becomes a null result instead.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// A path or name argument.
struct P {
    P(const char* text) { value.CopyString(text); }
    // The reference points into the temporary P, which lives until the end of the full expression.
    // That covers the call it is passed to, but the reference must not be kept longer.
    operator const CIDXString&() const { return value; }
    CIDXString value;
};

class IndexDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(data.Initialize(), 0);
        // MakePresetIndex answers 1 for success where Initialize answers 0. A failed assertion
        // here keeps the test body from running.
        ASSERT_EQ(MakePresetIndex(data), 1);
    }

    // Registers a picture under the folder part of its own path. The path must hold a "/", or the
    // resize would throw; "/e.jpg" gives the empty folder path.
    std::int32_t add(const char* image, const char* index)
    {
        std::string folder = image;
        folder.resize(folder.find_last_of('/'));
        return data.AddNode(P(image), P(index), P(folder.c_str()), 0);
    }

    // Tree 0 holds the index categories and tree 1 the folders; null means there is no such cell.
    CIDXCell* cell(std::int32_t tree, const char* path) { return data.SearchCell(tree, P(path)); }

    // The images of a folder cell in list order, and its skip entries' first images.
    std::vector<std::string> listOf(const char* folder)
    {
        std::vector<std::string> paths;
        // A picture entry is linked into both trees, and next[1] is its chain within the folder.
        // The folder cell has to exist, as it is used without a check.
        for (const CIDXNode* node = cell(1, folder)->firstNode; node; node = node->next[1])
            paths.emplace_back(node->info->path.Text());
        return paths;
    }
    std::vector<std::string> skipsOf(const char* folder)
    {
        std::vector<std::string> paths;
        for (const CIDXSkipNode* skip = cell(1, folder)->firstSkip; skip; skip = skip->next) {
            paths.emplace_back(skip->node->info->path.Text());
            EXPECT_EQ(skip->indexCell, skip->node->cell[0]) << "the group's cell follows its first entry";
        }
        return paths;
    }
    // Collects the pictures below an index, in walk order. A null folder lifts the folder
    // restriction, which is why a pointer is passed on. The position lives in walk, filled by the
    // first call and advanced by each later one until null.
    std::vector<std::string> imageWalk(const char* index, const char* folder)
    {
        IDXSearch walk;
        CIDXString indexPath;
        indexPath.CopyString(index);
        CIDXString folderPath;
        folderPath.CopyString(folder ? folder : "");
        std::vector<std::string> paths;
        for (const CIDXNode* node = data.GetFirstNode(&walk, indexPath, folder ? &folderPath : nullptr, 1); node;
             node = data.GetNextNode(&walk, 1))
            paths.emplace_back(node->info->path.Text());
        return paths;
    }
    std::vector<std::string> cellWalk(std::int32_t tree, const char* start)
    {
        IDXSearch walk;
        CIDXString from;
        from.CopyString(start);
        std::vector<std::string> paths;
        for (const CIDXCell* c = data.GetFirstCell(&walk, tree, from, 1); c; c = data.GetNextCell(&walk, 1))
            paths.emplace_back(c->info->path.Text());
        return paths;
    }

    CIndexData data;
};

TEST_F(IndexDatabase, FreshIndexHoldsTheTenPresetsInWalkOrder)
{
    const std::vector<std::string> walk = cellWalk(0, ".");
    // Eleven entries for ten presets, because the walk starts with the root. A parent comes
    // directly before its children.
    EXPECT_EQ(walk, (std::vector<std::string> {".", "1", "1/1", "1/9", "2", "2/1", "2/2", "2/3", "2/4", "2/9", "9"}));
    for (std::int32_t code : kaPresetIndex) {
        CIDXString path;
        ConvertINTToPath(path, code);
        const CIDXCell* preset = data.SearchCell(0, path);
        ASSERT_NE(preset, nullptr) << code;
        EXPECT_EQ(std::string(preset->info->name.Text()), "idx" + std::to_string(code));
        // 7 sets the three lowest protection bits; the tests below show bit 1 blocking a move and
        // bit 2 a removal.
        EXPECT_EQ(preset->info->attribute, 7);
    }
}

TEST_F(IndexDatabase, AddCellMakesMissingAncestorsWithTheSameNameAndAttribute)
{
    // Uses an index without presets, since in the fixture's own one the cell "1" would already
    // exist with its own name.
    CIndexData empty;
    ASSERT_EQ(empty.Initialize(), 0);
    ASSERT_EQ(empty.AddCell(0, P("1/2/3"), P("n"), 5), 0);
    for (const char* path : {"1", "1/2", "1/2/3"}) {
        const CIDXCell* c = empty.SearchCell(0, P(path));
        ASSERT_NE(c, nullptr) << path;
        EXPECT_STREQ(c->info->name.Text(), "n");
        EXPECT_EQ(c->info->attribute, 5);
    }
    EXPECT_EQ(empty.SearchCell(0, P("1"))->parent, empty.Root(0));
    // Adding an existing cell is refused and does not overwrite its name or attribute.
    EXPECT_EQ(empty.AddCell(0, P("1/2/3"), P("other"), 0), CIndexData::kCellExists);
    EXPECT_STREQ(empty.SearchCell(0, P("1/2/3"))->info->name.Text(), "n");
}

TEST_F(IndexDatabase, PathsTheTreesRefuse)
{
    struct Case {
        std::int32_t tree;
        const char* path;
        bool valid;
    };
    // The trees differ on the empty path: it is a valid folder key but no index key. Both refuse a
    // trailing or a doubled slash.
    const Case cases[] = {{0, "1/2", true}, {0, "1/", false}, {0, "1//2", false}, {0, "/1", false},
        {0, "", false}, {1, "/Users/me", true}, {1, "/Users/", false}, {1, "/", false}, {1, "a//b", false},
        {1, "", true},
        // A doubled "/" inside the first eight bytes, across the eighth and
        // ninth, in the last step and in the bytes after it.
        {1, "/abcde//f/ghijklmnop", false}, {1, "/abcdef//ghijklmnop", false}, {1, "/abcdefg//hijklmnop", false},
        {1, "/abcdefgh/ijklmno//p", false}, {1, "/abcdefgh/ijklmnop//q", false}, {1, "/a/b/c/d/e/f/g/h/i/j", true},
        {1, "//abcdefghijklmnopq", false}, {1, "/abcdefghijklmnopq//r", false}};
    for (const Case& c : cases)
        EXPECT_EQ(data.IsValidKey(c.tree, P(c.path)), c.valid) << c.tree << " " << c.path;
}

TEST_F(IndexDatabase, AddNodeMakesTheFolderCellsDownFromTheEmptyPath)
{
    ASSERT_EQ(add("/Users/me/Pictures/a.jpg", "1/9"), 0);
    // The cell of the empty path is the folder root's child; a lookup of
    // the empty path names the root itself.
    const CIDXCell* top = data.Root(1)->firstChild;
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->info->path.Text(), "");
    EXPECT_EQ(cell(1, "/Users")->parent, top);
    for (const char* folder : {"/Users", "/Users/me", "/Users/me/Pictures"}) {
        const CIDXCell* c = cell(1, folder);
        ASSERT_NE(c, nullptr) << folder;
        // Folder cells made on the way to a picture get an empty name and no protection, unlike
        // index ancestors, which copy both from the cell being added.
        EXPECT_STREQ(c->info->name.Text(), "");
        EXPECT_EQ(c->info->attribute, 0);
    }
    EXPECT_EQ(cell(1, "/Users/me/Pictures")->parent, cell(1, "/Users/me"));
}

TEST_F(IndexDatabase, AddNodeRefusals)
{
    // The root cannot hold pictures, and a well-formed index without a cell is refused too:
    // AddNode creates missing folders but never a missing index.
    EXPECT_EQ(data.AddNode(P("/p/a.jpg"), P("."), P("/p"), 0), CIndexData::kBadPath);
    EXPECT_EQ(data.AddNode(P("/p/a.jpg"), P("3/3"), P("/p"), 0), CIndexData::kNoCell);
    EXPECT_EQ(data.AddNode(P("/p/a.jpg"), P("1"), P("/p/"), 0), CIndexData::kBadPath);
    // The same picture now succeeds, so none of the three refusals above left it registered. A
    // picture path may exist only once, whatever its index.
    EXPECT_EQ(data.AddNode(P("/p/a.jpg"), P("1"), P("/p"), 0), 0);
    EXPECT_EQ(data.AddNode(P("/p/a.jpg"), P("1"), P("/p"), 0), CIndexData::kImageExists);
}

TEST_F(IndexDatabase, FolderGroupsFollowTheIndexTreeOrder)
{
    // The pictures arrive in the reverse of the tree order, so a list that merely appended them
    // would fail.
    add("/f/a.jpg", "2/1");
    add("/f/b.jpg", "1/9");
    add("/f/c.jpg", "1/1");
    EXPECT_EQ(listOf("/f"), (std::vector<std::string> {"/f/c.jpg", "/f/b.jpg", "/f/a.jpg"}));
    EXPECT_EQ(skipsOf("/f"), (std::vector<std::string> {"/f/c.jpg", "/f/b.jpg", "/f/a.jpg"}));
    // The picture joins the end of the existing 1/9 group, behind b.jpg. The group already has its
    // skip entry, so the skip list does not change.
    add("/f/d.jpg", "1/9");
    EXPECT_EQ(listOf("/f"), (std::vector<std::string> {"/f/c.jpg", "/f/b.jpg", "/f/d.jpg", "/f/a.jpg"}));
    EXPECT_EQ(skipsOf("/f"), (std::vector<std::string> {"/f/c.jpg", "/f/b.jpg", "/f/a.jpg"}));
    // A parent index's group comes before its children's.
    add("/f/e.jpg", "1");
    EXPECT_EQ(listOf("/f").front(), "/f/e.jpg");
}

TEST_F(IndexDatabase, RemovingAGroupsFirstImageKeepsTheSkipListRight)
{
    add("/f/b.jpg", "1/9");
    add("/f/d.jpg", "1/9");
    add("/f/a.jpg", "2/1");
    // b.jpg is the entry that its group's skip entry points to. After the removal the skip entry
    // has to point to d.jpg, or it would refer to a removed node.
    ASSERT_EQ(data.RemoveNode(P("/f/b.jpg"), 0), 0);
    EXPECT_EQ(skipsOf("/f"), (std::vector<std::string> {"/f/d.jpg", "/f/a.jpg"}));
    // The last picture of a group takes the skip entry with it; the other groups keep theirs.
    ASSERT_EQ(data.RemoveNode(P("/f/a.jpg"), 0), 0);
    EXPECT_EQ(skipsOf("/f"), (std::vector<std::string> {"/f/d.jpg"}));
    ASSERT_EQ(data.RemoveNode(P("/f/d.jpg"), 0), 0);
    EXPECT_TRUE(skipsOf("/f").empty());
    EXPECT_TRUE(listOf("/f").empty());
    EXPECT_EQ(data.RemoveNode(P("/f/d.jpg"), 0), CIndexData::kNoImage);
}

TEST_F(IndexDatabase, RemoveCellRefusalsAndPartialRemoval)
{
    data.AddCell(0, P("9/10"), P("a"), 0);
    data.AddCell(0, P("9/10/10"), P("b"), 0);
    // A cell with children is refused, so a subtree has to be removed from its leaves upwards.
    EXPECT_EQ(data.RemoveCell(0, P("9/10"), 0), CIndexData::kHasChildren);
    data.AddCell(0, P("9/11"), P("c"), 2);
    EXPECT_EQ(data.RemoveCell(0, P("9/11"), 0), CIndexData::kRemoveProtected);

    data.AddCell(0, P("9/12"), P("d"), 0);
    data.AddNode(P("/f/1.jpg"), P("9/12"), P("/f"), 0);
    data.AddNode(P("/f/2.jpg"), P("9/12"), P("/f"), 2);
    data.AddNode(P("/f/3.jpg"), P("9/12"), P("/f"), 0);
    // Pictures are removed in list order up to the first protected one. 1.jpg is gone, while
    // 2.jpg, the cell and everything behind 2.jpg remain. A refusal here therefore does not mean
    // that nothing was changed.
    EXPECT_EQ(data.RemoveCell(0, P("9/12"), 0), CIndexData::kRemoveProtected);
    EXPECT_EQ(data.SearchNode(P("/f/1.jpg")), nullptr);
    EXPECT_NE(data.SearchNode(P("/f/2.jpg")), nullptr);
    EXPECT_NE(cell(0, "9/12"), nullptr);
    // The flag 1 overrides the pictures' protection, and the rest goes together with the cell.
    EXPECT_EQ(data.RemoveCell(0, P("9/12"), 1), 0);
    EXPECT_EQ(data.SearchNode(P("/f/3.jpg")), nullptr);
    // No flag overrides the rule about children, so the root stays while it has any.
    EXPECT_EQ(data.RemoveCell(0, P("."), 3), CIndexData::kHasChildren);
}

TEST_F(IndexDatabase, MovesKeepOrAppendTheirPlace)
{
    add("/f/a.jpg", "1/9");
    add("/f/b.jpg", "1/9");
    add("/g/c.jpg", "2/1");
    // A move to the index the picture already has keeps its place ahead of b.jpg, rather than
    // taking it out and appending it.
    EXPECT_EQ(data.MoveNode(0, P("/f/a.jpg"), P("1/9"), 0), 0);
    EXPECT_EQ(imageWalk("1/9", nullptr), (std::vector<std::string> {"/f/a.jpg", "/f/b.jpg"}));
    // A move to another index appends, so a.jpg follows c.jpg. Only the link in tree 0 changes;
    // the folder cell stays the same.
    EXPECT_EQ(data.MoveNode(0, P("/f/a.jpg"), P("2/1"), 0), 0);
    EXPECT_EQ(imageWalk("2/1", nullptr), (std::vector<std::string> {"/g/c.jpg", "/f/a.jpg"}));
    EXPECT_EQ(data.SearchNode(P("/f/a.jpg"))->cell[1], cell(1, "/f"));

    data.ChangeAttributeNode(P("/f/b.jpg"), 1);
    EXPECT_EQ(data.MoveNode(0, P("/f/b.jpg"), P("2/1"), 0), CIndexData::kMoveProtected);
    // The flag 2 overrides the move protection for this call, and the picture keeps its attribute
    // of 1 afterwards.
    EXPECT_EQ(data.MoveNode(0, P("/f/b.jpg"), P("2/1"), 2), 0);
    EXPECT_EQ(data.SearchNode(P("/f/b.jpg"))->info->attribute, 1);
    EXPECT_EQ(data.MoveNode(0, P("/f/x.jpg"), P("2/1"), 0), CIndexData::kNoImage);
    // b.jpg is still protected, yet the answers are about the target: the path and its cell are
    // checked before the protection.
    EXPECT_EQ(data.MoveNode(0, P("/f/b.jpg"), P("."), 0), CIndexData::kBadPath);
    EXPECT_EQ(data.MoveNode(0, P("/f/b.jpg"), P("7"), 0), CIndexData::kNoCell);
}

TEST_F(IndexDatabase, MoveThatRunsOutOfMemoryLeavesThePictureWhereItWas)
{
    add("/f/a.jpg", "1/9");
    add("/f/b.jpg", "1/9");
    add("/g/c.jpg", "2/1");
    // Each row moves one picture in one tree, so from and to are index paths in tree 0 and folder
    // paths in tree 1.
    const struct {
        const char* name;
        std::int32_t tree;
        const char* image;
        const char* from;
        const char* to;
    } rows[] = {
        {"to another category", 0, "/f/a.jpg", "1/9", "2/1"},
        {"to another folder", 1, "/f/b.jpg", "/f", "/g"},
    };
    for (const auto& row : rows) {
        // Fail the first allocation of the move, then the second, and so on
        // until the move gets through.
        std::int32_t result = CIndexData::kNoMemory;
        // Starting from kNoMemory lets the first round run. The limit of 100 ends the loop if a
        // move never gets through, and the check after it then fails.
        for (int failing = 1; result == CIndexData::kNoMemory && failing < 100; ++failing) {
            nothrowAllocationsBeforeFailure = failing;
            result = data.MoveNode(row.tree, P(row.image), P(row.to), 0);
            // A move that needs fewer allocations than the armed number leaves a remainder. Armed
            // at 4 with three used, the counter would stand at 1 and fail the next allocation in
            // the checks below.
            nothrowAllocationsBeforeFailure = 0;
            const CIDXNode* node = data.SearchNode(P(row.image));
            ASSERT_NE(node, nullptr) << row.name << ", allocation " << failing;
            const char* expected = result == CIndexData::kDone ? row.to : row.from;
            EXPECT_EQ(node->cell[row.tree], cell(row.tree, expected)) << row.name << ", allocation " << failing;
            // Exactly one entry is required: none would mean that the failed move lost the
            // picture, two that it was linked in the new place without leaving the old one.
            const std::vector<std::string> inPlace = row.tree == 0 ? imageWalk(expected, nullptr) : listOf(expected);
            EXPECT_EQ(std::count(inPlace.begin(), inPlace.end(), row.image), 1) << row.name << ", allocation " << failing;
        }
        EXPECT_EQ(result, CIndexData::kDone) << row.name;
    }
    // After both rows each picture has moved in one tree only: a.jpg is still in /f, and b.jpg
    // still has index 1/9. That is why b.jpg comes before c.jpg in /g, whose index is 2/1.
    EXPECT_EQ(listOf("/f"), (std::vector<std::string> {"/f/a.jpg"}));
    EXPECT_EQ(skipsOf("/g"), (std::vector<std::string> {"/f/b.jpg", "/g/c.jpg"}));
    EXPECT_EQ(imageWalk("1/9", nullptr), (std::vector<std::string> {"/f/b.jpg"}));
}

TEST_F(IndexDatabase, FolderWalkFromSlashPassesOverOtherVolumes)
{
    data.SetRemovableRoots({"/media", "/run/media"});
    add("/home/me/a.jpg", "1");
    add("/media/Disk/b.jpg", "1");
    add("/media/Disk/x/c.jpg", "1");
    add("/run/media/me/Card/d.jpg", "1");
    add("/e.jpg", "1");
    const std::vector<std::string> fromSlash = cellWalk(1, "/");
    // The removable roots themselves are listed, but nothing below them. Their cells do exist: a
    // walk that starts at /media goes down into Disk.
    EXPECT_EQ(fromSlash, (std::vector<std::string> {".", "", "/home", "/home/me", "/media", "/run", "/run/media"}));
    EXPECT_EQ(cellWalk(1, "/media"), (std::vector<std::string> {"/media", "/media/Disk", "/media/Disk/x"}));
    // A picture directly in "/" hangs in the folder root, found first.
    CIDXString slash;
    slash.CopyString("/");
    CIDXString any;
    IDXSearch walk;
    EXPECT_STREQ(data.GetFirstNode(&walk, any, &slash, 1)->info->path.Text(), "/e.jpg");
}

TEST_F(IndexDatabase, FolderWalkRestrictedToAnIndex)
{
    add("/u/me/a.jpg", "2/1");
    add("/u/me/b.jpg", "1/1");
    add("/u/me/sub/c.jpg", "2/1");
    add("/u/me/sub/d.jpg", "1/9");
    add("/u/me/sub/e.jpg", "1");
    add("/u/other/f.jpg", "1");
    // With a folder given, the walk goes folder by folder and by index inside each. /u/me yields
    // b.jpg, then its subfolder yields e.jpg of index 1 before d.jpg of 1/9. The pictures under
    // 2/1 are passed over.
    EXPECT_EQ(imageWalk("1", "/u/me"), (std::vector<std::string> {"/u/me/b.jpg", "/u/me/sub/e.jpg", "/u/me/sub/d.jpg"}));
    EXPECT_EQ(imageWalk("2", "/u/me"), (std::vector<std::string> {"/u/me/a.jpg", "/u/me/sub/c.jpg"}));
    EXPECT_EQ(imageWalk(".", "/u/me").size(), 5u);
    // Without a folder the same index is walked category by category instead: 1 holds e.jpg and
    // f.jpg, then come 1/1 and 1/9.
    EXPECT_EQ(imageWalk("1", nullptr),
        (std::vector<std::string> {"/u/me/sub/e.jpg", "/u/other/f.jpg", "/u/me/b.jpg", "/u/me/sub/d.jpg"}));
}

TEST_F(IndexDatabase, FirstCellLosesOneTrailingSlash)
{
    IDXSearch walk;
    CIDXString start;
    // IsValidKey refuses "9/" as an index path, so the slash has to be dropped before the cell is
    // looked up.
    start.CopyString("9/");
    const CIDXCell* found = data.GetFirstCell(&walk, 0, start, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->info->path.Text(), "9");
}

TEST_F(IndexDatabase, CompareCellFollowsTheDepthFirstOrder)
{
    data.AddCell(0, P("9/10"), P("a"), 0);
    // -1 means that the first cell comes earlier in the walk. A parent precedes its children, and
    // a whole branch precedes the next one, so 9/10 comes after 2/9.
    EXPECT_EQ(data.CompareCell(0, cell(0, "1"), cell(0, "1/9")), -1);
    EXPECT_EQ(data.CompareCell(0, cell(0, "1/9"), cell(0, "1")), 1);
    EXPECT_EQ(data.CompareCell(0, cell(0, "1/9"), cell(0, "2/1")), -1);
    EXPECT_EQ(data.CompareCell(0, cell(0, "9/10"), cell(0, "2/9")), 1);
    EXPECT_EQ(data.CompareCell(0, cell(0, "2/2"), cell(0, "2/2")), 0);
    // Cells made and removed after a comparison take their places in the
    // order at once.
    ASSERT_EQ(data.AddCell(0, P("2/10"), P("b"), 0), 0);
    EXPECT_EQ(data.CompareCell(0, cell(0, "2/10"), cell(0, "1")), 1);
    EXPECT_EQ(data.CompareCell(0, cell(0, "2/10"), cell(0, "9")), -1);
    ASSERT_EQ(data.RemoveCell(0, P("2/10"), 3), 0);
    ASSERT_EQ(data.AddCell(0, P("1/10"), P("c"), 0), 0);
    EXPECT_EQ(data.CompareCell(0, cell(0, "1/10"), cell(0, "1/9")), 1);
    EXPECT_EQ(data.CompareCell(0, cell(0, "1/10"), cell(0, "2")), -1);
    // Folder cells are compared by their places in the folder tree.
    ASSERT_EQ(data.AddCell(1, P("/b"), P(""), 0), 0);
    ASSERT_EQ(data.AddCell(1, P("/a"), P(""), 0), 0);
    // Siblings stand in the order in which they were added, not by name: /b was made first and so
    // precedes /a.
    EXPECT_EQ(data.CompareCell(1, cell(1, "/b"), cell(1, "/a")), -1);
    EXPECT_EQ(data.CompareCell(1, cell(1, "/a"), cell(1, "/b")), 1);
}

// Thousands of pictures, far past any fixed table: every lookup, the folder
// lists, the category walk and the first picture of each hash bucket stay as
// registration and removal order make them.
TEST_F(IndexDatabase, ManyPicturesKeepTheirLookupsAndOrders)
{
    // Has to stay in walk order, as the expected lists further down are built by going through it
    // from front to back.
    const std::vector<std::string> categories = {"1/1", "1/9", "2/1", "2/2", "2/3", "2/4", "2/9"};
    constexpr int kPictures = 6000;
    constexpr int kFolders = 37;
    struct Picture {
        std::string path;
        std::string folder;
        std::size_t category;
        bool present = true;
    };
    std::vector<Picture> pictures;
    for (int i = 0; i < kPictures; ++i) {
        // Registration jumps between folders and categories.
        const int folder = (i * 7) % kFolders;
        std::string name = "/home/me/f" + std::to_string(folder);
        // Picture 13, for example, goes to folder f17 (91 mod 37) and to category 3 (66 mod 7),
        // which is 2/2. The i / 11 term shifts the category cycle now and then, so it does not
        // simply repeat every seven pictures.
        pictures.push_back({name + "/IMG_" + std::to_string(i) + ".jpg", name, std::size_t(i * 5 + i / 11) % 7});
        ASSERT_EQ(add(pictures.back().path.c_str(), categories[pictures.back().category].c_str()), 0) << i;
    }
    // Every third picture goes, which takes 2000 entries from all over the table and leaves 4000.
    // A lookup must still get past the places they held.
    for (int i = 0; i < kPictures; i += 3) {
        ASSERT_EQ(data.RemoveNode(P(pictures[std::size_t(i)].path.c_str()), 0), 0) << i;
        pictures[std::size_t(i)].present = false;
    }

    for (const Picture& picture : pictures) {
        const CIDXNode* node = data.SearchNode(P(picture.path.c_str()));
        if (!picture.present) {
            EXPECT_EQ(node, nullptr) << picture.path;
            continue;
        }
        ASSERT_NE(node, nullptr) << picture.path;
        EXPECT_EQ(node->info->path.Text(), picture.path);
        EXPECT_EQ(node->cell[0], cell(0, categories[picture.category].c_str())) << picture.path;
        EXPECT_EQ(node->cell[1], cell(1, picture.folder.c_str())) << picture.path;
    }
    // Picture 1 was not among the removed ones. Offering it under another index is still a
    // duplicate, because the path alone decides.
    EXPECT_EQ(data.AddNode(P(pictures[1].path.c_str()), P("1"), P(pictures[1].folder.c_str()), 0),
              CIndexData::kImageExists);

    // The expected orders, from the rules alone: a category's pictures in
    // registration order; a folder's grouped by category in walk order
    // (the list above is in walk order), registration order inside a group.
    std::vector<std::string> byCategory;
    std::map<std::string, std::vector<std::string>> byFolder;
    std::map<std::int32_t, std::string> firstInBucket;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        // Going through the categories outside and the pictures inside gives both orders at once:
        // registration order within a category, and categories in walk order within each folder.
        for (const Picture& picture : pictures) {
            if (picture.present && picture.category == c) {
                byCategory.push_back(picture.path);
                byFolder[picture.folder].push_back(picture.path);
            }
        }
    }
    for (const Picture& picture : pictures) {
        // emplace keeps an entry that is already there, so the earliest surviving picture of a
        // bucket stays the expected one.
        if (picture.present)
            firstInBucket.emplace(CIDXString::GetHashKey(picture.path.c_str()), picture.path);
    }
    // The store's walk, from the root through every category.
    EXPECT_EQ(imageWalk(".", nullptr), byCategory);
    for (const auto& [folder, paths] : byFolder)
        EXPECT_EQ(listOf(folder.c_str()), paths) << folder;
    // Buckets without a picture are checked too: they must answer null, compared here as an empty
    // text.
    for (std::int32_t bucket = 0; bucket < CIDXString::kHashBuckets; ++bucket) {
        const CIDXNode* first = data.FirstNodeInBucket(bucket);
        const auto expected = firstInBucket.find(bucket);
        const std::string expectedPath = expected == firstInBucket.end() ? "" : expected->second;
        EXPECT_EQ(first ? first->info->path.Text() : "", expectedPath) << bucket;
    }
}

// A registration whose every allocation in turn runs out, at the point where
// the lookup table has to grow: the picture is either filed and found, or
// refused with no trace, and every picture before it stays found.
TEST_F(IndexDatabase, RegistrationThatRunsOutOfMemoryWhileTheTableGrows)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i)
        paths.push_back("/p/" + std::to_string(i) + ".jpg");
    std::size_t registered = 0;
    for (const std::string& path : paths) {
        std::int32_t result = CIndexData::kNoMemory;
        for (int failing = 1; result == CIndexData::kNoMemory && failing < 20; ++failing) {
            nothrowAllocationsBeforeFailure = failing;
            result = add(path.c_str(), "1/9");
            nothrowAllocationsBeforeFailure = 0;
            // A lookup right after the failure shows that the picture was not half entered, which
            // would make the next attempt answer kImageExists.
            if (result == CIndexData::kNoMemory)
                ASSERT_EQ(data.SearchNode(P(path.c_str())), nullptr) << path << ", allocation " << failing;
        }
        ASSERT_EQ(result, CIndexData::kDone) << path;
        ++registered;
        // The folder list is checked as well as the lookup: it must grow by one for each success,
        // so failed attempts left no entries behind in it.
        ASSERT_EQ(listOf("/p").size(), registered);
    }
    // Looks everything up once more at the end, when later growth has had its chance to lose an
    // earlier picture.
    for (const std::string& path : paths)
        EXPECT_NE(data.SearchNode(P(path.c_str())), nullptr) << path;
}

} // namespace
