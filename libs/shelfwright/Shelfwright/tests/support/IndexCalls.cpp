/*
 * Builds IDX records for tests and wraps the library's calls around them. An Item points its
 * record at its own slots, which hold either a borrowed input string or an output the library
 * stored there; taking an output releases it and puts the input back. The walks all run the same
 * way: a first call, a loop that collects while the result is kIDXNoErr, then a close. The fixture
 * puts an initialised index under them for each test.
 */
#include "IndexCalls.h"

#include "CDetectScene_p.h"

#include <gtest/gtest.h>

OwnedString makeString(const std::string& text)
{
    return OwnedString(IDXStringCreate(text.data(), text.size()));
}

Item& Item::operation(std::uint8_t mask)
{
    record.operation = mask;
    return *this;
}

// The slot only borrows the string that nameInput owns, so both are replaced together. An output
// still in the slot must be taken first, because it is overwritten here without a release.
Item& Item::name(const std::string& text)
{
    nameInput = makeString(text);
    nameSlot = nameInput.get();
    record.name = &nameSlot;
    record.valid |= kIDXValidName;
    return *this;
}

Item& Item::path(const std::string& text)
{
    pathInput = makeString(text);
    pathSlot = pathInput.get();
    record.path = &pathSlot;
    record.valid |= kIDXValidPath;
    return *this;
}

Item& Item::index(std::int32_t code)
{
    record.index = code;
    record.valid |= kIDXValidIndex;
    return *this;
}

Item& Item::attribute(std::uint8_t value)
{
    record.attribute = value;
    record.valid |= kIDXValidAttribute;
    return *this;
}

Item& Item::state(std::uint8_t value)
{
    record.state = value;
    record.valid |= kIDXValidState;
    return *this;
}

// Only the pointers are set; a slot keeps its content, so an input given earlier stays in place.
Item& Item::want(std::uint32_t bits)
{
    record.valid |= bits;
    if (bits & kIDXValidName)
        record.name = &nameSlot;
    if (bits & kIDXValidPath)
        record.path = &pathSlot;
    return *this;
}

Item& Item::nullName()
{
    nameInput.reset();
    nameSlot = nullptr;
    record.name = &nameSlot;
    record.valid |= kIDXValidName;
    return *this;
}

// A slot that still equals its input holds no output and must not be released here, since the
// OwnedString frees it. Otherwise the text is copied before the release, and the slot returns to
// the input, ready for the next step of a walk.
std::string Item::take(IDXStringRef& slot, IDXStringRef input)
{
    if (!slot || slot == input)
        return {};
    std::string text(IDXStringGetUTF8(slot), IDXStringGetLength(slot));
    IDXStringRelease(slot);
    slot = input;
    return text;
}

std::string Item::takeName()
{
    return take(nameSlot, nameInput.get());
}

std::string Item::takePath()
{
    return take(pathSlot, pathInput.get());
}

// Releases outputs no one took; the inputs are freed afterwards by their own members.
Item::~Item()
{
    takeName();
    takePath();
}

IDXRESULT addImage(const std::string& path, std::int32_t index, std::uint8_t attribute)
{
    Item item;
    item.name(path).index(index).attribute(attribute);
    return IDXAddImage(item.get());
}

IDXRESULT changeImage(const std::string& path, std::int32_t index)
{
    Item item;
    item.name(path).index(index);
    return IDXChangeImage(item.get());
}

IDXRESULT removeImage(const std::string& path, std::uint8_t state)
{
    Item item;
    item.name(path).state(state);
    return IDXRemoveImage(item.get());
}

std::int32_t indexOf(const std::string& path)
{
    Item item;
    item.name(path).want(kIDXValidIndex);
    const IDXRESULT result = IDXSearchImage(item.get());
    return result == kIDXNoErr ? item->index : -result;
}

// The index field carries the parent's code in and is read back as the new code.
std::int32_t addIndex(const std::string& name, std::int32_t parent, IDXRESULT* result, std::uint8_t attribute)
{
    Item item;
    item.operation(kIDXOperationFill).name(name).index(parent).attribute(attribute);
    const IDXRESULT added = IDXAddIndex(item.get());
    if (result)
        *result = added;
    return added == kIDXNoErr ? item->index : 0;
}

std::string indexName(std::int32_t code)
{
    Item item;
    item.index(code).want(kIDXValidName);
    if (IDXSearchIndex(item.get()) != kIDXNoErr)
        return "<none>";
    return item.takeName();
}

std::vector<ImageRow> images(const std::string* folder, const std::int32_t* index)
{
    Item item;
    item.operation(kIDXOperationFill | ((folder || index) ? kIDXOperationCondition : 0))
        .want(kIDXValidName | kIDXValidIndex);
    if (folder)
        item.path(*folder);
    if (index)
        item.index(*index);
    std::vector<ImageRow> rows;
    IDXRESULT result = kIDXNoErr;
    SearchHandle walk = IDXFindFirstImage(item.get(), &result);
    while (result == kIDXNoErr) {
        // Taking the name on each step empties the slot again, as no input name was set.
        rows.push_back({item.takeName(), item->index});
        result = IDXFindNextImage(walk, item.get());
    }
    IDXCloseFind(walk);
    return rows;
}

std::vector<std::int32_t> indexCodes()
{
    Item item;
    item.operation(kIDXOperationFill).want(kIDXValidIndex);
    std::vector<std::int32_t> codes;
    IDXRESULT result = kIDXNoErr;
    SearchHandle walk = IDXFindFirstIndex(item.get(), &result);
    while (result == kIDXNoErr) {
        codes.push_back(item->index);
        result = IDXFindNextIndex(walk, item.get());
    }
    IDXCloseFind(walk);
    return codes;
}

std::vector<std::string> folders(const char* start)
{
    Item item;
    item.operation(kIDXOperationFill | (start ? kIDXOperationCondition : 0)).want(kIDXValidPath);
    if (start)
        item.path(start);
    std::vector<std::string> paths;
    IDXRESULT result = kIDXNoErr;
    SearchHandle walk = IDXFindFirstPath(item.get(), &result);
    while (result == kIDXNoErr) {
        paths.push_back(item.takePath());
        result = IDXFindNextPath(walk, item.get());
    }
    IDXCloseFind(walk);
    return paths;
}

void IndexFixture::SetUp()
{
    TempHome::SetUp();
    // Set before IDXInitialize(), which is then expected to answer kIDXNoParameters; that code is
    // the normal start here.
    CDetectScene::setParameterFileForTest(path(QStringLiteral("no-such/pluvparam.dat")).toStdString());
    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
}

void IndexFixture::TearDown()
{
    // Undoes SetUp() in reverse, so the index is shut down before TempHome's own teardown.
    IDXUninitialize();
    CDetectScene::setParameterFileForTest(std::nullopt);
    TempHome::TearDown();
}
