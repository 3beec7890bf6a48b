#pragma once

#include "CIBException.h"
#include "IBMemory.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A first-in first-out queue of plain values: storage, read index, count and
// capacity. Storage grows by Grow values when it is full, after the live
// values were moved to the front. Sizes are worked out in 64 bits; a growth
// that does not fit, or whose allocation fails, is kind 2 and leaves the
// queue as it was.
template <typename T, int Grow>
class CIBBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "CIBBuffer holds plain values");
    static_assert(Grow > 2);

public:
    CIBBuffer() = default;
    ~CIBBuffer() { IBFree(items); }
    CIBBuffer(const CIBBuffer&) = delete;
    CIBBuffer& operator=(const CIBBuffer&) = delete;

    void Push(const T& value)
    {
        if (static_cast<std::int64_t>(readIndex) + count >= capacity) {
            if (readIndex != 0)
                moveToFront();
            if (count >= capacity)
                grow();
        }
        items[readIndex + count] = value;
        ++count;
    }

    // False when empty; otherwise the oldest value.
    bool PopFirst(T& value)
    {
        if (count == 0)
            return false;
        value = items[readIndex];
        ++readIndex;
        --count;
        if (count == 0)
            readIndex = 0;
        else if (readIndex > Grow - 2)
            moveToFront();
        return true;
    }

    int GetCount() const { return count; }
    int GetCapacity() const { return capacity; }
    int GetReadIndex() const { return readIndex; }

private:
    void moveToFront()
    {
        std::memmove(items, items + readIndex, sizeof(T) * static_cast<std::size_t>(count));
        readIndex = 0;
    }

    void grow()
    {
        const std::int64_t newCapacity = static_cast<std::int64_t>(count) + Grow;
        const std::int64_t bytes = newCapacity * static_cast<std::int64_t>(sizeof(T));
        if (newCapacity > INT_MAX || bytes > static_cast<std::int64_t>(PTRDIFF_MAX))
            throw CIBException(CIBException::kNoMemory);
        T* grown = static_cast<T*>(IBAlloc(static_cast<std::size_t>(bytes)));
        if (count > 0)
            std::memcpy(grown, items + readIndex, sizeof(T) * static_cast<std::size_t>(count));
        IBFree(items);
        items = grown;
        readIndex = 0;
        capacity = static_cast<int>(newCapacity);
    }

    T* items = nullptr;
    std::int32_t readIndex = 0;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
};
