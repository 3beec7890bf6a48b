/*
 * Runs the full and the simplified main-menu window, with gMFPGlobal.simpleMode telling which one
 * is current. Each window records itself when made and filters the application's events, holding
 * back input to its own widgets while it is busy or the PDF edit window shows. A close by the user
 * is put to the core controller unless a browser window is open.
 */
#include "MFPMainWindow.h"

#include "BusyInput.h"
#include "MFPPDFEditWindow.h"
#include "BrowserController.h"
#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "mfpAppDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Guarded pointers turn null when their window is destroyed, so the accessors do not return a
// dangling one.
QPointer<MFPMainWindow> gFullWindow;
QPointer<MFPMainWindow> gSimplifiedWindow;
std::function<bool()> gApplicationActiveCheck;

bool applicationActive()
{
    if (gApplicationActiveCheck)
        return gApplicationActiveCheck();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool isEnterOrLeave(QEvent::Type type)
{
    return type == QEvent::Enter || type == QEvent::Leave || type == QEvent::HoverEnter
        || type == QEvent::HoverLeave;
}

bool pdfEditWindowVisible()
{
    return MFPPDFEditWindow::isEditorVisible();
}

} // namespace

MFPMainWindow::MFPMainWindow(Kind kind) : mKind(kind)
{
    (kind == Kind::Full ? gFullWindow : gSimplifiedWindow) = this;
    qApp->installEventFilter(this);
}

MFPMainWindow::~MFPMainWindow()
{
    qApp->removeEventFilter(this);
}

MFPMainWindow* MFPMainWindow::currentMainWindow()
{
    return gMFPGlobal.simpleMode ? gSimplifiedWindow.data() : gFullWindow.data();
}

QWidget* MFPMainWindow::currentActiveWindow()
{
    QWidget* browser = BrowserController::sharedBrowserController().window();
    // A visible browser wins even when it is not the active window.
    if (browser && (browser->isActiveWindow() || browser->isVisible()))
        return browser;
    return currentMainWindow();
}

void MFPMainWindow::setApplicationActiveCheckForTest(std::function<bool()> check)
{
    gApplicationActiveCheck = std::move(check);
}

MFPMainWindow* MFPMainWindow::fullWindow()
{
    return gFullWindow;
}

MFPMainWindow* MFPMainWindow::simplifiedWindow()
{
    return gSimplifiedWindow;
}

void MFPMainWindow::changeMode()
{
    MFPMainWindow* other = mKind == Kind::Simplified ? gFullWindow.data() : gSimplifiedWindow.data();
    // Tested before anything is hidden; otherwise a missing partner would leave the user with no
    // main menu.
    if (!other) {
        qCInfo(lcCore) << "the simplified launcher window does not exist yet: the main menu stays";
        return;
    }
    hide();
    // The flag has to change with the windows, because currentMainWindow() picks by it: leaving
    // the simplified window sets it to false, which makes the full window current.
    if (mKind == Kind::Simplified) {
        _mode = 0;
        gMFPGlobal.simpleMode = false;
    } else {
        _mode = 1;
        gMFPGlobal.simpleMode = true;
    }
    other->show();
    other->raise();
    other->activateWindow();
}

bool MFPMainWindow::passesEvent(QEvent::Type type) const
{
    if (!_acceptsLeftMouseEvent || pdfEditWindowVisible()) {
        if (isRefusedWhileBusy(type))
            return false;
    }
    // Keys are turned down even when the window is not busy.
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return false;
    if (isEnterOrLeave(type))
        return isActiveWindow();
    return true;
}

bool MFPMainWindow::belongsToThisWindow(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // window() stops at the nearest window, so a dialog parented to this one is a window of its
    // own and is not held back.
    return widget && widget->window() == this;
}

bool MFPMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees the events of other windows too. Only input
    // kinds that a busy window refuses, aimed at this window, get past here.
    if (!isRefusedWhileBusy(type) || !belongsToThisWindow(watched))
        return false;
    const bool blocked = !_acceptsLeftMouseEvent || pdfEditWindowVisible();
    // Without this case a blocked click from another application would be swallowed with no effect
    // at all.
    if (blocked && type == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && !applicationActive()) {
        // The click only brings the application forward.
        activateWindow();
        return true;
    }
    // True from an event filter stops the event, hence the negation.
    return !passesEvent(type);
}

bool MFPMainWindow::windowShouldClose()
{
    mIsUserClose = true;
    // With the browser open the application goes on; closing the last
    // window ends it, so the core decides then.
    QWidget* browser = BrowserController::sharedBrowserController().window();
    // A minimized browser still counts as open.
    if (browser && (browser->isVisible() || browser->isMinimized()))
        return true;
    mfpAppDelegate* core = mfpAppDelegate::sharedDelegate();
    return !core || core->mApplCanQuit();
}

// An event that is not spontaneous comes from close() in code; the test then stops early, so
// windowShouldClose() does not run and mIsUserClose is not set.
void MFPMainWindow::closeEvent(QCloseEvent* event)
{
    // The close box asks; the application's own code closes at once.
    if (event->spontaneous() && !windowShouldClose())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

void MFPMainWindow::changeEvent(QEvent* event)
{
    // The window follows the pointer only while it is the active one.
    if (event->type() == QEvent::ActivationChange)
        setMouseTracking(isActiveWindow());
    QMainWindow::changeEvent(event);
}
