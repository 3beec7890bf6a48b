/*
 * Switches a group through setState. The choice is recorded first, so code run by setState already
 * sees it in selectedButton; selecting null switches the whole group off.
 */
#include "RadioGroup.h"

#include "RollOverButton.h"

void RadioGroup::addButton(RollOverButton* button)
{
    _buttons.append(button);
}

void RadioGroup::select(RollOverButton* button)
{
    _selectedButton = button;
    for (const QPointer<RollOverButton>& grouped : _buttons) {
        // Null once the button was deleted.
        if (!grouped)
            continue;
        if (grouped == button) {
            if (!grouped->state())
                grouped->setState(true);
        } else if (grouped->state()) {
            grouped->setState(false);
        }
    }
}
