// The IDX interface: set-up, the file folder, preset names, the record
// rules and their refusals, the image and index operations and the
// enumerations.

#include "IndexCalls.h"

#include "IndexCode_p.h"
#include "ShelfwrightInterface_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using IndexInterface = IndexFixture;

// The expected walk is the presets with the given indexes after them. This holds for children of
// 9, the last preset in the walk, if they are passed in walk order.
std::vector<std::int32_t> withUserIndexes(std::vector<std::int32_t> codes)
{
    std::vector<std::int32_t> all = kPresetWalk;
    all.insert(all.end(), codes.begin(), codes.end());
    return all;
}

TEST_F(IndexInterface, FreshIndexListsTheTenPresets)
{
    EXPECT_EQ(indexCodes(), kPresetWalk);
    EXPECT_EQ(indexName(2040000), "idx2040000");
}

TEST_F(IndexInterface, InitializingAgainStartsAnEmptyIndex)
{
    // Puts one thing into each kind of state that set-up has to clear: a picture, a user index and
    // the file folder.
    ASSERT_EQ(addImage("/p/a.jpg", 1090000), kIDXNoErr);
    ASSERT_NE(addIndex("Mine", 9000000), 0);
    const OwnedString folder = makeString("/tmp/somewhere");
    IDXStringRef slot = folder.get();
    ASSERT_EQ(IDXSetFilePath(&slot), kIDXNoErr);
    // kIDXNoParameters speaks of detection only. The index is set up all the same, as the checks
    // below show.
    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
    EXPECT_TRUE(images().empty());
    EXPECT_EQ(indexCodes(), kPresetWalk);
    EXPECT_EQ(std::string(ShelfwrightState::filePath().Text()), "");
}

TEST_F(IndexInterface, FilePathGetsOneTrailingSlash)
{
    struct Case {
        const char* name;
        // Picks the slot that is handed to the call, so one table can cover a proper slot, a null
        // slot and a slot that holds no string.
        std::function<IDXSTR(IDXStringRef*)> slot;
        const char* text;
        IDXRESULT result;
        const char* stored;
    };
    // An empty string and a missing one are told apart: the first answers kIDXNoMemory, the second
    // kIDXBadArgument. A null stored text skips the comparison for the refused cases.
    const Case cases[] = {
        {"noSlash", [](IDXStringRef* s) { return s; }, "/home/me/.config/Tessaro", 0, "/home/me/.config/Tessaro/"},
        {"slash", [](IDXStringRef* s) { return s; }, "/tmp/", 0, "/tmp/"},
        {"empty", [](IDXStringRef* s) { return s; }, "", kIDXNoMemory, nullptr},
        {"noSlot", [](IDXStringRef*) { return nullptr; }, "x", kIDXBadArgument, nullptr},
        {"slotWithoutString", [](IDXStringRef* s) { *s = nullptr; return s; }, "x", kIDXBadArgument, nullptr},
    };
    for (const Case& c : cases) {
        const OwnedString text = makeString(c.text);
        IDXStringRef ref = text.get();
        EXPECT_EQ(IDXSetFilePath(c.slot(&ref)), c.result) << c.name;
        if (c.stored)
            EXPECT_STREQ(ShelfwrightState::filePath().Text(), c.stored) << c.name;
    }
}

TEST_F(IndexInterface, PresetNamesGoToEveryValidEntry)
{
    const OwnedString photos = makeString("Photos");
    const OwnedString bad = makeString("Never");
    const OwnedString pdf = makeString("PDF documents");
    IDXStringRef refs[] = {photos.get(), bad.get(), pdf.get()};
    const IDXSTR names[] = {&refs[0], &refs[1], &refs[2]};
    // With a count of zero the code array is not needed and may be null.
    EXPECT_EQ(IDXSetPresetIndexName(names, nullptr, 0), kIDXNoErr);
    // 5 is no valid code. The call reports it, but the entries before and after it are still
    // named, so an error here does not mean that nothing was changed.
    const std::int32_t codes[] = {1000000, 5, 2040000};
    EXPECT_EQ(IDXSetPresetIndexName(names, codes, 3), kIDXBadArgument);
    // Presets are rename-protected; naming overrides that.
    EXPECT_EQ(indexName(1000000), "Photos");
    EXPECT_EQ(indexName(2040000), "PDF documents");
}

