// The desktop trash, with the user's folders in a temporary home.

#include "FileOps.h"
#include "TempHome.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class WorkspaceTrash : public TempHome {};

// A fresh account may have no data folder yet: the file must still end up in
// the trash there, and nothing may appear in the folder the program runs in.
TEST_F(WorkspaceTrash, GoesToTheDataFolderEvenBeforeThatFolderExists)
{
    const QString dataHome = path(QStringLiteral("fresh/data"));
    ASSERT_FALSE(QFileInfo::exists(dataHome));
    setEnv("XDG_DATA_HOME", dataHome);
    const QString workFolder = path(QStringLiteral("work"));
    QDir().mkpath(workFolder);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workFolder));
    const QString file = path(QStringLiteral("Pictures/IMG_0001.jpg"));
    writeTestFile(file, "picture");

    const bool moved = Workspace::recycle(file);
    QDir::setCurrent(previous);

    EXPECT_TRUE(moved);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("/Trash/files/IMG_0001.jpg")));
    EXPECT_TRUE(QDir(workFolder).isEmpty()) << "no trash in the current folder";
}

// A name that is not UTF-8 goes to the trash by its bytes, and the trash
// records the bytes, so the file can be put back under its own name.
TEST_F(WorkspaceTrash, ANameThatIsNotUtf8GoesToTheTrashByItsBytes)
{
    const QString dataHome = path(QStringLiteral("data"));
    setEnv("XDG_DATA_HOME", dataHome);
    QDir().mkpath(path(QStringLiteral("Pictures")));
    const QByteArray file = FileOps::nativePath(path(QStringLiteral("Pictures"))) + "/kestrel_\xFF\xFE.jpg";
    const QByteArray trash = FileOps::nativePath(dataHome) + "/Trash";
    // The second file of the same name takes the next free name in the trash.
    for (const QByteArray& placed : { QByteArray("kestrel_\xFF\xFE.jpg"), QByteArray("kestrel_\xFF\xFE.jpg 2") }) {
        SCOPED_TRACE(placed.toPercentEncoding().constData());
        const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(made, 0);
        ::close(made);
        EXPECT_TRUE(Workspace::recycle(FileOps::pathFromNative(file)));
        struct stat info {};
        EXPECT_NE(::lstat(file.constData(), &info), 0) << "gone from its folder";
        EXPECT_EQ(::lstat((trash + "/files/" + placed).constData(), &info), 0);
        QByteArray record;
        const QString infoPath = FileOps::pathFromNative(trash + "/info/" + placed + ".trashinfo");
        ASSERT_EQ(FileOps::readFile(infoPath, &record, 4096), kNoErr);
        const QList<QByteArray> lines = record.split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], "[Trash Info]");
        EXPECT_EQ(QByteArray::fromPercentEncoding(lines[1].mid(5)), file) << "Path= holds the name's bytes";
        EXPECT_TRUE(lines[2].startsWith("DeletionDate="));
    }
    // The temporary folder goes by Qt's names, which cannot name these.
    for (const QByteArray& placed : { QByteArray("kestrel_\xFF\xFE.jpg"), QByteArray("kestrel_\xFF\xFE.jpg 2") }) {
        ::unlink((trash + "/files/" + placed).constData());
        ::unlink((trash + "/info/" + placed + ".trashinfo").constData());
    }
}

TEST_F(WorkspaceTrash, AMissingFileIsNotMoved)
{
    EXPECT_FALSE(Workspace::recycle(path(QStringLiteral("Pictures/gone.jpg"))));
}

} // namespace
