// The folder tree over a generated folder fixture: which folders show, the
// disclosure triangles, the roots of nested volumes, and selecting a path
// for the grid without telling the panel again.

#include "DirInfo.h"
#include "FileListViewMgr.h"
#include "FileOps.h"
#include "FolderTreeModel.h"
#include "MFPTreeView.h"
#include "NavigationTargets.h"
#include "Pasteboard.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Records which folder and which tab the tree asks the browser to show. An empty directories list
// is how the tests prove that a selection was made silently.
class RecordingTreeNeighbours : public NavigationTargets {
public:
    QStringList directories;
    std::vector<int> tabs;
    void changeDirectory(const QString& folder) override { directories << folder; }
    void changeBrowserTab(std::int32_t subType) override { tabs.push_back(subType); }
};

// Builds folders that each stand for one display rule, and a view with its manager on top of them.
// Reads finish through waitForReads, so tests must call it before they look at rows or at the
// result of a walk.
class FolderTree : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Some names are here to be confused: h/a/.secret/b beside h/a/b, a folder USB inside the
        // volume USB, and system names such as lib64 below sys. OnlyHidden holds nothing but
        // hidden folders, and Zeta nothing at all.
        for (const char* folder : {"h/Pictures/2023", "h/a/b", "h/a/.secret/b/c", "h/Zeta", "h/beta",
                 "h/OnlyHidden/.git/objects", "h/OnlyHidden/.cache", "h/.config/app", "sys/usr/lib",
                 "sys/proc/1", "sys/lib64", "sys/libexec", "sys/tmp", "sys/data/x", "media/u/USB/DCIM",
                 "media/u/USB/Volumes/USB/deep", "media/u/USB/inner/photos"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        // A link to a folder shows nothing: it would show the folder twice.
        QFile::link(path(QStringLiteral("h/a")), path(QStringLiteral("h/link")));
        // The last root lies inside the one before it, so a path below inner matches two roots and
        // the tests can tell which one wins.
        rules.roots = {path(QStringLiteral("h")), path(QStringLiteral("sys")), path(QStringLiteral("media/u/USB")),
            path(QStringLiteral("media/u/USB/inner"))};
        // The system root is a folder of the fixture, so what is excluded below it does not depend
        // on the machine running the test.
        rules.systemRoot = path(QStringLiteral("sys"));
        rules.protectedFolders = {path(QStringLiteral("h")), path(QStringLiteral("h/Pictures"))};
        NavigationTargets::setCurrent(&neighbours);
        // The manager is given a plain pointer to the view, so the view is made first and TearDown
        // releases them in the opposite order.
        view = std::make_unique<MFPTreeView>();
        manager = std::make_unique<FileListViewMgr>(view.get(), rules);
    }
    void TearDown() override
    {
        manager.reset();
        view.reset();
        NavigationTargets::setCurrent(nullptr);
        TempHome::TearDown();
    }

    FolderTreeModel& model() { return manager->model(); }
    // The node of `relative` after reading every folder on the way.
    FolderNode* read(const QString& relative)
    {
        // The walk reports its end through the callback, and waitForReads lets the pending reads
        // finish so that it gets there. The flag proves it ended, also when it stopped early.
        bool ended = false;
        manager->selectPath(path(relative), [&] { ended = true; });
        model().waitForReads();
        EXPECT_TRUE(ended);
        FolderNode* node = model().nodeAt(view->selectionModel()->currentIndex());
        // The walk may select the folder without having read its own children, so they are asked
        // for here. The node is null when nothing is current.
        if (node && node->state != FolderNode::State::Read) {
            model().whenRead(node, [] {});
            model().waitForReads();
        }
        return node;
    }
    // Keeps the order of the model, so comparing the list checks the sorting as well. The node
    // must not be null.
    QStringList childNames(FolderNode* node)
    {
        QStringList names;
        for (const auto& child : node->children)
            names << child->name;
        return names;
    }

    FolderTreeRules rules;
    RecordingTreeNeighbours neighbours;
    // The view is declared before the manager, so the manager is also destroyed first when members
    // are released in the usual reverse order.
    std::unique_ptr<MFPTreeView> view;
    std::unique_ptr<FileListViewMgr> manager;
};

