// 100,000 seeded random operations on the index, checked against a naive
// model: every result code, the registered pictures, and the order of the
// enumerations with and without folder and index conditions. The index
// finally goes through its store and must come back with the same texts.

#include "IndexCalls.h"

#include "PropertyList.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The parent is an index code, or -1 at the top level. The created tick puts siblings in the order
// they were made, which their codes alone do not give.
struct ModelIndex {
    std::int32_t parent;
    std::string name;
    std::uint8_t attribute;
    long created;
};

// Attribute bit 1 guards a picture against moves and bit 2 against removal, as change and remove
// test them. The path is the key in the map, so it is not held here.
struct ModelImage {
    std::int32_t index;
    std::uint8_t attribute;
    long placed;   // when it was added or moved into its index
};

// What the index should hold, kept the plain way.
class Model {
public:
    // Each preset takes its own clock tick, so the presets stand in the order listed. Attribute 7
    // includes bit 2, so removeIndex refuses every preset and the map of indexes stays non-empty,
    // which the random choice of an index in the test relies on.
    Model()
    {
        const std::pair<std::int32_t, std::int32_t> presets[] = {{1000000, -1}, {2000000, -1}, {9000000, -1},
            {1010000, 1000000}, {1090000, 1000000}, {2010000, 2000000}, {2020000, 2000000}, {2030000, 2000000},
            {2040000, 2000000}, {2090000, 2000000}};
        for (const auto& [code, parent] : presets)
            indexes[code] = {parent, "idx" + std::to_string(code), 7, clock++};
    }

    // Gives the path up to its last slash, so "/a/x" gives "/a" and "/a" gives an empty string. A
    // path without a slash comes back whole, and the loop in noteFolder would then not end, so
    // paths must be absolute.
    static std::string folderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

    // Files a picture that is not yet known. A known path is reported before a missing index, so a
    // call with both mistakes gives kIDXImageExists.
    IDXRESULT add(const std::string& path, std::int32_t index, std::uint8_t attribute)
    {
        if (images.count(path))
            return kIDXImageExists;
        if (!indexes.count(index))
            return kIDXNoIndex;
        // Only an accepted picture makes folder cells. Noting the folder before the two checks
        // would give a refused call a place in the folder order.
        noteFolder(folderOf(path));
        images[path] = {index, attribute, clock++};
        return kIDXNoErr;
    }
    // Stands for three operations: index -1 removes the picture, an unknown picture is added with
    // attribute 0, and a known one is moved. A move keeps the attribute.
    IDXRESULT change(const std::string& path, std::int32_t index, std::uint8_t state)
    {
        if (index == -1)
            return remove(path, state);
        auto found = images.find(path);
        if (found == images.end())
            return add(path, index, 0);
        if (!indexes.count(index))
            return kIDXNoIndex;
        // Staying in the same index succeeds before protection is looked at, and it keeps the old
        // tick, so the picture does not go to the end of its index.
        if (found->second.index == index)
            return kIDXNoErr;
        // Attribute bit 1 refuses the move unless state has bit 1 or 2 set. With attribute 1,
        // state 0 is refused and state 1 goes through.
        if ((found->second.attribute & 1) && !(state & 3))
            return kIDXProtected;
        found->second.index = index;
        // The new tick places the picture after those already in its new index.
        found->second.placed = clock++;
        return kIDXNoErr;
    }
    // Works as change does, but tests attribute bit 2. The picture's folder keeps its place in
    // folderOrder even when this was its last picture.
    IDXRESULT remove(const std::string& path, std::uint8_t state)
    {
        auto found = images.find(path);
        if (found == images.end())
            return kIDXNoImage;
        if ((found->second.attribute & 2) && !(state & 3))
            return kIDXProtected;
        images.erase(found);
        return kIDXNoErr;
    }
    // Makes a sub-index of parent, or a top-level one for -1, and gives its code. An equal name
    // under the same parent yields the existing code with kIDXIndexExists; on the other failures
    // code is left as it was.
    IDXRESULT addIndex(std::int32_t parent, const std::string& name, std::int32_t* code)
    {
        if (parent != -1 && !indexes.count(parent))
            return kIDXNoIndex;
        std::set<std::int32_t> taken;
        for (const auto& [child, index] : indexes) {
            if (index.parent != parent)
                continue;
            if (index.name == name) {
                *code = child;
                return kIDXIndexExists;
            }
            taken.insert(numberOf(child));
        }
        // New indexes take the lowest free number from 10 to 29, so the number of a removed index
        // is used again. The presets' own numbers lie below 10.
        std::int32_t number = 10;
        while (number <= 29 && taken.count(number))
            ++number;
        if (number > 29)
            return kIDXNoFreeNumber;
        // The parent's depth decides which two digits the number fills. The first new index under
        // 9000000 has depth 1 and becomes 9000000 + 10 * 10000 = 9100000, and the first one under
        // that becomes 9101000. A parent at depth 3 has no digits left for a child.
        const std::int32_t depth = parent == -1 ? 0 : depthOf(parent) + 1;
        if (depth >= 4)
            return kIDXBadArgument;
        static constexpr std::int32_t kScale[] = {1000000, 10000, 100, 1};
        *code = (parent == -1 ? 0 : parent) + number * kScale[depth];
        indexes[*code] = {parent, name, 0, clock++};
        return kIDXNoErr;
    }
    // Children are reported before protection, so a preset with sub-indexes gives kIDXHasChildren.
    // The caller's state plays no part here, unlike in remove.
    IDXRESULT removeIndex(std::int32_t code)
    {
        if (!indexes.count(code))
            return kIDXNoIndex;
        for (const auto& [child, index] : indexes) {
            if (index.parent == code)
                return kIDXHasChildren;
        }
        if (indexes[code].attribute & 2)
            return kIDXProtected;
        // Its pictures go in their order until a remove-protected one stops
        // the removal; the ones before it stay removed.
        std::vector<std::pair<long, std::string>> held;
        // The paths are collected first and erased afterwards, since erasing inside a range loop
        // over the same map would invalidate its iterator.
        for (const auto& [path, image] : images) {
            if (image.index == code)
                held.push_back({image.placed, path});
        }
        std::sort(held.begin(), held.end());
        for (const auto& [placed, path] : held) {
            if (images[path].attribute & 2)
                return kIDXProtected;
            images.erase(path);
        }
        indexes.erase(code);
        return kIDXNoErr;
    }

