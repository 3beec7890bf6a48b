// TSROpener: opens the application its Setting.plist names, then quits.

#include "Bundle.h"
#include "TSROpenerAppDelegate.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TSROpenerAppDelegate delegate(Bundle::mainBundle());
    bool started = false;
    QTimer::singleShot(0, &delegate, [&delegate, &started] { started = delegate.applicationDidFinishLaunching(); });
    application.exec();
    // Whoever started the opener learns that nothing was opened.
    return started ? 0 : 1;
}
