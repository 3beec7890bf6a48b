/*
 * Swaps the arrow's images when a disclosure notification comes from the box the button sits in.
 * Construction, showing and a change of parent all run viewDidMoveToWindow, which adds or removes
 * the one observer to match whether there is a parent. The sender is compared with the current
 * parent on delivery, so a move from one box to another needs no new registration.
 */
#include "MFPArrowButton.h"

#include "ImageNamed.h"
#include "NotificationCenter.h"
#include "WidgetNotifications.h"

#include <QEvent>

MFPArrowButton::MFPArrowButton(QWidget* parent)
    : ImageCustomButton(QString(), parent)
{
    // The name endings do not match the roles: the _Pushed image is the open look, and the
    // _Hilited one is shown while the button is pressed.
    _toggledImage = optionalImageNamed(QStringLiteral("SearchTypeOpen_Pushed"));
    _normalImage = optionalImageNamed(QStringLiteral("SearchTypeOpen"));
    _hilitedImage = _normalImage;
    _pushedImage = optionalImageNamed(QStringLiteral("SearchTypeOpen_Hilited"));
    cell().setNormalBgImage(_normalImage);
    cell().setPushedBgImage(_pushedImage);
    cell().setHilitedBgImage(_normalImage);
    cell().setDimmedBgImage(_normalImage);
    cell().setBackColor(QColor(Qt::white));
    viewDidMoveToWindow();
}

MFPArrowButton::~MFPArrowButton()
{
    // The observer's callback captures this, so it must be gone before the button is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MFPArrowButton::setToggledWithImage(bool toggled)
{
    if (toggled == _toggled)
        return;
    _toggled = toggled;
    const QImage& image = toggled ? _toggledImage : _normalImage;
    // The pushed image is left alone, so a press looks the same whether the box is open or closed.
    cell().setNormalBgImage(image);
    cell().setDimmedBgImage(image);
    cell().setHilitedBgImage(image);
    update();
}

void MFPArrowButton::notifiedFromDiscView(const Notification& notification)
{
    const QWidget* box = parentWidget();
    // Plain addresses are compared, so the poster has to pass its QWidget address as the object.
    if (!box || notification.object != static_cast<const void*>(box))
        return;
    setToggledWithImage(notification.userInfo.value(QLatin1String(kDisclosureOpenKey)).toInt() != 0);
}

void MFPArrowButton::showEvent(QShowEvent* event)
{
    ImageCustomButton::showEvent(event);
    viewDidMoveToWindow();
}

void MFPArrowButton::changeEvent(QEvent* event)
{
    ImageCustomButton::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        viewDidMoveToWindow();
}

void MFPArrowButton::viewDidMoveToWindow()
{
    // In a window: a superview to sit in. Out of any: no box to follow.
    const bool inWindow = parentWidget() != nullptr;
    if (inWindow && !_registered) {
        NotificationCenter::defaultCenter().addObserver(this, QLatin1String(kMFPDisclosureViewOpenCloseNotification),
            nullptr, [this](const Notification& notification) { notifiedFromDiscView(notification); });
        // The flag keeps repeated show events from adding a second observer.
        _registered = true;
    } else if (!inWindow && _registered) {
        NotificationCenter::defaultCenter().removeObserver(this);
        _registered = false;
    }
}

bool MFPAutoPhotoCorrect::autoPhotoCorectAtPath(const QString&, bool)
{
    return false;
}