TEST_F(FolderTree, ShowsOnlyDisplayableFoldersSortedIgnoringCase)
{
    FolderNode* home = read(QStringLiteral("h"));
    ASSERT_NE(home, nullptr);
    // Sorting by character code would put OnlyHidden, Pictures and Zeta before "a". The hidden
    // .config and the link to h/a are missing from the list.
    EXPECT_EQ(childNames(home), (QStringList{"a", "beta", "OnlyHidden", "Pictures", "Zeta"}));
    FolderNode* system = read(QStringLiteral("sys"));
    EXPECT_EQ(childNames(system), QStringList{"data"}) << "system folders of the system root never show";
    FolderNode* usb = read(QStringLiteral("media/u/USB"));
    EXPECT_EQ(childNames(usb), (QStringList{"DCIM", "inner", "Volumes"}))
        << "excluded names count only directly below the system root";
}

TEST_F(FolderTree, DisclosureTriangleOnlyForFoldersWithDisplayableSubFolders)
{
    FolderNode* home = read(QStringLiteral("h"));
    ASSERT_NE(home, nullptr);
    // A triangle depends on what would show, not on what exists: OnlyHidden has two sub-folders
    // but both are hidden, so it gets none, while Pictures has 2023.
    struct Case {
        const char* name;
        bool expandable;
    } cases[] = {{"a", true}, {"OnlyHidden", false}, {"Zeta", false}, {"Pictures", true}};
    for (const Case& c : cases) {
        // The row is looked up by name and not by position, so a change in sorting cannot make
        // this test fail.
        const auto it = std::find_if(home->children.begin(), home->children.end(),
            [&](const auto& child) { return child->name == QLatin1String(c.name); });
        ASSERT_NE(it, home->children.end()) << c.name;
        EXPECT_EQ(model().hasChildren(model().indexOf(it->get())), c.expandable) << c.name;
    }
}

// The expected folder may be shorter than the path asked for, because a walk that cannot go on
// keeps the last folder it matched.
struct SelectCase {
    const char* name;
    const char* path;
    const char* selected; // nullptr: nothing
};

class FolderTreeSelect : public FolderTree, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(FolderTreeSelect, SelectsTheDeepestMatchedFolderForTheGrid)
{
    const SelectCase& c = GetParam();
    bool ended = false;
    manager->selectPath(path(QString::fromLatin1(c.path)), [&] { ended = true; });
    model().waitForReads();
    // The callback has to run in every case, also for a path outside all roots, where there is
    // nothing to walk.
    ASSERT_TRUE(ended);
    if (c.selected)
        EXPECT_EQ(manager->selectedPath(), path(QString::fromLatin1(c.selected)));
    else
        EXPECT_TRUE(manager->selectedPath().isEmpty());
    EXPECT_FALSE(manager->selectByPicView()) << "the flag never outlives the walk";
    EXPECT_TRUE(neighbours.directories.isEmpty()) << "the grid is not told about its own selection";
}

