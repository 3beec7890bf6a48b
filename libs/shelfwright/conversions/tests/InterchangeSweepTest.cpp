// Every copy and nearest-neighbour member of the interchange classes and of
// the working image, into a caller's buffer whose bytes start as sentinels:
// the colours land in the destination's layout and nothing else is written,
// neither fourth bytes nor row padding.

#include "CIBImageBGR8_0.h"
#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImageXRGB8_0.h"
#include "CIBImagesRAW8_0.h"
#include "ImagePixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace ImagePixels;

namespace {

// These names are joined into test names, which must be unique and made of letters, digits and
// underscores; a class added to the sweeps needs its own specialisation.
template <class T> constexpr const char* kName = "";
template <> constexpr const char* kName<CIBImageDIB8_0> = "Dib";
template <> constexpr const char* kName<CIBImageRGBA8_0> = "Rgba";
template <> constexpr const char* kName<CIBImageRAW8_0> = "Raw";
template <> constexpr const char* kName<CIBImageBGRA8_0> = "Bgra";
template <> constexpr const char* kName<CIBImageBGR8_0> = "Bgr";
template <> constexpr const char* kName<CIBImageXRGB8_0> = "Xrgb";
template <> constexpr const char* kName<CIBImageRAW8_8> = "Working";
template <> constexpr const char* kName<CIBImagesRAW8_0> = "Sensing";

constexpr int kSweepWidth = 5;
constexpr int kSweepHeight = 3;

// Left shift from a pattern byte to T's stored sample; 8 for fixed point, so 255 becomes 65280.
template <class T>
constexpr int scaleShift()
{
    return T::kScale == CIBSampleScale::Fixed8_8 ? 8 : 0;
}

template <class T>
Rgb scaled(Rgb rgb)
{
    for (int& value : rgb)
        value <<= scaleShift<T>();
    return rgb;
}

template <class S>
void makeSource(S& source, int width)
{
    // sweep gives the destination the same space, so colours are expected to arrive unchanged
    // apart from the sample scale.
    source.SetColorSpace(CIBImageBase::kSpaceSRGB);
    source.Create(width, kSweepHeight);
    for (int y = 0; y < kSweepHeight; ++y)
        for (int x = 0; x < width; ++x)
            setPixel(source, x, y, scaled<S>(patternAt(x, y)));
}

// Runs operation from a pattern source of class S into a destination of
// class D that borrows a sentinel buffer with four spare bytes a row, then
// checks every colour sample and that every other byte is still a sentinel
// (a same-class copy moves whole pixels, fourth bytes included).
template <class S, class D>
void sweep(const std::function<void(S&, D&)>& operation, int width = kSweepWidth)
{
    S source;
    makeSource(source, width);
    // For a four-byte layout and width 5 this is 5 * 4 + 4 = 24 bytes a row.
    const int rowBytes = width * D::kPixelBytes + 4;
    SentinelBuffer caller(kSweepHeight, rowBytes);
    D destination;
    destination.SetColorSpace(CIBImageBase::kSpaceSRGB);
    destination.SetBufferWithoutCopy(caller.data<typename D::Element>(), width, kSweepHeight, rowBytes);
    operation(source, destination);
    // An operation that swapped in a buffer of its own would still pass the pixel checks below, so
    // the pointer is checked first.
    ASSERT_EQ(destination.GetImagePtr(), caller.data());

    // Marks the bytes the operation was allowed to change; the last loop holds the others to the
    // sentinel.
    std::vector<bool> written(caller.bytes.size(), false);
    const auto* base = caller.bytes.data();
    for (int y = 0; y < kSweepHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(pixel(destination, x, y), scaled<D>(patternAt(x, y))) << x << ", " << y;
            // PictureRow takes the row as seen in the picture, so the marks also fit layouts
            // stored bottom-up. The offset counts elements, not bytes.
            const auto* at = reinterpret_cast<const std::uint8_t*>(destination.PictureRow(y) + x * D::kChannels);
            // The choice rests on the types alone, so it covers same-class resizes as well as
            // copies.
            const int pixelBytes = std::is_same_v<S, D> ? D::kPixelBytes : 0;
            for (int i = 0; i < pixelBytes; ++i)
                written[at - base + i] = true;
            // The channel constants are element positions within a pixel, so they are scaled by
            // the element size; a two-byte sample marks both of its bytes.
            for (int k : {D::kRed, D::kGreen, D::kBlue})
                for (std::size_t i = 0; i < sizeof(typename D::Element); ++i)
                    written[at - base + k * sizeof(typename D::Element) + i] = true;
        }
    }
    for (std::size_t i = 0; i < caller.bytes.size(); ++i) {
        if (!written[i]) {
            ASSERT_EQ(caller.bytes[i], kSentinel) << "byte " << i << " of a row of " << rowBytes;
        }
    }
}

