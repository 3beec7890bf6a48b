#include "mfpStaticTextButton.h"

#include <QPainter>

mfpStaticTextButton::mfpStaticTextButton(QWidget* parent) : QAbstractButton(parent) { }

void mfpStaticTextButton::mSetEnabledLL(bool enabled)
{
    setEnabled(enabled);
    update();
}

void mfpStaticTextButton::mSetButtonTogglePushed(bool pushed)
{
    mTogglePushed = pushed;
    update();
}

void mfpStaticTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(rect(), palette().color(group, mTogglePushed ? QPalette::Dark : QPalette::Button));
    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
