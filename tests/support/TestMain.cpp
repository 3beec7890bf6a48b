// Main of every test program: Qt on the offscreen platform, and a private
// HOME and XDG folders for the whole process, so no test can read or write
// the real home even before its fixture runs.

#include "Bundle.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("OMP_THREAD_LIMIT", "1", 0);
    QTemporaryDir processHome(QDir::tempPath() + QStringLiteral("/tessaro-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(processHome.path());
    ::setenv("HOME", home.constData(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::unsetenv(variable);

    QApplication app(argc, argv);
    Bundle::setMainBundlePathForTest(QStringLiteral(TESSARO_BUNDLE_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
