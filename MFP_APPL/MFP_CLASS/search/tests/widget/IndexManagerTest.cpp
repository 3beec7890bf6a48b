// The category manager's own side of the index: the category menu, the walk
// for pictures the index does not know, and scan-time filing, which stays
// temporary whatever the wrapper's shared flag says.

#include "IndexHome.h"
#include "LocalizedString.h"
#include "MFPIndexManager.h"
#include "ShelfwrightWrapper.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// Each case gets a new wrapper and manager from IndexHome's SetUp, so categories and filings pile
// up only within a case. index() therefore asks for the shared wrapper at every call instead of
// keeping a reference.
class IndexManager : public IndexHome {
protected:
    static ShelfwrightWrapper& index() { return ShelfwrightWrapper::sharedShelfwrightWrapper(); }
    // The file must exist before its path is resolved, since canonicalFilePath() gives an empty
    // string for a missing one. The resolved form is what the walk's results are compared with, so
    // a link in the home's own path makes no difference. The content is no picture: only names and
    // links decide in these cases.
    QString file(const QString& name)
    {
        const QString at = path(QStringLiteral("walk/") + name);
        writeTestFile(at, "x");
        return QFileInfo(at).canonicalFilePath();
    }

};

// "title[tag]" per entry, submenus in braces.
QString outline(const QMenu* menu)
{
    QStringList entries;
    // An entry counts only by the number in its data, so a top level with two children reads
    // "1000000{1010000 1090000}". An entry without data, such as a separator, would show up as 0.
    for (const QAction* action : menu->actions()) {
        QString entry = QString::number(action->data().toInt());
        if (action->menu())
            entry += QLatin1Char('{') + outline(action->menu()) + QLatin1Char('}');
        entries << entry;
    }
    return entries.join(QLatin1Char(' '));
}

TEST_F(IndexManager, CategoryMenuHoldsOnlyTopLevelsWithSubCategories)
{
    struct Row {
        const char* name;
        QStringList userCategories;
        QString expected;
    };
    const QString presets = QStringLiteral("1000000{1010000 1090000} 2000000{2010000 2020000 2030000 2040000 2090000}");
    // The rows share one index, and a category added for a row stays for those after it. The row
    // without user categories has to come first.
    const Row rows[] = {
        {"noUserCategory", {}, presets + QStringLiteral(" -1")},
        {"oneUserCategory", {QStringLiteral("Trips")}, presets + QStringLiteral(" 9000000{9100000} -1")},
    };
    for (const Row& row : rows) {
        for (const QString& name : row.userCategories) {
            QVariantMap item {{QLatin1String(kFileNameOfIndexItem), name}, {QLatin1String(kIndexOfIndexItem), kUserCategoryRoot}};
            ASSERT_EQ(index().addIndex(item), kIndexNoErr);
        }
        // The menu's callback writes to this variable by reference, so it is declared before the
        // menu and outlives it.
        IndexCode picked = 0;
        std::unique_ptr<QMenu> menu(MFPIndexManager::makeContextMenu([&picked](IndexCode code) { picked = code; }, true));
        ASSERT_TRUE(menu) << row.name;
        EXPECT_EQ(outline(menu.get()), row.expected) << row.name;
        EXPECT_EQ(menu->actions().constLast()->text(), LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4")));
        // The last child of the first top level is 1090000. Triggering the action runs the
        // callback at once, without the menu being shown.
        menu->actions().constFirst()->menu()->actions().constLast()->trigger();
        EXPECT_EQ(picked, 1090000) << row.name;
        menu->actions().constLast()->trigger();
        EXPECT_EQ(picked, -1) << row.name;
    }
}

TEST_F(IndexManager, WalkListsOnlyUnindexedPicturesOfItsKinds)
{
    struct Row {
        const char* name;
        bool listed;
    };
    // With a limit of two levels, walk/ is the first and walk/sub the second, so g.jpg is found
    // while h.jpg in sub/deeper lies one level too deep.
    const Row rows[] = {
        {"B.jpg", true}, {"a.JPG", true}, {"b.tif", true}, {"c.Pct", true}, {"d.jpeg", false}, {"e.tiff", false},
        {"f.png", false}, {".hidden.jpg", false}, {"not-ours.pdf", false}, {"sub/g.jpg", true},
        {"sub/deeper/h.jpg", false}, {"Trash/i.jpg", false}, {"indexed.jpg", false},
        // Kinds go by the upper-cased suffix: a dotless i maps to I, full-width
        // letters stay full-width.
        {"j.p\u0131c", true}, {"k.T\u0131F", true}, {"l.\uff4a\uff50\uff47", false}, {"m.jpgx", false},
        {"n.jp", false}, {"jpg", false}, {"o.", false},
    };
    QStringList expected;
    for (const Row& row : rows) {
        const QString at = file(QString::fromUtf8(row.name));
        if (row.listed)
            expected << at;
    }
    // The suffix and place of this file would get it listed; only its filing here keeps it out.
    ASSERT_EQ(index().easyChangeImage(file(QStringLiteral("indexed.jpg")), 1090000), kIndexNoErr);
    // A FIFO named like a PDF must not block the walk.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("walk/pipe.pdf"))).constData(), 0600), 0);
    // A folder link leads to the same files: each is listed once.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("walk/sub")), path(QStringLiteral("walk/again"))));
    // A link out of the folder: what it leads to is looked up in the index
    // too, like the pictures inside.
    writeTestFile(path(QStringLiteral("elsewhere/filed.jpg")), "x");
    writeTestFile(path(QStringLiteral("elsewhere/new.jpg")), "x");
    ASSERT_EQ(index().easyChangeImage(path(QStringLiteral("elsewhere/filed.jpg")), 1090000), kIndexNoErr);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("walk/out"))));
    expected << QFileInfo(path(QStringLiteral("elsewhere/new.jpg"))).canonicalFilePath();
    // A file link is of its target's kind, whatever its own name.
    writeTestFile(path(QStringLiteral("elsewhere/linked.jpg")), "x");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/linked.jpg")), path(QStringLiteral("walk/shown.txt"))));
    // This target is also reached through walk/out, yet it is expected once, so the link adds
    // nothing to the expected list.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/new.jpg")), path(QStringLiteral("walk/named.png"))));
    expected << QFileInfo(path(QStringLiteral("elsewhere/linked.jpg"))).canonicalFilePath();

    QStringList found;
    MFPIndexManager::getUnknownClassificationFileList(path(QStringLiteral("walk")), 0, 2, &found);
    // Both lists are sorted because this call is checked for its contents only; the order is
    // checked by the one-level call below.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);

    // One level, the folder itself, in the order of its names (case
    // counts); links give their targets.
    found.clear();
    MFPIndexManager::getUnknownClassificationFileList(path(QStringLiteral("walk")), 0, 1, &found);
    QStringList inOrder;
    for (const char* name : {"B.jpg", "a.JPG", "b.tif", "c.Pct", "j.p\u0131c", "k.T\u0131F"})
        inOrder << QFileInfo(path(QStringLiteral("walk/") + QString::fromUtf8(name))).canonicalFilePath();
    // Links take their place by their own names, not their targets': named.png comes before
    // shown.txt, so new.jpg precedes linked.jpg. The linked folders are not entered at one level,
    // which leaves named.png as the only way to new.jpg.
    inOrder << QFileInfo(path(QStringLiteral("elsewhere/new.jpg"))).canonicalFilePath()
            << QFileInfo(path(QStringLiteral("elsewhere/linked.jpg"))).canonicalFilePath();
    EXPECT_EQ(found, inOrder);
}

