#pragma once

// What the classic image buttons share: a callback per pointer event (0
// down, 1 up, 2 entered, 3 exited; an empty one is not sent), state-image
// names that only a given name replaces, and the current image drawn at its
// size, centred, scaled down when larger. Main thread only.

#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

template <typename Button>
class TrackingCallbacks {
public:
    using Action = std::function<void(Button*)>;

    void set(Action down, Action up, Action entered, Action exited)
    {
        mActions = { std::move(down), std::move(up), std::move(entered), std::move(exited) };
    }
    void send(std::int32_t kind, Button* button) const
    {
        if (kind >= 0 && kind < 4 && mActions[std::size_t(kind)])
            mActions[std::size_t(kind)](button);
    }

private:
    std::array<Action, 4> mActions;
};

// `stored` takes `given` unless it is null.
inline void replaceGivenName(QString& stored, const QString& given)
{
    if (!given.isNull())
        stored = given;
}

inline void drawButtonImage(QPainter& painter, const QImage& image, const QSize& bounds)
{
    if (image.isNull())
        return;
    QSizeF size = image.size();
    if (size.width() > bounds.width() || size.height() > bounds.height())
        size.scale(QSizeF(bounds), Qt::KeepAspectRatio);
    painter.drawImage(
        QRectF(QPointF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2), size), image);
}