TEST(IndexErrorCodes, ConvertedByContext)
{
    EXPECT_EQ(ConvertErrorCode(20, kIDXContext), kIDXFailed);
    EXPECT_EQ(ConvertErrorCode(18, kIDXContext), kIDXProtected);
    EXPECT_EQ(ConvertErrorCode(2, kIDXContext), kIDXImageExists);
    // With a plain number as context, an error is added to it: 5 in context 100 gives 105. Zero
    // stays zero in either kind of context, so success is never turned into an error.
    EXPECT_EQ(ConvertErrorCode(5, 100), 105);
    EXPECT_EQ(ConvertErrorCode(0, 100), 0);
    EXPECT_EQ(ConvertErrorCode(0, kIDXContext), 0);
}

TEST(IndexLifecycle, CallsBeforeSetUpAnswerOne)
{
    // This test has no fixture, so it clears the index itself rather than rely on what an earlier
    // test left.
    IDXUninitialize();
    Item item;
    item.name("/p/a.jpg").index(1000000).want(kIDXValidAttribute);
    IDXRESULT result = 0;
    // The entries of a braced list are evaluated from left to right, and the comma runs each find
    // call before its result is read. One shared result variable is therefore enough.
    const std::pair<const char*, IDXRESULT> answers[] = {
        {"add", IDXAddImage(item.get())},
        {"change", IDXChangeImage(item.get())},
        {"remove", IDXRemoveImage(item.get())},
        {"search", IDXSearchImage(item.get())},
        {"addIndex", IDXAddIndex(item.get())},
        {"changeIndex", IDXChangeIndex(item.get())},
        {"removeIndex", IDXRemoveIndex(item.get())},
        {"searchIndex", IDXSearchIndex(item.get())},
        {"findFirstImage", (IDXFindFirstImage(item.get(), &result), result)},
        {"findFirstIndex", (IDXFindFirstIndex(item.get(), &result), result)},
        {"findFirstPath", (IDXFindFirstPath(item.get(), &result), result)},
        {"loadIndex", IDXLoadIndexFile(nullptr)},
        {"writeIndex", IDXWriteIndexFile(item->name)},
        {"setFilePath", IDXSetFilePath(item->name)},
    };
    for (const auto& [call, answer] : answers)
        EXPECT_EQ(answer, kIDXFailed) << call;
    IDXDSDATA picture {};
    // Detection does not answer kIDXFailed like the calls above. It reports missing parameters and
    // sets the result to -1.
    EXPECT_EQ(IDXDetectScene(&picture), kIDXNoParameters);
    EXPECT_EQ(picture.result, -1);
    // Closing a null search succeeds, so callers can close whatever a failed find returned.
    // Stepping a null search answers as if it had ended.
    EXPECT_EQ(IDXCloseFind(nullptr), kIDXNoErr);
    EXPECT_EQ(IDXFindNextImage(nullptr, item.get()), kIDXNoImage);
}

TEST_F(IndexInterface, DetectionWithoutParametersFilesByHintsOnly)
{
    EXPECT_EQ(IDXDetectScene(nullptr), kIDXBadArgument);
    // The PDF hint alone decides: no pixels are given, and the old result of 1234 is replaced by
    // 2040000.
    IDXDSDATA pdf {};
    pdf.isPDF = 1;
    pdf.result = 1234;
    EXPECT_EQ(IDXDetectScene(&pdf), kIDXNoErr);
    EXPECT_EQ(pdf.result, 2040000);
    // 100 pixels of 24 bits make 300 bytes a row, and 100 rows fill the buffer exactly. There is
    // no hint this time, so without parameters the picture cannot be filed.
    std::vector<std::uint8_t> grey(300 * 100, 128);
    IDXDSDATA picture {};
    picture.pixels = grey.data();
    picture.width = 100;
    picture.height = 100;
    picture.rowBytes = 300;
    picture.bitsPerPixel = 24;
    EXPECT_EQ(IDXDetectScene(&picture), kIDXNoParameters);
    EXPECT_EQ(picture.result, -1);
}

