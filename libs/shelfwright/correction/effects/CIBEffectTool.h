#pragma once

#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"

// The blur and resize operations the effects share. Stateless: an effect
// makes one on its stack for one call. The two-image forms read the source
// and write the destination; the one-image forms work in place. Masks mark
// background with 0 and subject with any other value; a mask may have
// another size than the image it steers and is addressed proportionally.
class CIBEffectTool {
public:
    virtual ~CIBEffectTool() = default;

    static const double GaussianFillter3x3[3];
    static const double GaussianFillter5x5[5];
    static const double GaussianFillter7x7[7];

    // Binomial filter of radius 1..3, horizontal then vertical; any other
    // radius leaves the image as it is.
    void GaussianFiller(CIBImageRAW8_8* img, int radius);
    void GaussianFiller(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int radius);
    void GaussianFillerHorizon(CIBImageRAW8_8* img, int radius);
    void GaussianFillerVertical(CIBImageRAW8_8* img, int radius);

    // Three taps where a background pixel never takes colour from a
    // neighbour whose mask cell holds subject.
    void GaussianFiller3x3(CIBImageRAW8_8* img, CIBImageY8* mask);
    void GaussianFiller3x3(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask);
    void GaussianFillerHorizon3x3(CIBImageRAW8_8* img, CIBImageY8* mask);
    void GaussianFillerVertical3x3(CIBImageRAW8_8* img, CIBImageY8* mask);

    // Two passes: area average where a side shrinks, linear otherwise.
    void ResizeFast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height);
    void ResizeFast(CIBImageRAW8_8* img, int width, int height);
    void ResizeFast(CIBImageY8* src, CIBImageY8* dst, int width, int height);
    void ResizeFast(CIBImageY8* img, int width, int height);
    void ResizeFast(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height, CIBImageY8* mask);
    void ResizeFast(CIBImageRAW8_8* img, int width, int height, CIBImageY8* mask);

    // The passes take the target size from dst, which the caller has made.
    void ResizeAveHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);
    void ResizeAveVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);
    void ResizeLinearHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);
    void ResizeLinearVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);
    void ResizeAveHorizon(CIBImageY8* src, CIBImageY8* dst);
    void ResizeAveVertical(CIBImageY8* src, CIBImageY8* dst);
    void ResizeLinearHorizon(CIBImageY8* src, CIBImageY8* dst);
    void ResizeLinearVertical(CIBImageY8* src, CIBImageY8* dst);
    void ResizeAveHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask);
    void ResizeAveVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask);
    void ResizeLinearHorizon(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask);
    void ResizeLinearVertical(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, CIBImageY8* mask);

    // Nearest neighbour where a background pixel that would copy subject
    // copies the next pixel to the right (or below) instead.
    void ResizeNN(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height, CIBImageY8* mask);
    void ResizeNN(CIBImageRAW8_8* img, int width, int height, CIBImageY8* mask);

    // Blur by shrinking to width x height and growing back, steered by the
    // mask. Kind 16 for a side below 1 or above the source's.
    void ExpandShrinkBlur(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height, CIBImageY8* mask);
    void ExpandShrinkBlur(CIBImageRAW8_8* img, int width, int height, CIBImageY8* mask);

    // Bilinear resize; kind 16 for a side below 1.
    void LinearResize(CIBImageRAW8_8* src, CIBImageRAW8_8* dst, int width, int height);
    void LinearResize(CIBImageRAW8_8* img, int width, int height);

    // Both sides doubled: even pixels copied, odd ones the floor of the mean.
    void LinearResizeDouble(CIBImageRAW8_8* src, CIBImageRAW8_8* dst);
    void LinearResizeDouble(CIBImageRAW8_8* img);

    static bool isZero(double x) { return x < 1e-5 && x > -1e-5; }
};
