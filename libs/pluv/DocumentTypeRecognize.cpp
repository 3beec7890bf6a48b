/*
 * Decides a page's type from its pixels. recognize settles photograph devices and modes 12 and 14
 * without loading anything; otherwise it loads the parameters, selects a range, obtains storage
 * and runs the recognition stage, in that order. The parameters go into IPPforPLUV, which
 * tone-table generation uses too, so calls must not overlap.
 */
#include "PLUV.h"

#include "FixedRecord.h"
#include "PluvParameterData_p.h"
#include "PluvState_p.h"
#include "PluvStatistics_p.h"

namespace {

std::uint8_t recognize(std::uint8_t mode, const char* model, const tagPLUV_IMAGE_INFO* imageInfo, const void* pixels,
    std::uint16_t* documentType, std::uint32_t parameterSize, const void* parameterData)
{
    if (!imageInfo || !documentType)
        return kPluvBadDevice;
    if (PluvIsPhotographDevice(imageInfo->Device)) {
        *documentType = 0x3000;
        return 0;
    }
    if (mode == 12 || mode == 14) {
        *documentType = 0;
        return 0;
    }
    std::uint32_t entryWord = 0;
    if (const std::uint8_t code = LoadParameterOfPLUV(model, imageInfo, &IPPforPLUV, &entryWord, parameterSize,
            parameterData))
        return code;
    std::int32_t rangeCount = 0, rangeIndex = 0;
    if (SelectParameterOfPLUV(imageInfo, &rangeCount, &rangeIndex) != 0)
        return kPluvNoRange;
    // Obtained last, so the failures above have nothing to release.
    if (!PluvObtainWorkStorage())
        return kPluvNoStorage;

    std::uint16_t type = 0;
    std::uint8_t code = PluvRecognitionStage(&mode, *imageInfo, pixels, &type);
    // A not-judged code becomes success with type 0; other failures leave documentType as the
    // caller set it.
    if (code == 0) {
        *documentType = type;
    } else if (PluvIsNotJudged(code)) {
        *documentType = 0;
        code = 0;
    }
    PluvReleaseWorkStorage();
    return code;
}

} // namespace

extern "C" PLUV_EXPORT uint8_t DocumentTypeRecognize(uint8_t mode, const char* model,
    const tagPLUV_IMAGE_INFO* imageInfo, const void* pixels, uint16_t* documentType, uint32_t parameterSize,
    const void* parameterData)
{
    return guarded<std::uint8_t>(kPluvNoStorage, [&] {
        return recognize(mode, model, imageInfo, pixels, documentType, parameterSize, parameterData);
    });
}
