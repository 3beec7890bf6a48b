#pragma once

// A relocatable block of fixed-size records: a vector with a lock count.
// While locked, the block must not grow or shrink, so spans handed out by
// lock() stay valid. Main-thread use unless the owner states otherwise.
// The generation changes with every change and every lock or unlock (a
// locked record may be written), so a count kept beside the block can tell
// whether it is still right.

#include "MacTypes.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

template <typename T>
class Handle {
public:
    Handle() = default;
    explicit Handle(std::size_t count) : records(count) {}

    std::size_t size() const { return records.size(); }
    bool empty() const { return records.empty(); }
    bool isLocked() const { return lockCount > 0; }
    std::uint64_t generation() const { return changes; }
    // For an owner that writes a record through a pointer of its own.
    void touch() { ++changes; }

    std::span<T> lock()
    {
        ++lockCount;
        ++changes;
        return std::span<T>(records);
    }
    void unlock()
    {
        assert(lockCount > 0);
        if (lockCount > 0)
            --lockCount;
        ++changes;
    }

    // Resizing a locked block is a programming error: asserted in debug builds,
    // refused with kMemFullErr otherwise.
    StatusCode resize(std::size_t count)
    {
        if (refuseWhileLocked())
            return kMemFullErr;
        records.resize(count);
        ++changes;
        return kNoErr;
    }
    StatusCode append(const T& record)
    {
        if (refuseWhileLocked())
            return kMemFullErr;
        records.push_back(record);
        ++changes;
        return kNoErr;
    }
    StatusCode insert(std::size_t index, const T& record)
    {
        if (refuseWhileLocked() || index > records.size())
            return index > records.size() ? kParamErr : kMemFullErr;
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(index), record);
        ++changes;
        return kNoErr;
    }
    StatusCode erase(std::size_t index)
    {
        if (refuseWhileLocked() || index >= records.size())
            return index >= records.size() ? kParamErr : kMemFullErr;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
        ++changes;
        return kNoErr;
    }
    StatusCode replaceAll(std::vector<T> block)
    {
        if (refuseWhileLocked())
            return kMemFullErr;
        records = std::move(block);
        ++changes;
        return kNoErr;
    }

    // Checked copies in and out; out of range gives false and leaves *out alone.
    bool get(std::size_t index, T* out) const
    {
        if (index >= records.size())
            return false;
        *out = records[index];
        return true;
    }
    bool set(std::size_t index, const T& record)
    {
        if (index >= records.size())
            return false;
        records[index] = record;
        ++changes;
        return true;
    }

    const std::vector<T>& values() const { return records; }

private:
    bool refuseWhileLocked() const
    {
        assert(lockCount == 0 && "resizing a locked Handle");
        return lockCount > 0;
    }

    std::vector<T> records;
    int lockCount = 0;
    std::uint64_t changes = 0;
};

// Scoped lock: the block stays locked, and its span valid, for the scope.
template <typename T>
class HandleLock {
public:
    explicit HandleLock(Handle<T>& handle) : handle(handle), span(handle.lock()) {}
    ~HandleLock() { handle.unlock(); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    std::span<T> records() const { return span; }
    T& operator[](std::size_t index) const { return span[index]; }
    std::size_t size() const { return span.size(); }

private:
    Handle<T>& handle;
    std::span<T> span;
};
