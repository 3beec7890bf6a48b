// The desktop helpers (xdg-open, xdg-email) start even when nothing can take
// the job and tell so only in their exit status: the launcher reads it and
// reports how each one ended, once. The helpers here are small scripts on a
// PATH of the test's own.

#include "ProcessLauncher.h"
#include "TempHome.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <optional>

namespace {

struct HelperCase {
    const char* name;
    const char* script;   // nullptr: no xdg-open on the PATH at all
    bool starts;
    HelperEnd end;
};

class DesktopHelper : public TempHome, public ::testing::WithParamInterface<HelperCase> {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ProcessLauncher::setSharedForTest(std::make_unique<DetachedProcessLauncher>());
        setEnv("PATH", path(QStringLiteral("bin")));
        if (GetParam().script) {
            const QString helper = path(QStringLiteral("bin/xdg-open"));
            writeTestFile(helper, QByteArray("#!/bin/sh\n") + GetParam().script + "\n");
            QFile::setPermissions(helper, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
};

TEST_P(DesktopHelper, ReportsHowTheHelperEndedOnce)
{
    int calls = 0;
    std::optional<HelperEnd> ended;
    QEventLoop loop;
    const bool started = Workspace::openURL(QUrl::fromLocalFile(home()), [&](HelperEnd end) {
        ++calls;
        ended = end;
        loop.quit();
    });
    EXPECT_EQ(started, GetParam().starts);
    if (!ended) {
        // Only a guard against a helper that never ends; no result depends on time.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(ended.has_value()) << "the helper's end was never reported";
    EXPECT_EQ(*ended, GetParam().end);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Workspace, DesktopHelper,
    ::testing::Values(HelperCase {"aProgramTookTheJob", "exit 0", true, HelperEnd::HandedOn},
                      HelperCase {"noProgramForTheJob", "echo 'no method available' >&2; exit 3", true,
                                  HelperEnd::NoProgram},
                      HelperCase {"theProgramFailed", "exit 4", true, HelperEnd::Failed},
                      HelperCase {"theHelperCrashed", "kill -SEGV $$", true, HelperEnd::Failed},
                      HelperCase {"noHelperInstalled", nullptr, false, HelperEnd::NoProgram}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