    // Depth-first order of the index tree, an index before its sub-indexes.
    std::vector<std::int32_t> indexWalk(std::int32_t from) const
    {
        // With -1 the list holds the whole tree and no entry for -1 itself; otherwise it begins
        // with the given index.
        std::vector<std::int32_t> order;
        if (from != -1)
            order.push_back(from);
        appendChildren(from, order);
        return order;
    }
    // An index counts as below itself, and every index is below -1. The climb finds each parent in
    // the map because removeIndex refuses an index that still has children.
    bool isBelow(std::int32_t index, std::int32_t ancestor) const
    {
        if (ancestor == -1)
            return true;
        for (std::int32_t i = index; i != -1; i = indexes.at(i).parent) {
            if (i == ancestor)
                return true;
        }
        return false;
    }
    // Rows follow the index tree first and the time of filing second, so an index's own pictures
    // come before those of its sub-indexes.
    std::vector<ImageRow> imageWalk(std::int32_t index) const
    {
        std::vector<ImageRow> rows;
        for (std::int32_t i : indexWalk(index))
            appendSorted(rows, [i](const std::string&, const ModelImage& image) { return image.index == i; });
        return rows;
    }
    std::vector<ImageRow> folderWalk(const std::string& folder, std::int32_t index) const
    {
        std::vector<std::string> order;
        for (const std::string& f : folderOrder) {
            // The slash added to the prefix keeps a folder "/a" from taking in a neighbour such as
            // "/ab".
            if (f == folder || f.rfind(folder + "/", 0) == 0)
                order.push_back(f);
        }
        // The folder is the outer order and the index tree the inner one. The whole tree is walked
        // and then filtered by isBelow, so the condition leaves out rows without changing the
        // order of the rest.
        const std::vector<std::int32_t> indexOrder = indexWalk(-1);
        std::vector<ImageRow> rows;
        for (const std::string& f : order) {
            for (std::int32_t i : indexOrder) {
                if (!isBelow(i, index))
                    continue;
                appendSorted(rows, [&](const std::string& path, const ModelImage& image) {
                    return image.index == i && folderOf(path) == f;
                });
            }
        }
        return rows;
    }