TEST_F(IndexInterface, InputSlotRefusals)
{
    Item empty;
    empty.name("").index(1000000);
    EXPECT_EQ(IDXAddImage(empty.get()), kIDXNoMemory);
    Item noString;
    noString.nullName().index(1000000);
    EXPECT_EQ(IDXAddImage(noString.get()), kIDXBadArgument);
    // Here a needed field was never set on the item, first the name and then the index; each is
    // refused as a bad argument.
    Item noBit;
    noBit.index(1000000);
    EXPECT_EQ(IDXAddImage(noBit.get()), kIDXBadArgument);
    Item noIndexBit;
    noIndexBit.name("/p/a.jpg");
    EXPECT_EQ(IDXAddImage(noIndexBit.get()), kIDXBadArgument);
}

TEST_F(IndexInterface, LineFeedsNeverReachTheIndex)
{
    // The text behind the line feed has the shape of a record of its own: path, number, name.
    // Written out line by line, it would be read back as a separate entry, so the whole call is
    // refused.
    EXPECT_EQ(addImage("/p/evil\n9/10,0,/p/other.jpg", 1090000), kIDXBadArgument);
    EXPECT_EQ(changeImage("/p/evil\n.jpg", 1090000), kIDXBadArgument);
    IDXRESULT result = 0;
    addIndex("Two\nlines", 9000000, &result);
    EXPECT_EQ(result, kIDXBadArgument);
    const std::int32_t mine = addIndex("Mine", 9000000);
    Item rename;
    rename.index(mine).name("Mine\n9/11,0,Injected");
    EXPECT_EQ(IDXChangeIndex(rename.get()), kIDXBadArgument);
    EXPECT_EQ(indexName(mine), "Mine");
    const OwnedString name = makeString("Photos\n9/12,0,x");
    IDXStringRef slot = name.get();
    const IDXSTR names[] = {&slot};
    const std::int32_t codes[] = {1000000};
    EXPECT_EQ(IDXSetPresetIndexName(names, codes, 1), kIDXBadArgument);
    EXPECT_TRUE(images().empty());
    // Only the properly named index was added; none of the refused calls left a picture or an
    // index.
    EXPECT_EQ(indexCodes(), withUserIndexes({mine}));
}

TEST_F(IndexInterface, AddImageResults)
{
    // A path without a slash has no folder to file under, and -1 is the root, which takes no
    // pictures. 3000000 is a well-formed code without a cell, hence the different answer.
    EXPECT_EQ(addImage("no-slash.jpg", 1000000), kIDXBadArgument);
    EXPECT_EQ(addImage("/p/a.jpg", -1), kIDXBadArgument);
    EXPECT_EQ(addImage("/p/a.jpg", 3000000), kIDXNoIndex);
    EXPECT_EQ(addImage("/p//a.jpg", 1000000), kIDXBadArgument);
    EXPECT_EQ(addImage("/p/a.jpg", 1090000), kIDXNoErr);
    EXPECT_EQ(addImage("/p/a.jpg", 1090000), kIDXImageExists);
    EXPECT_EQ(indexOf("/p/a.jpg"), 1090000);
}

TEST_F(IndexInterface, ChangeImageRules)
{
    // Index -1 asks for the picture to be taken out of the index, so it fails for one that is not
    // there.
    EXPECT_EQ(changeImage("/p/a.jpg", -1), kIDXNoImage);
    // Changing an unknown picture to a real index registers it; the caller need not add it first.
    EXPECT_EQ(changeImage("/p/a.jpg", 2030000), kIDXNoErr);
    EXPECT_EQ(indexOf("/p/a.jpg"), 2030000);
    EXPECT_EQ(changeImage("/p/a.jpg", 2030000), kIDXNoErr);
    // Name and state alone ask for no change, and the call succeeds without touching the index.
    Item nameAndState;
    nameAndState.name("/p/a.jpg").state(0);
    EXPECT_EQ(IDXChangeImage(nameAndState.get()), kIDXNoErr);
    EXPECT_EQ(indexOf("/p/a.jpg"), 2030000);
    // An attribute without an index does not register an unknown picture, unlike the change above.
    Item attribute;
    attribute.name("/p/b.jpg").attribute(1);
    EXPECT_EQ(IDXChangeImage(attribute.get()), kIDXNoImage);
    EXPECT_EQ(changeImage("/p/a.jpg", -1), kIDXNoErr);
    // indexOf answers a failed lookup with the negated error code, which tells it apart from an
    // index.
    EXPECT_EQ(indexOf("/p/a.jpg"), -kIDXNoImage);
}

