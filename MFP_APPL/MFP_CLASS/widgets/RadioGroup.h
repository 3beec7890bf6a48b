#pragma once

// Keeps one of a set of buttons on: selecting a button switches it on and
// every other grouped button off, calling only those whose state changes.
// The buttons are not owned. Main thread only.

#include "RollOverButton.h"

#include <QList>
#include <QPointer>

class RadioGroup {
public:
    void addButton(RollOverButton* button);
    // `button` need not be grouped: it is recorded as selected all the same.
    void select(RollOverButton* button);
    RollOverButton* selectedButton() const { return _selectedButton; }

private:
    QList<QPointer<RollOverButton>> _buttons;
    QPointer<RollOverButton> _selectedButton;
};
