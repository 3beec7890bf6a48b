#include "BrowserWindow.h"

#include "CoreAccess.h"
#include "MFPPDFEditWindow.h"
#include "MFPNameChangeField.h"
#include "NotificationCenter.h"
#include "mfpPicViewManage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

std::function<bool()>& applicationActiveCheck()
{
    static std::function<bool()> check;
    return check;
}

bool applicationIsActive()
{
    if (applicationActiveCheck())
        return applicationActiveCheck()();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool isPress(int type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// The pointer, key, wheel and tablet events a blocked window drops.
bool isInputEvent(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

BrowserWindow::BrowserWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BrowserWindow"));
    setMouseTracking(true);
    qApp->installEventFilter(this);
}

BrowserWindow::~BrowserWindow()
{
    qApp->removeEventFilter(this);
}

void BrowserWindow::setApplicationActiveCheckForTest(std::function<bool()> check)
{
    applicationActiveCheck() = std::move(check);
}

BrowserWindow::Verdict BrowserWindow::verdict(int type, Qt::MouseButton button) const
{
    // While the page editor is up, the browser takes no input of its own.
    if (MFPPDFEditWindow::isEditorVisible() && isInputEvent(type))
        return Verdict::Drop;
    if (!mAcceptsLeftMouseEvent) {
        if (!applicationIsActive() && isPress(type) && button == Qt::LeftButton)
            return Verdict::Activate; // activates the application and hits nothing
        if (isInputEvent(type))
            return Verdict::Drop;
    }
    if ((type == QEvent::Enter || type == QEvent::Leave) && !isActiveWindow())
        return Verdict::Drop;
    return Verdict::Pass;
}

bool BrowserWindow::endsNameChange(QEvent* event)
{
    const int type = event->type();
    Qt::MouseButton button = Qt::NoButton;
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
        button = mouse->button();
    if (!mIsNameChangeMode
        || !((isPress(type) && (button == Qt::LeftButton || button == Qt::RightButton)) || type == QEvent::Wheel))
        return false;
    // The window and then the widget under the pointer see the same press:
    // it is told once.
    auto* input = static_cast<QInputEvent*>(event);
    if (input->timestamp() != 0 && input->timestamp() == mLastToldTimestamp)
        return false;
    mLastToldTimestamp = input->timestamp();
    const int kind = type == QEvent::Wheel ? kMFPScrollWheel
        : button == Qt::LeftButton         ? kMFPLeftMouseDown
                                           : kMFPRightMouseDown;
    QPointF global;
    if (auto* pointer = dynamic_cast<QSinglePointEvent*>(event))
        global = pointer->globalPosition();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kMFPMouseDownNotification), event,
        {{QString::fromLatin1(kMFPMouseDownEventTypeKey), kind},
            {QString::fromLatin1(kMFPMouseDownGlobalPositionKey), global}});
    // The observers end the rename; the click that ended it hits nothing.
    return !mIsNameChangeMode;
}

bool BrowserWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window gets a press before the widget under the pointer takes the
    // focus, which would end an edit in place by itself and let the click on.
    if (watched && watched == windowHandle())
        return endsNameChange(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    const int type = event->type();
    Qt::MouseButton button = Qt::NoButton;
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
        button = mouse->button();
    if (endsNameChange(event))
        return true;
    switch (verdict(type, button)) {
    case Verdict::Pass:
        return false;
    case Verdict::Activate:
        activateWindow();
        return true;
    case Verdict::Drop:
        return true;
    }
    return false;
}

void BrowserWindow::setCloseButtonEnabled(bool enabled)
{
    mCloseButtonEnabled = enabled;
    // Set on the native window: the widget's own setter would create a shown
    // window anew. On X11 the window manager learns that the window cannot be
    // closed now and draws its button as it likes; Wayland has no such
    // request, so the refusal in windowShouldClose is what holds everywhere.
    const Qt::WindowFlags flags = enabled ? windowFlags() | Qt::WindowCloseButtonHint
                                          : windowFlags() & ~Qt::WindowCloseButtonHint;
    overrideWindowFlags(flags);
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

bool BrowserWindow::windowShouldClose()
{
    if (!mAcceptsLeftMouseEvent || !mCloseButtonEnabled)
        return false;
    mIsUserClose = true;
    if (CoreAccess::current().mainMenuShown())
        return true;
    // The last window closes when the source panels let the application quit.
    mfpPicViewManage* panels = mfpPicViewManage::registered();
    return !panels || panels->mQuitEnd();
}

void BrowserWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous() && !windowShouldClose()) {
        event->ignore();
        return;
    }
    if (isVisible() && mWillClose)
        mWillClose();
    event->accept();
}