TEST_F(IndexInterface, ProtectionsAndTheirOverride)
{
    ASSERT_EQ(addImage("/p/a.jpg", 1090000, kIDXRemoveProtected | kIDXMoveProtected), kIDXNoErr);
    EXPECT_EQ(removeImage("/p/a.jpg"), kIDXProtected);
    Item move;
    move.name("/p/a.jpg").index(2090000);
    EXPECT_EQ(IDXChangeImage(move.get()), kIDXProtected);
    // State 1 overrides the protection for this one call; the removal below needs its own
    // override.
    move.state(1);
    EXPECT_EQ(IDXChangeImage(move.get()), kIDXNoErr);
    EXPECT_EQ(removeImage("/p/a.jpg", 1), kIDXNoErr);

    Item renameProtected;
    renameProtected.index(2040000).name("PDF").attribute(3);
    // The two fields are handled separately: the new name is refused, but the attribute is set to
    // 3 all the same, as the search below reads back.
    EXPECT_EQ(IDXChangeIndex(renameProtected.get()), kIDXProtected);
    Item attributeOnly;
    attributeOnly.index(2040000).want(kIDXValidAttribute);
    ASSERT_EQ(IDXSearchIndex(attributeOnly.get()), kIDXNoErr);
    EXPECT_EQ(attributeOnly->attribute, 3);
    EXPECT_EQ(indexName(2040000), "idx2040000");

    Item removePreset;
    removePreset.index(2020000);
    // 2020000 has no children, so its protection decides. 1000000 is protected as well but answers
    // kIDXHasChildren, so children are checked first.
    EXPECT_EQ(IDXRemoveIndex(removePreset.get()), kIDXProtected);
    Item removeParent;
    removeParent.index(1000000);
    EXPECT_EQ(IDXRemoveIndex(removeParent.get()), kIDXHasChildren);
    Item removeRoot;
    removeRoot.index(-1);
    EXPECT_EQ(IDXRemoveIndex(removeRoot.get()), kIDXHasChildren);
}

TEST_F(IndexInterface, UserIndexesTakeTheLowestFreeNumber)
{
    const std::int32_t first = addIndex("A", 9000000);
    // User numbers start at 10 on their level, so the first one under 9 is 9/10, or 9100000.
    EXPECT_EQ(first, 9100000);
    EXPECT_EQ(addIndex("B", 9000000), 9110000);
    EXPECT_EQ(addIndex("C", 9000000), 9120000);
    EXPECT_EQ(addIndex("D", 9000000), 9130000);
    Item remove;
    // Frees 12 while 13 is still taken. The next index has to fill that gap, and the one after it
    // goes on at 14.
    remove.index(9120000);
    ASSERT_EQ(IDXRemoveIndex(remove.get()), kIDXNoErr);
    EXPECT_EQ(addIndex("E", 9000000), 9120000);
    EXPECT_EQ(addIndex("F", 9000000), 9140000);

    IDXRESULT result = 0;
    Item same;
    // A name already used under the same parent is refused, and the fill operation returns the
    // code of the index that has it.
    same.operation(kIDXOperationFill).name("B").index(9000000);
    EXPECT_EQ(IDXAddIndex(same.get()), kIDXIndexExists);
    EXPECT_EQ(same->index, 9110000);

    // Five indexes exist at this point, so fifteen more take the numbers up to 29. With 10 to 29
    // all used, the twenty-first is refused.
    for (int i = 0; i < 15; ++i)
        ASSERT_NE(addIndex("More " + std::to_string(i), 9000000, &result), 0) << i;
    addIndex("The twenty-first", 9000000, &result);
    EXPECT_EQ(result, kIDXNoFreeNumber);

    EXPECT_EQ(addIndex("Top", -1), 10000000);
    EXPECT_EQ(addIndex("Top 2", -1), 11000000);
    // The innermost call runs first, and each result is the parent of the next: 1100000, 1101000,
    // then 1101010. All four digit pairs are used by then, so a fifth level has no place in the
    // code.
    const std::int32_t deep = addIndex("Deep", addIndex("Third", addIndex("Second", 1000000)));
    EXPECT_EQ(deep, 1101010);
    addIndex("Fifth level", deep, &result);
    EXPECT_EQ(result, kIDXBadArgument);
    addIndex("Orphan", 3000000, &result);
    EXPECT_EQ(result, kIDXNoIndex);
}

