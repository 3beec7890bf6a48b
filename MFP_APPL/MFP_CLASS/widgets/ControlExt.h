#pragma once

// Key-window state of the kit's controls: a control is active when it has
// no window or its window is the active (key) window. Inactive controls
// draw their dimmed state and ignore the pointer. A control learns of a
// change of its window's state through QEvent::ActivationChange.

class QWidget;

namespace ControlExt {

bool isActive(const QWidget* control);

} // namespace ControlExt
