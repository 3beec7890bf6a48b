// Confined removal of folder trees: nothing outside the root goes, a link is
// never followed, and a folder named through a link is not removed at all.

#include "FileOps.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Lays out one tree for all cases: root/work/a holds a page and a link to the outside folder, and
// root/alias links there too. The photo in outside, next to root, is what has to survive.
class RemoveTree : public TempHome {
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp, so the base has to be called by hand, before
        // path() is used.
        TempHome::SetUp();
        root = path(QStringLiteral("root"));
        writeTestFile(root + QStringLiteral("/work/a/page.jpg"), "page");
        writeTestFile(path(QStringLiteral("outside/photo.jpg")), "mine");
        QFile::link(path(QStringLiteral("outside")), root + QStringLiteral("/work/a/to-outside"));
        QFile::link(path(QStringLiteral("outside")), root + QStringLiteral("/alias"));
    }
    QString root;
};

TEST_F(RemoveTree, WholeFolderInsideTheRootGoesWithoutFollowingLinks)
{
    QStringList skipped;
    EXPECT_EQ(FileOps::removeTreeInside(root + QStringLiteral("/work"), root, FileOps::RemoveTree::Whole, &skipped),
              kNoErr);
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/work")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("outside/photo.jpg"))));
}

TEST_F(RemoveTree, ContentsOnlyKeepsTheFolder)
{
    EXPECT_EQ(FileOps::removeTreeInside(root + QStringLiteral("/work"), root, FileOps::RemoveTree::ContentsOnly),
              kNoErr);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/work")).isDir());
    // Hidden and System widen the check to dot files and broken links, which a narrower filter
    // would overlook and so call the folder empty.
    EXPECT_TRUE(QDir(root + QStringLiteral("/work")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST_F(RemoveTree, FoldersOutsideTheRootOrNamedThroughALinkAreRefused)
{
    struct Row {
        const char* name;
        QString folder;
        StatusCode status;
    };
    // The dotDot row begins with the root's own path but climbs out of it: root/work/../../outside
    // is the outside folder. Comparing the start of the text alone would let it through.
    const Row rows[] = {
        {"outsideTheRoot", path(QStringLiteral("outside")), kPermErr},
        {"linkInsideToAFolderOutside", root + QStringLiteral("/alias"), kPermErr},
        {"dotDotOutOfTheRoot", root + QStringLiteral("/work/../../outside"), kPermErr},
        {"missing", root + QStringLiteral("/none"), kFnfErr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FileOps::removeTreeInside(row.folder, root, FileOps::RemoveTree::Whole), row.status);
    }
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("outside/photo.jpg"))));
    // The refusal covers the link as well as its target: alias must still be there, and still be a
    // link.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/alias")).isSymLink());
}

} // namespace
