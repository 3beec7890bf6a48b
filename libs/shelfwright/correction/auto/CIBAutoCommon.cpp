/*
 * Decides at run time which row kernels the corrections may use, and holds the image checks and
 * the fallback copy they share. Each answer joins a processor test, made once on first use, with a
 * process-wide switch that starts on and that the two setters at the end change.
 */
#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"

#include <atomic>

namespace CIBAuto {

namespace {
std::atomic<bool> vectorAllowed{true};
std::atomic<bool> wideAllowed{true};
}

bool vectorKernels()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && vectorAllowed.load(std::memory_order_relaxed);
}

bool wideKernels()
{
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    // Asking vectorKernels() as well means that switching the AVX2 path off also stops this one,
    // whatever wideAllowed holds.
    return available && wideAllowed.load(std::memory_order_relaxed) && vectorKernels();
}

void requireImages(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    if (!src || !dst || !src->GetImagePtr() || !dst->GetImagePtr() || src->GetWidth() != dst->GetWidth()
        || src->GetHeight() != dst->GetHeight())
        throw CIBException(CIBException::kArgument);
}

void copyThrough(CIBImageRAW8_8* src, CIBImageRAW8_8* dst)
{
    if (src && dst && src != dst && src->GetImagePtr() && src->GetImagePtr() != dst->GetImagePtr())
        src->CopyTo(dst);
}

} // namespace CIBAuto

void CIBAutoSetVectorKernels(bool allowed)
{
    CIBAuto::vectorAllowed.store(allowed, std::memory_order_relaxed);
}

void CIBAutoSetWideKernels(bool allowed)
{
    CIBAuto::wideAllowed.store(allowed, std::memory_order_relaxed);
}
