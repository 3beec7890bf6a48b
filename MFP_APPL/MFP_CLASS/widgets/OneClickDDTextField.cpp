/*
 * Turns a line edit into a drop target for one application. The drag handlers share _bDragging:
 * dragEnterEvent sets it once takesDrop agrees, dragMoveEvent answers from it without reading the
 * data again, paintEvent draws the highlight from it, and a leave or drop clears it. takesDrop
 * joins the conditions (a location, not busy, one application); acceptableObject does the lookup
 * on the paths that fileListInDraggingInfo extracts.
 */
#include "OneClickDDTextField.h"

#include "DesktopEntry.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>

OneClickDDTextField::OneClickDDTextField(QWidget* parent)
    : QLineEdit(parent)
{
    initDraggingFromURL(nullptr);
}

void OneClickDDTextField::initDraggingFromURL(QUrl* location)
{
    setAcceptDrops(true);
    // A null location leaves an earlier one in place; from the constructor it just turns drops on,
    // and takesDrop still refuses them.
    if (location)
        mCFURL = location;
}

QStringList OneClickDDTextField::fileListInDraggingInfo(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    // A remote URL becomes an empty string instead of being skipped, so the count stays true: one
    // local file plus one web link gives two entries and is refused.
    for (const QUrl& url : data->urls())
        paths.append(url.isLocalFile() ? url.toLocalFile() : QString());
    return paths;
}

std::optional<QString> OneClickDDTextField::acceptableObject(const QMimeData* data)
{
    const QStringList paths = fileListInDraggingInfo(data);
    if (paths.size() != 1 || paths.front().isEmpty())
        return std::nullopt;
    const auto application = DesktopEntry::applicationForPath(paths.front());
    if (!application)
        return std::nullopt;
    return application->entryPath;
}

void OneClickDDTextField::setInDragging(bool dragging)
{
    _bDragging = dragging;
    update();
}

bool OneClickDDTextField::takesDrop(const QMimeData* data) const
{
    // Without a place to put the application the drop would be lost.
    return mCFURL && !(mBusy && mBusy()) && acceptableObject(data);
}

void OneClickDDTextField::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takesDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    setInDragging(true);
    // accept() keeps the link action set here, where acceptProposedAction() would put the source's
    // proposal back.
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void OneClickDDTextField::dragMoveEvent(QDragMoveEvent* event)
{
    // The line edit's own handling would take any text.
    if (_bDragging)
        event->accept();
    else
        event->ignore();
}

void OneClickDDTextField::dragLeaveEvent(QDragLeaveEvent* event)
{
    setInDragging(false);
    event->accept();
}

void OneClickDDTextField::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to end here, even if the drop is
    // then refused.
    setInDragging(false);
    // Checked again: the job or the files may have changed since the drag came in.
    const auto entry = takesDrop(event->mimeData()) ? acceptableObject(event->mimeData()) : std::nullopt;
    if (!entry) {
        event->ignore();
        return;
    }
    *mCFURL = QUrl::fromLocalFile(*entry);
    const QString name = DesktopEntry::displayName(*entry);
    setText(name.isEmpty() ? QFileInfo(*entry).fileName() : name);
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void OneClickDDTextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!_bDragging)
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The 2-wide pen is centred on its line, so an inset of 1 keeps the whole stroke inside the
    // widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}
