// The growable array of fixed-size elements that carries window candidates
// and faces.

#include "fd_p.h"

#include <cstring>

// Keeps elements of one size, set at creation, back to back in a buffer that grows on demand.
// Every append goes through FDArray_AppendRange, which has FDArray_EnsureBuffer make room before
// it copies the bytes in. Reads give pointers into that buffer, so they hold only until an append
// grows it. Clearing resets the count and keeps the buffer for reuse.
#define FD_SOURCE_UNIT "fdarray"

extern "C" {

int FDArray_Create(FDArray** out, int capacity, int elemSize)
{
    if (!out || capacity <= 0 || elemSize <= 0) {
        FD_REPORT(FD_ERR_ARGUMENT, "element size or buffer size is wrong.");
        return FD_ERR_ARGUMENT;
    }
    if (fdMalloc(reinterpret_cast<void**>(out), sizeof(FDArray)) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    FDArray* array = *out;
    if (fdMalloc(&array->data, std::size_t(capacity) * std::size_t(elemSize)) != 0) {
        // The record stays without a buffer; FDArray_Release frees it.
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    array->capacity = capacity;
    array->elemSize = elemSize;
    array->count = 0;
    return 0;
}

void FDArray_Release(FDArray** array)
{
    if (!array || !*array)
        return;
    fdFree(&(*array)->data);
    fdFree(reinterpret_cast<void**>(array));
}

int FDArray_EnsureBuffer(FDArray* array, int n)
{
    if (!array || !array->data) {
        FD_REPORT(FD_ERR_MEMORY, "Out of memory.");
        return FD_ERR_MEMORY;
    }
    if (array->capacity >= n)
        return 0;
    // Growing to about twice the need keeps repeated single appends cheap: n = 5 gives room for
    // 12. The sum is made in 64 bits and checked because the capacity is stored as an int.
    const long long capacity = 2LL * n + 2;
    if (capacity > 0x7fffffffLL) {
        FD_REPORT(FD_ERR_MEMORY, "Out of memory.");
        return FD_ERR_MEMORY;
    }
    if (fdRealloc(&array->data, std::size_t(capacity) * std::size_t(array->elemSize)) != 0) {
        // fdRealloc has already freed the old buffer and nulled the pointer, so the elements are
        // gone and the counters must say so.
        array->capacity = 0;
        array->count = 0;
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    array->capacity = int(capacity);
    return 0;
}

int FDArray_AppendRange(FDArray* array, const void* elements, int n)
{
    if (!array || !elements || !array->data || n < 0) {
        FD_REPORT(FD_ERR_MEMORY, "Out of memory.");
        return FD_ERR_MEMORY;
    }
    // The source elements must not lie in this array's own buffer, since growing may move it
    // before the copy.
    if (FDArray_EnsureBuffer(array, array->count + n) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    std::memcpy(static_cast<unsigned char*>(array->data) + std::size_t(array->count) * std::size_t(array->elemSize),
        elements, std::size_t(n) * std::size_t(array->elemSize));
    array->count += n;
    return 0;
}

int FDArray_Append(FDArray* array, const void* element)
{
    if (FDArray_AppendRange(array, element, 1) != 0) {
        FD_REPORT(FD_ERR_MEMORY, kFdInner);
        return FD_ERR_MEMORY;
    }
    return 0;
}

void FDArray_Clear(FDArray* array)
{
    if (array)
        array->count = 0;
}

void* FDArray_GetAt(const FDArray* array, int index)
{
    if (!array || !array->data || index < 0 || index >= array->count)
        return nullptr;
    return static_cast<unsigned char*>(array->data) + std::size_t(index) * std::size_t(array->elemSize);
}

void* FDArray_GetHead(const FDArray* array)
{
    return FDArray_GetAt(array, 0);
}

int FDArray_GetCount(const FDArray* array)
{
    return array && array->data ? array->count : 0;
}

} // extern "C"
