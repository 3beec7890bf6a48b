#pragma once

// The split view between the browser's left and right panes: a thin drawn
// divider (3 points: light grey-blue with a white left and a grey right
// edge), and every view directly inside a pane kept as wide as the pane.
// Main thread only.

#include <QPointer>
#include <QSplitter>

class MFPBrowserSplitView : public QSplitter {
    Q_OBJECT

public:
    explicit MFPBrowserSplitView(QWidget* parent = nullptr);

    void setPanes(QWidget* leftView, QWidget* rightView);
    float dividerThickness() const { return _thickness; }
    void setDividerThickness(float thickness);
    // Gives each pane's subviews the pane's width, keeping their x, y and height.
    void adjustSubviews();
    // The divider's drawing into `rect`.
    static void drawDividerInRect(QPainter& painter, const QRectF& rect);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> leftView;
    QPointer<QWidget> rightView;
    float _thickness = 3.0f;
};
