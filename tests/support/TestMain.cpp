// Main of every test program: Qt on the offscreen platform, a private HOME
// and XDG folders for the whole process, so no test can read or write the
// real home even before its fixture runs, and a session bus of its own.
// Every widget the tests build is watched for text keys shown raw.

#include "Bundle.h"
#include "TestPaths.h"
#include "PrivateSessionBus.h"
#include "ShownKeyWatch.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool listsTests(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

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
    Bundle::setMainBundlePathForTest(QStringLiteral(TESSARO_BUNDLE_DIR));
    ShownKeyWatch keyWatch;
    app.installEventFilter(&keyWatch);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
