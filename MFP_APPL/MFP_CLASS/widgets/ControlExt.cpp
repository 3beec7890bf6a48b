#include "ControlExt.h"

#include <QWidget>

namespace ControlExt {

bool isActive(const QWidget* control)
{
    // A control outside any window is a top-level widget of its own.
    if (!control || !control->parentWidget())
        return true;
    return control->isActiveWindow();
}

} // namespace ControlExt
