// The window's entry point, as the application resolves it after loading
// this library.

#include "MendpixAPI.h"
#include "MendpixWindow.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

namespace {

// Without a remembered frame the window manager would put the window in the
// first free corner, over the browser's top-left: it opens centred over the
// window the user works in, on that window's screen.
void placeOverActiveWindow(QWidget& window)
{
    const QWidget* over = QApplication::activeWindow();
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window.size().boundedTo(area.size()));
    frame.moveCenter(over ? over->frameGeometry().center() : area.center());
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    window.setGeometry(frame);
}

} // namespace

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
        if (!frame.isValid())
            placeOverActiveWindow(*window);
        window->show();
        window->raise();
        window->activateWindow();
        return kMXResultOK;
    } catch (...) {
        // No exception may cross the library's C entry: the caller gets the failure result.
        return kMXResultFailed;
    }
}
