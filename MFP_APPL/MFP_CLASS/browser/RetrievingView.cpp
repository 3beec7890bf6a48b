/*
 * Covers a tree with a centred text by filtering the events of the widget beneath. Resizing that
 * widget refits the cover, and paint events of its viewport are swallowed while the cover is
 * shown. Showing and hiding both ask the viewport for a repaint, so the rows vanish and return
 * with the cover.
 */
#include "RetrievingView.h"

#include "LocalizedString.h"

#include <QAbstractScrollArea>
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
    if (auto* area = qobject_cast<QAbstractScrollArea*>(covered)) {
        mRows = area->viewport();
        mRows->installEventFilter(this);
    }
}

void RetrievingView::showOver()
{
    fit();
    show();
    raise();
    if (mRows)
        mRows->update();
}

bool RetrievingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fit();
    // The rows stay undrawn while covered: the band an inset leaves shows
    // only the tree's background, never the edge of a row's icon or text.
    if (watched == mRows && event->type() == QEvent::Paint && !isHidden())
        return true;
    return QLabel::eventFilter(watched, event);
}

void RetrievingView::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    if (mRows)
        mRows->update();
}

// In the parent's own coordinates: an inset of 2 in a 200 by 300 parent gives 196 by 296 at (2,
// 2).
void RetrievingView::fit()
{
    setGeometry(parentWidget()->rect().adjusted(mInset, mInset, -mInset, -mInset));
}
