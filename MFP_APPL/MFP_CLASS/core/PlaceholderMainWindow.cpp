#include "PlaceholderMainWindow.h"

#include "MFPPCInfoManager.h"
#include "mfpUtil.h"

#include "LocalizedString.h"

void PlaceholderMainWindow::applicationDidFinishLaunching()
{
    window.setWindowTitle(LocalizedString(QStringLiteral("Tessaro")));
    window.show();
}

void PlaceholderMainWindow::applicationWillTerminate()
{
    MFPPCInfoManager::endPCInfoProcess();
    mfp_Util_OverwritePID_INFO(0);
}
