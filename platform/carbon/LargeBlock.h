#pragma once

// Memory for whole pictures (a 12-megapixel photo is 36 MiB of pixels).
// Fresh pages taken 4 KiB at a time cost more in page faults than the work
// done on them; these blocks are aligned to 2 MiB and advised for
// transparent huge pages, so the kernel maps them 2 MiB at a time. Smaller
// blocks are plain malloc. Every block is freed with std::free. Any thread.

#include <cstddef>

// Null when the memory cannot be had.
void* allocateLargeBlock(std::size_t bytes);
