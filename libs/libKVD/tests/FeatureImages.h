// A grey picture and the feature images the window search reads from it.

#pragma once

#include "libKVD.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Computes from one grey picture the two LBP images, the brightness sums and the edge sums, and
// owns all five images until it is destroyed.
struct FeatureImages {
    int width;
    int height;
    FDImage* grey = nullptr;
    FDImage* lbp1 = nullptr;
    FDImage* lbp2 = nullptr;
    FDImage* integral = nullptr;
    FDImage* edge = nullptr;

    // `pixels`: width x height grey levels, rows one after another.
    FeatureImages(int width, int height, const std::vector<std::uint8_t>& pixels) : width(width), height(height)
    {
        fdImageCreate(&grey, height, width, FD_IMAGE_TYPE_UCHAR);
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels.begin() + std::ptrdiff_t(y) * width, width, grey->data + y * grey->step);
        // The four feature images share one size, a row and a column larger than the picture: the
        // sums need the extra ones for their leading zeros, and equal sizes let one offset, row
        // times step plus column, address the same window in each.
        fdImageCreate(&lbp1, height + 1, width + 1, FD_IMAGE_TYPE_UCHAR);
        fdImageCreate(&lbp2, height + 1, width + 1, FD_IMAGE_TYPE_UCHAR);
        fdImageCreate(&integral, height + 1, width + 1, FD_IMAGE_TYPE_INT);
        fdImageCreate(&edge, height + 1, width + 1, FD_IMAGE_TYPE_INT);
        fdImageLBP(grey, lbp1, 1);
        fdImageLBP(grey, lbp2, 2);
        fdImageIntegral(grey, integral);
        fdImageEdgeIntegral(grey, edge);
    }
    ~FeatureImages()
    {
        for (FDImage** image : {&grey, &lbp1, &lbp2, &integral, &edge})
            fdImageRelease(image);
    }
    // A copy would release the same five images a second time.
    FeatureImages(const FeatureImages&) = delete;
    FeatureImages& operator=(const FeatureImages&) = delete;
};
