// The window's entry point, as the application resolves it after loading
// this library.

#include "MendpixAPI.h"
#include "MendpixWindow.h"

#include <QApplication>

extern "C" std::int32_t ImageProcessStartUp(
    void*, const std::int32_t* rectangle, const MXAPI_FUNCLIST* functions, std::int32_t)
{
    try {
        if (!functions || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return kMXResultFailed;
        std::int32_t count = 0;
        if (!functions->GetImageCount || functions->GetImageCount(&count) != kMXResultOK || count <= 0)
            return kMXResultFailed;
        const QRect frame = rectangle ? QRect(rectangle[0], rectangle[1], rectangle[2], rectangle[3]) : QRect();
        auto* window = new MendpixWindow(*functions, frame);
        window->show();
        window->raise();
        window->activateWindow();
        return kMXResultOK;
    } catch (...) {
        // No exception may cross the library's C entry: the caller gets the failure result.
        return kMXResultFailed;
    }
}
