/*
 * Runs single operations on a generated picture and compares a hash of the result with a stored
 * one, so a change of one sample shows up. Each case starts from the same scene in both the source
 * and the destination, runs its lambda on the pair, and then has both pictures hashed. Hashing the
 * source as well catches an operation that writes to an input it should only read, and covers the
 * operations that work in place.
 */
#include "CIBEffectTool.h"
#include "CIBEffects.h"
#include "EffectImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

using namespace EffectImages;

namespace {

// FNV-1a over the size and every colour sample, row by row.
std::uint64_t pinnedDigest(const CIBImageRAW8_8& image)
{
    // The hash starts from the standard 64-bit FNV offset basis; the multiplier below is the
    // matching prime.
    std::uint64_t hash = 14695981039346656037ull;
    // Each value goes in as eight bytes, lowest first, so the digest does not depend on the
    // machine's byte order. A 16-bit sample therefore adds six zero bytes, which still count
    // because the multiplication follows each of them.
    auto add = [&hash](std::uint64_t value) {
        for (int b = 0; b < 8; ++b) {
            hash ^= (value >> (8 * b)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    add(static_cast<std::uint64_t>(image.GetWidth()));
    add(static_cast<std::uint64_t>(image.GetHeight()));
    // Reading through PictureRow leaves out any padding after a row, so pictures with different
    // strides but equal samples have equal digests. The colour space is not part of the digest.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int k = 0; k < 3 * image.GetWidth(); ++k)
            add(image.PictureRow(y)[k]);
    return hash;
}

// A photo-like picture: smooth gradients, a few hard edges and some noise,
// in odd sizes so that no pass divides evenly.
void fillScene(CIBImageRAW8_8& image, int width, int height)
{
    // The fixed seed makes the scene the same in each run. The state carries over from pixel to
    // pixel, so a change in the order in which fill visits the pixels would change the scene and
    // with it the digests.
    std::uint32_t noise = 12345;
    fill(image, width, height, [&](int x, int y, std::uint16_t* rgb) {
        noise = noise * 1103515245u + 12345u;
        const int grain = static_cast<int>((noise >> 16) % 2048);
        // At 301 x 203 the centre is (100, 101) and the squared radius 41209 / 9 = 4578, so the
        // disc reaches 67 pixels out along a row or column.
        const bool disc = (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) < height * height / 9;
        // The sums stay within 16 bits at 301 x 203: red peaks at 59800 + 1023, green at 62000 and
        // blue at 57600 + 2047.
        rgb[0] = static_cast<std::uint16_t>((x * 60000) / width + grain / 2);
        rgb[1] = static_cast<std::uint16_t>(disc ? 62000 - grain : (y * 50000) / height + grain);
        // A diagonal sawtooth: it climbs by 600 a step and falls from 57600 to 0 after 97 steps,
        // which gives hard edges across the picture.
        rgb[2] = static_cast<std::uint16_t>(((x + y) % 97) * 600 + grain);
    });
}

} // namespace

// One operation on the scene; the digests of what it leaves in the
// destination and in the source.
struct PinnedCase {
    const char* name;
    std::function<void(CIBImageRAW8_8& src, CIBImageRAW8_8& dst)> run;
    std::uint64_t destination;
    std::uint64_t source;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PinnedCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const PinnedCase& pinned, std::ostream* out)
{
    *out << pinned.name;
}

class EffectPinnedBytes : public ::testing::TestWithParam<PinnedCase> {};

// The blur and resize tools and the effects built on them keep the bytes
// they gave before their loops were made faster.
TEST_P(EffectPinnedBytes, OnAScene)
{
    CIBImageRAW8_8 src, dst;
    fillScene(src, 301, 203);
    // The destination begins as the scene at full size, so an operation that does not touch it
    // leaves the digest kScene, as ResizeFastInPlace expects.
    src.CopyTo(&dst);
    GetParam().run(src, dst);
    const std::uint64_t destination = pinnedDigest(dst);
    const std::uint64_t source = pinnedDigest(src);
    // The digest is printed in hex, the form the table below uses.
    EXPECT_EQ(destination, GetParam().destination) << std::hex << "0x" << destination;
    EXPECT_EQ(source, GetParam().source) << std::hex << "0x" << source;
}

// What the scene's own digest is, for the operations that leave it alone.
constexpr std::uint64_t kScene = 0xdace748d98e0b2b7ull;

// Most cases expect kScene for the source. The two miniature cases do not, because the miniature
// changes its source while it works, and ResizeFastInPlace has its result there. The names also
// become the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EffectTool, EffectPinnedBytes,
    ::testing::Values(
        PinnedCase{"ResizeFastShrink", [](auto& s, auto& d) { CIBEffectTool().ResizeFast(&s, &d, 150, 100); },
                   0xb9251a7ab4b78783ull, kScene},
        PinnedCase{"ResizeFastGrow", [](auto& s, auto& d) { CIBEffectTool().ResizeFast(&s, &d, 640, 419); },
                   0x80e20f080137a22bull, kScene},
        PinnedCase{"ResizeFastShrinkWidthGrowHeight",
                   [](auto& s, auto& d) { CIBEffectTool().ResizeFast(&s, &d, 97, 350); }, 0x27b3e4334c6f4699ull,
                   kScene},
        PinnedCase{"ResizeFastInPlace", [](auto& s, auto&) { CIBEffectTool().ResizeFast(&s, 211, 77); }, kScene,
                   0xe06ab00ee80d736cull},
        PinnedCase{"Binomial1", [](auto& s, auto& d) { CIBEffectTool().GaussianFiller(&s, &d, 1); },
                   0x91ed6c1e054bf7cdull, kScene},
        PinnedCase{"Binomial3", [](auto& s, auto& d) { CIBEffectTool().GaussianFiller(&s, &d, 3); },
                   0xab0050bd1a9e465bull, kScene},
        PinnedCase{"MiniatureBinomial2", [](auto& s, auto& d) { CIBMiniature().GaussianFiller(&s, &d, 2); },
                   0x17122115397b8fd8ull, kScene},
        PinnedCase{"MiniatureLevel1", [](auto& s, auto& d) { CIBMiniature().miniature(&s, &d, 70, 1, 0); },
                   0x810bee6af031ccbfull, 0x699a7dbdf9e664fbull},
        PinnedCase{"MiniatureLevel3", [](auto& s, auto& d) { CIBMiniature().miniature(&s, &d, 180, 3, 0); },
                   0x7ecfbc15c071e647ull, 0x3afdae9edea5d6ceull},
        PinnedCase{"SoftFocus", [](auto& s, auto& d) { CIBSoftFocus().softFocus(&s, &d, 4); },
                   0x2505f2df80132fceull, kScene},
        PinnedCase{"Pinhole",
                   [](auto& s, auto& d) {
                       CIBImageRAW8_8 scratch;
                       CIBPinhole().pinholeFAST(&s, &d, 5, &scratch);
                   },
                   0x33d388f745192b9cull, kScene},
        PinnedCase{"BackgroundBlur",
                   [](auto& s, auto& d) {
                       CIBImageY8 mask;
                       // The mask is smaller than the scene, so this case also pins how the one is
                       // mapped to the other. Its disc has its centre at (22, 24) and reaches 10
                       // pixels out; scaled to the scene the centre is near (103, 101), inside the
                       // scene's own disc.
                       fill(mask, 64, 48, [](int x, int y) {
                           return static_cast<std::uint8_t>((x - 22) * (x - 22) + (y - 24) * (y - 24) < 120 ? 255 : 0);
                       });
                       CIBBackgroundBlur().backgroundBlur(&s, &d, 5, &mask);
                   },
                   0xdb9ac0e6592f3612ull, kScene}),
    [](const ::testing::TestParamInfo<PinnedCase>& info) { return std::string(info.param.name); });