    std::map<std::int32_t, ModelIndex> indexes;
    std::map<std::string, ModelImage> images;

private:
    // Gives the last pair of digits that is not 00, which is the index's number under its parent:
    // 2010000 gives 1, 9101200 gives 12, and 9000000 falls through the loop to give 9.
    static std::int32_t numberOf(std::int32_t code)
    {
        for (std::int32_t scale : {1, 100, 10000}) {
            if (code % (scale * 100) != 0)
                return (code / scale) % 100;
        }
        return code / 1000000;
    }
    std::int32_t depthOf(std::int32_t code) const { return indexes.at(code).parent == -1 ? 0 : depthOf(indexes.at(code).parent) + 1; }
    // Sorting by tick matters when a number is used again: a new index with a low code still comes
    // after its older siblings.
    void appendChildren(std::int32_t parent, std::vector<std::int32_t>& order) const
    {
        std::vector<std::pair<long, std::int32_t>> children;
        for (const auto& [code, index] : indexes) {
            if (index.parent == parent)
                children.push_back({index.created, code});
        }
        std::sort(children.begin(), children.end());
        for (const auto& [created, code] : children) {
            order.push_back(code);
            appendChildren(code, order);
        }
    }
    template <typename Keep>
    void appendSorted(std::vector<ImageRow>& rows, Keep keep) const
    {
        std::vector<std::pair<long, ImageRow>> found;
        for (const auto& [path, image] : images) {
            if (keep(path, image))
                found.push_back({image.placed, {path, image.index}});
        }
        // Ticks are unique, so comparing them alone settles the order, and the rows themselves
        // need no ordering.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [placed, row] : found)
            rows.push_back(row);
    }
    // Folder cells are made once, parents first, and never removed; the
    // walk visits them depth first in the order they were made.
    void noteFolder(const std::string& folder)
    {
        std::vector<std::string> chain;
        // Climbs to the root and puts each folder in front, so "/a/b/c" gives "/a", "/a/b",
        // "/a/b/c". Each parent is then in the list before its child looks for it.
        for (std::string f = folder; !f.empty(); f = folderOf(f))
            chain.insert(chain.begin(), f);
        for (const std::string& f : chain) {
            if (std::find(folderOrder.begin(), folderOrder.end(), f) != folderOrder.end())
                continue;
            // Insert after the last folder of its parent's subtree.
            const std::string parent = folderOf(f);
            auto at = folderOrder.end();
            for (auto it = folderOrder.begin(); it != folderOrder.end(); ++it) {
                // The last match wins, so with /a, /a/b and /e in the list, /a/d goes in before
                // /e. For a folder directly under the root the parent is empty, the prefix "/"
                // matches every entry, and the folder goes to the end.
                if (*it == parent || it->rfind(parent + "/", 0) == 0)
                    at = it + 1;
            }
            folderOrder.insert(at, f);
        }
    }

    // One clock serves indexes and pictures and moves on with each use, so no two ticks are equal.
    long clock = 0;
    std::vector<std::string> folderOrder;
};

using IndexModel = IndexFixture;

