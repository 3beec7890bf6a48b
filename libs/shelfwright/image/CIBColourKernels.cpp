/*
 * Converts rows of three-byte pixels to YCbCr or grey, and YCbCr back to red-first RGB, in 32-bit
 * integers. The four forward functions only fix the red and blue positions as template arguments
 * of toYcc and toGrey; yccToRgb has its own loop. No state is kept between calls, and a count of 0
 * or less writes nothing. Input and output rows must not overlap, because the loops are compiled
 * on that promise.
 */
#include "CIBColourKernels_p.h"

// The coefficients are those of the 20-bit tables (each entry is the
// coefficient times its index), so the results are the tables' results.
namespace CIBColourKernels {

namespace {

// ThreadSanitizer's runtime is not ready when the loader runs the clones'
// resolvers in a program that links this statically: one plain copy there.
#if defined(__SANITIZE_THREAD__)
#define CIB_KERNEL_TARGETS
#else
#define CIB_KERNEL_TARGETS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif

// Forced inline so that the loop is compiled inside each clone of its caller, with that clone's
// instruction set.
template <int Red, int Blue>
[[gnu::always_inline]] inline void toYcc(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::int32_t red = in[3 * i + Red];
        const std::int32_t green = in[3 * i + 1];
        const std::int32_t blue = in[3 * i + Blue];
        // The weights add up to 1 << 20, so luma stays within 0..255 and white gives exactly 255.
        const std::int32_t luma = (313524 * red + 615514 * green + 119538 * blue) >> 20;
        // The negative weights add up to 1 << 19, so cb runs from -128 to 127 (pure blue: 127.5
        // rounded down) and cb + 128 fits a byte without limiting; cr likewise.
        const std::int32_t cb = ((blue << 19) - 176895 * red - 347393 * green) >> 20;
        const std::int32_t cr = ((red << 19) - 439039 * green - 85249 * blue) >> 20;
        out[3 * i] = static_cast<std::uint8_t>(luma);
        out[3 * i + 1] = static_cast<std::uint8_t>(cb + 128);
        out[3 * i + 2] = static_cast<std::uint8_t>(cr + 128);
    }
}

template <int Red, int Blue>
[[gnu::always_inline]] inline void toGrey(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::int32_t red = in[3 * i + Red];
        const std::int32_t green = in[3 * i + 1];
        const std::int32_t blue = in[3 * i + Blue];
        out[i] = static_cast<std::uint8_t>((313524 * red + 615514 * green + 119538 * blue) >> 20);
    }
}

[[gnu::always_inline]] inline std::uint8_t limited(std::int32_t value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

CIB_KERNEL_TARGETS void rgbToYcc(const std::uint8_t* in, std::uint8_t* out, int count)
{
    toYcc<0, 2>(in, out, count);
}

CIB_KERNEL_TARGETS void bgrToYcc(const std::uint8_t* in, std::uint8_t* out, int count)
{
    toYcc<2, 0>(in, out, count);
}

CIB_KERNEL_TARGETS void rgbToGrey(const std::uint8_t* in, std::uint8_t* out, int count)
{
    toGrey<0, 2>(in, out, count);
}

CIB_KERNEL_TARGETS void bgrToGrey(const std::uint8_t* in, std::uint8_t* out, int count)
{
    toGrey<2, 0>(in, out, count);
}

CIB_KERNEL_TARGETS void yccToRgb(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::int32_t luma = static_cast<std::int32_t>(in[3 * i]) << 20;
        const std::int32_t cb = in[3 * i + 1] - 128;
        const std::int32_t cr = in[3 * i + 2] - 128;
        // Limiting is needed here: luma 255 with a stored Cr of 255 gives 255 + 178 = 433, cut to
        // 255.
        out[3 * i] = limited((luma + 1470104 * cr) >> 20);
        out[3 * i + 1] = limited((luma - 748830 * cr - 360857 * cb) >> 20);
        out[3 * i + 2] = limited((luma + 1858077 * cb) >> 20);
    }
}

} // namespace CIBColourKernels
