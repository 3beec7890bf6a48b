#pragma once

// The input a window refuses while it is busy (clicks blocked): mouse
// buttons, pointer moves and drags, entering and leaving, keys, the shortcut
// check before a key (or a menu shortcut would still fire) and the context
// menu. One list for every window that blocks its input.

#include <QEvent>

inline bool isRefusedWhileBusy(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