TEST_F(IndexModel, RandomOperationsAgreeWithANaiveModel)
{
    // The standard fixes the numbers mt19937 gives for a seed, and pick uses a plain remainder
    // instead of a library distribution, so a reported step can be reached again. Adding or
    // reordering a draw changes every later step.
    std::mt19937 random(1987);
    const auto pick = [&](auto count) { return static_cast<decltype(count)>(random() % count); };

    // The folders g/h and k hold no pictures of their own and get into the order only as parents
    // of g/h/i and k/l.
    const char* folderNames[] = {"a", "a/b", "a/b/c", "a/d", "e", "e/f", "g", "g/h/i", "j", "k/l"};
    std::vector<std::string> folderPaths;
    std::vector<std::string> pool;
    for (const char* f : folderNames) {
        folderPaths.push_back(path(QStringLiteral("pics/") + QLatin1String(f) + QStringLiteral("/x"))
                                  .section(QLatin1Char('/'), 0, -2).toStdString());
        for (int i = 0; i < 25; ++i) {
            const std::string picture = folderPaths.back() + "/p" + std::to_string(i) + ".jpg";
            // The files must exist, because loading the store at the end drops the lines of
            // pictures that are gone.
            writeTestFile(QString::fromStdString(picture), "x");
            pool.push_back(picture);
        }
    }
    // So few names make a clash under one parent likely. The one with a comma also has to pass
    // through the store, whose lines separate their fields by commas.
    const char* names[] = {"Family", "Work", "Trips", "Receipts, paid", "Old"};

    Model model;
    const auto anyIndex = [&] {
        auto it = model.indexes.begin();
        std::advance(it, pick(model.indexes.size()));
        return it->first;
    };
    // ASSERT macros need a function returning void, so the lambda returns nothing. The first
    // comparison asks only for pictures the model holds; a picture the index has in excess shows
    // up in the full enumeration after it.
    const auto check = [&](long step) {
        std::vector<ImageRow> registered;
        for (const auto& [picture, image] : model.images)
            registered.push_back({picture, image.index});
        std::vector<ImageRow> found;
        for (const auto& [picture, image] : model.images)
            found.push_back({picture, indexOf(picture)});
        ASSERT_EQ(found, registered) << "step " << step;
        ASSERT_EQ(images(), model.imageWalk(-1)) << "step " << step;
        // A condition index that holds pictures: one of a picture's indexes
        // or their ancestors, now and then any index.
        std::int32_t index = anyIndex();
        if (!model.images.empty() && pick(4u) != 0) {
            auto it = model.images.begin();
            std::advance(it, pick(model.images.size()));
            index = it->second.index;
            for (unsigned up = pick(3u); up > 0 && model.indexes.at(index).parent != -1; --up)
                index = model.indexes.at(index).parent;
        }
        ASSERT_EQ(images(nullptr, &index), model.imageWalk(index)) << "step " << step << " index " << index;
        const std::string& folder = folderPaths[pick(folderPaths.size())];
        ASSERT_EQ(images(&folder, nullptr), model.folderWalk(folder, -1)) << "step " << step << " " << folder;
        ASSERT_EQ(images(&folder, &index), model.folderWalk(folder, index))
            << "step " << step << " " << folder << " index " << index;
        ASSERT_EQ(indexCodes(), model.indexWalk(-1)) << "step " << step;
    };

    for (long step = 0; step < 100000; ++step) {
        const std::string& picture = pool[pick(pool.size())];
        // One step in eight sets state 1, which overrides the protection of a picture.
        const std::uint8_t state = pick(8u) == 0 ? 1 : 0;
        // Of ten equal chances, three add, three change, two remove a picture, one adds an index
        // and one removes an index.
        switch (pick(10u)) {
        case 0:
        case 1:
        case 2: {
            // The code 3000000 does not exist at any step: it is no preset, and new top-level
            // codes begin at 10 * 1000000.
            const std::int32_t index = pick(10u) == 0 ? 3000000 : anyIndex();
            const std::uint8_t attribute = pick(6u) == 0 ? std::uint8_t(1 + pick(3u)) : 0;
            ASSERT_EQ(addImage(picture, index, attribute), model.add(picture, index, attribute)) << "step " << step;
            break;
        }
        case 3:
        case 4:
        case 5: {
            const std::int32_t index = pick(8u) == 0 ? -1 : anyIndex();
            Item item;
            item.name(picture).index(index).state(state);
            ASSERT_EQ(IDXChangeImage(item.get()), model.change(picture, index, state)) << "step " << step;
            break;
        }
        case 6:
        case 8:
            ASSERT_EQ(removeImage(picture, state), model.remove(picture, state)) << "step " << step;
            break;
        case 7: {
            const std::int32_t parent = pick(5u) == 0 ? -1 : anyIndex();
            const std::string name = names[pick(5u)];
            IDXRESULT result = 0;
            Item item;
            item.operation(kIDXOperationFill).name(name).index(parent).attribute(0);
            result = IDXAddIndex(item.get());
            std::int32_t expected = 0;
            ASSERT_EQ(result, model.addIndex(parent, name, &expected)) << "step " << step;
            // Only these two results give a code, so for other results the index's value is not
            // compared.
            if (result == kIDXNoErr || result == kIDXIndexExists)
                ASSERT_EQ(item->index, expected) << "step " << step;
            break;
        }
        default: {
            const std::int32_t index = anyIndex();
            Item item;
            item.index(index);
            ASSERT_EQ(IDXRemoveIndex(item.get()), model.removeIndex(index)) << "step " << step;
            break;
        }
        }
        // Result codes are compared at every step, while the full enumerations run at step 0, 97,
        // 194 and so on.
        if (step % 97 == 0)
            check(step);
    }
    check(100000);

    // Written, read into a fresh index and written again: the same texts.
    const std::string folder = path(QStringLiteral("store/x")).section(QLatin1Char('/'), 0, -2).toStdString();
    const auto setFolder = [&] {
        const OwnedString slot = makeString(folder);
        IDXStringRef ref = slot.get();
        ASSERT_EQ(IDXSetFilePath(&ref), kIDXNoErr);
    };
    const OwnedString name = makeString("store.plist");
    IDXStringRef nameRef = name.get();
    const auto texts = [&] {
        QFile file(QString::fromStdString(folder + "/store.plist"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The store ends with a NUL after the XML, which must go before parsing. A text that does
        // not parse gives an empty map.
        QByteArray bytes = file.readAll();
        bytes.chop(1);
        return PropertyList::fromXml(bytes).value_or(QVariant()).toMap();
    };
    setFolder();
    ASSERT_EQ(IDXWriteIndexFile(&nameRef), kIDXNoErr);
    ASSERT_EQ(IDXWriteImageFile(&nameRef), kIDXNoErr);
    const QVariantMap first = texts();
    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
    setFolder();
    // The indexes are loaded before the pictures that are filed in them, and both must be back
    // before writing, so that the second pair of texts is made from loaded data alone.
    ASSERT_EQ(IDXLoadIndexFile(&nameRef), kIDXNoErr);
    ASSERT_EQ(IDXLoadImageFile(&nameRef), kIDXNoErr);
    ASSERT_EQ(IDXWriteIndexFile(&nameRef), kIDXNoErr);
    ASSERT_EQ(IDXWriteImageFile(&nameRef), kIDXNoErr);
    EXPECT_EQ(texts(), first);
    EXPECT_EQ(images(), model.imageWalk(-1));
}

} // namespace
