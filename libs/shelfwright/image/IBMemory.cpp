/*
 * Allocates, resizes and releases the image library's blocks and guards its copies and fills,
 * turning failures into CIBException. IBAlloc and IBReAlloc first ask a process-wide atomic
 * countdown whether to fail on purpose, then go to the C allocator. Small blocks come from malloc
 * and big ones from posix_memalign; realloc and free accept both, so no block needs a record of
 * its origin.
 */
#include "IBMemory.h"

#include "CIBException.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

std::atomic<int> allocationsBeforeFailure{-1};

// Consumes one step of the countdown. From 2, two calls see 2 and 1 and succeed; the third sees 0,
// fails and leaves -1, which is off again.
bool injectedFailure()
{
    int left = allocationsBeforeFailure.load(std::memory_order_relaxed);
    while (left >= 0) {
        // A failed exchange reloads left, so two threads never consume the same step.
        if (allocationsBeforeFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return left == 0;
    }
    return false;
}

// Blocks of whole pictures go on huge pages where the system hands them out
// on request: a fresh 12-megapixel working image then costs a few dozen page
// faults instead of tens of thousands.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeBlock = 4 * kHugePage;

void* allocate(std::size_t size)
{
    if (size < kHugeBlock)
        return std::malloc(size);
    // Rounds up to whole huge pages: 8 MiB plus one byte becomes 10 MiB.
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, rounded) != 0)
        return nullptr;
    // Only a hint, so its result is ignored: the block works on ordinary pages too.
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

} // namespace

void IBFailAllocationForTest(int successes)
{
    allocationsBeforeFailure.store(successes < 0 ? -1 : successes, std::memory_order_relaxed);
}

void* IBAlloc(std::size_t size)
{
    if (size == 0)
        return nullptr;
    void* block = injectedFailure() ? nullptr : allocate(size);
    if (!block)
        throw CIBException(CIBException::kNoMemory);
    return block;
}

void* IBReAlloc(void* block, int size)
{
    const auto bytes = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(size));
    if (!block)
        return IBAlloc(bytes);
    void* resized = injectedFailure() ? nullptr : std::realloc(block, bytes);
    if (!resized)
        throw CIBException(CIBException::kNoMemory);
    return resized;
}

void IBFree(void* block)
{
    std::free(block);
}

void* IBmemcpy(void* destination, std::size_t destinationSize, const void* source, std::size_t count)
{
    if (count > destinationSize || !destination)
        throw CIBException(CIBException::kUnexpected);
    if (count)
        std::memcpy(destination, source, count);
    return destination;
}

void* IBmemmove(void* destination, std::size_t destinationSize, const void* source, std::size_t count)
{
    if (count > destinationSize || (!destination && count))
        throw CIBException(CIBException::kUnexpected);
    if (count)
        std::memmove(destination, source, count);
    return destination;
}

void* IBmemset(void* buffer, int value, std::size_t count)
{
    if (!buffer)
        throw CIBException(CIBException::kUnexpected);
    std::memset(buffer, value, count);
    return buffer;
}
