// Image records, the feature images every layer is scanned on, the working
// image and the pyramid.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the image layer from the bottom up: creation and views, then the LBP, edge and sum
// images, then the grey working image made from a caller's picture, and last the pyramid built on
// that. Small synthetic pictures are used so that the expected values can be worked out by hand.
// The helpers create images under an owning pointer and read single elements through the row step.
// Refused calls are expected to return -8.
struct ImageDeleter {
    void operator()(FDImage* image) const { fdImageRelease(&image); }
};
using Image = std::unique_ptr<FDImage, ImageDeleter>;

// Height comes before width here, while at() and integralAt() take x before y; on a square picture
// a mix-up would go unnoticed.
Image create(int height, int width, int type = FD_IMAGE_TYPE_UCHAR)
{
    FDImage* raw = nullptr;
    EXPECT_EQ(fdImageCreate(&raw, height, width, type), 0);
    return Image(raw);
}

std::uint8_t& at(FDImage* image, int x, int y)
{
    return image->data[y * image->step + x];
}

// The step counts bytes, so the row offset is added before the cast and x after it. The sums are
// read as unsigned because they can pass 2^31.
std::uint32_t integralAt(const FDImage* image, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(image->data + y * image->step)[x];
}

TEST(ImageRecords, CreateRefusesBadShapes)
{
    FDImage* image = nullptr;
    EXPECT_EQ(fdImageCreate(&image, 10, 0, FD_IMAGE_TYPE_UCHAR), -8);
    EXPECT_EQ(fdImageCreate(&image, -1, 10, FD_IMAGE_TYPE_UCHAR), -8);
    EXPECT_EQ(fdImageCreate(&image, 10, 10, 7), -8);
    Image ints = create(5, 10, FD_IMAGE_TYPE_INT);
    // Ten elements of four bytes each.
    EXPECT_EQ(ints->step, 40);
    // Type 4 is not a known type and yields size 0 instead of an error code.
    const int sizes[] = {fdImageGetElemSize(0), fdImageGetElemSize(1), fdImageGetElemSize(2), fdImageGetElemSize(3),
        fdImageGetElemSize(4)};
    const int expected[] = {1, 3, 2, 4, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sizes[i], expected[i]) << i;
}

TEST(ImageRecords, SubRectMustLieInside)
{
    Image image = create(10, 10);
    FDImage view{};
    // Columns 8 and 9 just fit into a width of 10; the width of 3 below would need column 10. The
    // view shares the parent's pixels, so the parent must outlive it.
    EXPECT_EQ(fdImageGetSubRect(image.get(), &view, fdRect(8, 0, 2, 10)), 0);
    EXPECT_EQ(view.data, image->data + 8);
    EXPECT_EQ(view.width, 2);
    FDImage refused{};
    EXPECT_EQ(fdImageGetSubRect(image.get(), &refused, fdRect(8, 0, 3, 10)), -8);
    EXPECT_EQ(fdImageGetSubRect(image.get(), &refused, fdRect(0, -1, 3, 3)), -8);
    EXPECT_EQ(refused.data, nullptr) << "a refused view is left as it was";
    ASSERT_EQ(fdImageGetSubRect(image.get(), &view, fdRect(8, 0, 2, 10)), 0);
    // Only the low byte of 0x1ff is stored. The write must reach the parent through the view, yet
    // stop short of column 7.
    fdImageSet(&view, 0x1ff);
    EXPECT_EQ(at(image.get(), 8, 9), 0xff);
    EXPECT_EQ(at(image.get(), 7, 9), 0);
}

TEST(FeatureImages, FlatImageHasNoCodesAndNoEdges)
{
    Image flat = create(12, 12);
    fdImageSet(flat.get(), 90);
    Image lbp = create(12, 12);
    Image edge = create(12, 12);
    // Equal neighbours set no bit, so a code of 0 means that no neighbour is brighter than the
    // centre.
    ASSERT_EQ(fdImageLBP(flat.get(), lbp.get(), 1), 0);
    ASSERT_EQ(fdImageEdge(flat.get(), edge.get()), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            ASSERT_EQ(at(lbp.get(), x, y), 0);
            ASSERT_EQ(at(edge.get(), x, y), 0);
        }
}

