/*
 * Builds, copies and compares the small pictures the retouch tests work on, and turns a thrown
 * exception into a number a test can compare. The uniform and noise pictures both go through
 * makePicture, which sets each pixel from a callback, and samePixels rests on the count from
 * differingPixels.
 */
#include "RetouchPictures.h"

#include "CIBException.h"

#include <random>

namespace retouchtest {

// Calls colour once per pixel, row by row from the top left, so a callback that draws random
// numbers gives a repeatable picture. Channels are narrowed to 16 bits without clamping: 70000
// would be stored as 4464.
std::unique_ptr<CIBImageRAW8_8> makePicture(int width, int height, const std::function<Rgb(int x, int y)>& colour)
{
    auto picture = std::make_unique<CIBImageRAW8_8>(CIBImageBase::kSpaceSRGB);
    picture->Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            std::uint16_t* p = pixelAt(*picture, x, y);
            p[0] = static_cast<std::uint16_t>(c.r);
            p[1] = static_cast<std::uint16_t>(c.g);
            p[2] = static_cast<std::uint16_t>(c.b);
        }
    return picture;
}

std::unique_ptr<CIBImageRAW8_8> uniformPicture(int width, int height, Rgb colour)
{
    return makePicture(width, height, [colour](int, int) { return colour; });
}

std::unique_ptr<CIBImageRAW8_8> noisePicture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 65280);
    // Braced initialisers are evaluated left to right, so the red, green, blue order of the draws
    // is fixed and a seed gives the same picture on each call.
    return makePicture(width, height, [&](int, int) { return Rgb{value(random), value(random), value(random)}; });
}

std::unique_ptr<CIBImageRAW8_8> copyOf(CIBImageRAW8_8& picture)
{
    auto copy = std::make_unique<CIBImageRAW8_8>(picture.GetColorSpace());
    picture.CopyTo(copy.get());
    return copy;
}

// Pictures of different size count as different, because the count is then -1 and not 0.
bool samePixels(CIBImageRAW8_8& a, CIBImageRAW8_8& b)
{
    return differingPixels(a, b) == 0;
}

int differingPixels(CIBImageRAW8_8& a, CIBImageRAW8_8& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const std::uint16_t* p = pixelAt(a, x, y);
            const std::uint16_t* q = pixelAt(b, x, y);
            // A pixel counts once however many of its channels differ.
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                ++count;
        }
    return count;
}

// The right and bottom corners lie at left + width and top + height, so a face at 55, 25 of size
// 50 by 70 ends at 105, 95.
CIBFacePosition uprightFace(int left, int top, int width, int height)
{
    CIBFacePosition face;
    face.corners[0] = {left, top};
    face.corners[1] = {left + width, top};
    face.corners[2] = {left, top + height};
    face.corners[3] = {left + width, top + height};
    return face;
}

// Only CIBException is turned into a kind; any other exception passes on to the caller.
int kindOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CIBException& exception) {
        return exception.getKind();
    }
    return 0;
}

} // namespace retouchtest
