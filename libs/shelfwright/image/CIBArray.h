#pragma once

#include "CIBException.h"
#include "IBMemory.h"

#include <climits>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// A growable array of plain values stored inline: storage, count and
// capacity. Storage comes from the library's allocator and grows in steps of
// Grow values; a size whose bytes do not fit a signed 32-bit count is refused
// with kind 9, an index below 0 with kind 3, a failed allocation with kind 2,
// each before anything changes.
template <typename T, int Grow>
class CIBArray {
    static_assert(std::is_trivially_copyable_v<T>, "CIBArray holds plain values");
    static_assert(Grow > 0);

public:
    CIBArray() = default;
    ~CIBArray()
    {
        try {
            FreeExtra();
        } catch (...) {
            // A destructor must not throw; freeing what is left cannot fail in a way a caller could act on.
        }
        IBFree(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
    CIBArray(const CIBArray&) = delete;
    CIBArray& operator=(const CIBArray&) = delete;

    // Frees the old storage, then n values, not cleared; count and capacity
    // n. Below 1: no storage.
    void Create(int n)
    {
        RemoveAll();
        if (n < 1)
            return;
        items = static_cast<T*>(IBAlloc(bytesFor(n)));
        count = n;
        capacity = n;
    }

    // Inside the count: the values from index on move up by one. At or past
    // the count: the count becomes index + 1; values between the old count and
    // index stay as they were.
    void InsertAt(int index, const T& value)
    {
        if (index < 0)
            throw CIBException(CIBException::kArgument);
        if (index < count) {
            if (count == capacity)
                grow(grownBy(capacity));
            std::memmove(items + index + 1, items + index, sizeof(T) * std::size_t(count - index));
            ++count;
        } else {
            if (index >= capacity)
                grow(grownBy(index));
            count = index + 1;
        }
        items[index] = value;
    }

    // Shrinks the storage to the count; false, storage kept, when that fails.
    bool FreeExtra()
    {
        if (!items || count == capacity)
            return true;
        if (count == 0) {
            IBFree(items);
            items = nullptr;
            capacity = 0;
            return true;
        }
        try {
            items = static_cast<T*>(IBReAlloc(items, int(bytesFor(count))));
        } catch (const CIBException&) {
            return false;
        }
        capacity = count;
        return true;
    }

    // Exchanges storage, count and capacity with another array.
    void Swap(CIBArray& other) noexcept
    {
        std::swap(items, other.items);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

    void RemoveAll()
    {
        IBFree(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    int GetSize() const { return count; }
    int GetCapacity() const { return capacity; }
    T* GetData() { return items; }
    const T* GetData() const { return items; }

    // Kind 3 outside the storage.
    T& operator[](int index) { return items[checked(index)]; }
    const T& operator[](int index) const { return items[checked(index)]; }
    T GetAt(int index) const { return items[checked(index)]; }

private:
    static std::size_t bytesFor(long long n)
    {
        if (n > INT_MAX / static_cast<long long>(sizeof(T)))
            throw CIBException(CIBException::kTooLarge);
        return std::size_t(n) * sizeof(T);
    }
    static long long grownBy(int from) { return static_cast<long long>(from) + Grow; }
    void grow(long long newCapacity)
    {
        const std::size_t bytes = bytesFor(newCapacity);
        items = static_cast<T*>(IBReAlloc(items, int(bytes)));
        capacity = int(newCapacity);
    }
    int checked(int index) const
    {
        if (index < 0 || index >= capacity)
            throw CIBException(CIBException::kArgument);
        return index;
    }

    T* items = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
};
