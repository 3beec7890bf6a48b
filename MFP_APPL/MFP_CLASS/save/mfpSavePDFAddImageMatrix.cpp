/*
 * Refuses every drop on this matrix while swapping the mouse cursor for the forbidden one:
 * entering saves the present cursor, and leaving or a drop puts it back and empties the saved
 * value.
 */
#include "mfpSavePDFAddImageMatrix.h"

#include "ImageNamed.h"

#include <QDragEnterEvent>
#include <QPixmap>

mfpSavePDFAddImageMatrix::mfpSavePDFAddImageMatrix(QWidget* parent)
    : ThumbnailMatrix(parent)
{
    setAcceptDrops(true);
    const QImage image = imageNamed(QStringLiteral("ForbiddenCursor"));
    if (!image.isNull())
        _forbiddenCursor = QCursor(QPixmap::fromImage(image), 4, 3);
}

void mfpSavePDFAddImageMatrix::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken only to hear when the drag leaves again; no drop is possible.
    if (_forbiddenCursor) {
        _currentCursor = cursor();
        setCursor(*_forbiddenCursor);
    }
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void mfpSavePDFAddImageMatrix::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void mfpSavePDFAddImageMatrix::dragLeaveEvent(QDragLeaveEvent*)
{
    // Empty when no forbidden cursor was loaded, since entering then saved nothing; the matrix's
    // cursor is left as it is.
    if (_currentCursor)
        setCursor(*_currentCursor);
    _currentCursor.reset();
}

void mfpSavePDFAddImageMatrix::dropEvent(QDropEvent* event)
{
    event->ignore();
    if (_currentCursor)
        setCursor(*_currentCursor);
    _currentCursor.reset();
}
