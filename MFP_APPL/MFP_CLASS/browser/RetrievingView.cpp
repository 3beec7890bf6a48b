#include "RetrievingView.h"

#include "LocalizedString.h"

#include <QEvent>

RetrievingView::RetrievingView(QWidget* covered, int inset)
    : QLabel(LocalizedString(QStringLiteral("IDS_SUBDATE_MSG_4")), covered), mInset(inset)
{
    setObjectName(QStringLiteral("RetrievingView"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    hide();
    covered->installEventFilter(this);
}

void RetrievingView::showOver()
{
    fit();
    show();
    raise();
}

bool RetrievingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fit();
    return QLabel::eventFilter(watched, event);
}

void RetrievingView::fit()
{
    setGeometry(parentWidget()->rect().adjusted(mInset, mInset, -mInset, -mInset));
}
