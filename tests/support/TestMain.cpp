// Main of every test program: Qt on the offscreen platform, a private HOME
// and XDG folders for the whole process, so no test can read or write the
// real home even before its fixture runs, and a session bus of its own.
// Every widget the tests build is watched for text keys shown raw. CTest runs
// a program's cases in one process, so a case that hangs ends the process
// here, with its name, instead of holding up the rest.

#include "Bundle.h"
#include "TestPaths.h"
#include "PrivateSessionBus.h"
#include "ShownKeyWatch.h"
#include "Teardown.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

bool listsTests(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

// TESSARO_TEST_CASE_TIMEOUT seconds, 300 unless set; 0 turns the limit off.
unsigned caseTimeoutSeconds()
{
    const char* value = ::getenv("TESSARO_TEST_CASE_TIMEOUT");
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 300;
}

// Written by the listener before the alarm is armed, read by the handler.
char overrunMessage[512];
size_t overrunLength = 0;

extern "C" void reportOverrun(int)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, overrunMessage, overrunLength);
    std::signal(SIGALRM, SIG_DFL);
    ::raise(SIGALRM);
}

class CaseTimeout : public ::testing::EmptyTestEventListener {
public:
    explicit CaseTimeout(unsigned seconds)
        : mSeconds(seconds)
    {
        std::signal(SIGALRM, reportOverrun);
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const int length = std::snprintf(overrunMessage, sizeof overrunMessage,
                                         "\n%s.%s ran longer than %u s: the program ends here\n",
                                         test.test_suite_name(), test.name(), mSeconds);
        overrunLength = length < 0 ? 0 : std::min(sizeof overrunMessage - 1, static_cast<size_t>(length));
        std::fflush(stdout);
        ::alarm(mSeconds);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }

private:
    unsigned mSeconds;
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("OMP_THREAD_LIMIT", "1", 0);
    QTemporaryDir processHome(QDir::tempPath() + QStringLiteral("/tessaro-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(processHome.path());
    ::setenv("HOME", home.constData(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::unsetenv(variable);
    // Listing the tests (CTest's discovery at build time) needs no bus. A
    // test program that a test starts as its other side (a second process of
    // the same case) stays on the bus of the test that started it.
    std::unique_ptr<PrivateSessionBus> bus;
    if (!listsTests(argc, argv) && !PrivateSessionBus::inheritedFromTest()) {
        bus = std::make_unique<PrivateSessionBus>(processHome.path());
        if (!bus->isRunning())
            std::fprintf(stderr, "no private session bus: %s\n", qPrintable(bus->error()));
    }

    QApplication app(argc, argv);
    Bundle::setMainBundlePathForTest(tessaroBundlePath(""));
    ShownKeyWatch keyWatch;
    app.installEventFilter(&keyWatch);
    ::testing::InitGoogleTest(&argc, argv);
    if (const unsigned seconds = caseTimeoutSeconds(); seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeout(seconds));
    const int status = RUN_ALL_TESTS();
    // What the cases left in shared slots goes while the application object
    // still runs, as in the program: left to the end of the process, a
    // window would be destroyed after it.
    Teardown::run();
    return status;
}
