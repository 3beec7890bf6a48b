#pragma once

#include "IBMemory.h"

#include <cstddef>

// A working array of a pixel walk, allocated through IBAlloc so that a
// failure is kind 2 like every other allocation of the library.
template <typename T>
class CIBScratch {
public:
    explicit CIBScratch(std::size_t count) : items(static_cast<T*>(IBAlloc(count * sizeof(T)))) {}
    ~CIBScratch() { IBFree(items); }
    CIBScratch(const CIBScratch&) = delete;
    CIBScratch& operator=(const CIBScratch&) = delete;

    T& operator[](std::size_t index) { return items[index]; }
    const T& operator[](std::size_t index) const { return items[index]; }
    T* data() { return items; }

private:
    T* items;
};
