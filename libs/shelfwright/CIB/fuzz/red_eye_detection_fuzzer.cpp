// Fuzz target of the red-eye detection: a picture of 1 x 1 up to 96 x 96
// pixels whose size and pixels come from the input (repeated when short) runs
// through both parameter sets; every found rectangle must lie inside the
// picture and the count must match the list.

#include "CIBImagesRAW8_0.h"
#include "CIBQuadrangle.h"
#include "CIBRedEyeCorrectAuto.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int width = 1 + data[0] % 96;
    const int height = 1 + data[1] % 96;
    const std::uint8_t* pixels = data + 2;
    const std::size_t available = size - 2;
    CIBImagesRAW8_0 image;
    image.Create(width, height);
    std::size_t k = 0;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.PictureRow(y);
        for (int x = 0; x < 3 * width; ++x)
            row[x] = pixels[k++ % available];
    }
    CIBFaceArray faces;
    for (bool forAutoFix : { false, true }) {
        CIBRectList found;
        CIBRedEyeParam param;
        int count = -1;
        CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&image, &found, count, &faces, &param, forAutoFix);
        if (count < 0 || count != found.GetCount())
            std::abort();
        for (int i = 0; i < count; ++i) {
            const CIBRect& r = found[i];
            if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right
                || r.top >= r.bottom)
                std::abort();
        }
    }
    return 0;
}
