/*
 * A box whose height is its state: isOpened compares it with the open height, and no separate flag
 * is kept. Arrow and title clicks both go to toggleSize, which leaves the change to the container
 * if there is one, and that calls back open or close. Each real change posts a notification.
 */
#include "WDCDiscView.h"

#include "MFPArrowButton.h"
#include "NotificationCenter.h"
#include "WDCDiscContainerView.h"
#include "WidgetNotifications.h"

#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

WDCDiscView::WDCDiscView(int openHeight, Closing closing, QWidget* parent)
    : QWidget(parent)
    , _originalHeight(openHeight)
{
    // The widget is still hidden, so Qt puts off the resize event and resizeEvent does not run
    // before the title field and content exist.
    resize(width() > 0 ? width() : 200, openHeight);
    // The button's presence is also what canClose tests, so a box without one stays open.
    if (closing == Closing::Allowed) {
        oDiscButton = new MFPArrowButton(this);
        oDiscButton->setObjectName(QStringLiteral("DiscButton"));
        oDiscButton->setGeometry(2, 3, 16, 16);
        oDiscButton->setToggledWithImage(true);
        connect(oDiscButton, &QAbstractButton::clicked, this, [this] { toggleSize(); });
    }
    oTitleField = new QLabel(this);
    oTitleField->setGeometry(20, 0, 400, kClosedHeight);
    oContent = new QWidget(this);
    oContent->setGeometry(0, kClosedHeight, width(), openHeight - kClosedHeight);
}

QString WDCDiscView::title() const
{
    return oTitleField->text();
}

void WDCDiscView::setTitle(const QString& title)
{
    oTitleField->setText(title);
}

void WDCDiscView::post(bool opened)
{
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPDisclosureViewOpenCloseNotification),
        static_cast<const QWidget*>(this), {{QLatin1String(kDisclosureOpenKey), opened ? 1 : 0}});
}

void WDCDiscView::open()
{
    if (isOpened())
        return;
    resize(width(), _originalHeight);
    QFont bold = oTitleField->font();
    bold.setBold(true);
    oTitleField->setFont(bold);
    oContent->show();
    // Posted after the resize, so observers find isOpened() true; in a container, the boxes below
    // have not moved yet.
    post(true);
}

void WDCDiscView::close()
{
    if (!canClose() || !isOpened())
        return;
    resize(width(), kClosedHeight);
    oContent->hide();
    post(false);
}

void WDCDiscView::toggleSize()
{
    const bool openNow = !isOpened();
    // Resizing directly would leave the boxes below in place, so a container must do the change.
    if (auto* container = qobject_cast<WDCDiscContainerView*>(parentWidget()))
        container->changeView(this, openNow);
    else if (openNow)
        open();
    else
        close();
}

void WDCDiscView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content keeps the open height; a closed box only hides it.
    oContent->setGeometry(0, kClosedHeight, width(), _originalHeight - kClosedHeight);
    // The title starts right of the arrow, which ends at 18; a box narrower than 20 gives the
    // title width zero instead of a negative one.
    oTitleField->setGeometry(20, 0, std::max(0, width() - 20), kClosedHeight);
}

void WDCDiscView::mousePressEvent(QMouseEvent* event)
{
    mTitlePressed = event->button() == Qt::LeftButton && event->position().y() < kClosedHeight;
    // A title press is not passed on, so this box also receives the release; other presses go to
    // the default handling.
    if (!mTitlePressed)
        QWidget::mousePressEvent(event);
}

void WDCDiscView::mouseReleaseEvent(QMouseEvent* event)
{
    // Both press and release must be in the title bar; dragging out of it before letting go
    // cancels the click.
    const bool click = mTitlePressed && event->button() == Qt::LeftButton
        && QRectF(0, 0, width(), kClosedHeight).contains(event->position());
    mTitlePressed = false;
    if (click && canClose())
        toggleSize();
    else
        QWidget::mouseReleaseEvent(event);
}
