/*
 * Numbers each image set from an atomic process-wide counter, starting at 1, and fills the stage
 * cache on first request.
 */
#include "CIBParamPrvImage.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> lastSetSerial { 0 };
} // namespace

CIBParamPrvImage::CIBParamPrvImage()
    : setSerial(++lastSetSerial)
{
}

CIBTempImage& CIBParamPrvImage::stageCache()
{
    if (!cacheFilled && cacheSource) {
        cache.setTempImage(*cacheSource);
        cacheFilled = true;
    }
    return cache;
}