// Hides the class pair behind a plain function, so that one parameter type can serve every
// combination.
struct SweepRow {
    std::string name;
    std::function<void()> run;
};

// The fold adds one row for each destination in Ds. The pair is fixed at compile time, so the
// stored lambda captures nothing.
template <class S, class... Ds>
void addCopies(std::vector<SweepRow>& rows)
{
    (rows.push_back({std::string("copy") + kName<S> + "To" + kName<Ds>,
                     [] { sweep<S, Ds>([](S& source, Ds& destination) { source.CopyTo(&destination); }); }}),
     ...);
}

template <class S, class... Ds>
void addResizes(std::vector<SweepRow>& rows)
{
    (rows.push_back({std::string("resize") + kName<S> + "To" + kName<Ds>,
                     [] {
                         sweep<S, Ds>([](S& source, Ds& destination) {
                             // The target size equals the source size, so the result must match
                             // the pattern pixel for pixel.
                             source.ResizeNN(&destination, kSweepWidth, kSweepHeight);
                         });
                     }}),
     ...);
}

// Adds twelve rows for S, six copies and six resizes, so S must have both members for these six
// destinations.
template <class S>
void addFirstGroup(std::vector<SweepRow>& rows)
{
    addCopies<S, CIBImagesRAW8_0, CIBImageRAW8_8, CIBImageRGBA8_0, CIBImageBGRA8_0, CIBImageRAW8_0, CIBImageDIB8_0>(
        rows);
    addResizes<S, CIBImagesRAW8_0, CIBImageRAW8_8, CIBImageRGBA8_0, CIBImageBGRA8_0, CIBImageRAW8_0,
               CIBImageDIB8_0>(rows);
}

// The sources do not share one set of destinations, so the lists differ. Together they make 4 * 12
// + 6 + 6 + 14 = 74 rows.
std::vector<SweepRow> sweepRows()
{
    std::vector<SweepRow> rows;
    addFirstGroup<CIBImageRGBA8_0>(rows);
    addFirstGroup<CIBImageBGRA8_0>(rows);
    addFirstGroup<CIBImageRAW8_0>(rows);
    addFirstGroup<CIBImageDIB8_0>(rows);
    addCopies<CIBImageXRGB8_0, CIBImagesRAW8_0, CIBImageRAW8_8, CIBImageXRGB8_0>(rows);
    addResizes<CIBImageXRGB8_0, CIBImagesRAW8_0, CIBImageRAW8_8, CIBImageXRGB8_0>(rows);
    addCopies<CIBImageBGR8_0, CIBImagesRAW8_0, CIBImageRAW8_8, CIBImageBGR8_0>(rows);
    addResizes<CIBImageBGR8_0, CIBImagesRAW8_0, CIBImageRAW8_8, CIBImageBGR8_0>(rows);
    addCopies<CIBImageRAW8_8, CIBImageRAW8_8, CIBImagesRAW8_0, CIBImageRAW8_0, CIBImageDIB8_0, CIBImageBGR8_0,
              CIBImageRGBA8_0, CIBImageBGRA8_0, CIBImageXRGB8_0>(rows);
    // Shorter than the copy list above: packed BGR and XRGB are not swept as resize targets of the
    // working image.
    addResizes<CIBImageRAW8_8, CIBImageRAW8_8, CIBImagesRAW8_0, CIBImageRAW8_0, CIBImageDIB8_0, CIBImageRGBA8_0,
               CIBImageBGRA8_0>(rows);
    return rows;
}

void PrintTo(const SweepRow& row, std::ostream* out)
{
    *out << row.name;
}

