#pragma once

#include "IBMemory.h"

#include <cstddef>
#include <new>
#include <utility>

// Engine objects that live on the heap are allocated through the library's
// allocator, so an allocation failure is a CIBException of kind 2 like any
// other in the engine, never std::bad_alloc.
struct CIBNewDelete {
    static void* operator new(std::size_t size) { return IBAlloc(size ? size : 1); }
    static void operator delete(void* block) noexcept { IBFree(block); }
};

// A copy of value in a block of the library's allocator; the block is freed
// again when the copy throws.
template <typename T>
T* CIBNewCopy(const T& value)
{
    void* block = IBAlloc(sizeof(T));
    try {
        return ::new (block) T(value);
    } catch (...) {
        // The block is ours until the object is built: free it, then let the constructor's failure go on.
        IBFree(block);
        throw;
    }
}

template <typename T>
T* CIBNewDefault()
{
    void* block = IBAlloc(sizeof(T));
    try {
        return ::new (block) T();
    } catch (...) {
        // The block is ours until the object is built: free it, then let the constructor's failure go on.
        IBFree(block);
        throw;
    }
}

template <typename T>
void CIBDeleteElement(T* element) noexcept
{
    if (element) {
        element->~T();
        IBFree(element);
    }
}
