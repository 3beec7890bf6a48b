/*
 * Checks where PlatformPaths puts its folders and that they are private to the user. The tests
 * point XDG variables at folders of the TempHome fixture, ask for a path and compare it, in places
 * with its mode. Others hand ensurePrivateDir a plain file, a folder that is too open and one
 * whose mode cannot be changed.
 */
#include "PlatformPaths.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Gives the permission bits of the path itself: lstat does not follow a final link. If the call
// fails, the zeroed struct yields 0, which cannot pass for 0700.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

class PlatformPathsTest : public TempHome {};

TEST_F(PlatformPathsTest, FoldersFollowTheXdgVariablesAndArePrivate)
{
    setEnv("XDG_CONFIG_HOME", root() + QStringLiteral("/cfg"));
    EXPECT_EQ(PlatformPaths::configDir(), root() + QStringLiteral("/cfg/Tessaro"));
    EXPECT_EQ(modeOf(PlatformPaths::configDir()), 0700u);
    EXPECT_EQ(PlatformPaths::tempDir(), home() + QStringLiteral("/.cache/Tessaro/Temp"));
    EXPECT_EQ(modeOf(PlatformPaths::tempDir()), 0700u);
    EXPECT_EQ(PlatformPaths::runtimeDir(), runtime() + QStringLiteral("/Tessaro"));
}

TEST_F(PlatformPathsTest, RelativeXdgValuesAreIgnored)
{
    setEnv("XDG_DATA_HOME", QStringLiteral("relative/data"));
    EXPECT_EQ(PlatformPaths::dataDir(), home() + QStringLiteral("/.local/share/Tessaro"));
}

TEST_F(PlatformPathsTest, RuntimeFolderOpenToOthersIsNotUsed)
{
    // section() drops the last part of the path, so this is the open-runtime folder, without the
    // x.
    const QString open = path(QStringLiteral("open-runtime/x")).section(QLatin1Char('/'), 0, -2);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    setEnv("XDG_RUNTIME_DIR", open);
    const QString runtimeDir = PlatformPaths::runtimeDir();
    EXPECT_FALSE(runtimeDir.startsWith(open)) << runtimeDir.toStdString();
}

TEST_F(PlatformPathsTest, AFileInPlaceOfTheFolderIsRefused)
{
    writeTestFile(home() + QStringLiteral("/.cache/Tessaro"), "not a folder");
    EXPECT_FALSE(PlatformPaths::ensurePrivateDir(home() + QStringLiteral("/.cache/Tessaro")));
}

TEST_F(PlatformPathsTest, AFolderOpenToOthersIsNarrowedOrRefused)
{
    const QString open = path(QStringLiteral("shared"));
    // The mode mkpath gives depends on the umask, so the chmod that follows fixes the 0755 the
    // test starts from.
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ASSERT_TRUE(PlatformPaths::ensurePrivateDir(open));
    struct stat info {};
    ::stat(QFile::encodeName(open).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Our own process's task folder is ours and mode 0555, and the kernel
    // refuses to change its mode: it must not be reported private.
    EXPECT_FALSE(PlatformPaths::ensurePrivateDir(QStringLiteral("/proc/self/task")));
}

} // namespace