TEST(FeatureImages, BrightPixelSetsTheNeighbourBitOfEachBlock)
{
    Image dark = create(11, 11);
    // The other pixels are taken to be 0, as a new image is left by its creation.
    at(dark.get(), 5, 5) = 200;
    Image lbp = create(11, 11);
    ASSERT_EQ(fdImageLBP(dark.get(), lbp.get(), 1), 0);
    // A code is stored at the top-left corner of its block, not at the centre: the block around
    // (4, 4) is found at (3, 3).
    EXPECT_EQ(at(lbp.get(), 3, 3), 16) << "bottom-right neighbour of (4, 4)";
    EXPECT_EQ(at(lbp.get(), 5, 5), 1) << "top-left neighbour of (6, 6)";
    EXPECT_EQ(at(lbp.get(), 4, 3), 32) << "bottom neighbour";
    EXPECT_EQ(at(lbp.get(), 4, 4), 0) << "the bright centre itself";
    Image lbp2 = create(11, 11);
    ASSERT_EQ(fdImageLBP(dark.get(), lbp2.get(), 2), 0);
    // With size 2 the reach doubles: the code that sees the bright pixel as its bottom-right
    // neighbour lies four pixels up and left of it instead of two.
    EXPECT_EQ(at(lbp2.get(), 1, 1), 16);
    EXPECT_EQ(fdImageLBP(dark.get(), lbp.get(), 3), -8);
    Image small = create(10, 10);
    EXPECT_EQ(fdImageLBP(dark.get(), small.get(), 1), -8) << "destination narrower than the source";
}

TEST(FeatureImages, EdgeNeedsSquaredGradientOf500)
{
    struct Row {
        const char* name;
        int step;
        int edge;
    };
    // The steps lie on either side of the limit: 30 x 30 = 900 is an edge, 22 x 22 = 484 is not.
    for (const Row& row : {Row{"step30", 30, 1}, Row{"step22", 22, 0}}) {
        Image image = create(6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 3; x < 6; ++x)
                at(image.get(), x, y) = std::uint8_t(row.step);
        Image edge = create(6, 6);
        ASSERT_EQ(fdImageEdge(image.get(), edge.get()), 0);
        // Columns 2 and 3 lie on the two sides of the step, and both see it.
        EXPECT_EQ(at(edge.get(), 2, 2), row.edge) << row.name;
        EXPECT_EQ(at(edge.get(), 3, 2), row.edge) << row.name;
        EXPECT_EQ(at(edge.get(), 0, 2), 0) << row.name << ": the border stays 0";
    }
}

TEST(FeatureImages, IntegralOfOnePixel)
{
    Image one = create(1, 1);
    at(one.get(), 0, 0) = 7;
    Image sums = create(2, 2, FD_IMAGE_TYPE_INT);
    ASSERT_EQ(fdImageIntegral(one.get(), sums.get()), 0);
    // Row 0 and column 0 hold zeros, so a rectangle touching the picture's border needs no special
    // case. This is why a sum image of the source's own size is refused below.
    EXPECT_EQ(integralAt(sums.get(), 0, 0), 0u);
    EXPECT_EQ(integralAt(sums.get(), 1, 0), 0u);
    EXPECT_EQ(integralAt(sums.get(), 0, 1), 0u);
    EXPECT_EQ(integralAt(sums.get(), 1, 1), 7u);
    Image tight = create(1, 1, FD_IMAGE_TYPE_INT);
    EXPECT_EQ(fdImageIntegral(one.get(), tight.get()), -8);
    EXPECT_EQ(fdImageEdgeIntegral(one.get(), tight.get()), -8);
}

// Running sums of a large bright working image pass 2^31; rectangle sums,
// formed from four of them, stay exact.
TEST(FeatureImages, IntegralOfLargeImageKeepsRectangleSumsExact)
{
    constexpr int kSide = 3000;
    Image bright = create(kSide, kSide);
    fdImageSet(bright.get(), 255);
    Image sums = create(kSide + 1, kSide + 1, FD_IMAGE_TYPE_INT);
    ASSERT_EQ(fdImageIntegral(bright.get(), sums.get()), 0);
    // 255 x 3000 x 3000 is 2,295,000,000: above 2^31 but still below 2^32.
    EXPECT_EQ(integralAt(sums.get(), kSide, kSide), std::uint32_t(255ull * kSide * kSide));
    const int x0 = kSide - 20;
    const int y0 = kSide - 20;
    // The first two terms add up to 4,559,502,000 and wrap past 2^32. Unsigned arithmetic makes
    // that harmless, as the two subtractions wrap back to 102,000.
    const std::uint32_t rect = integralAt(sums.get(), kSide, kSide) + integralAt(sums.get(), x0, y0)
        - integralAt(sums.get(), kSide, y0) - integralAt(sums.get(), x0, kSide);
    EXPECT_EQ(rect, 255u * 400u);
}

