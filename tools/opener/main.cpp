// TSROpener: opens the application its Setting.plist names, then quits.

#include "Bundle.h"
#include "TSROpenerAppDelegate.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TSROpenerAppDelegate delegate(Bundle::mainBundle());
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    application.exec();
    return 0;
}
