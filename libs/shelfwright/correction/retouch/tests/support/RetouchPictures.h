#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBQuadrangle.h"

#include <cstdint>
#include <functional>
#include <memory>

// Small working images for the retouch tests.
namespace retouchtest {

struct Rgb {
    int r, g, b;    // 16-bit values
};

std::unique_ptr<CIBImageRAW8_8> makePicture(int width, int height, const std::function<Rgb(int x, int y)>& colour);
std::unique_ptr<CIBImageRAW8_8> uniformPicture(int width, int height, Rgb colour);
// Seeded noise over the whole 0..65280 range.
std::unique_ptr<CIBImageRAW8_8> noisePicture(int width, int height, unsigned seed);
std::unique_ptr<CIBImageRAW8_8> copyOf(CIBImageRAW8_8& picture);

inline std::uint16_t* pixelAt(CIBImageRAW8_8& picture, int x, int y)
{
    return picture.PictureRow(y) + x * 3;
}
bool samePixels(CIBImageRAW8_8& a, CIBImageRAW8_8& b);
// Pixels that differ, and the first one found.
int differingPixels(CIBImageRAW8_8& a, CIBImageRAW8_8& b);

// An upright face: corners 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right.
CIBFacePosition uprightFace(int left, int top, int width, int height);

// The kind a call throws, or 0.
int kindOf(const std::function<void()>& call);

} // namespace retouchtest
