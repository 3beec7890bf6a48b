#include "LargeBlock.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes < kHugePage)
        return std::malloc(bytes);
    if (bytes > std::size_t(-1) - kHugePage)
        return nullptr;
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    // Only advice: without huge pages the block still works, 4 KiB at a time.
    if (block)
        ::madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}
