#pragma once

#include <cstddef>

// Memory functions of the image library: they throw CIBException instead of
// returning null, so callers never test results. Safe from any thread.

// A block of size bytes, contents undefined; null for 0. Kind 2 on failure.
void* IBAlloc(std::size_t size);
// Resizes a block of IBAlloc or IBReAlloc (null: as IBAlloc). The size is a
// signed 32-bit count widened with its sign. Kind 2 on failure, the old
// block staying valid.
void* IBReAlloc(void* block, int size);
void IBFree(void* block);

// Copies count bytes; kind 11, before anything is copied, when count exceeds
// destinationSize or the destination is null. The blocks must not overlap.
void* IBmemcpy(void* destination, std::size_t destinationSize, const void* source, std::size_t count);
// The same for blocks that may overlap.
void* IBmemmove(void* destination, std::size_t destinationSize, const void* source, std::size_t count);
// Fills count bytes with the low byte of value; kind 11 for a null buffer.
void* IBmemset(void* buffer, int value, std::size_t count);

// Test hook: the allocation after the next `successes` ones fails as if the
// system had no memory left; a negative value switches the failure off.
// Product code never calls it.
void IBFailAllocationForTest(int successes);
