/*
 * Defines the library's static state and obtains or releases the working storage of a call. One
 * table pairs the address of each global buffer pointer with its size, and both functions walk it,
 * so a buffer added to the table is covered by both. Obtaining is all or nothing: the first failed
 * allocation gives back what came before it.
 */
#include "PluvState_p.h"

#include <cstdlib>

tagPLUV_PARAMS IPPforPLUV {};
std::uint8_t GammaAlgorithmPhoto = 0;
std::uint8_t GammaAlgorithmOther = 0;
std::uint8_t GammaAlgorithmThru = 0;
std::uint8_t GammaAlgorithmCMM = 0;
std::uint8_t SecondBaseGammaSelected = 0;

std::uint16_t* BaseGammaBuffer = nullptr;
std::uint32_t* HeapDensityR = nullptr;
std::uint32_t* HeapDensityG = nullptr;
std::uint32_t* HeapDensityB = nullptr;
std::uint32_t* HeapDensityM = nullptr;
std::uint32_t* HeapDensityW = nullptr;
double* GammaDoubleTable = nullptr;
std::uint32_t* HeapDensityR2 = nullptr;
std::uint32_t* HeapDensityG2 = nullptr;
std::uint32_t* HeapDensityB2 = nullptr;
std::uint32_t* HeapDensityM2 = nullptr;
std::uint32_t* HeapDensityW2 = nullptr;
std::uint32_t* HeapEdgeRx = nullptr;
std::uint32_t* HeapEdgeGx = nullptr;
std::uint32_t* HeapEdgeBx = nullptr;
std::uint32_t* HeapEdgeRy = nullptr;
std::uint32_t* HeapEdgeGy = nullptr;
std::uint32_t* HeapEdgeBy = nullptr;
std::uint32_t* HeapEdgeMx = nullptr;
std::uint32_t* HeapEdgeMy = nullptr;

std::uint32_t SampleOfDensityMONO = 0;
std::uint32_t SampleOfDensityRGB = 0;
std::uint32_t SampleOfDensityW = 0;
std::uint32_t SampleOfDensityW2 = 0;
std::uint32_t SampleOfEdgeMx = 0;
std::uint32_t SampleOfEdgeMy = 0;
std::uint32_t SampleOfEdgeRx = 0;
std::uint32_t SampleOfEdgeRy = 0;
std::uint32_t SampleOfEdgeGx = 0;
std::uint32_t SampleOfEdgeGy = 0;
std::uint32_t SampleOfEdgeBx = 0;
std::uint32_t SampleOfEdgeBy = 0;

std::uint8_t LineBuffer[3][kLineBufferSamples] {};

namespace {

void* zeroFilled(std::size_t bytes)
{
    return std::calloc(1, bytes);
}

// Must not be exchanged while storage is held, or blocks would go to a release function that does
// not match their allocation.
PluvAllocator gAllocator {zeroFilled, std::free};

// One slot of the working storage, in the order it is obtained.
struct StorageSlot {
    void** pointer;
    std::size_t bytes;
};

// Keeps the address of the global pointer, not its value, so that filling a slot changes the
// global itself.
template <typename T>
StorageSlot slot(T*& pointer, std::size_t count)
{
    return {reinterpret_cast<void**>(&pointer), count * sizeof(T)};
}

constexpr std::size_t kBins = 256;
constexpr std::size_t kBins16 = 65536;

// A test allocator that fails its n-th request hits the n-th entry here, so reordering shifts
// which buffer fails. The first takes 3 * 65536 * 2 = 393216 bytes.
const StorageSlot kSlots[] = {
    slot(BaseGammaBuffer, 3 * kBins16),
    slot(HeapDensityR, kBins), slot(HeapDensityG, kBins), slot(HeapDensityB, kBins),
    slot(HeapDensityM, kBins), slot(HeapDensityW, kBins),
    slot(GammaDoubleTable, kBins),
    slot(HeapDensityR2, kBins16), slot(HeapDensityG2, kBins16), slot(HeapDensityB2, kBins16),
    slot(HeapDensityM2, kBins16), slot(HeapDensityW2, kBins16),
    slot(HeapEdgeRx, kBins), slot(HeapEdgeGx, kBins), slot(HeapEdgeBx, kBins),
    slot(HeapEdgeRy, kBins), slot(HeapEdgeGy, kBins), slot(HeapEdgeBy, kBins),
    slot(HeapEdgeMx, kBins), slot(HeapEdgeMy, kBins),
};

} // namespace

bool PluvObtainWorkStorage()
{
    // Expects the pointers to be null on entry, because old values are overwritten without being
    // released.
    for (const StorageSlot& s : kSlots) {
        *s.pointer = gAllocator.allocate(s.bytes);
        if (!*s.pointer) {
            // The failed slot and those after it are null, and release skips them.
            PluvReleaseWorkStorage();
            return false;
        }
    }
    return true;
}

void PluvReleaseWorkStorage()
{
    for (const StorageSlot& s : kSlots) {
        if (*s.pointer)
            gAllocator.release(*s.pointer);
        *s.pointer = nullptr;
    }
}

void PluvSetAllocatorForTest(const PluvAllocator* allocator)
{
    gAllocator = allocator ? *allocator : PluvAllocator {zeroFilled, std::free};
}
