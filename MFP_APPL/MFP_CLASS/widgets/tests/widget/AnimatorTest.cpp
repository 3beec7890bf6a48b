// The animator on a manual clock: the frames of a run in both directions,
// the end notification, stop, repeat, a second start, and the one timer of
// about 16 ms that drives it.

#include "Animator.h"
#include "KitTestSupport.h"
#include "ImageNamed.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int kFrames = 4;
const QSize kFrameSize(12, 10);

class AnimatorRun : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        standIn(QStringLiteral("Strip"), frameStrip(kFrames, kFrameSize));
        animator.setImage(QStringLiteral("Strip"), kFrames);
        animator.setFps(50);
    }

    // The frames on show tick by tick until the run ends (at most 1 s).
    std::vector<int> framesUntilTheEnd()
    {
        std::vector<int> shown {animator.seq()};
        for (int tick = 0; tick < 60 && animator.isAnimating(); ++tick) {
            clock.advance(Animator::kTickMs);
            if (animator.seq() != shown.back())
                shown.push_back(animator.seq());
        }
        return shown;
    }

    Animator animator;
};

struct DirectionCase {
    const char* name;
    std::int32_t step;
    std::vector<int> frames;
};

class AnimatorDirection : public AnimatorRun, public ::testing::WithParamInterface<DirectionCase> { };

TEST_P(AnimatorDirection, PlaysEveryFrameOnceAndAnnouncesTheEndOnce)
{
    FinishedCounter finished(&animator);
    animator.setStep(GetParam().step);
    animator.start();
    EXPECT_EQ(framesUntilTheEnd(), GetParam().frames);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(clock.pendingTimers(), 0) << "the timer ends with the run";
    EXPECT_EQ(frameIndex(animator.currentImage()), GetParam().frames.back());
}

