/*
 * Checks that retouching two pictures on two threads at once gives the same pixels as retouching
 * them one after the other. Each picture is a noisy face-coloured ellipse on a bluish ground and
 * goes through a chain of tools, each working on the result of the one before. The sharpness tool
 * keeps its work table per thread between two calls, so both calls must be made on the same
 * thread.
 */
#include "CIBAdjustImage.h"
#include "CIBCorrectionImage.h"
#include "CIBCorrectionRetouch.h"
#include "CIBFaceSharpness.h"
#include "CIBSmartSkin.h"
#include "RetouchPictures.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace retouchtest;

namespace {

std::unique_ptr<CIBImageRAW8_8> facePicture(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-10, 10);
    return makePicture(160, 120, [&](int x, int y) {
        // Drawn before the ellipse test and shared by the three channels, so each pixel uses
        // exactly one draw. The levels stay between 50 and 220 times 256, inside the 65280 limit.
        const int n = grain(random);
        const double dx = (x - 80) / 30.0;
        const double dy = (y - 60) / 38.0;
        if (dx * dx + dy * dy <= 1)
            return Rgb{(210 + n) * 256, (165 + n) * 256, (135 + n) * 256};
        return Rgb{(60 + n) * 256, (90 + n) * 256, (140 + n) * 256};
    });
}

// Every retouch tool in turn, the manual face sharpness through the stage
// routine with its per-thread work table.
void retouch(CIBImageRAW8_8& picture, int level)
{
    const CIBFacePosition face = uprightFace(55, 25, 50, 70);
    // The copy is the source of each tool and the picture its destination, so the copy is
    // refreshed after each step to carry the result forward.
    auto copy = copyOf(picture);
    CIBSmartSkin::SmartSkin(copy.get(), &picture, &face, level);
    picture.CopyTo(copy.get());
    // The first call only prepares the mask from the copy and has no destination; the second
    // applies it and writes the picture.
    CIBStageCall make;
    make.routine = CIBRoutine::MakeUnSharpMask;
    make.level = level;
    make.position = face;
    CIBRunRetouchRoutine(make, copy.get(), nullptr);
    CIBStageCall apply;
    apply.routine = CIBRoutine::FaceSharpnessCorrect;
    apply.values[0] = 1;
    CIBRunRetouchRoutine(apply, copy.get(), &picture);
    picture.CopyTo(copy.get());
    CIBAdjustImage::ShadeOff(copy.get(), &picture, level, nullptr, nullptr);
    picture.CopyTo(copy.get());
    CIBCircle circle{{30, 30}, 6 + level};
    CIBCorrectionImage::DustEraser(copy.get(), &picture, &circle);
}

TEST(RetouchThreads, TwoPicturesOnTwoThreadsGiveTheOneThreadResults)
{
    auto first = facePicture(1);
    auto second = facePicture(2);
    // Copied before any retouching, because retouch overwrites the picture it is given.
    auto firstAlone = copyOf(*first);
    auto secondAlone = copyOf(*second);
    retouch(*firstAlone, 4);
    retouch(*secondAlone, 9);

    std::thread a([&] { retouch(*first, 4); });
    // Seed and level both differ from the other thread's, so work data mixed up between the
    // threads would change the pixels.
    std::thread b([&] { retouch(*second, 9); });
    a.join();
    b.join();
    EXPECT_TRUE(samePixels(*first, *firstAlone));
    EXPECT_TRUE(samePixels(*second, *secondAlone));
}

} // namespace
