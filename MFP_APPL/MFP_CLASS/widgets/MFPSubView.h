#pragma once

// A box with a colour (white at first) or a tiled texture, climbing from the
// bottom edge, and a black frame when it has a border. Main thread only.

#include <QColor>
#include <QImage>
#include <QWidget>

class MFPSubView : public QWidget {
    Q_OBJECT

public:
    explicit MFPSubView(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color) { _backgroundColor = color; }
    void setTexture(const QImage& texture) { _texture = texture; }
    void setHasBorder(bool border) { mHasBorder = border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _backgroundColor = Qt::white;
    QImage _texture;
    bool mHasBorder = false;
};