TEST_F(IndexManager, ExcludedFolderNamesInAnyCase)
{
    // The result is false for an excluded name and true for any other. Trash2 shows that a name
    // merely beginning like an excluded one passes.
    for (const char* name : {"Trash", "resource.frk", "___Move&Rename", "TheVolumeSettingsFolder", "___mov~",
             "thevol~", ".Trashes"})
        EXPECT_FALSE(MFPIndexManager::CheckExclusionFolders(QLatin1String(name))) << name;
    EXPECT_TRUE(MFPIndexManager::CheckExclusionFolders(QStringLiteral("Trash2")));
}

TEST_F(IndexManager, ScanFilingsStayTemporaryWhateverTheSharedFlag)
{
    MFPIndexManager& manager = MFPIndexManager::sharedMFPIndexManager();
    const QString page = file(QStringLiteral("scan/IMG_0001.jpg"));
    const QString copy = file(QStringLiteral("work/retouched.jpg"));

    EXPECT_EQ(manager.setScanImagePathToShelfwright(page, 1, 2), kIndexNoErr);
    // Starting from the unclassified value lets the check below show that the search really wrote
    // a category.
    IndexCode code = kUnclassifiedIndex;
    EXPECT_EQ(index().easySearchImage(page, &code), kIndexNoErr);
    EXPECT_NE(code, kUnclassifiedIndex) << "filed at once";
    EXPECT_EQ(manager.setRetouchedImagePathToShelfwright(copy, 1090000), kIndexNoErr);
    // Filing the same copy again under another category must succeed without adding a second entry
    // to the remembered list, which keeps the order of first filing.
    EXPECT_EQ(manager.setRetouchedImagePathToShelfwright(copy, 1010000), kIndexNoErr);
    EXPECT_EQ(manager.temporaryScanImages(), (QStringList {page, copy})) << "the copy is remembered once";
    EXPECT_EQ(clock.pendingTimers(), 0) << "temporary filings schedule no store write";

    manager.removeAllScanImageforShelfwright();
    EXPECT_TRUE(manager.temporaryScanImages().isEmpty());
    // Clearing has to take the filings out of the index as well as empty the manager's list. Only
    // the returned error counts here, as code still holds a value from the earlier search.
    EXPECT_EQ(index().easySearchImage(page, &code), kIndexNotIndexedErr);
    EXPECT_EQ(index().easySearchImage(copy, &code), kIndexNotIndexedErr);
    EXPECT_EQ(clock.pendingTimers(), 0) << "nor does clearing them";
}

} // namespace
