#include "mfpPopUpButton.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>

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

int mfpPopUpButton::listWidthForItems() const
{
    QAbstractItemView* list = view();
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    // Room for the scroll bar the list shows when it is longer than the screen allows.
    if (count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    return width;
}

void mfpPopUpButton::showPopup()
{
    view()->setMinimumWidth(listWidthForItems());
    QComboBox::showPopup();
}
