#include "FileOps.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileOpsTest : public TempHome {};

TEST_F(FileOpsTest, RenameNeverReplacesAnExistingFile)
{
    const QString from = path(QStringLiteral("a/new.jpg"));
    const QString to = path(QStringLiteral("a/IMG.jpg"));
    writeTestFile(from, "new");
    writeTestFile(to, "kept");
    EXPECT_EQ(FileOps::renameNoReplace(from, to), kDupFNErr);
    EXPECT_EQ(contents(to), QByteArray("kept"));
    EXPECT_EQ(contents(from), QByteArray("new"));
    const QString free = path(QStringLiteral("a/IMG_0001.jpg"));
    EXPECT_EQ(FileOps::renameNoReplace(from, free), kNoErr);
    EXPECT_EQ(contents(free), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(from));
}

TEST_F(FileOpsTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryOnFailure)
{
    const QString target = path(QStringLiteral("w/prefs.plist"));
    ASSERT_EQ(FileOps::writeAtomically(target, "one"), kNoErr);
    ASSERT_EQ(FileOps::writeAtomically(target, "two"), kNoErr);
    EXPECT_EQ(contents(target), QByteArray("two"));
    struct stat info {};
    ::stat(QFile::encodeName(target).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder in the way makes the final rename fail.
    const QString blocked = path(QStringLiteral("w/blocked"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    EXPECT_NE(FileOps::writeAtomically(blocked, "x"), kNoErr);
    EXPECT_EQ(QDir(path(QStringLiteral("w"))).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "only prefs.plist may remain";
}

TEST_F(FileOpsTest, CheckedReadRefusesLinksOversizeAndForeignWritableFiles)
{
    const QString file = path(QStringLiteral("r/event.plist"));
    writeTestFile(file, "12345");
    QByteArray data;
    EXPECT_EQ(FileOps::readFile(file, &data, 5, FileOps::Trust::OwnedPrivate), kNoErr);
    EXPECT_EQ(data, QByteArray("12345"));
    EXPECT_EQ(FileOps::readFile(file, &data, 4), kParamErr) << "over the size cap";

    const QString link = path(QStringLiteral("r/link.plist"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_NE(FileOps::readFile(link, &data, 100), kNoErr) << "a final symbolic link is not followed";

    ::chmod(QFile::encodeName(file).constData(), 0622);
    EXPECT_EQ(FileOps::readFile(file, &data, 100, FileOps::Trust::OwnedPrivate), kPermErr);
    EXPECT_EQ(FileOps::readFile(file, &data, 100, FileOps::Trust::Any), kNoErr);
    EXPECT_EQ(FileOps::readFile(path(QStringLiteral("r")), &data, 100), kParamErr) << "a folder is not a file";
}

TEST_F(FileOpsTest, ContainmentComparesCanonicalPaths)
{
    const QString work = path(QStringLiteral("cache/Temp/SCN_MFP/x")).section(QLatin1Char('/'), 0, -2);
    const QString outside = path(QStringLiteral("outside/file"));
    writeTestFile(outside, "x");
    EXPECT_TRUE(FileOps::isInsideFolder(work, path(QStringLiteral("cache/Temp/x")).section(QLatin1Char('/'), 0, -2)));
    EXPECT_FALSE(FileOps::isInsideFolder(work + QStringLiteral("/../../../outside/file"), work));
    ASSERT_TRUE(QFile::link(outside, work + QStringLiteral("/sneaky")));
    EXPECT_FALSE(FileOps::isInsideFolder(work + QStringLiteral("/sneaky"), work)) << "links are resolved first";
}

TEST_F(FileOpsTest, FreeSpaceIsMeasuredOnTheNearestExistingFolder)
{
    EXPECT_GT(FileOps::freeBytes(path(QStringLiteral("not/yet/made/file")).section(QLatin1Char('/'), 0, -2)), 0);
}

TEST_F(FileOpsTest, LocksExcludeEachOtherUntilReleased)
{
    const QString lockPath = runtime() + QStringLiteral("/device.lock");
    FileOps::FileLock first(lockPath, FileOps::FileLock::Wait::DontBlock);
    ASSERT_TRUE(first.isLocked());
    FileOps::FileLock second(lockPath, FileOps::FileLock::Wait::DontBlock);
    EXPECT_FALSE(second.isLocked()) << "flock locks are per open file, so a second open is refused";
    first.release();
    FileOps::FileLock third(lockPath, FileOps::FileLock::Wait::DontBlock);
    EXPECT_TRUE(third.isLocked());
}

TEST_F(FileOpsTest, UniqueFilesAreCreatedExclusively)
{
    QString a;
    QString b;
    ASSERT_EQ(FileOps::createUniqueFile(root(), QStringLiteral("tmp."), QStringLiteral(".jpg"), &a), kNoErr);
    ASSERT_EQ(FileOps::createUniqueFile(root(), QStringLiteral("tmp."), QStringLiteral(".jpg"), &b), kNoErr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".jpg")));
}

} // namespace
