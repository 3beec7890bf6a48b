#pragma once

#include "CIBColourStep_p.h"
#include "CIBImage.h"

// How the copy and resize families turn one source pixel into destination
// values: moved between scales when the two images share a colour space,
// through the colour-space step when they are sRGB and Adobe RGB, and
// refused (kind 17) for any other pair. Images whose elements are not red,
// green and blue (grey, YCbCr) move their values unchanged whatever the
// spaces: the step is defined on red, green and blue only.
namespace CIBPixelConversion {

// 16-bit samples become 8-bit rounded in copies, truncated in resizes.
enum class Narrowing {
    Rounded,
    Truncated,
};

template <CIBSampleScale From, CIBSampleScale To, Narrowing N>
constexpr int sameSpaceValue(unsigned value)
{
    if constexpr (From == To) {
        if constexpr (From == CIBSampleScale::Fixed8_8)
            return value > 65280u ? 65280 : static_cast<int>(value);
        else
            return static_cast<int>(value);
    } else if constexpr (From == CIBSampleScale::Bits8 && To == CIBSampleScale::Fixed8_8) {
        return static_cast<int>(value << 8);
    } else if constexpr (From == CIBSampleScale::Bits8 && To == CIBSampleScale::Fixed10_6) {
        return static_cast<int>(value << 6);
    } else if constexpr (From == CIBSampleScale::Fixed8_8 && To == CIBSampleScale::Bits8) {
        if constexpr (N == Narrowing::Rounded) {
            const unsigned rounded = (value + 128u) >> 8;
            return rounded > 255u ? 255 : static_cast<int>(rounded);
        } else {
            return static_cast<int>(value >> 8);
        }
    } else {
        static_assert(From == To, "no value rule for this pair of scales");
        return 0;
    }
}

template <CIBSampleScale From, CIBSampleScale To, Narrowing N>
struct SameSpace {
    void operator()(unsigned red, unsigned green, unsigned blue, int out[3]) const
    {
        out[0] = sameSpaceValue<From, To, N>(red);
        out[1] = sameSpaceValue<From, To, N>(green);
        out[2] = sameSpaceValue<From, To, N>(blue);
    }
};

// Calls body with the converter for the two colour spaces, chosen once per
// call. Kind 17 for a pair that cannot be converted.
template <class Src, class Dst, Narrowing N, class Body>
void withConverter(CIBImageBase::colorSpace_t source, CIBImageBase::colorSpace_t destination, Body&& body)
{
    if (source == destination || !Src::kHoldsRgb || !Dst::kHoldsRgb) {
        body(SameSpace<Src::kScale, Dst::kScale, N>{});
        return;
    }
    CIBColourStep::Direction direction;
    if (source == CIBImageBase::kSpaceSRGB && destination == CIBImageBase::kSpaceAdobeRGB)
        direction = CIBColourStep::Direction::SrgbToAdobe;
    else if (source == CIBImageBase::kSpaceAdobeRGB && destination == CIBImageBase::kSpaceSRGB)
        direction = CIBColourStep::Direction::AdobeToSrgb;
    else
        throw CIBException(CIBException::kColorSpace);
    body(CIBColourStep::PixelStep(direction, Src::kScale, Dst::kScale));
}

// Reads the three colour samples of a source pixel.
template <class Src>
inline void readPixel(const typename Src::Element* pixel, unsigned& red, unsigned& green, unsigned& blue)
{
    red = pixel[Src::kRed];
    green = pixel[Src::kGreen];
    blue = pixel[Src::kBlue];
}

// Writes the three colour samples of a destination pixel; nothing else of it.
template <class Dst>
inline void writePixel(typename Dst::Element* pixel, const int values[3])
{
    using Element = typename Dst::Element;
    if constexpr (Dst::kChannels == 1) {
        pixel[0] = static_cast<Element>(values[0]);
    } else {
        pixel[Dst::kRed] = static_cast<Element>(values[0]);
        pixel[Dst::kGreen] = static_cast<Element>(values[1]);
        pixel[Dst::kBlue] = static_cast<Element>(values[2]);
    }
}

} // namespace CIBPixelConversion
