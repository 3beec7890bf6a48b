/*
 * Puts the month grid into a popup and reports the selected day through a callback. A click on a
 * day, a click elsewhere and the loss of the active state all end in a hide, and hideEvent is the
 * one place that calls the target. The target has to be set before openWithDate, since it cannot
 * be changed while the popup shows.
 */
#include "MFPCalendarWindow.h"

#include "ImageNamed.h"
#include "MFPCalendarView.h"
#include "Timer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

MFPCalendarWindow::MFPCalendarWindow(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CalendarWindow"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    setPalette(grey);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* arrows = new QHBoxLayout;
    // Makes a button owned by this window; without its image it shows the fallback text and stays
    // usable.
    const auto arrow = [this, arrows](const char* name, const char* image, const char* fallback) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        const QImage art = optionalImageNamed(QLatin1String(image));
        if (art.isNull())
            button->setText(QLatin1String(fallback));
        else
            button->setIcon(QIcon(QPixmap::fromImage(art)));
        arrows->addWidget(button);
        return button;
    };
    QToolButton* left = arrow("LeftButton", "downArrow", "<");
    QToolButton* middle = arrow("MiddleButton", "squareArrow", "o");
    QToolButton* right = arrow("RightButton", "upArrow", ">");
    layout->addLayout(arrows);
    oCalendarView = new MFPCalendarView(this);
    layout->addWidget(oCalendarView);
    connect(left, &QToolButton::clicked, this, [this] { oCalendarView->addingMonthsToDisplayedDate(-1); });
    connect(right, &QToolButton::clicked, this, [this] { oCalendarView->addingMonthsToDisplayedDate(1); });
    connect(middle, &QToolButton::clicked, this, [this] { oCalendarView->resetDisplayedDate(); });
    // A chosen day closes the calendar a moment later, once the click is over.
    connect(oCalendarView, &MFPCalendarView::dateSelected, this,
        [this] { Timer::singleShot(100, this, [this] { closeWindow(); }); });
    // With this window as context, the connection to the application ends when the window is
    // destroyed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible())
            closeWindow();
    });
}

void MFPCalendarWindow::setTarget(std::function<void(const QDate&)> didClose)
{
    // A call while the calendar shows is ignored, so the day still goes to the target set before
    // it opened.
    if (!isVisible())
        _target = std::move(didClose);
}

void MFPCalendarWindow::openWithDate(const QDate& date, const QPoint& screenPoint)
{
    if (isVisible())
        return;
    // Set before showing, so the first paint has the right month. selectDate emits no
    // dateSelected, so opening does not start the closing timer.
    oCalendarView->selectDate(date, true);
    move(screenPoint);
    show();
    raise();
}

QDate MFPCalendarWindow::selectedCalendarDate() const
{
    return oCalendarView->selectedDate();
}

void MFPCalendarWindow::closeWindow()
{
    // The timer of a click can fire after the popup has already hidden; then there is nothing left
    // to do.
    if (isVisible())
        hide();   // the hide tells the target
}

void MFPCalendarWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A popup also hides by a click elsewhere: the day goes back either way.
    if (_target && !_closing) {
        // Keeps a hide that happens inside the callback from calling the target again.
        _closing = true;
        _target(selectedCalendarDate());
        _closing = false;
    }
}
