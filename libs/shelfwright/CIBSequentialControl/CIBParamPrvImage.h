#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBNewDelete.h"
#include "CIBTempImage.h"

#include <cstdint>
#include <memory>

// The working set of one picture: the red-eye image (short side at most
// 1200), the face-detection image (short side 640) with its YCbCr copy, the
// grey image (short side 768) and the stage cache of the full runs. The
// cache is filled from the working image when a full run first asks for it,
// so a picture that only goes through sensing never copies it.
class CIBParamPrvImage : public CIBNewDelete {
public:
    CIBParamPrvImage();
    CIBParamPrvImage(const CIBParamPrvImage&) = delete;
    CIBParamPrvImage& operator=(const CIBParamPrvImage&) = delete;

    // The working image the cache starts from; kept as a pointer, the
    // caller owns the image.
    void setCacheSource(CIBImageRAW8_8* working) { cacheSource = working; cacheFilled = false; }
    // The three stage slots, filled from the working image on first use.
    CIBTempImage& stageCache();
    // Names this set among every set the process made, so a result derived
    // from its sensing images can tell whether it is still theirs.
    std::uint64_t serial() const { return setSerial; }

    CIBImagesRAW8_0 redEyeImage;
    CIBImagesRAW8_0 faceImage;
    CIBImageYCC24 faceYcc;
    CIBImageY8 greyImage;

private:
    std::uint64_t setSerial;
    CIBTempImage cache;
    CIBImageRAW8_8* cacheSource = nullptr;
    bool cacheFilled = false;
};
