/*
 * Builds test images that carry their own identity: each strip frame is one flat colour, and
 * frameIndex reads the colour of a frame's corner pixel back into its number. KitTest installs its
 * own clock as the current one before a test and removes it afterwards, together with the images
 * registered through standIn. FinishedCounter listens for one animator's end notification.
 */
#include "KitTestSupport.h"

#include "Animator.h"
#include "ImageNamed.h"
#include "WidgetNotifications.h"

#include "NotificationCenter.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

// Frame 3, for example, is (34, 188, 30). Red sets the range: index 30 gives 250, the last value
// within 255.
QColor frameColour(int index)
{
    return QColor(10 + 8 * index, 200 - 4 * index, 30, 255);
}

QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage renderedOnWhite(QWidget& widget)
{
    QImage canvas = solidImage(widget.size(), Qt::white);
    // DrawChildren without DrawWindowBackground leaves the white canvas visible wherever the
    // widget paints nothing.
    widget.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    return canvas;
}

QImage frameStrip(int frames, QSize frameSize)
{
    QImage strip(frameSize.width(), frameSize.height() * frames, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i)
        painter.fillRect(0, i * frameSize.height(), frameSize.width(), frameSize.height(), frameColour(i));
    return strip;
}

int frameIndex(const QImage& frame)
{
    if (frame.isNull())
        return -1;
    const QColor colour = frame.pixelColor(0, 0);
    for (int i = 0; i < 32; ++i) {
        if (frameColour(i) == colour)
            return i;
    }
    return -1;
}

void KitTest::SetUp()
{
    Clock::setCurrentForTest(&clock);
    // The pointer starts away from every window: a test puts it where it
    // wants the button to feel it.
    QCursor::setPos(5000, 5000);
}

void KitTest::TearDown()
{
    for (const QString& name : mStandIns)
        setImageNamedForTest(name, QImage());
    // The clock is a member of the fixture, so the global pointer must go before the fixture does.
    Clock::setCurrentForTest(nullptr);
}

void KitTest::standIn(const QString& name, const QImage& image)
{
    setImageNamedForTest(name, image);
    mStandIns.append(name);
}

void KitTest::activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    // The platform reports the window exposed through the event queue.
    QCoreApplication::processEvents();
}

void KitTest::deactivate()
{
    QApplication::setActiveWindow(nullptr);
}

FinishedCounter::FinishedCounter(const Animator* animator)
{
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(kdAnimationFinished), animator,
        [this](const Notification&) { ++count; });
}