// The first case is found in full and the next two stop early at h/a. For the nested volume the
// walk has to start at the inner root, and for Volumes/USB/deep it must not start over at the
// second USB.
INSTANTIATE_TEST_SUITE_P(Browser, FolderTreeSelect,
    ::testing::Values(SelectCase{"nested", "h/a/b", "h/a/b"},
        // A hidden component ends the walk: its parent is selected, never
        // the folder of the same name beside it ("h/a/b").
        SelectCase{"insideDotFolder", "h/a/.secret/b", "h/a"},
        SelectCase{"missingLeaf", "h/a/nothing", "h/a"},
        SelectCase{"volumeRoot", "media/u/USB/DCIM", "media/u/USB/DCIM"},
        // The nested volume matches its own root, and a later component
        // that repeats the volume's name is an ordinary folder.
        SelectCase{"nestedVolume", "media/u/USB/inner/photos", "media/u/USB/inner/photos"},
        SelectCase{"repeatedVolumeName", "media/u/USB/Volumes/USB/deep", "media/u/USB/Volumes/USB/deep"},
        SelectCase{"outsideEveryRoot", "elsewhere/x", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderTree, SelectingForTheGridKeepsACollapsedFolderCollapsed)
{
    manager->selectPath(path(QStringLiteral("h/a")));
    model().waitForReads();
    const QModelIndex a = view->selectionModel()->currentIndex();
    // The selected folder stays closed while its parent is opened, since the row could not be seen
    // otherwise.
    EXPECT_FALSE(view->isExpanded(a));
    EXPECT_TRUE(view->isExpanded(a.parent()));
}

TEST_F(FolderTree, AUserSelectionTellsThePanel)
{
    // This selects h by a walk, which does not reach the recorder, so the single entry expected
    // below comes from the change of row alone.
    read(QStringLiteral("h"));
    const QModelIndex home = view->selectionModel()->currentIndex();
    // Row 0 below h is "a", the first of the sorted names. Setting the current index directly is
    // what a click or a key does in the view.
    view->selectionModel()->setCurrentIndex(model().index(0, 0, home), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(neighbours.directories, QStringList{path(QStringLiteral("h/a"))});
}

// A folder named in Latin-1 shows under its own bytes, expands, and the path
// the panel is told finds the folder again.
TEST_F(FolderTree, AFolderWhoseNameIsNotUtf8ShowsAndOpens)
{
    // The byte E9 is é in Latin-1, but on its own it is not valid UTF-8. The folders are made with
    // mkdir on raw bytes, because a path built from a QString would be encoded differently on
    // disk.
    const QByteArray latin1 = QFile::encodeName(path(QStringLiteral("h"))) + "/caf\xe9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0700), 0);
    ASSERT_EQ(::mkdir((latin1 + "/inner").constData(), 0700), 0);
    // The string form of the raw name, made by the same conversion whose reverse is checked below;
    // the tree has to show exactly this.
    const QString name = FileOps::pathFromNative(QByteArrayLiteral("caf\xe9"));

    FolderNode* home = read(QStringLiteral("h"));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(childNames(home).contains(name)) << childNames(home).join(u' ').toStdString();
    // Walking to the folder by its string form has to find the real one, and reading it has to
    // list "inner". A name that lost its byte would end the walk at h.
    FolderNode* folder = read(QStringLiteral("h/") + name);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->name, name);
    EXPECT_EQ(childNames(folder), QStringList{QStringLiteral("inner")});

    // The user comes from its parent's row.
    view->selectionModel()->setCurrentIndex(model().indexOf(home), QItemSelectionModel::ClearAndSelect);
    // The walk had already made this folder current, and selecting the current row again is no
    // change. Moving to h first makes this a real change that the panel is told about.
    view->selectionModel()->setCurrentIndex(model().indexOf(folder), QItemSelectionModel::ClearAndSelect);
    ASSERT_FALSE(neighbours.directories.isEmpty());
    // The last entry is used because the step over h may be recorded too. Turning it back into
    // bytes must give the exact name on disk.
    EXPECT_EQ(FileOps::nativePath(neighbours.directories.constLast()), latin1);
    EXPECT_TRUE(DirInfo::forFolder(neighbours.directories.constLast()).ok);
}

TEST_F(FolderTree, TheSearchResultRowStaysLastAndShowsTheResults)
{
    manager->addSearchResultRow();
    // The refresh comes after the row was added, so the test shows that the row survives it and
    // still stands behind the folder roots.
    manager->refreshRequired();
    const auto& roots = model().rootNodes();
    ASSERT_FALSE(roots.empty());
    EXPECT_TRUE(roots.back()->isSearchResult());
    view->selectionModel()->setCurrentIndex(model().indexOf(roots.back().get()), QItemSelectionModel::ClearAndSelect);
    // Selecting this row switches the browser to tab 3. It has no folder behind it, which is also
    // why it must not be editable for a rename.
    EXPECT_EQ(neighbours.tabs, std::vector<int>{3});
    EXPECT_FALSE(model().flags(model().indexOf(roots.back().get())) & Qt::ItemIsEditable);
}

// The arrow keys move the selection only while the pointer is over the
// tree, so a key meant for another part of the window changes no folder.
TEST_F(FolderTree, ArrowKeysSelectOnlyWithThePointerOverTheTree)
{
    // The view is given a size and shown so that the two pointer positions mean something: (150,
    // 200) is the middle of 300 by 400, and (-200, -200) is well outside.
    view->resize(300, 400);
    view->show();
    read(QStringLiteral("h"));
    // With h open, its first sub-folder is the row below it, so the Down key has a place to go in
    // both cases.
    view->expand(view->selectionModel()->currentIndex());
    const QModelIndex home = view->selectionModel()->currentIndex();
    const struct {
        const char* name;
        QPoint pointer;
        bool moves;
    } cases[] = {
        {"outside", view->mapToGlobal(QPoint(-200, -200)), false},
        {"inside", view->mapToGlobal(QPoint(150, 200)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->selectionModel()->setCurrentIndex(home, QItemSelectionModel::ClearAndSelect);
        // Cleared after the row is set back, because that change of row may itself be recorded.
        neighbours.directories.clear();
        QCursor::setPos(c.pointer);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // The event is sent straight to the view and handled before the call returns, so keyboard
        // focus plays no part and the pointer position is the one thing that differs.
        QCoreApplication::sendEvent(view.get(), &down);
        EXPECT_EQ(view->selectionModel()->currentIndex() != home, c.moves);
        EXPECT_EQ(neighbours.directories.size(), c.moves ? 1 : 0);
    }
}

// A wide folder arrives in sorted batches appended in order, a screenful
// first; a rebuild while it is read drops the rest.
TEST_F(FolderTree, AWideFolderArrivesInSortedBatchesAScreenfulFirst)
{
    constexpr int kWide = 300;
    // The folders are made from F299 down to F000, so the sorted result cannot come from the order
    // of creation. Numbers are padded to three digits to sort as text. Each seventh one made holds
    // a sub-folder: i = 0 gives F299/inner, i = 7 gives F292/inner.
    for (int i = 0; i < kWide; ++i)
        QDir().mkpath(path(QStringLiteral("wide/F%1").arg(kWide - 1 - i, 3, 10, QLatin1Char('0')))
            + (i % 7 == 0 ? QStringLiteral("/inner") : QString()));
    FolderTreeRules wide;
    wide.roots = {path(QStringLiteral("wide"))};
    wide.systemRoot = path(QStringLiteral("sys"));
    FolderTreeModel model(wide);
    model.initDataSource();
    std::vector<std::pair<int, int>> batches;
    // Connected before the read is started, so no batch is missed.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { batches.emplace_back(first, last); });
    const QModelIndex folder = model.index(0, 0);
    model.fetchMore(folder);
    model.waitForReads();
    // More than one batch has to arrive, or the checks of their order would prove nothing.
    ASSERT_GT(batches.size(), 1u);
    // The first batch covers rows 0 to kFirstBatch - 1. Each later one has to begin right after
    // the row where the one before it ended.
    EXPECT_EQ(batches.front(), std::make_pair(0, int(FolderTreeModel::kFirstBatch) - 1));
    for (size_t i = 1; i < batches.size(); ++i)
        EXPECT_EQ(batches[i].first, batches[i - 1].second + 1) << "batch " << i << " is appended";
    ASSERT_EQ(model.rowCount(folder), kWide);
    // readFolder returns the complete list in one call and serves as the reference for the rows
    // that came in batches.
    const auto expected = FolderTreeModel::readFolder(path(QStringLiteral("wide")), wide);
    for (int row = 0; row < kWide; ++row) {
        const FolderNode* node = model.nodeAt(model.index(row, 0, folder));
        EXPECT_EQ(node->name, expected[size_t(row)].name);
        // The node keeps a number, with -1 while the answer is not known and 1 for yes, and the
        // entry keeps a plain yes or no. Comparing with 1 makes the two match.
        EXPECT_EQ(node->hasSubFolders == 1, expected[size_t(row)].hasSubFolders) << node->name.toStdString();
    }
    EXPECT_EQ(model.nodeAt(folder)->state, FolderNode::State::Read);

    batches.clear();
    model.initDataSource();
    // The read is started and the tree is rebuilt before its rows are taken in. Those rows belong
    // to nodes that no longer exist, so adding them would touch freed data or fill the wrong tree.
    model.fetchMore(model.index(0, 0));
    model.initDataSource();
    model.waitForReads();
    EXPECT_TRUE(batches.empty()) << "no row of the old tree arrives";
    // The rebuilt root has not been asked for its children, so it is empty until the next
    // fetchMore.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

// Pictures dropped from a grid on a folder row ask for a copy of exactly
// those files into that folder.
TEST_F(FolderTree, PicturesDroppedOnAFolderAskForACopyThere)
{
    // A model of its own: the window's would go on to copy.
    FolderTreeModel model(rules);
    model.initDataSource();
    const QModelIndex home = model.index(0, 0);
    // Each item carries a number, the path and the checked flag. The paths are kept in files as
    // well, in the same order, to compare with what the model asks for.
    QList<Pasteboard::ImageFileItem> items;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << path(QStringLiteral("pictures/a picture with a long name to leave the short string %1.jpg").arg(i));
        items.push_back({i, files.back(), Pasteboard::kImageFileChecked});
    }
    QMimeData data;
    Pasteboard::setImageFiles(data, items);
    QStringList copied;
    QString into;
    QObject::connect(&model, &FolderTreeModel::fileCopyRequired, [&](const QStringList& paths, const QString& folder) {
        copied = paths;
        into = folder;
    });
    // Row and column of -1 are how Qt says that the drop was on the parent item itself and not
    // between two of its rows.
    EXPECT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, home));
    // The signal is delivered during dropMimeData, so the list is complete here without waiting.
    // Order and count must match the dragged items.
    EXPECT_EQ(copied, files);
    EXPECT_EQ(into, path(QStringLiteral("h")));
}

// Names order as their strings do ignoring case, then by the name itself,
// whether all are plain ASCII (compared as bytes) or one is not; in a
// folder wider than the first batch too, whose first rows are picked out
// before the rest is sorted.
TEST_F(FolderTree, NamesSortIgnoringCaseAsTheirStringsDo)
{
    // The list holds the places where simple methods differ. "_" is 5F and "b" is 62, so "a_"
    // comes before "ab", while folding to upper case would put it after, as "B" is 42. AB, Ab, aB
    // and ab are equal without case and then follow in that order by their own characters.
    const QStringList ascii = {"a_", "aB", "ab", "AB", "Ab", "b", "B1", "b0", "abc", "ab~", "Z", "[x]", "0", "A b", "a"};
    const struct {
        const char* name;
        QStringList names;
    } cases[] = {
        {"ascii", ascii},
        {"one not ascii", ascii + QStringList{QStringLiteral("\u00c9clair"), QStringLiteral("\u00e9mile"), QStringLiteral("eMile")}},
    };
    for (const auto& c : cases) {
        // Spaces in the case name become hyphens, so each case has a folder of its own, such as
        // sorted-one-not-ascii, and sees no names of the other.
        const QString root = path(QStringLiteral("sorted-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        QStringList names = c.names;
        // Sixty more names, m000 to m059, bring the folder to 75 or 78 entries, which makes it
        // wide enough for the split into a first batch and the rest.
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'));
        for (const QString& name : names)
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + name)) << name.toStdString();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            // The pair compares the case-folded strings first and the names themselves only on a
            // tie. No two names are the same, so there is exactly one correct order.
            return std::make_pair(a.toCaseFolded(), a) < std::make_pair(b.toCaseFolded(), b);
        });
        // These rules hide the fixture's member of the same name, so only the folder of this case
        // is a root.
        FolderTreeRules rules;
        rules.roots = {root};
        rules.systemRoot = path(QStringLiteral("sys"));
        QStringList single;
        // The order is checked twice, once for the single read and once through the model in
        // batches, because the first rows are picked out differently there.
        for (const auto& entry : FolderTreeModel::readFolder(root, rules))
            single << entry.name;
        EXPECT_EQ(single, names) << c.name;
        FolderTreeModel model(rules);
        model.initDataSource();
        const QModelIndex folder = model.index(0, 0);
        model.fetchMore(folder);
        model.waitForReads();
        QStringList read;
        for (int row = 0; row < model.rowCount(folder); ++row)
            read << model.nodeAt(model.index(row, 0, folder))->name;
        EXPECT_EQ(read, names) << c.name;
    }
}

