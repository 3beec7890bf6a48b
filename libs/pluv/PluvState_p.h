#pragma once

// The library's static state and the working storage of one call. Nothing
// here is guarded: the entries are not re-entrant and the caller serialises
// them (PLUV.h).

#include "PluvParameterData_p.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kPluvNoStorage = 224;
inline constexpr std::size_t kLineBufferSamples = 10200;

// The loaded recognition record and the gamma algorithm bytes.
extern tagPLUV_PARAMS IPPforPLUV;
extern std::uint8_t GammaAlgorithmPhoto;
extern std::uint8_t GammaAlgorithmOther;
extern std::uint8_t GammaAlgorithmThru;
extern std::uint8_t GammaAlgorithmCMM;
extern std::uint8_t SecondBaseGammaSelected;

// Working storage: obtained by PluvObtainWorkStorage, null outside a call.
extern std::uint16_t* BaseGammaBuffer;   // three tables of 65536 entries
extern std::uint32_t* HeapDensityR;
extern std::uint32_t* HeapDensityG;
extern std::uint32_t* HeapDensityB;
extern std::uint32_t* HeapDensityM;
extern std::uint32_t* HeapDensityW;
extern double* GammaDoubleTable;         // 256 values
extern std::uint32_t* HeapDensityR2;
extern std::uint32_t* HeapDensityG2;
extern std::uint32_t* HeapDensityB2;
extern std::uint32_t* HeapDensityM2;
extern std::uint32_t* HeapDensityW2;
extern std::uint32_t* HeapEdgeRx;
extern std::uint32_t* HeapEdgeGx;
extern std::uint32_t* HeapEdgeBx;
extern std::uint32_t* HeapEdgeRy;
extern std::uint32_t* HeapEdgeGy;
extern std::uint32_t* HeapEdgeBy;
extern std::uint32_t* HeapEdgeMx;
extern std::uint32_t* HeapEdgeMy;

// Sample counts of the last statistics.
extern std::uint32_t SampleOfDensityMONO;
extern std::uint32_t SampleOfDensityRGB;
extern std::uint32_t SampleOfDensityW;
extern std::uint32_t SampleOfDensityW2;
extern std::uint32_t SampleOfEdgeMx;
extern std::uint32_t SampleOfEdgeMy;
extern std::uint32_t SampleOfEdgeRx;
extern std::uint32_t SampleOfEdgeRy;
extern std::uint32_t SampleOfEdgeGx;
extern std::uint32_t SampleOfEdgeGy;
extern std::uint32_t SampleOfEdgeBx;
extern std::uint32_t SampleOfEdgeBy;

// The previous row of the analysed area, one buffer per colour sample.
extern std::uint8_t LineBuffer[3][kLineBufferSamples];

// Obtains the working storage, zero-filled, in its fixed order. On failure
// releases what it obtained and returns false.
bool PluvObtainWorkStorage();
// Releases whatever was obtained; safe to call twice.
void PluvReleaseWorkStorage();

// Where working storage comes from. Tests replace it to fail an allocation
// and to count what is left allocated; null restores calloc and free.
struct PluvAllocator {
    void* (*allocate)(std::size_t bytes);   // must return zero-filled memory or null
    void (*release)(void* block);
};
void PluvSetAllocatorForTest(const PluvAllocator* allocator);
