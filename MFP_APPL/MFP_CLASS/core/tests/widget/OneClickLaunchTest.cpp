// Starts the built program with a one-click start option on the virtual
// scanner: it opens that button's settings window, where the user scans.

#include "ProgramProcess.h"
#include "TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

class OneClickLaunchTest : public TempHome { };

TEST_F(OneClickLaunchTest, SaveOptionOpensTheSaveSettings)
{
    QProcess program;
    program.setProcessEnvironment(programEnvironment(QStringLiteral("tessaro.settings.oneclick.info=true")));
    program.start(programPath(), {QStringLiteral("-o=MainOneClickSave")});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray log;
    const bool opened = waitForLog(program, &log, "settings window opened for button 31");
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kProgramWaitMs));
    EXPECT_TRUE(opened) << log.constData();
    EXPECT_FALSE(log.contains("page saved:")) << "nothing scans before the user says so";
}

} // namespace