TEST_F(IndexInterface, SearchIndexOfTheRoot)
{
    Item root;
    root.index(-1).want(kIDXValidName | kIDXValidAttribute);
    ASSERT_EQ(IDXSearchIndex(root.get()), kIDXNoErr);
    EXPECT_EQ(root.takeName(), ".");
    EXPECT_EQ(root->attribute, 7);
    Item missing;
    missing.index(3000000);
    EXPECT_EQ(IDXSearchIndex(missing.get()), kIDXNoIndex);
}

TEST_F(IndexInterface, ImageEnumerationConditions)
{
    addImage("/u/me/a.jpg", 2010000);
    addImage("/u/me/b.jpg", 1010000);
    addImage("/u/me/sub/c.jpg", 1000000);
    addImage("/u/you/d.jpg", 1090000);
    const std::string folder = "/u/me";
    // Zero as the index condition does not narrow the search, so only the folder decides.
    const std::int32_t any = 0;
    // Grouped by index within each folder: b.jpg of 1/1 comes before a.jpg of 2/1, and the
    // subfolder follows.
    EXPECT_EQ(images(&folder, &any),
        (std::vector<ImageRow> {{"/u/me/b.jpg", 1010000}, {"/u/me/a.jpg", 2010000}, {"/u/me/sub/c.jpg", 1000000}}));
    const std::int32_t photos = 1000000;
    EXPECT_EQ(images(&folder, &photos), (std::vector<ImageRow> {{"/u/me/b.jpg", 1010000}, {"/u/me/sub/c.jpg", 1000000}}));
    // Without a folder the order is that of the index tree, so c.jpg of index 1 comes first
    // although it was added third.
    EXPECT_EQ(images(nullptr, &photos),
        (std::vector<ImageRow> {{"/u/me/sub/c.jpg", 1000000}, {"/u/me/b.jpg", 1010000}, {"/u/you/d.jpg", 1090000}}));
    const std::int32_t user = 9000000;
    EXPECT_TRUE(images(nullptr, &user).empty());

    Item none;
    none.operation(kIDXOperationFill).want(kIDXValidName);
    IDXRESULT result = 0;
    SearchHandle walk = IDXFindFirstImage(none.get(), &result);
    ASSERT_EQ(result, kIDXNoErr);
    none.takeName();
    while (IDXFindNextImage(walk, none.get()) == kIDXNoErr)
        none.takeName();
    // Asking again after the end gives the same answer, and the search still has to be closed.
    EXPECT_EQ(IDXFindNextImage(walk, none.get()), kIDXNoImage);
    EXPECT_EQ(IDXFindNextImage(walk, none.get()), kIDXNoImage);
    EXPECT_EQ(IDXCloseFind(walk), kIDXNoErr);
}