// The record points into the vector beside it. Moving a Source keeps that buffer, but a copy still
// refers to the pixels of the original until its pointer is set anew.
struct Source {
    std::vector<std::uint8_t> pixels;
    FD_IMAGEINFO info{};
};

Source colourSource(int width, int height)
{
    Source s;
    s.pixels.resize(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = std::uint8_t((i * 7 + i / 3 / width * 13) & 0xff);
    s.info = {s.pixels.data(), std::uint16_t(width), std::uint16_t(height), std::uint32_t(width * 3), 0, 0, 3, 2, 1, 0, {}};
    return s;
}

TEST(WorkingImage, ReducedOnlyWhenBothSidesExceedTheLimits)
{
    struct Row {
        const char* name;
        int width;
        int height;
        int longLimit;
        int shortLimit;
        int workWidth;
        int workHeight;
    };
    // For 555 x 416 the factors are 4000 / 555 = 7.207 and 3000 / 416 = 7.212. The smaller one
    // keeps the width at 555, where the larger would give 554. A height of 200 is within its
    // limit, so even a width of 4000 stays.
    const Row rows[] = {
        {"sceneAspect", 4000, 3000, 320, 240, 320, 240},
        {"smallerFactorWins", 4000, 3000, 555, 416, 555, 416},
        {"shortSideWithinLimit", 4000, 200, 320, 240, 4000, 200},
        {"exactFactorNotReduced", 640, 480, 640, 480, 640, 480},
    };
    for (const Row& row : rows) {
        Source s = colourSource(row.width, row.height);
        FD_OPTION option{};
        FdInitOption(&option);
        option.resizeLongSide = row.longLimit;
        option.resizeShortSide = row.shortLimit;
        FDImage* work = nullptr;
        ASSERT_EQ(fdGetInternalImage(&work, &s.info, &option), 0) << row.name;
        EXPECT_EQ(work->width, row.workWidth) << row.name;
        EXPECT_EQ(work->height, row.workHeight) << row.name;
        fdImageRelease(&work);
    }
}

TEST(WorkingImage, GreyWeightsAndBottomUpRows)
{
    unsigned b[256], g[256], r[256];
    // The weights are scaled by 2^14 and 4899 + 9617 + 1868 = 16384, so white stays 255. The blue
    // table also carries the rounding half, 8192, which is why its weight is read as a difference.
    CalcColorTable(b, g, r, 14);
    EXPECT_EQ(r[1], 4899u);
    EXPECT_EQ(g[1], 9617u);
    EXPECT_EQ(b[1] - b[0], 1868u);
    EXPECT_EQ(b[0], 8192u);

    Source top = colourSource(30, 24);
    Source bottom = top;
    for (int y = 0; y < 24; ++y)
        std::copy_n(top.pixels.begin() + y * 90, 90, bottom.pixels.begin() + (23 - y) * 90);
    // Without this the copy would still read the pixels of top, whose rows are in the other order.
    bottom.info.pixels = bottom.pixels.data();
    bottom.info.bottomUp = 1;
    FDImage* a = nullptr;
    FDImage* c = nullptr;
    ASSERT_EQ(fdGrayImageCreateFrom(&a, &top.info), 0);
    ASSERT_EQ(fdGrayImageCreateFrom(&c, &bottom.info), 0);
    EXPECT_EQ(std::memcmp(a->data, c->data, 30 * 24), 0);
    const std::uint8_t* px = top.pixels.data() + 5 * 90 + 7 * 3;
    EXPECT_EQ(a->data[5 * 30 + 7], (4899 * px[2] + 9617 * px[1] + 1868 * px[0] + 8192) >> 14);
    fdImageRelease(&a);
    fdImageRelease(&c);
}

TEST(WorkingImage, AreaAveragingLosesAtMostOneLevel)
{
    Image constant = create(416, 555);
    fdImageSet(constant.get(), 200);
    Image reduced = create(330, 440);
    ASSERT_EQ(fdImageResizeArea(constant.get(), reduced.get()), 0);
    // The fixed-point weights round down, so a constant 200 comes out as 199.
    EXPECT_EQ(at(reduced.get(), 0, 0), 199);
    for (int y = 0; y < 330; ++y)
        for (int x = 0; x < 440; ++x)
            ASSERT_GE(at(reduced.get(), x, y), 199);
    // One row more than the source is enough for a refusal: this method only reduces.
    Image larger = create(417, 555);
    EXPECT_EQ(fdImageResizeArea(constant.get(), larger.get()), -8);
    const Source small = colourSource(40, 40);
    FDImage* out = nullptr;
    // Factors are in units of 1 / 4096, so 4095 is just below 1 and would enlarge the picture.
    EXPECT_EQ(fdImageResize(&small.info, 4095, &out), -8);
}

struct PyramidDeleter {
    void operator()(FDImagePyramid* pyramid) const { fdImagePyramidRelease(&pyramid); }
};

TEST(Pyramid, LayersShrinkByTheStepWithExactHalves)
{
    struct Row {
        const char* name;
        int width;
        int height;
        int step;
        std::vector<std::pair<int, int>> sizes;
    };
    // Steps are in 1 / 4096 too: 4871 is about 1.189. One more step from the width 190 would give
    // 159, but layer 4 is 160, the exact half of layer 0, so rounding losses do not pile up. A
    // picture smaller than the smallest layer still yields one layer, itself.
    const Row rows[] = {
        {"fourthRootOfTwo", 320, 240, 4871,
            {{320, 240}, {269, 201}, {226, 169}, {190, 142}, {160, 120}, {134, 100}, {112, 84}, {94, 70}, {80, 60},
                {67, 50}, {56, 42}, {47, 35}, {40, 30}, {33, 25}}},
        {"cubeRootOfTwo", 555, 416, 5160,
            {{555, 416}, {440, 330}, {349, 261}, {277, 208}, {219, 165}, {173, 130}, {138, 104}, {109, 82}, {86, 65},
                {69, 52}, {54, 41}, {42, 32}, {34, 26}}},
        {"smallerThanSmallestLayer", 15, 30, 5160, {{15, 30}}},
    };
    for (const Row& row : rows) {
        Image work = create(row.height, row.width);
        for (int i = 0; i < row.width * row.height; ++i)
            work->data[i] = std::uint8_t(i * 31);
        FDImagePyramid* raw = nullptr;
        ASSERT_EQ(fdImagePyramidCreate(&raw, work.get(), row.step, fdSize(20, 20)), 0) << row.name;
        std::unique_ptr<FDImagePyramid, PyramidDeleter> pyramid(raw);
        ASSERT_EQ(pyramid->count, int(row.sizes.size())) << row.name;
        EXPECT_EQ(EXCLUSIVE_USE_KVDAPP::ifdImagePyramidGetLayerNum(fdSize(row.width, row.height), fdSize(20, 20), row.step),
            pyramid->count);
        // Layer 0 is the caller's image and not a copy. It is declared before the pyramid and
        // therefore destroyed after it.
        EXPECT_EQ(pyramid->layers[0], work.get());
        for (int j = 0; j < pyramid->count; ++j) {
            EXPECT_EQ(pyramid->layers[j]->width, row.sizes[std::size_t(j)].first) << row.name << " layer " << j;
            EXPECT_EQ(pyramid->layers[j]->height, row.sizes[std::size_t(j)].second) << row.name << " layer " << j;
        }
    }
}

TEST(Pyramid, ExactHalfAveragesTwoByTwo)
{
    Image work = create(416, 555);
    for (int y = 0; y < 416; ++y)
        for (int x = 0; x < 555; ++x)
            at(work.get(), x, y) = std::uint8_t((x * 3 + y * 5) & 0xff);
    FDImagePyramid* raw = nullptr;
    ASSERT_EQ(fdImagePyramidCreate(&raw, work.get(), 5160, fdSize(20, 20)), 0);
    std::unique_ptr<FDImagePyramid, PyramidDeleter> pyramid(raw);
    // Three steps of the cube root of two make one half, so layer 3 is averaged straight from the
    // working image. Its pixel (10, 7) covers 130, 133, 135 and 138, which give 536 >> 2 = 134.
    FDImage* half = pyramid->layers[3];
    const int x = 10;
    const int y = 7;
    const int sum = at(work.get(), 2 * x, 2 * y) + at(work.get(), 2 * x + 1, 2 * y) + at(work.get(), 2 * x, 2 * y + 1)
        + at(work.get(), 2 * x + 1, 2 * y + 1);
    EXPECT_EQ(at(half, x, y), sum >> 2);
    FDImage* ints = nullptr;
    ASSERT_EQ(fdImageCreate(&ints, 10, 10, FD_IMAGE_TYPE_INT), 0);
    FDImagePyramid* refused = nullptr;
    // The pyramid takes neither integer pixels nor a smallest size with a zero side.
    EXPECT_EQ(fdImagePyramidCreate(&refused, ints, 5160, fdSize(20, 20)), -8);
    EXPECT_EQ(fdImagePyramidCreate(&refused, work.get(), 5160, fdSize(0, 20)), -8);
    fdImageRelease(&ints);
}

} // namespace