// Whether the view draws a disclosure triangle beside `index`: the strip
// left of its text holds more than one colour.
bool drawsTriangle(const QImage& shot, const QTreeView& view, const QModelIndex& index)
{
    // visualRect begins where the text of the row begins, so the triangle lies one indentation to
    // its left. With a left edge of 40 and an indentation of 20 the strip runs from 20 to 39, and
    // right() and bottom() are the last pixels inside it.
    const QRect row = view.visualRect(index);
    const QRect branch(row.left() - view.indentation(), row.top(), view.indentation(), row.height());
    // The corner pixel stands for the background. Any other colour in the strip counts as a
    // triangle, so a view that draws connecting lines there would be misread.
    const QRgb background = shot.pixel(branch.topLeft());
    for (int y = branch.top(); y <= branch.bottom(); ++y) {
        for (int x = branch.left(); x <= branch.right(); ++x) {
            if (shot.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

// A wide folder's first rows show before the look into each of them: no
// row shows a triangle it may not have. Their triangles follow, each right,
// with a change the view redraws them for.
TEST_F(FolderTree, TheFirstRowsShowAtOnceAndTheirTrianglesFollow)
{
    constexpr int kWide = 100;
    // The folders take turns: i % 3 of 0 gets a visible sub-folder, 1 a hidden one, and 2 a plain
    // file. Only the first kind may show a triangle.
    for (int i = 0; i < kWide; ++i) {
        const QString folder = path(QStringLiteral("wide/F%1").arg(i, 3, 10, QLatin1Char('0')));
        QDir().mkpath(folder + (i % 3 == 0 ? QStringLiteral("/inner") : i % 3 == 1 ? QStringLiteral("/.hidden") : QString()));
        if (i % 3 == 2)
            writeTestFile(folder + QStringLiteral("/a.jpg"), "x");
    }
    FolderTreeRules wide;
    wide.roots = {path(QStringLiteral("wide"))};
    wide.systemRoot = path(QStringLiteral("sys"));
    FolderTreeModel model(wide);
    model.initDataSource();
    QTreeView tree;
    tree.setModel(&model);
    tree.setUniformRowHeights(true);
    // The height allows 30 pixels for each row of the first batch and 200 to spare, so all of
    // these rows lie inside the grabbed picture and their pixels can be read.
    tree.resize(300, 200 + 30 * int(FolderTreeModel::kFirstBatch));
    const QModelIndex folder = model.index(0, 0);
    std::vector<QImage> shots;
    std::vector<bool> knownWhenShown;
    // The view was connected by setModel before this slot, so it has already taken in the rows
    // when the slot runs. Later batches and other parents are skipped, since the test is about the
    // first rows.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent, int first, int last) {
        if (parent != folder || first != 0)
            return;
        // Notes for each row whether the answer was already known when it was inserted; -1 means
        // it was not.
        for (int row = first; row <= last; ++row)
            knownWhenShown.push_back(model.nodeAt(model.index(row, 0, folder))->hasSubFolders != -1);
        // The picture has to be taken inside the signal, because the answers may have arrived by
        // the time the read is over.
        shots.push_back(tree.viewport()->grab().toImage());
    });
    std::vector<std::pair<int, int>> changed;
    // Changes of the root row itself are left out, so the list holds only what was announced for
    // the sub-folders.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
        if (topLeft.parent() == folder)
            changed.emplace_back(topLeft.row(), bottomRight.row());
    });
    // Expanding may already have started the read. fetchMore is called only when the model still
    // has something to fetch, so the folder is not read twice.
    tree.expand(folder);
    if (model.canFetchMore(folder))
        model.fetchMore(folder);
    model.waitForReads();
    ASSERT_EQ(model.rowCount(folder), kWide);
    // The slot must have seen exactly one first batch of full size, which also means that shots
    // has a first picture to look at below.
    ASSERT_EQ(knownWhenShown.size(), FolderTreeModel::kFirstBatch);
    EXPECT_EQ(std::count(knownWhenShown.begin(), knownWhenShown.end(), true), 0)
        << "the first rows are handed over before they are looked into";
    // One range for the whole batch is expected, not a signal for each row, and nothing for the
    // later batches, whose answers are known when they arrive.
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, int(FolderTreeModel::kFirstBatch) - 1}}))
        << "the first rows' triangles arrive as one change of exactly those rows";
    const QImage after = tree.viewport()->grab().toImage();
    const auto expected = FolderTreeModel::readFolder(path(QStringLiteral("wide")), wide);
    for (int row = 0; row < int(FolderTreeModel::kFirstBatch); ++row) {
        const QModelIndex index = model.index(row, 0, folder);
        // The padded names sort in the order they were made, so row 0 is F000, row 1 is F001, and
        // the row number tells which kind of folder it is.
        const bool holdsFolder = row % 3 == 0;
        ASSERT_EQ(expected[size_t(row)].hasSubFolders, holdsFolder) << row;
        // The current geometry can be used on the earlier picture because later batches were
        // appended below and moved none of these rows.
        EXPECT_FALSE(drawsTriangle(shots.front(), tree, index)) << "row " << row << " before the look";
        EXPECT_EQ(model.hasChildren(index), holdsFolder) << "row " << row;
        EXPECT_EQ(drawsTriangle(after, tree, index), holdsFolder) << "row " << row << " after the look";
    }
}