TEST_F(IndexInterface, IndexAndFolderEnumerations)
{
    const std::int32_t a = addIndex("A", 9000000);
    const std::int32_t b = addIndex("B", 9000000);
    EXPECT_EQ(indexCodes(), withUserIndexes({a, b}));

    Item fromRoot;
    // With -1 as the condition the walk starts at the root itself, so its first entry is "." with
    // the code -1.
    fromRoot.operation(kIDXOperationFill | kIDXOperationCondition).index(-1).want(kIDXValidName);
    IDXRESULT result = 0;
    SearchHandle walk = IDXFindFirstIndex(fromRoot.get(), &result);
    ASSERT_EQ(result, kIDXNoErr);
    EXPECT_EQ(fromRoot->index, -1);
    EXPECT_EQ(fromRoot.takeName(), ".");
    IDXCloseFind(walk);

    addImage("/home/me/a.jpg", 1000000);
    addImage("/home/me/b/c.jpg", 1000000);
    // The folder walk begins with the cell of the empty path, which stands above /home.
    EXPECT_EQ(folders(), (std::vector<std::string> {"", "/home", "/home/me", "/home/me/b"}));
    EXPECT_EQ(folders("/home/me"), (std::vector<std::string> {"/home/me", "/home/me/b"}));
    folders("/nowhere");
}

TEST_F(IndexInterface, HashBuckets)
{
    const OwnedString unused = makeString("x");
    IDXStringRef slot = unused.get();
    // Both bucket numbers are refused with 0, and the slot keeps the caller's string.
    EXPECT_EQ(IDXFindFirstHash(1987, &slot), 0);
    EXPECT_EQ(IDXFindFirstHash(-1, &slot), 0);
    EXPECT_EQ(slot, unused.get());
    // A valid bucket without pictures answers 1 with an empty string, so callers must look at the
    // length and not only at the answer.
    ASSERT_EQ(IDXFindFirstHash(0, &slot), 1);
    EXPECT_EQ(IDXStringGetLength(slot), 0u);
    // The returned string belongs to the caller and is released here; the one first put into the
    // slot is still held by unused.
    IDXStringRelease(slot);

    addImage("/p/a.jpg", 1000000);
    CIDXString path;
    path.CopyString("/p/a.jpg");
    ASSERT_EQ(IDXFindFirstHash(path.GetHashKey(), &slot), 1);
    EXPECT_STREQ(IDXStringGetUTF8(slot), "/p/a.jpg");
    IDXStringRelease(slot);
}

TEST_F(IndexInterface, AWalkWhoseEntryWasRemovedAnswersItsEnd)
{
    addImage("/p/a.jpg", 1000000);
    addImage("/p/b.jpg", 1000000);
    Item item;
    item.operation(kIDXOperationFill).want(kIDXValidName);
    IDXRESULT result = 0;
    SearchHandle walk = IDXFindFirstImage(item.get(), &result);
    ASSERT_EQ(result, kIDXNoErr);
    ASSERT_EQ(item.takeName(), "/p/a.jpg");
    // Removes the picture the search stands on. The next step answers the end rather than b.jpg,
    // so a caller that deletes while walking has to start a new search.
    ASSERT_EQ(removeImage("/p/a.jpg"), kIDXNoErr);
    EXPECT_EQ(IDXFindNextImage(walk, item.get()), kIDXNoImage);
    IDXCloseFind(walk);

    const std::int32_t mine = addIndex("Mine", 9000000);
    Item indexItem;
    indexItem.operation(kIDXOperationFill | kIDXOperationCondition).index(mine);
    SearchHandle indexWalk = IDXFindFirstIndex(indexItem.get(), &result);
    ASSERT_EQ(result, kIDXNoErr);
    Item remove;
    remove.index(mine);
    // The same rule holds for an index search whose current index is removed.
    ASSERT_EQ(IDXRemoveIndex(remove.get()), kIDXNoErr);
    EXPECT_EQ(IDXFindNextIndex(indexWalk, indexItem.get()), kIDXNoIndex);
    IDXCloseFind(indexWalk);

    // A walk outliving its index ends too, and still closes.
    SearchHandle stale = IDXFindFirstImage(item.get(), &result);
    ASSERT_EQ(result, kIDXNoErr);
    item.takeName();
    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
    EXPECT_EQ(IDXFindNextImage(stale, item.get()), kIDXNoImage);
    EXPECT_EQ(IDXCloseFind(stale), kIDXNoErr);
}

} // namespace
