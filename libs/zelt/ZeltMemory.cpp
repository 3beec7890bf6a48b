/*
 * Hands out zeroed heap blocks through C functions, either bare or described by a tagPTRHDL
 * record, and adds small copy, string and byte-swapping helpers. MyNewPH and MyNewPtr both
 * allocate through zeroedBlock, and their matching dispose calls end in releaseBlock, so one
 * atomic counter follows both kinds of block. A second atomic lets ZeltTest::failAllocation make a
 * later allocation fail.
 */
#include "ZeltManagerWrapper.h"
#include "ZeltTestHooks_p.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

// Relocatable blocks are plain heap blocks: the handle is the block's address
// and locking yields it. The system attribute query always succeeds here.
namespace {

std::atomic<int> allocationsBeforeFailure{-1};
std::atomic<long> blocksAlive{0};

// Counts down to one refused allocation and then disarms itself. With a stored 2, the calls see 2,
// 1 and 0 and return true, true and false; the counter is then -1, which allows everything until
// failAllocation sets it again.
bool allocationAllowed()
{
    int left = allocationsBeforeFailure.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (allocationsBeforeFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return left > 0;
    }
    return true;
}

void* zeroedBlock(std::size_t bytes)
{
    if (!allocationAllowed())
        return nullptr;
    // Zero bytes become one, so a null result means failure and not an empty request.
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (block)
        blocksAlive.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void releaseBlock(void* block)
{
    if (!block)
        return;
    blocksAlive.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

bool systemAttributesKnown()
{
    return true;
}

} // namespace

namespace ZeltTest {

void failAllocation(int successes)
{
    allocationsBeforeFailure.store(successes, std::memory_order_relaxed);
}

long liveBlocks()
{
    return blocksAlive.load(std::memory_order_relaxed);
}

} // namespace ZeltTest

extern "C" {

std::int16_t MyNewPH(std::int64_t length, tagPTRHDL* record)
{
    if (!record)
        return kMyNewPHFailed;
    *record = tagPTRHDL{};
    // A negative length would become a huge size_t in the cast below. The record is already
    // cleared here, so a failure leaves it empty.
    if (!systemAttributesKnown() || length < 0)
        return kMyNewPHFailed;
    void* block = zeroedBlock(static_cast<std::size_t>(length));
    if (!block)
        return kMyNewPHFailed;
    record->handle = block;
    record->kind = 2;
    return kMyNewPHNoErr;
}

void MyDisposePH(tagPTRHDL* record)
{
    if (!record || !record->handle || record->kind != 2)
        return;
    releaseBlock(record->handle);
    *record = tagPTRHDL{};
}

void* MyLockPH(tagPTRHDL* record)
{
    if (!record || !record->handle)
        return nullptr;
    record->ptr = record->handle;
    return record->ptr;
}

void MyUnLockPH(tagPTRHDL*)
{
    // The block never moves, so unlocking has nothing to do; the stored
    // pointer stays in the record.
}

std::int16_t MyNullPHCheck(const tagPTRHDL* record)
{
    if (!record)
        return 0;
    return !record->ptr && !record->handle && record->kind == 0 ? 1 : 0;
}

// The block carries its own record in its first bytes, so the length is raised to at least the
// record's size. MyDisposeMasterWorkPtr needs those bytes unchanged to find the handle.
void* MyNewMasterWorkPtr(std::int64_t length)
{
    if (length < static_cast<std::int64_t>(sizeof(tagPTRHDL)))
        length = sizeof(tagPTRHDL);
    tagPTRHDL record;
    if (MyNewPH(length, &record) != 0)
        return nullptr;
    // Locking comes before the copy so that the stored record also has ptr set.
    void* block = MyLockPH(&record);
    std::memcpy(block, &record, sizeof record);
    return block;
}

void MyDisposeMasterWorkPtr(void* block)
{
    if (!block)
        return;
    tagPTRHDL record;
    // Work on a copy: MyDisposePH clears the record after freeing the block, which would write to
    // freed memory if the record were still inside it.
    std::memcpy(&record, block, sizeof record);
    if (!record.handle)
        return;
    MyUnLockPH(&record);
    MyDisposePH(&record);
}

void MyUnlockFreeResource2(KWRESINFO* info)
{
    if (!info)
        return;
    if (info->resource.handle && info->resource.kind == 2)
        MyDisposePH(&info->resource);
    info->size = 0;
}

void* MyNewPtr(std::int64_t count)
{
    // count is in units of eight bytes; the bound keeps the multiplication from overflowing.
    if (count < 0 || count > std::numeric_limits<std::int64_t>::max() / 8)
        return nullptr;
    return zeroedBlock(static_cast<std::size_t>(count) * 8);
}

void MyDisposePtr(void* block)
{
    releaseBlock(block);
}

void* MyLockResource(void* handle)
{
    return handle;
}

void MyUnlockFreeResource(void*) {}

void MyMemCopy2(char* destination, const char* source)
{
    if (destination && source)
        std::strcpy(destination, source);
}

void MyStrCat(char* destination, const char* source)
{
    if (destination && source)
        std::strcat(destination, source);
}

void Mymemcpy(void* destination, const void* source, std::int16_t count)
{
    if (count > 0 && destination && source)
        std::memmove(destination, source, static_cast<std::size_t>(count));
}

// length is in bytes, and an incomplete last group stays as it is: with type 8 and length 10, two
// groups of four are reversed and the last two bytes are left alone. Types other than 8 and 2
// change nothing.
void SwapBinaryData(void* data, std::int64_t length, std::int16_t type)
{
    if (!data || length <= 0)
        return;
    auto* bytes = static_cast<unsigned char*>(data);
    if (type == 8) {
        for (std::int64_t group = 0; group < length / 4; ++group) {
            unsigned char* at = bytes + group * 4;
            std::swap(at[0], at[3]);
            std::swap(at[1], at[2]);
        }
    } else if (type == 2) {
        for (std::int64_t pair = 0; pair < length / 2; ++pair)
            std::swap(bytes[pair * 2], bytes[pair * 2 + 1]);
    }
}

std::int16_t SwapBinaryDataCheck(void)
{
    return 0;
}

void GetOutputPointer(void* destination, const tagPTRHDL* record)
{
    if (destination && record)
        std::memcpy(destination, record, sizeof(tagPTRHDL));
}

void GetPTRHDL(tagPTRHDL* record, const void* source)
{
    if (record && source)
        std::memcpy(record, source, sizeof(tagPTRHDL));
}

} // extern "C"
