#include "mfpPopUpButton.h"

#include <QEvent>

mfpPopUpButton::mfpPopUpButton(QWidget* parent) : QComboBox(parent)
{
    // The panels fill and refill their pop-ups after the tool row is shown:
    // the width follows the items, measured with the font they are shown in,
    // instead of staying at the empty pop-up's first width.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void mfpPopUpButton::addItemWithTitle(const QString& title, std::int32_t tag)
{
    addItem(title, tag);
}

bool mfpPopUpButton::selectItemWithTag(std::int32_t tag)
{
    const int index = findData(tag);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

std::int32_t mfpPopUpButton::tagOfSelectedItem() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void mfpPopUpButton::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        mHideShow.parentChanged();
}
