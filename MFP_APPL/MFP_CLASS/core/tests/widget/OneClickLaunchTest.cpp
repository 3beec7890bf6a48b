// Starts the built program with a one-click start option on the virtual
// scanner, twice, and reads what it wrote: a JPEG in today's folder of the
// automatic-save folder, then the next free name. Each run is ended once its
// file is written (the save-complete panel would wait for the user).

#include "ProgramProcess.h"
#include "TempHome.h"

#include <QDate>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class OneClickLaunchTest : public TempHome { };

TEST_F(OneClickLaunchTest, SaveOptionScansThePlatenIntoTodaysFolderWithTheNextFreeName)
{
    const QStringList expected {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0001.jpg")};
    // The program names the folder from the wall clock.
    const QDate startDay = QDate::currentDate();
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.setProcessEnvironment(programEnvironment(QStringLiteral("tessaro.scanaction.debug=true")));
        program.start(programPath(), {QStringLiteral("-o=MainOneClickSave")});
        ASSERT_TRUE(program.waitForStarted());
        QByteArray log;
        const bool saved = waitForLog(program, &log, "page saved:");
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(kProgramWaitMs));
        ASSERT_TRUE(saved) << log.constData();
    }
    if (QDate::currentDate() != startDay)
        GTEST_SKIP() << "the two runs straddled midnight and saved into two dated folders";
    const QStringList folders =
        QDir(pictures() + QStringLiteral("/Tessaro")).entryList({QStringLiteral("Save_*")}, QDir::Dirs);
    ASSERT_EQ(folders.size(), 1);
    const QDir today(pictures() + QStringLiteral("/Tessaro/") + folders.front());
    EXPECT_EQ(today.entryList(QDir::Files, QDir::Name), expected);
}

} // namespace
