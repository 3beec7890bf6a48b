/*
 * Passes one accept flag to the browser and, when there is one, to the one-click window.
 */
#include "JobWindowClicks.h"

#include "OneClickWindow.h"
#include "PicViewNeighbours.h"

void acceptLeftClicksInJobWindows(bool accept)
{
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(accept);
    if (OneClickWindow* window = OneClickWindow::currentWindow())
        window->setAcceptsLeftMouseEvent(accept);
}
