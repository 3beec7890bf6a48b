/*
 * Runs the opener's delegate against a temporary opener folder and target application, and checks
 * whether it would start the target's script. SetUp() builds a pair of folders that works, the
 * case's spoil function then breaks one thing, and after that the delegate is created and run. A
 * recording launcher takes the place of real process starts, so a case is judged by the returned
 * bool together with the recorded launches. Events are processed at the end because the quit is
 * queued and not carried out inside the call.
 */
#include "TSROpenerAppDelegate.h"

#include "Bundle.h"
#include "PropertyList.h"
#include "RecordingProcessLauncher.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// An opener folder and a target application folder x/Tessaro.app whose
// executable is a small script; each case spoils one thing.
struct OpenerCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Runs after SetUp(), so it edits finished folders. The target argument is the full folder
    // name including .app, unlike targetStem.
    std::function<void(const QString& opener, const QString& target)> spoil;
    bool starts;
};

// A failed ASSERT_TRUE leaves only this helper; the calling lambda or SetUp() carries on, with the
// test already marked as failed.
void writeSetting(const QString& opener, const QVariantMap& root)
{
    ASSERT_TRUE(PropertyList::writeFile(opener + QStringLiteral("/share/TSROpener/Setting.plist"), root));
}

void writeInfo(const QString& app, const QVariantMap& root)
{
    QDir().mkpath(app + QStringLiteral("/share/Tessaro"));
    ASSERT_TRUE(PropertyList::writeFile(app + QStringLiteral("/share/Tessaro/Info.plist"), root));
}

// An invalid QVariant leaves CFBundleExecutable out altogether, which is how noExecutableKey
// differs from the cases with a bad value.
QVariantMap targetInfo(const QVariant& executable)
{
    QVariantMap root{{QStringLiteral("CFBundleName"), QStringLiteral("Tessaro")}};
    if (executable.isValid())
        root.insert(QStringLiteral("CFBundleExecutable"), executable);
    return root;
}

class Opener : public TempHome, public ::testing::WithParamInterface<OpenerCase> {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        opener = path(QStringLiteral("Utilities/TSROpener.app"));
        // The setting holds the name without .app, while the launch is expected at
        // x/Tessaro.app/bin/Tessaro, so adding the suffix is the delegate's part.
        targetStem = path(QStringLiteral("x/Tessaro"));
        const QString app = targetStem + QStringLiteral(".app");
        QDir().mkpath(opener + QStringLiteral("/share/TSROpener"));
        QDir().mkpath(app + QStringLiteral("/bin"));
        ASSERT_TRUE(PropertyList::writeFile(opener + QStringLiteral("/share/TSROpener/Info.plist"),
                                            QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("TSROpener")},
                                                        {QStringLiteral("CFBundleExecutable"), QStringLiteral("TSROpener")}}));
        writeSetting(opener, {{QStringLiteral("Path"), targetStem}});
        writeInfo(app, targetInfo(QStringLiteral("Tessaro")));
        writeTestFile(app + QStringLiteral("/bin/Tessaro"), "#!/bin/sh\nexit 0\n");
        ASSERT_EQ(::chmod(QFile::encodeName(app + QStringLiteral("/bin/Tessaro")).constData(), 0755), 0);
    }

    QString opener;
    QString targetStem;
};

TEST_P(Opener, StartsOnlyAPlainExecutableOfTheNamedFolderAndAlwaysQuits)
{
    // A relative "Path" would be found from the folder the opener runs in.
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root()));
    GetParam().spoil(opener, targetStem + QStringLiteral(".app"));
    // Installed before the delegate runs, so that its launch lands in the recorder's list.
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    const Bundle openerBundle(opener);
    TSROpenerAppDelegate delegate(openerBundle);
    QElapsedTimer guard;   // only guards against a hang
    guard.start();

    const bool started = delegate.applicationDidFinishLaunching();
    // Restored before the checks, since a failing ASSERT_EQ returns at once and would leave later
    // cases in the temporary folder.
    QDir::setCurrent(startFolder);

    EXPECT_EQ(started, GetParam().starts);
    if (GetParam().starts) {
        // Has to end the test on a mismatch, as the next lines read launches[0].
        ASSERT_EQ(launcher.launches.size(), 1u);
        EXPECT_EQ(launcher.launches[0].program, targetStem + QStringLiteral(".app/bin/Tessaro"));
        EXPECT_TRUE(launcher.launches[0].arguments.isEmpty());
    } else {
        EXPECT_TRUE(launcher.launches.empty());
    }
    // The quit is queued whatever happened.
    QCoreApplication::processEvents();
    EXPECT_LT(guard.elapsed(), 60'000);
}

INSTANTIATE_TEST_SUITE_P(Opener, Opener,
    ::testing::Values(
        OpenerCase{"namedFolder", [](const QString&, const QString&) {}, true},
        OpenerCase{"pathAlreadyEndingInApp", [](const QString& opener, const QString& target) {
                       // Adding the suffix to this value gives x/Tessaro.app.app, a folder that
                       // SetUp() does not create.
                       writeSetting(opener, {{QStringLiteral("Path"), target}});
                   }, false},
        OpenerCase{"relativePath", [](const QString& opener, const QString&) {
                       writeSetting(opener, {{QStringLiteral("Path"), QStringLiteral("x/Tessaro")}});
                   }, false},
        OpenerCase{"noSetting", [](const QString& opener, const QString&) {
                       QFile::remove(opener + QStringLiteral("/share/TSROpener/Setting.plist"));
                   }, false},
        OpenerCase{"settingNotAPropertyList", [](const QString& opener, const QString&) {
                       writeTestFile(opener + QStringLiteral("/share/TSROpener/Setting.plist"), "Path=/x/Tessaro");
                   }, false},
        OpenerCase{"pathNotAString", [](const QString& opener, const QString&) {
                       writeSetting(opener, {{QStringLiteral("Path"), 7}});
                   }, false},
        OpenerCase{"emptyPath", [](const QString& opener, const QString&) {
                       writeSetting(opener, {{QStringLiteral("Path"), QString()}});
                   }, false},
        OpenerCase{"noInfo", [](const QString&, const QString& target) {
                       QFile::remove(target + QStringLiteral("/share/Tessaro/Info.plist"));
                   }, false},
        OpenerCase{"noExecutableKey", [](const QString&, const QString& target) { writeInfo(target, targetInfo(QVariant())); }, false},
        OpenerCase{"executableClimbsOut", [](const QString&, const QString& target) {
                       writeInfo(target, targetInfo(QStringLiteral("../../bin/sh")));
                   }, false},
        OpenerCase{"executableIsAnAbsolutePath", [](const QString&, const QString& target) {
                       writeInfo(target, targetInfo(QStringLiteral("/bin/sh")));
                   }, false},
        OpenerCase{"executableIsDotDot", [](const QString&, const QString& target) { writeInfo(target, targetInfo(QStringLiteral(".."))); }, false},
        OpenerCase{"executableNotExecutable", [](const QString&, const QString& target) {
                       ::chmod(QFile::encodeName(target + QStringLiteral("/bin/Tessaro")).constData(), 0644);
                   }, false},
        OpenerCase{"executableLinksOutOfTheFolder", [](const QString&, const QString& target) {
                       // The script has to go first, because link() does not replace an existing
                       // file. The name stays a plain Tessaro, so only following the link shows
                       // that it leads outside.
                       QFile::remove(target + QStringLiteral("/bin/Tessaro"));
                       QFile::link(QStringLiteral("/bin/sh"), target + QStringLiteral("/bin/Tessaro"));
                   }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
