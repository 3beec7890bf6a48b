#include "OneClickWindow.h"

#include "BusyInput.h"

#include <QApplication>
#include <QHideEvent>
#include <QMouseEvent>

namespace {
OneClickWindow* gCurrent = nullptr;
} // namespace

OneClickWindow::OneClickWindow(QWidget* parent) : QWidget(parent)
{
    gCurrent = this;
}

OneClickWindow::~OneClickWindow()
{
    if (!mAccepts && qApp)
        qApp->removeEventFilter(this);
    if (gCurrent == this)
        gCurrent = nullptr;
}

OneClickWindow* OneClickWindow::currentWindow()
{
    return gCurrent;
}

void OneClickWindow::setAcceptsLeftMouseEvent(bool accepts)
{
    if (accepts == mAccepts)
        return;
    mAccepts = accepts;
    // Events reach the controls inside, not the window: they are filtered
    // on their way through the application.
    if (accepts)
        qApp->removeEventFilter(this);
    else
        qApp->installEventFilter(this);
}

bool OneClickWindow::dropsWhileBusy(const QEvent& event)
{
    return isRefusedWhileBusy(event.type());
}

bool OneClickWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (mAccepts || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    if (!dropsWhileBusy(*event))
        return false;
    // A left click on the inactive application only brings it to the front.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && QApplication::applicationState() != Qt::ApplicationActive) {
        raise();
        activateWindow();
    }
    return true;
}

void OneClickWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit closed();
}
