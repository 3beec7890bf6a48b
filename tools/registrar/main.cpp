// TSRLauncherRegistrar: records the installed Tessaro.app in the launcher's
// path list and ends with status 0, as installers expect.

#include "LauncherRegistration.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    CreateBrevantPlist();
    return 0;
}