class InterchangeSweep : public ::testing::TestWithParam<SweepRow> {};

TEST_P(InterchangeSweep, WritesOnlyTheColourSamples)
{
    // The assertions run inside sweep; a fatal one ends sweep, and the test fails through
    // GoogleTest's own record.
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Conversions, InterchangeSweep, ::testing::ValuesIn(sweepRows()),
                         [](const auto& info) { return info.param.name; });

// The copies into the working image go sixteen pixels at a time with a
// pixel-by-pixel tail: widths on both sides of one, two and three groups.
template <class S>
void addWorkingCopyWidths(std::vector<SweepRow>& rows)
{
    // 1 and 15 leave only the tail, 16, 32 and 48 leave no tail, and 70 is four groups and a tail
    // of 6.
    for (int width : {1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 70}) {
        // width is captured by value because the row runs long after this loop has ended.
        rows.push_back({std::string("copy") + kName<S> + "ToWorkingWidth" + std::to_string(width), [width] {
                            sweep<S, CIBImageRAW8_8>(
                                [](S& source, CIBImageRAW8_8& destination) { source.CopyTo(&destination); }, width);
                        }});
    }
}

std::vector<SweepRow> workingCopyRows()
{
    // Four sources at eleven widths give 44 rows.
    std::vector<SweepRow> rows;
    addWorkingCopyWidths<CIBImageDIB8_0>(rows);
    addWorkingCopyWidths<CIBImageBGR8_0>(rows);
    addWorkingCopyWidths<CIBImageRAW8_0>(rows);
    addWorkingCopyWidths<CIBImageRGBA8_0>(rows);
    return rows;
}

class WorkingCopyWidths : public ::testing::TestWithParam<SweepRow> {};

TEST_P(WorkingCopyWidths, EverySampleLandsWithNothingPastTheRow)
{
    // A group store that ran past the last pixel would hit the four spare bytes of the row, which
    // sweep expects to be sentinels.
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Conversions, WorkingCopyWidths, ::testing::ValuesIn(workingCopyRows()),
                         [](const auto& info) { return info.param.name; });

template <class T>
void expectEmptyState(int format)
{
    // A default image has its format but neither space nor buffer ownership; the constructor that
    // takes a space must set the same format.
    T unset;
    EXPECT_EQ(unset.GetColorFormat(), format) << kName<T>;
    EXPECT_EQ(unset.GetColorSpace(), CIBImageBase::kSpaceUnset) << kName<T>;
    EXPECT_EQ(unset.GetOwnerFlag(), 0) << kName<T>;
    T adobe(CIBImageBase::kSpaceAdobeRGB);
    EXPECT_EQ(adobe.GetColorFormat(), format) << kName<T>;
    EXPECT_EQ(adobe.GetColorSpace(), CIBImageBase::kSpaceAdobeRGB) << kName<T>;
}

TEST(InterchangeClasses, StartEmptyInTheirFormat)
{
    // The codes are written out as numbers, so a change to a class's kFormat fails here.
    expectEmptyState<CIBImageDIB8_0>(0);
    expectEmptyState<CIBImageRGBA8_0>(1);
    expectEmptyState<CIBImageRAW8_0>(3);
    expectEmptyState<CIBImageBGRA8_0>(4);
    expectEmptyState<CIBImageBGR8_0>(5);
    expectEmptyState<CIBImageXRGB8_0>(6);
}

TEST(InterchangeClasses, NewFourByteBuffersAreOpaque)
{
    CIBImageXRGB8_0 xrgb;
    xrgb.Create(2, 1);
    CIBImageBGRA8_0 bgra;
    bgra.Create(2, 1);
    const auto* filler = static_cast<const std::uint8_t*>(xrgb.GetImagePtr());
    const auto* alpha = static_cast<const std::uint8_t*>(bgra.GetImagePtr());
    // The fourth byte starts at 255 and the colours at 0. It leads the pixel in XRGB and ends it
    // in BGRA.
    EXPECT_EQ(std::vector<int>(filler, filler + 8), (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(alpha, alpha + 8), (std::vector<int>{0, 0, 0, 255, 0, 0, 0, 255}));
}

} // namespace
