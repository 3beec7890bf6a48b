#include "mfpPopUpButton.h"

mfpPopUpButton::mfpPopUpButton(QWidget* parent) : QComboBox(parent) { }

void mfpPopUpButton::addItemWithTag(const QString& title, std::int32_t tag)
{
    addItem(title, tag);
}

std::int32_t mfpPopUpButton::tagOfSelectedItem() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}
