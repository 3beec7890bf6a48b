// SANE's own command-line front end finds the virtual scanner through the
// project's SANE folder, as the README's run command sets it up.

#include "SanitizerRuntime.h"
#include "VirtualScanner.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Runs scanimage twice as a child process, first to list the devices and then to scan a batch from
// the duplex feeder, and judges both by their output and the files left behind.
TEST_F(VirtualScannerTest, ScanimageListsTheDeviceAndEmptiesTheDuplexFeeder)
{
    const QString scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (scanimage.isEmpty())
        GTEST_SKIP() << "sane-utils is not installed";
    const QString out = root() + QStringLiteral("/batch");
    QDir().mkpath(out);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // When a sanitizer runtime is reported, it is preloaded because scanimage itself is not built
    // with it, yet loads a backend that may need it.
    if (const QString runtime = sanitizerRuntimeForPreload(); !runtime.isEmpty())
        environment.insert(QStringLiteral("LD_PRELOAD"), runtime);
    QProcess list;
    list.setProcessEnvironment(environment);
    list.start(scanimage, {QStringLiteral("-L")});
    ASSERT_TRUE(list.waitForFinished(60'000));
    EXPECT_TRUE(list.readAllStandardOutput().contains("`tessaro:mfp-a4'"));

    QProcess batch;
    batch.setProcessEnvironment(environment);
    // The batch pattern is a relative name, so the pages land in this folder.
    batch.setWorkingDirectory(out);
    batch.start(scanimage, {QStringLiteral("-d"), QStringLiteral("tessaro:mfp-a4"), QStringLiteral("--source"),
                            QStringLiteral("ADF Duplex"), QStringLiteral("--resolution"), QStringLiteral("75"),
                            QStringLiteral("--batch=page%d.pnm")});
    ASSERT_TRUE(batch.waitForFinished(60'000));
    // No page count is given, so the batch runs until the feeder is empty.
    EXPECT_TRUE(batch.readAllStandardError().contains("Batch terminated, 6 pages scanned"));
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("page*.pnm")}, QDir::Files).size(), 6);
}

} // namespace
