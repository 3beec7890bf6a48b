#include "CIBParamPrvImage.h"

CIBTempImage& CIBParamPrvImage::stageCache()
{
    if (!cacheFilled && cacheSource) {
        cache.setTempImage(*cacheSource);
        cacheFilled = true;
    }
    return cache;
}