INSTANTIATE_TEST_SUITE_P(Animator, AnimatorDirection,
    ::testing::Values(DirectionCase {"forwardFromFirstToLast", 1, {0, 1, 2, 3}},
        DirectionCase {"backwardFromLastToFirst", -1, {3, 2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorRun, StopAnnouncesNothingAndTheNextTickEndsTheTimer)
{
    FinishedCounter finished(&animator);
    animator.start();
    clock.advance(50);
    animator.stop();
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(Animator::kTickMs);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(finished.count, 0);
}

TEST_F(AnimatorRun, ASecondStartAddsNoTimerAndChangesNothingShown)
{
    FinishedCounter finished(&animator);
    animator.start();
    animator.start();
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(framesUntilTheEnd(), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(finished.count, 1);

    // Started again before the stopped run's last tick, the old timer goes on.
    animator.start();
    clock.advance(50);
    animator.stop();
    animator.start();
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(framesUntilTheEnd(), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(finished.count, 2);
}

TEST_F(AnimatorRun, TicksEvery16MsAndTakesTheFrameFromTheClock)
{
    animator.setFps(10);
    animator.start();
    // The first tick, at 16 ms, starts the clock of the run; frame 1 is due
    // 100 ms later, at the first tick after 116 ms.
    clock.advance(112);
    EXPECT_EQ(animator.seq(), 0);
    clock.advance(15);
    EXPECT_EQ(animator.seq(), 0);
    clock.advance(1);
    EXPECT_EQ(animator.seq(), 1);
}

TEST_F(AnimatorRun, ARepeatingRunNeverEndsAndRestsOnItsFirstFrame)
{
    FinishedCounter finished(&animator);
    animator.setRepeat(true);
    animator.start();
    clock.advance(400);
    EXPECT_TRUE(animator.isAnimating());
    EXPECT_EQ(animator.seq(), 0);
    EXPECT_EQ(finished.count, 0);
    EXPECT_EQ(clock.pendingTimers(), 1);
}

struct LastFrameCase {
    const char* name;
    std::int32_t step;
    int frame;
};

class AnimatorLastFrame : public AnimatorRun, public ::testing::WithParamInterface<LastFrameCase> { };

TEST_P(AnimatorLastFrame, JumpsToTheEndOfItsDirectionAndAnnouncesIt)
{
    FinishedCounter finished(&animator);
    animator.setStep(GetParam().step);
    animator.drawLastFrame();
    EXPECT_EQ(animator.seq(), GetParam().frame);
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Animator, AnimatorLastFrame,
    ::testing::Values(LastFrameCase {"forward", 1, kFrames - 1}, LastFrameCase {"backward", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorRun, DrawsTheFrameInItsAreaUntilErased)
{
    QWidget view;
    view.resize(40, 40);
    animator.setView(&view, QRectF(5, 7, kFrameSize.width(), kFrameSize.height()));
    animator.start();
    clock.advance(60);

    QImage canvas = solidImage(QSize(40, 40), Qt::white);
    {
        QPainter painter(&canvas);
        EXPECT_TRUE(animator.drawIfAnimating(painter));
    }
    EXPECT_EQ(canvas.pixelColor(5, 7), frameColour(animator.seq()));
    EXPECT_EQ(canvas.pixelColor(5 + kFrameSize.width() - 1, 7 + kFrameSize.height() - 1), frameColour(animator.seq()));
    EXPECT_EQ(canvas.pixelColor(4, 6), QColor(Qt::white));

    animator.erase();
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        EXPECT_FALSE(animator.drawIfAnimating(painter));
        animator.draw(painter);
    }
    EXPECT_EQ(canvas.pixelColor(5, 7), QColor(Qt::white));
    EXPECT_TRUE(animator.isAnimating()) << "erasing hides the frame without stopping";
}

struct NamedStripCase {
    const char* name;
    const char* imageName;
    std::int32_t frames;
};

class AnimatorNamedStrip : public KitTest, public ::testing::WithParamInterface<NamedStripCase> { };

TEST_P(AnimatorNamedStrip, TakesTheFrameCountFromTheName)
{
    standIn(QLatin1String(GetParam().imageName), frameStrip(12, kFrameSize));
    Animator animator;
    animator.setImageByName(QLatin1String(GetParam().imageName));
    animator.setFps(30);
    EXPECT_EQ(animator.numOfFrames(), GetParam().frames);
    animator.start();
    EXPECT_EQ(animator.isAnimating(), GetParam().frames > 0) << "a strip without frames does not start";
    EXPECT_EQ(clock.pendingTimers(), GetParam().frames > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Animator, AnimatorNamedStrip,
    ::testing::Values(NamedStripCase {"countAfterTheFirstDash", "Wave-12-Blue", 12},
        NamedStripCase {"countAtTheEnd", "Wave-12", 12}, NamedStripCase {"noDash", "Wave", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorRun, WithoutAnIntervalItDoesNotStart)
{
    Animator still;
    still.setImage(QStringLiteral("Strip"), kFrames);
    still.start();
    EXPECT_FALSE(still.isAnimating());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace

namespace {

// The frames read the strip's rows in place (no copy of the strip per
// animator), show the right rows, and stay whole after their animator and
// the strip's other holders are gone.
TEST_F(AnimatorRun, FramesShareTheStripsPixelsAndOutliveTheirAnimator)
{
    QImage kept;
    {
        const QImage strip = frameStrip(kFrames, kFrameSize);
        standIn(QStringLiteral("Shared"), strip);
        Animator shared;
        shared.setImage(QStringLiteral("Shared"), kFrames);
        shared.drawLastFrame();
        kept = shared.currentImage();
        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(kept.size(), kFrameSize);
        const int index = frameIndex(kept);
        ASSERT_GE(index, 0);
        EXPECT_EQ(kept.constBits(), strip.constScanLine(index * kFrameSize.height()))
            << "the frame is not a copy";
        standIn(QStringLiteral("Shared"), QImage());
    }
    const int index = frameIndex(kept);
    EXPECT_GE(index, 0);
    EXPECT_EQ(kept.pixelColor(kFrameSize.width() - 1, kFrameSize.height() - 1), kept.pixelColor(0, 0));
    // Writing to a frame copies it, the strip's other frames stay as they were.
    kept.setPixelColor(0, 0, Qt::white);
    EXPECT_EQ(kept.pixelColor(0, 0), QColor(Qt::white));
}

} // namespace

namespace {

// A strip is read when a frame is first shown, not when it is named: the
// strip named then is the one shown, and its size comes from the header.
TEST_F(AnimatorRun, TheStripIsReadWhenAFrameIsFirstShown)
{
    standIn(QStringLiteral("Late"), frameStrip(kFrames, kFrameSize));
    Animator late;
    late.setImage(QStringLiteral("Late"), kFrames);
    EXPECT_EQ(late.imageSize(), QSizeF(kFrameSize));
    EXPECT_EQ(late.numOfFrames(), kFrames);
    // Frames of colours 4..7 in place of 0..3.
    QImage other(kFrameSize.width(), kFrameSize.height() * kFrames, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < kFrames; ++i) {
        for (int y = 0; y < kFrameSize.height(); ++y)
            for (int x = 0; x < kFrameSize.width(); ++x)
                other.setPixelColor(x, i * kFrameSize.height() + y, frameColour(kFrames + i));
    }
    standIn(QStringLiteral("Late"), other);
    late.setStep(1);
    late.drawLastFrame();
    EXPECT_EQ(frameIndex(late.currentImage()), 2 * kFrames - 1);
    standIn(QStringLiteral("Late"), QImage());
}

struct SizeCase {
    const char* name;
    const char* imageName;
    QSize size;
};

class ImageSizeNamed : public KitTest, public ::testing::WithParamInterface<SizeCase> { };

// The header's size is the decoded image's, for the shipped images; a
// missing image has none.
TEST_P(ImageSizeNamed, MatchesTheDecodedImage)
{
    const QString name = QLatin1String(GetParam().imageName);
    EXPECT_EQ(imageSizeNamed(name), GetParam().size);
    if (GetParam().size.isValid())
        EXPECT_EQ(optionalImageNamed(name).size(), GetParam().size);
    else
        EXPECT_TRUE(optionalImageNamed(name).isNull());
}

INSTANTIATE_TEST_SUITE_P(Animator, ImageSizeNamed,
    ::testing::Values(SizeCase {"tabStrip", "Anim-Scan", QSize(190, 1920)},
        SizeCase {"hoverStrip", "Save-Anim", QSize(72, 360)}, SizeCase {"tiffName", "Back01.tif", QSize(614, 470)},
        SizeCase {"missing", "No-Such-Image", QSize()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
