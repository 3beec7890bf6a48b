#pragma once

// A push button drawn from state images (ImageCustomButtonCell). It can be
// made invisible without leaving its parent: it then neither draws nor takes
// clicks. The design's setVisible/isVisible of this button are
// setButtonVisible/isButtonVisible here, since QWidget's own setVisible
// removes a widget from the screen. Main thread only.

#include "ImageCustomButtonCell.h"
#include "RollOverButton.h"

#include <memory>

class ImageCustomButton : public RollOverButton {
    Q_OBJECT

public:
    explicit ImageCustomButton(const QString& imageName = {}, QWidget* parent = nullptr);
    ~ImageCustomButton() override;

    // A new cell with the state images of `imageName`; the title, state
    // and action stay with the button.
    void setCellImageName(const QString& imageName);
    ImageCustomButtonCell& cell() { return *mCell; }

    // Hides or shows the button in place; the whole window is redrawn at once.
    void setButtonVisible(bool visible);
    bool isButtonVisible() const { return !_invisible; }

    void setToggled(bool toggled) { mCell->setToggled(toggled); }
    bool isToggled() const { return mCell->isToggled(); }
    void setTitleAreaRect(const QRectF& rect) { mCell->setTitleAreaRect(rect); }
    void setFillBGEnable(bool fill) { mCell->setFillBGEnable(fill); }

    QSize sizeHint() const override;

protected:
    void cellMouseEntered(std::optional<QPointF> location) override;
    void cellMouseExited() override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ImageCustomButtonCell> mCell;
    bool _invisible = false;
};
