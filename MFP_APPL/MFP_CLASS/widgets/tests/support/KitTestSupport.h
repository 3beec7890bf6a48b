#pragma once

// Helpers of the widget kit's tests: frame strips whose frames tell
// themselves apart by colour, images standing in for named resources, a
// window made active or left inactive, and the notifications of an animator.

#include "Clock.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

class Animator;

// Frame i of a strip is filled with frameColour(i).
QColor frameColour(int index);
QImage frameStrip(int frames, QSize frameSize);
// The frame an image shows, by its colour at (0, 0); -1 for none.
int frameIndex(const QImage& frame);
QImage solidImage(QSize size, QColor color);
// The widget and its children drawn over white, without a window background.
QImage renderedOnWhite(QWidget& widget);

// Every test of the kit runs on a manual clock, with the images it stands in
// for named resources taken away again afterwards.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // `image` stands for the resource `name` during this test.
    void standIn(const QString& name, const QImage& image);
    // Shows `window` and makes it the active window, or leaves no window active.
    static void activate(QWidget* window);
    static void deactivate();

    ManualClock clock;

private:
    QStringList mStandIns;
};

// Counts the end notifications of one animator.
class FinishedCounter : public QObject {
public:
    explicit FinishedCounter(const Animator* animator);
    int count = 0;
};