// A read's rows tell whether each sub-folder holds a folder that shows: the
// system root's own excluded names, hidden folders and files do not count,
// and every row answers as a single folder's read does.
TEST_F(FolderTree, EachRowOfAReadKnowsWhetherItHoldsAFolderThatShows)
{
    // The name lib appears twice on purpose: below the system root it is excluded, and below
    // r/plain it is an ordinary folder that earns its parent a triangle.
    for (const char* folder : {"r/sysroot/lib", "r/sysroot/proc", "r/plain/lib", "r/hidden/.x", "r/empty", "r/files"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    writeTestFile(path(QStringLiteral("r/files/a.jpg")), "x");
    FolderTreeRules rules;
    rules.roots = {path(QStringLiteral("r"))};
    // The system root is a child of the folder being read, so the look into a sub-folder has to
    // apply the rule for that sub-folder and not for its parent.
    rules.systemRoot = path(QStringLiteral("r/sysroot"));
    FolderTreeModel model(rules);
    model.initDataSource();
    const QModelIndex folder = model.index(0, 0);
    model.fetchMore(folder);
    model.waitForReads();
    // Listed in sorted order, because the loop below uses the row number to find the matching
    // case.
    const struct {
        const char* name;
        bool hasSubFolders;
    } cases[] = {{"empty", false}, {"files", false}, {"hidden", false}, {"plain", true}, {"sysroot", false}};
    // Stops the test when the counts differ, since cases is indexed by row and a further row would
    // read past its end.
    ASSERT_EQ(model.rowCount(folder), int(std::size(cases)));
    const auto single = FolderTreeModel::readFolder(path(QStringLiteral("r")), rules);
    for (int row = 0; row < model.rowCount(folder); ++row) {
        const FolderNode* node = model.nodeAt(model.index(row, 0, folder));
        EXPECT_EQ(node->name, QLatin1String(cases[row].name));
        EXPECT_EQ(node->hasSubFolders == 1, cases[row].hasSubFolders) << cases[row].name;
        EXPECT_EQ(node->hasSubFolders == 1, single[size_t(row)].hasSubFolders) << cases[row].name;
    }
}

// Works on the real file system and without the temporary home, so it checks the rules the program
// itself runs with. It reads the root folder and changes nothing.
TEST(FolderTreeRulesOfThisSystem, SystemFoldersOfTheRealRootNeverShow)
{
    const FolderTreeRules rules = FolderTreeRules::forThisSystem();
    QStringList shown;
    for (const auto& entry : FolderTreeModel::readFolder(QStringLiteral("/"), rules))
        shown << entry.name;
    // A name that this machine does not have passes as well, so the list can cover different
    // systems.
    for (const char* hidden : {"proc", "sys", "dev", "run", "tmp", "var", "usr", "bin", "sbin", "lib", "lib64", "etc", "boot"})
        EXPECT_FALSE(shown.contains(QLatin1String(hidden))) << hidden;
    // The root folder and the user's home must both be restricted under the real rules.
    EXPECT_TRUE(rules.isRestrictFolder(QStringLiteral("/")));
    EXPECT_TRUE(rules.isRestrictFolder(QDir::homePath()));
}

} // namespace
