#include "OutputFile.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList(QStringList { QStringLiteral(".*") }, QDir::Files | QDir::Hidden | QDir::System);
}

class OutputFileTest : public TempHome {
protected:
    void TearDown() override
    {
        OutputFile::setBeforeCommitHookForTest({});
        TempHome::TearDown();
    }
};

TEST_F(OutputFileTest, AReplacedFileKeepsItsMode)
{
    const QString target = path(QStringLiteral("out/page.pdf"));
    writeTestFile(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    OutputFile output(target);
    ASSERT_EQ(output.open(), kNoErr);
    writeTestFile(output.temporaryPath(), "new");
    ASSERT_EQ(output.commit(OutputFile::Commit::Replace), kNoErr);
    EXPECT_EQ(contents(target), QByteArray("new"));
    EXPECT_EQ(modeOf(target), 0640u);
}

// Whoever swaps the finished temporary file for a link before the commit
// must not get the mode of the replaced file set on the link's target, nor
// the link put in the file's place.
TEST_F(OutputFileTest, TheModeIsSetOnTheWrittenFileNeverThroughALink)
{
    const QString target = path(QStringLiteral("out/page.pdf"));
    const QString victim = path(QStringLiteral("private/notes.txt"));
    writeTestFile(target, "old");
    writeTestFile(victim, "secret");
    ::chmod(QFile::encodeName(target).constData(), 0644);
    ::chmod(QFile::encodeName(victim).constData(), 0600);
    OutputFile::setBeforeCommitHookForTest([victim](const QString& temporary, const QString&) {
        QFile::remove(temporary);
        return QFile::link(victim, temporary) ? kNoErr : kIoErr;
    });
    OutputFile output(target);
    ASSERT_EQ(output.open(), kNoErr);
    writeTestFile(output.temporaryPath(), "new");
    EXPECT_NE(output.commit(OutputFile::Commit::Replace), kNoErr);
    EXPECT_EQ(modeOf(victim), 0600u);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_TRUE(hiddenFiles(path(QStringLiteral("out"))).isEmpty());
}

// A file written through the object is committed only when the synced file
// holds every byte written: one cut short behind the writer's back is not.
TEST_F(OutputFileTest, AFileShorterThanWhatWasWrittenIsNeverCommitted)
{
    const QString target = path(QStringLiteral("out/page.pdf"));
    writeTestFile(target, "old");
    OutputFile::setBeforeCommitHookForTest([](const QString& temporary, const QString&) {
        return QFile::resize(temporary, 5) ? kNoErr : kIoErr;
    });
    OutputFile output(target);
    ASSERT_EQ(output.open(), kNoErr);
    const QByteArray document("the whole new document");
    ASSERT_EQ(output.write(document.constData(), document.size()), kNoErr);
    EXPECT_EQ(output.bytesWritten(), document.size());
    EXPECT_EQ(output.commit(OutputFile::Commit::Replace), kIoErr);
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_TRUE(hiddenFiles(path(QStringLiteral("out"))).isEmpty());
}

// A save killed with SIGKILL leaves its temporary file behind. The next save
// into that folder removes it, and leaves a temporary of a writer that still
// runs alone.
TEST_F(OutputFileTest, ASaveRemovesTheTemporariesKilledSavesLeft)
{
    const QString folder = path(QStringLiteral("Pictures"));
    QDir().mkpath(folder);
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForFinished());
    const QString left = folder + QStringLiteral("/.tsr-%1-4242-AbCdEfGh.pdf").arg(ended.processId());
    writeTestFile(left, "");

    OutputFile running(folder + QStringLiteral("/first.pdf"));
    ASSERT_EQ(running.open(), kNoErr);
    EXPECT_FALSE(QFile::exists(left)) << "the killed save's temporary is removed";
    EXPECT_TRUE(QFileInfo(running.temporaryPath()).fileName().startsWith(QStringLiteral(".tsr-")));

    OutputFile second(folder + QStringLiteral("/second.pdf"));
    ASSERT_EQ(second.open(), kNoErr);
    EXPECT_TRUE(QFile::exists(running.temporaryPath())) << "a running save's temporary stays";
    writeTestFile(second.temporaryPath(), "%PDF");
    ASSERT_EQ(second.commit(OutputFile::Commit::KeepExisting), kNoErr);
    running.discard();
    EXPECT_TRUE(hiddenFiles(folder).isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("second.pdf") });
}

} // namespace
