/*
 * Turns numeric cursor types into Qt cursors and sets them for the whole application or for one
 * scroll view. cursorName checks the type, cursor loads the picture, and both setCursor overloads
 * skip the work when the type is the one they set last.
 */
#include "MFPCursorManager.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QPixmap>

#include <array>

MFPCursorManager& MFPCursorManager::sharedManager()
{
    static MFPCursorManager manager;
    return manager;
}

QString MFPCursorManager::cursorName(std::int32_t type)
{
    static const std::array<const char*, 9> names { "cross", "cross_leftright", "cross_updown", "cross_upleft",
        "cross_upright", "decrease", "grove1", "grove2", "textcon" };
    // Types count from 1: 9 gives names[8], "textcon", while 0 and 10 give an empty name.
    if (type < 1 || type > std::int32_t(names.size()))
        return {};
    return QString::fromLatin1(names[std::size_t(type - 1)]);
}

QCursor MFPCursorManager::cursor(std::int32_t type)
{
    const QString name = cursorName(type);
    if (name.isEmpty())
        return QCursor(Qt::ArrowCursor);
    const QPixmap picture(QStringLiteral(":/images/cursors/%1.png").arg(name));
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, 4, 4);
}

void MFPCursorManager::setCursor(std::int32_t type)
{
    if (type == _currentCursorType)
        return;
    // Qt stacks override cursors, so the earlier one is popped first and at most one of this
    // manager's stays on the stack.
    if (_overriding)
        QGuiApplication::restoreOverrideCursor();
    _overriding = false;
    if (!cursorName(type).isEmpty()) {
        QGuiApplication::setOverrideCursor(cursor(type));
        _overriding = true;
    }
    _currentCursorType = type;
}

void MFPCursorManager::setCursor(std::int32_t type, QAbstractScrollArea& view)
{
    if (type == _currentCursorTypeInView)
        return;
    view.viewport()->setCursor(cursor(type));
    _currentCursorTypeInView = type;
}
