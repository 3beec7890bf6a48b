#pragma once

// Pixel addresses in the packed RGB picture and the bi-level mark image,
// read by the detection and by the candidate measures alike.

#include "CIBImagesRAW8_0.h"
#include "CIBRedEyeCorrectAuto.h"

#include <cstddef>
#include <cstdint>

namespace CIBRedEyePixels {

inline const std::uint8_t* rgbAt(const CIBImagesRAW8_0* image, int x, int y)
{
    return static_cast<const std::uint8_t*>(image->GetImagePtr()) + std::ptrdiff_t(y) * image->GetStride() + 3 * x;
}

inline std::uint8_t* markAt(CIBRedEyeBiLevel* image, int x, int y)
{
    return static_cast<std::uint8_t*>(image->GetImagePtr()) + std::ptrdiff_t(y) * image->GetStride() + x;
}

} // namespace CIBRedEyePixels
