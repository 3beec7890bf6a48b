// The extended entry: the caller's array keeps its elements, which are
// grouped with the new candidates and mapped to the caller's image.

#include "libKVD.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the extended detection on a flat grey picture, which has no edges for the search to accept,
// so the candidates are just those the test puts into the array. Two equal ones go in and one must
// come out; without grouping the count would stay 2. The first test repeats this for three
// preprocessing types, the second with search areas set.
TEST(ExtendedDetection, ElementsAlreadyInTheArrayAreGroupedWithTheNewOnes)
{
    std::vector<std::uint8_t> flat(64 * 48, 90);
    FD_IMAGEINFO image{flat.data(), 64, 48, 64, 0, 0, 1, 0, 0, 0, {}};
    for (int preProcess : {0, 1, 2}) {
        FD_OPTION option{};
        FdInitOption(&option);
        option.preProcessType = preProcess;
        option.preProcessNumerator = 3;
        option.preProcessDenominator = 2;
        FDArray* faces = nullptr;
        ASSERT_EQ(FDArray_Create(&faces, 4, sizeof(FDFaceCandidate)), 0);
        // The face must come back at 10, 12 with width 20 for all three types, so the ratio 3 / 2
        // may not shift it.
        const FDFaceCandidate earlier{10, 12, 20, 20, 1, 0, 50};
        FDArray_Append(faces, &earlier);
        FDArray_Append(faces, &earlier);
        ASSERT_EQ(fdDetectFaceExt(&image, &option, faces), 0) << preProcess;
        ASSERT_EQ(FDArray_GetCount(faces), 1) << preProcess;
        const auto* face = static_cast<const FDFaceCandidate*>(FDArray_GetAt(faces, 0));
        EXPECT_EQ(face->x, 10);
        EXPECT_EQ(face->y, 12);
        EXPECT_EQ(face->width, 20);
        FDArray_Release(&faces);
    }
}

TEST(ExtendedDetection, SearchAreasAreBuiltButDoNotRestrictTheScan)
{
    std::vector<std::uint8_t> flat(64 * 48, 90);
    FD_IMAGEINFO image{flat.data(), 64, 48, 64, 0, 0, 1, 0, 0, 0, {}};
    // The option gets the address of the whole struct, so the count must stay directly ahead of
    // its record.
    struct {
        std::int32_t count = 1;
        FD_SEARCHAREA area{0, 0, 5, 5, 100, 200};
    } areas;
    FD_OPTION option{};
    FdInitOption(&option);
    option.searchAreas = &areas;
    FDArray* faces = nullptr;
    ASSERT_EQ(FDArray_Create(&faces, 4, sizeof(FDFaceCandidate)), 0);
    const FDFaceCandidate outside{30, 20, 20, 20, 1, 0, 50};
    FDArray_Append(faces, &outside);
    FDArray_Append(faces, &outside);
    ASSERT_EQ(fdDetectFaceExt(&image, &option, faces), 0);
    EXPECT_EQ(FDArray_GetCount(faces), 1);
    FDArray_Release(&faces);
}

} // namespace
