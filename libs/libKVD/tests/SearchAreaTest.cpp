// Search areas from the caller's list and from an earlier result, scaled to
// the working image, and the per-layer mask.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The option takes the list as an untyped pointer, so the layout matters: a 32-bit count followed
// directly by that many records.
struct AreaList {
    std::int32_t count;
    FD_SEARCHAREA areas[2];
};

std::vector<std::uint8_t> previousResult(int faces)
{
    // One record more than the number of faces is reserved, the zeroed closing record that a real
    // result block also has.
    std::vector<std::uint8_t> block(offsetof(FD_DETECTRESULT, faces) + sizeof(FD_FACEINFO) * std::size_t(faces + 1), 0);
    auto* result = reinterpret_cast<FD_DETECTRESULT*>(block.data());
    result->count = faces;
    for (int i = 0; i < faces; ++i) {
        // Faces are 100 pixels square, 250 to 349 by 150 to 249 for the first, and each next one
        // lies 10 further right. Different positions let the test see their order.
        const int left = 250 + 10 * i;
        const FD_POS corners[4] = {{left, 150}, {left, 249}, {left + 99, 249}, {left + 99, 150}};
        std::memcpy(result->faces[i].face, corners, sizeof corners);
    }
    return block;
}

TEST(SearchAreas, ListThenEarlierFaces)
{
    FD_OPTION option{};
    FdInitOption(&option);
    FD_SEARCHAREAS* areas = nullptr;
    // Without either source the call still succeeds and makes an object with count 0, which has to
    // be released like a filled one.
    ASSERT_EQ(fdSearchAreaCreateFrom(&areas, &option), 0);
    EXPECT_EQ(areas->count, 0);
    fdSearchAreaRelease(&areas);
    EXPECT_EQ(areas, nullptr);

    const AreaList list{2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}};
    const std::vector<std::uint8_t> previous = previousResult(3);
    option.searchAreas = &list;
    option.previousFaces = reinterpret_cast<const FD_DETECTRESULT*>(previous.data());
    ASSERT_EQ(fdSearchAreaCreateFrom(&areas, &option), 0);
    ASSERT_EQ(areas->count, 5);
    EXPECT_EQ(areas->areas[1].maxSize, 12);
    const FD_SEARCHAREA& first = areas->areas[2];
    // The face's centre rounds down to (299, 199). The area reaches 198 to either side of it, 101
    // to 497, and 99 up and down, 100 to 298; sizes 80 to 118 bracket the face's 100.
    const int expected[6] = {101, 100, 497, 298, 80, 118};
    const int actual[6] = {first.left, first.top, first.right, first.bottom, first.minSize, first.maxSize};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(actual[k], expected[k]) << k;
    // Index 4 is the third face, after two listed areas: 101 + 2 x 10 = 121.
    EXPECT_EQ(areas->areas[4].left, 121) << "faces follow in order";
    fdSearchAreaRelease(&areas);
}

TEST(SearchAreas, NormalisedToTheWorkingImageAndMasked)
{
    const std::vector<std::uint8_t> previous = previousResult(1);
    FD_OPTION option{};
    FdInitOption(&option);
    option.previousFaces = reinterpret_cast<const FD_DETECTRESULT*>(previous.data());
    FD_SEARCHAREAS* areas = nullptr;
    ASSERT_EQ(fdSearchAreaCreateFrom(&areas, &option), 0);
    FDImage work{};
    // Rows come before columns, so the working image is 500 wide and 400 high, half the caller's
    // 1000 by 800. Its pixel pointer may be null because the scaling needs just the dimensions.
    fdImageInitHeader(&work, 400, 500, FD_IMAGE_TYPE_UCHAR, nullptr, 0);
    FD_IMAGEINFO image{};
    image.width = 1000;
    image.height = 800;
    fdSearchAreaNormalize(areas, &work, &image);
    const FD_SEARCHAREA& a = areas->areas[0];
    // Halves of the caller's coordinates, rounded down: 101 becomes 50, 497 becomes 248 and the
    // largest size 118 becomes 59.
    const int expected[6] = {50, 50, 248, 149, 40, 59};
    const int actual[6] = {a.left, a.top, a.right, a.bottom, a.minSize, a.maxSize};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(actual[k], expected[k]) << k;

    FDImage* mask = nullptr;
    ASSERT_EQ(fdImageCreate(&mask, 400, 500, FD_IMAGE_TYPE_UCHAR), 0);
    ASSERT_EQ(fdGetSearchMask(mask, areas, 4096, 20, 20), 0);
    int set = 0;
    for (int i = 0; i < 500 * 400; ++i)
        set += mask->data[i];
    EXPECT_EQ(set, 0) << "windows standing for 20-pixel faces are outside 40 .. 59";
    // 8192 is twice 4096, so a 20-pixel window now stands for 40 pixels, the smallest size the
    // area allows, and positions are marked.
    ASSERT_EQ(fdGetSearchMask(mask, areas, 8192, 20, 20), 0);
    // Size 40: x from 25 to 248 x 4096 / 8192 - 21 = 103, y from 25 to 53.
    EXPECT_EQ(mask->data[25 * 500 + 25], 1);
    // The last marked position, then its right and lower neighbours, pin the inclusive ends. In y,
    // 149 halves to 74, and 74 - 21 = 53.
    EXPECT_EQ(mask->data[53 * 500 + 103], 1);
    EXPECT_EQ(mask->data[53 * 500 + 104], 0);
    EXPECT_EQ(mask->data[54 * 500 + 103], 0);
    fdImageRelease(&mask);
    fdSearchAreaRelease(&areas);
}

} // namespace
