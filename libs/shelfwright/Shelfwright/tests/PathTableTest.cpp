// The index's path lookup table: items stay found through growth and through
// removals in any order (the probe runs close up behind a removed item).

#include "CIDXPathTable_p.h"
#include "CIDXString_p.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Item {
    struct Info {
        CIDXString path;
    };
    explicit Item(const std::string& text) { info->path.CopyString(text.c_str()); }
    Info storage;
    Info* info = &storage;
};

struct Removal {
    const char* name;
    std::function<bool(int index, int count)> removed;
};

class PathTable : public ::testing::TestWithParam<Removal> {};

TEST_P(PathTable, RemovalsLeaveTheOthersFound)
{
    constexpr int kItems = 5000;
    std::vector<std::unique_ptr<Item>> items;
    CIDXPathTable<Item> table;
    for (int i = 0; i < kItems; ++i) {
        items.push_back(std::make_unique<Item>("/pictures/" + std::to_string(i % 97) + "/IMG_" + std::to_string(i)));
        ASSERT_TRUE(table.Insert(items.back().get()));
    }
    for (int i = 0; i < kItems; ++i) {
        if (GetParam().removed(i, kItems))
            table.Remove(items[std::size_t(i)].get());
    }
    for (int i = 0; i < kItems; ++i) {
        const Item* item = items[std::size_t(i)].get();
        const Item* found = table.Find(item->info->path.Text());
        EXPECT_EQ(found, GetParam().removed(i, kItems) ? nullptr : item) << i;
    }
    // Removing again, or an item never inserted, changes nothing.
    Item stranger("/pictures/stranger");
    table.Remove(&stranger);
    for (int i = 0; i < kItems; ++i) {
        if (GetParam().removed(i, kItems)) {
            table.Remove(items[std::size_t(i)].get());
            ASSERT_TRUE(table.Insert(items[std::size_t(i)].get()));
        }
    }
    EXPECT_EQ(table.Count(), std::size_t(kItems));
    for (const auto& item : items)
        EXPECT_EQ(table.Find(item->info->path.Text()), item.get()) << item->info->path.Text();
    EXPECT_EQ(table.Find("/pictures/stranger"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orders, PathTable,
    ::testing::Values(Removal {"EveryOther", [](int i, int) { return i % 2 == 0; }},
        Removal {"LastHalf", [](int i, int n) { return i >= n / 2; }},
        Removal {"AllButEveryTenth", [](int i, int) { return i % 10 != 0; }},
        Removal {"All", [](int, int) { return true; }}),
    [](const ::testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

TEST(PathTableLookup, EmptyTablesAndEmptyPaths)
{
    CIDXPathTable<Item> table;
    EXPECT_EQ(table.Find("a"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    Item empty("");
    Item a("a");
    ASSERT_TRUE(table.Insert(&empty));
    ASSERT_TRUE(table.Insert(&a));
    // No text is looked up as the empty path, as the database's comparison does.
    EXPECT_EQ(table.Find(nullptr), &empty);
    EXPECT_EQ(table.Find(""), &empty);
    EXPECT_EQ(table.Find("a"), &a);
    EXPECT_EQ(table.Find("A"), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find("a"), nullptr);
    EXPECT_EQ(table.Count(), 0u);
}

// The hash reads every byte: at each length, up to past two eight-byte
// steps and the last step read again, changing any one byte changes it, and
// the same text elsewhere in memory hashes the same.
TEST(PathTableLookup, HashTakesEveryByte)
{
    using Table = CIDXPathTable<Item>;
    for (std::size_t n = 0; n <= 26; ++n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += char('a' + i);
        const std::size_t hash = Table::Hash(text);
        EXPECT_EQ(Table::Hash(std::string(text)), hash) << n;
        if (n > 0)
            EXPECT_NE(Table::Hash(std::string_view(text).substr(0, n - 1)), hash) << n;
        for (std::size_t i = 0; i < n; ++i) {
            std::string changed = text;
            changed[i] = '/';
            EXPECT_NE(Table::Hash(changed), hash) << n << " at " << i;
        }
    }
}

} // namespace
