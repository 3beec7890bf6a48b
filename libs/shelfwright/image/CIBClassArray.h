#pragma once

#include "CIBException.h"
#include "CIBNewDelete.h"
#include "IBMemory.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// An array of pointers to separately allocated copies of its elements: slot
// storage, count and capacity. An empty slot holds no element; reading it
// through ElementAt or the index operator first puts a default element there.
// Slot storage grows in steps of Grow slots. Every index is checked against
// the slot storage: outside it, kind 3 before anything changes. Elements are
// made and freed through the library's allocator.
template <typename T, int Grow>
class CIBClassArray {
    static_assert(Grow > 0);

public:
    CIBClassArray() = default;
    virtual ~CIBClassArray()
    {
        try {
            FreeExtra();
        } catch (...) {
            // A destructor must not throw; freeing what is left cannot fail in a way a caller could act on.
        }
        RemoveAll();
    }
    CIBClassArray(const CIBClassArray&) = delete;
    CIBClassArray& operator=(const CIBClassArray&) = delete;

    // n empty slots, count and capacity n; below 1 the array stays empty.
    void Create(int n)
    {
        RemoveAll();
        if (n < 1)
            return;
        slots = static_cast<T**>(IBAlloc(bytesFor(n)));
        std::memset(slots, 0, bytesFor(n));
        count = n;
        capacity = n;
    }

    // A copy of value at index: inside the count the later elements move up
    // by one; at or past it the count becomes index + 1.
    void InsertAt(int index, const T& value)
    {
        if (index < 0)
            throw CIBException(CIBException::kArgument);
        T* copy = CIBNewCopy(value);
        try {
            if (index < count) {
                if (count == capacity)
                    grow(static_cast<long long>(capacity) + Grow);
                std::memmove(slots + index + 1, slots + index, sizeof(T*) * std::size_t(count - index));
                slots[index] = nullptr;
                ++count;
            } else {
                if (index >= capacity)
                    grow(static_cast<long long>(index) + Grow);
                count = index + 1;
            }
        } catch (...) {
            // The copy is not in the array yet: delete it, then let the failure go on.
            CIBDeleteElement(copy);
            throw;
        }
        CIBDeleteElement(slots[index]);
        slots[index] = copy;
    }

    // Replaces the element at index (or fills its empty slot) with a copy.
    void SetAt(int index, const T& value)
    {
        checked(index);
        T* copy = CIBNewCopy(value);
        CIBDeleteElement(slots[index]);
        slots[index] = copy;
    }

    // Frees the element at index; the later elements move down by one.
    void RemoveAt(int index)
    {
        if (index < 0 || index >= count)
            throw CIBException(CIBException::kArgument);
        CIBDeleteElement(slots[index]);
        std::memmove(slots + index, slots + index + 1, sizeof(T*) * std::size_t(count - index - 1));
        slots[count - 1] = nullptr;
        --count;
    }

    // Exchanges slots, count and capacity with another array.
    void Swap(CIBClassArray& other) noexcept
    {
        std::swap(slots, other.slots);
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
    }

    void RemoveAll() noexcept
    {
        for (int i = 0; i < capacity; ++i)
            CIBDeleteElement(slots[i]);
        IBFree(slots);
        slots = nullptr;
        count = 0;
        capacity = 0;
    }

    // Slot storage of exactly count slots; an array without storage stays as
    // it is.
    bool FreeExtra()
    {
        if (!slots || count == capacity)
            return true;
        for (int i = count; i < capacity; ++i) {
            CIBDeleteElement(slots[i]);
            slots[i] = nullptr;
        }
        if (count == 0) {
            IBFree(slots);
            slots = nullptr;
        } else {
            slots = static_cast<T**>(IBReAlloc(slots, int(bytesFor(count))));
        }
        capacity = count;
        return true;
    }

    T& ElementAt(int index) const
    {
        checked(index);
        if (!slots[index])
            slots[index] = CIBNewDefault<T>();
        return *slots[index];
    }
    T& operator[](int index) const { return ElementAt(index); }
    T GetAt(int index) const { return ElementAt(index); }
    // Whether the slot holds an element; false outside the storage.
    bool HasElement(int index) const { return index >= 0 && index < capacity && slots[index]; }

    // count copies of the source's elements (an empty source slot is copied
    // as a default element); a source without storage empties this array.
    bool CopyFrom(const CIBClassArray& source)
    {
        if (&source == this)
            return true;
        if (!source.slots) {
            RemoveAll();
            return true;
        }
        Create(source.count);
        for (int i = 0; i < source.count; ++i)
            slots[i] = CIBNewCopy(source.ElementAt(i));
        return true;
    }

    int GetSize() const { return count; }
    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }

private:
    static std::size_t bytesFor(long long n)
    {
        if (n > INT_MAX / static_cast<long long>(sizeof(T*)))
            throw CIBException(CIBException::kTooLarge);
        return std::size_t(n) * sizeof(T*);
    }
    void grow(long long newCapacity)
    {
        const std::size_t bytes = bytesFor(newCapacity);
        T** grown = static_cast<T**>(IBReAlloc(slots, int(bytes)));
        std::memset(grown + capacity, 0, bytes - sizeof(T*) * std::size_t(capacity));
        slots = grown;
        capacity = int(newCapacity);
    }
    void checked(int index) const
    {
        if (index < 0 || index >= capacity)
            throw CIBException(CIBException::kArgument);
    }

    T** slots = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
};
