#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"


#include <cstdint>
#include <functional>

class QImage;
class QString;

// Pictures for the effect tests: random, painted by a rule, or a packaged
// photo; and the measures the tests judge them by.
namespace EffectImages {

void fillRandom(CIBImageRAW8_8& image, int width, int height, std::uint32_t seed);
void fillRandom(CIBImageY8& image, int width, int height, std::uint32_t seed, int zeroShare = 50);
void fill(CIBImageRAW8_8& image, int width, int height,
          const std::function<void(int x, int y, std::uint16_t* rgb)>& rule);
void fill(CIBImageY8& image, int width, int height, const std::function<std::uint8_t(int x, int y)>& rule);

// A packaged photo as a working image (8-bit values times 256); false when
// it cannot be read.
bool loadPhoto(const QString& path, CIBImageRAW8_8& image);
QImage toQImage(const CIBImageRAW8_8& image);
// before | after side by side, saved under build/test-output.
bool saveBeforeAfter(const CIBImageRAW8_8& before, const CIBImageRAW8_8& after, const QString& name);

bool sameImage(const CIBImageRAW8_8& a, const CIBImageRAW8_8& b);
bool sameImage(const CIBImageY8& a, const CIBImageY8& b);
// The largest difference of any channel, in 8-bit levels (value / 256).
double maxLevelDifference(const CIBImageRAW8_8& a, const CIBImageRAW8_8& b);
// Mean squared difference of each pixel from its 3 x 3 mean (luma, 8-bit
// levels): how much fine detail a picture holds. Within rows [top, bottom).
double highPassEnergy(const CIBImageRAW8_8& image, int top = 0, int bottom = -1);
double meanLuma(const CIBImageRAW8_8& image);

} // namespace EffectImages
