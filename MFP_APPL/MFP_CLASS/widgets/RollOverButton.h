#pragma once

// The base of every button that reacts to the pointer passing over it. The
// pointer's entering and leaving the visible part of the button reach the
// subclass's cell only while the button is active (ControlExt); hiding the
// button ends the hover. A change of the window's key state redraws it.
//
// `state` and `setState` are the button's on/off state; a subclass that acts
// on switching (AnimButton) replaces setState. Main thread only.

#include <QAbstractButton>
#include <QPointF>

#include <optional>

class RollOverButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RollOverButton(QWidget* parent = nullptr);

    bool isActive() const;

    // The pointer entered the button; `location` is the pointer's global
    // position of the event, none for a call without an event. Ignored while
    // the button is inactive.
    void mouseEntered(std::optional<QPointF> location = std::nullopt);
    void mouseExited();

    bool state() const { return isChecked(); }
    virtual void setState(bool on);

protected:
    // The cell's part of entering and leaving.
    virtual void cellMouseEntered(std::optional<QPointF> location);
    virtual void cellMouseExited();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
};
