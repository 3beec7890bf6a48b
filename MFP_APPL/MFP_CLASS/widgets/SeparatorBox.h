#pragma once

// A separator line: a box drawn as one bar of its fill colour. Main thread only.

#include <QColor>
#include <QWidget>

class SeparatorBox : public QWidget {
    Q_OBJECT

public:
    explicit SeparatorBox(QWidget* parent = nullptr);

    void setFillColor(const QColor& color) { _fillColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fillColor;
};
