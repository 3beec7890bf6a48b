#pragma once

// The index database's lookup from a path to the cell or picture entry that
// has it. Open addressing with linear probing over a power-of-two table that
// doubles while it is over three quarters full, so a lookup stays a probe or
// two at any count. The table holds pointers only; the text stays in the
// item (item->info->path) and is compared up to its first NUL, as the
// database's string comparison does.
//
// Allocation failures never throw: Insert answers false and the table stays
// as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

template <typename T>
class CIDXPathTable {
public:
    CIDXPathTable() = default;
    ~CIDXPathTable() { std::free(entries); }
    CIDXPathTable(const CIDXPathTable&) = delete;
    CIDXPathTable& operator=(const CIDXPathTable&) = delete;

    T* Find(const char* text) const
    {
        const std::string_view key(text ? text : "");
        return Find(key, Hash(key));
    }

    // `hash` is Hash(key): a caller that also inserts hashes the key once.
    T* Find(std::string_view key, std::size_t hash) const
    {
        if (!entries)
            return nullptr;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = entries[i];
            if (!slot.item)
                return nullptr;
            if (slot.hash == hash && key == KeyOf(slot.item))
                return slot.item;
        }
    }

    // False when the table cannot grow to take the item.
    bool Insert(T* item) { return Insert(item, Hash(KeyOf(item))); }

    // `hash` is Hash of the item's path.
    bool Insert(T* item, std::size_t hash)
    {
        if ((count + 1) * 4 > Capacity() * 3 && !Grow() && count + 1 >= Capacity())
            return false;
        Place(Slot {hash, item});
        ++count;
        return true;
    }

    // Removes this very item; nothing when it is not in the table.
    void Remove(const T* item)
    {
        if (!entries)
            return;
        std::size_t i = Hash(KeyOf(item)) & mask;
        while (entries[i].item != item) {
            if (!entries[i].item)
                return;
            i = (i + 1) & mask;
        }
        // Backward shift: later entries of the run move up where their home
        // allows, so no lookup meets a hole before its item.
        for (std::size_t hole = i, j = (i + 1) & mask;; j = (j + 1) & mask) {
            if (!entries[j].item) {
                entries[hole] = Slot {};
                break;
            }
            const std::size_t home = entries[j].hash & mask;
            const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!stays) {
                entries[hole] = entries[j];
                hole = j;
            }
        }
        --count;
    }

    // Calls f for every item, in no particular order. f must not change the table.
    template <typename F>
    void ForEach(F f) const
    {
        for (std::size_t i = 0; i < Capacity(); ++i) {
            if (entries[i].item)
                f(entries[i].item);
        }
    }

    void Clear()
    {
        std::free(entries);
        entries = nullptr;
        mask = 0;
        count = 0;
    }

    std::size_t Count() const { return count; }

    // Eight bytes a multiply, the last eight read again when the length is
    // not a multiple (so no byte is read on its own), then a full mix for
    // the low bits the table uses: each registered picture hashes its path
    // and its folder, and the general string hash took three times as long.
    static std::size_t Hash(std::string_view key)
    {
        constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
        const char* p = key.data();
        const std::size_t n = key.size();
        std::uint64_t h = n * kMultiplier;
        const auto mixIn = [&h](std::uint64_t word) { h = (((h << 27) | (h >> 37)) ^ word) * kMultiplier; };
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8)
                mixIn(load(p + i));
            if (i < n)
                mixIn(load(p + n - 8));
        } else {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < n; ++i)
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
            mixIn(word);
        }
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }

private:
    struct Slot {
        std::size_t hash = 0;
        T* item = nullptr;
    };
    static_assert(std::is_trivially_copyable_v<Slot>);

    static constexpr std::size_t kFirstCapacity = 64;

    static std::uint64_t load(const char* p)
    {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    static std::string_view KeyOf(const T* item) { return std::string_view(item->info->path.Text()); }

    std::size_t Capacity() const { return entries ? mask + 1 : 0; }

    void Place(Slot slot)
    {
        std::size_t i = slot.hash & mask;
        while (entries[i].item)
            i = (i + 1) & mask;
        entries[i] = slot;
    }

    bool Grow()
    {
        const std::size_t capacity = entries ? Capacity() * 2 : kFirstCapacity;
        // An empty slot is all zero bytes, so zeroed memory needs no filling:
        // a large table comes as fresh pages, not written twice.
        auto* grown = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
        if (!grown)
            return false;
        Slot* old = entries;
        const std::size_t oldCapacity = Capacity();
        entries = grown;
        mask = capacity - 1;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].item)
                Place(old[i]);
        }
        std::free(old);
        return true;
    }

    Slot* entries = nullptr;
    std::size_t mask = 0;
    std::size_t count = 0;
};
