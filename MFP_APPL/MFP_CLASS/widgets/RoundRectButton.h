#pragma once

// A push button drawn as a rounded rectangle of state images or colours
// (RoundRectButtonCell). Main thread only.

#include "RollOverButton.h"
#include "RoundRectButtonCell.h"

#include <memory>

class RoundRectButton : public RollOverButton {
    Q_OBJECT

public:
    explicit RoundRectButton(QWidget* parent = nullptr);
    ~RoundRectButton() override;

    RoundRectButtonCell& cell() { return *mCell; }
    void setBgImage(const QImage& normal, const QImage& over, const QImage& hilite)
    {
        mCell->setBgImage(normal, over, hilite);
    }

    QSize sizeHint() const override;

protected:
    void cellMouseEntered(std::optional<QPointF> location) override;
    void cellMouseExited() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<RoundRectButtonCell> mCell;
};
