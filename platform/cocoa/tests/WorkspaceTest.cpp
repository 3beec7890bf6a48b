// The desktop trash, with the user's folders in a temporary home.

#include "TempHome.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>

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

TEST_F(WorkspaceTrash, AMissingFileIsNotMoved)
{
    EXPECT_FALSE(Workspace::recycle(path(QStringLiteral("Pictures/gone.jpg"))));
}

} // namespace
