/*
 * Gives each test its own folders and environment and puts the old state back. SetUp() changes
 * variables through setEnv(), which notes the earlier values in `saved`; TearDown() drops the test
 * services first and then restores from that map. A fixture that overrides either method has to
 * call the base version.
 */
#include "TempHome.h"

#include "AlertService.h"
#include "Clock.h"
#include "DialogService.h"
#include "ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>

void TempHome::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(home());
    QDir().mkpath(pictures());
    QDir().mkpath(runtime());
    ::chmod(QFile::encodeName(runtime()).constData(), 0700);
    setEnv("HOME", home());
    setEnv("XDG_CONFIG_HOME", home() + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", home() + QStringLiteral("/.local/share"));
    setEnv("XDG_CACHE_HOME", home() + QStringLiteral("/.cache"));
    setEnv("XDG_RUNTIME_DIR", runtime());
}

void TempHome::TearDown()
{
    // Scripted services left in place fail here on unanswered steps, inside
    // the test that installed them.
    AlertService::setSharedForTest(nullptr);
    DialogService::setSharedForTest(nullptr);
    ProcessLauncher::setSharedForTest(nullptr);
    Clock::setCurrentForTest(nullptr);
    for (const auto& [name, value] : saved) {
        // No value means the variable did not exist before, so it is removed and not set to an
        // empty string.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    saved.clear();
}

QString TempHome::path(const QString& relative) const
{
    const QString full = dir.path() + QLatin1Char('/') + relative;
    // Creates the folder that holds the path, not the last part itself.
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

void TempHome::setEnv(const char* name, const QString& value)
{
    // Only the first change is noted; a second setEnv() of the same name must not replace the
    // original value.
    if (saved.find(name) == saved.end()) {
        const char* old = ::getenv(name);
        saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

void writeTestFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}
