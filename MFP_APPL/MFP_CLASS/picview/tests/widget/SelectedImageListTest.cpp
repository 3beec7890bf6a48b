// The selected-image list model: one item per path, items dropped between
// two items keep their drag order in the items and in the list's records,
// moves take the record along, each side keeps its own list, every change
// is signalled, the thumbnail size, and the inert model before wiring.

#include "PicData.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A record with just a path and its URL. The paths are made up, so these tests write no files.
PicData listRecord(const char* path)
{
    PicData data;
    data.path = QString::fromLatin1(path);
    data.url = QUrl::fromLocalFile(data.path);
    return data;
}

ImageFile listItem(const char* path)
{
    ImageFile file;
    file.path = QString::fromLatin1(path);
    return file;
}

// A list whose records are held by a view of the test.
class SelectedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current list is saved and put back, so that building this one leaves the
        // application-wide choice as it was.
        Rosterkeep* previous = Rosterkeep::currentRosterkeep();
        std::int32_t error = 0;
        roster = std::make_unique<Rosterkeep>(0, &error, &view);
        Rosterkeep::setCurrentRosterkeep(previous);
        view.mSetRoster(roster.get());
        list.setPicView(&view);
    }
    void TearDown() override
    {
        // Undone in the opposite order of SetUp: the model lets go of the view first, then the
        // view of its list.
        list.setPicView(nullptr);
        view.mSetRoster(nullptr);
    }

    void add(const char* path) { list.addImageFile(listItem(path), listRecord(path)); }

    QStringList paths() const
    {
        QStringList result;
        for (const ImageFile& file : list.images())
            result << file.path;
        return result;
    }
    QStringList recordPaths() const
    {
        QStringList result;
        for (std::int32_t i = 0; i < roster->numOfItems(); ++i)
            result << roster->path(i, true);
        return result;
    }

    // Members are destroyed in reverse order: the model, then the list, then the view that the
    // list names as its owner. Keep the view first.
    PicView view;
    std::unique_ptr<Rosterkeep> roster;
    SelectedImageList list;
};

TEST_F(SelectedList, DroppedPicturesFollowEachOtherAtTheInsertionPoint)
{
    add("/p/a.jpg");
    add("/p/b.jpg");
    // The insertion point lies before b and moves on with each added item: x lands at 1, y at 2, z
    // at 3. A point fixed at 1 would give a, z, y, x, b.
    list.setDropDest(1, true);
    add("/p/x.jpg");
    add("/p/y.jpg");
    add("/p/z.jpg");
    const QStringList expected{"/p/a.jpg", "/p/x.jpg", "/p/y.jpg", "/p/z.jpg", "/p/b.jpg"};
    EXPECT_EQ(paths(), expected);
    EXPECT_EQ(recordPaths(), expected);
}

TEST_F(SelectedList, AnInsertionPointAtTheEndKeepsDragOrder)
{
    add("/p/a.jpg");
    // Only one item is listed, so 9 is cut down to 1, the place after it.
    list.setDropDest(9, true);
    EXPECT_EQ(list.dropDest(), 1);
    add("/p/x.jpg");
    add("/p/y.jpg");
    EXPECT_EQ(paths(), QStringList({"/p/a.jpg", "/p/x.jpg", "/p/y.jpg"}));
    EXPECT_EQ(recordPaths(), paths());
}

TEST_F(SelectedList, ClearAllEmptiesItemsAndRecords)
{
    add("/p/a.jpg");
    add("/p/b.jpg");
    // The highlight picks what removeSelectedImages takes away: b at index 1, with its record.
    list.setHilitedIndex(1);
    list.removeSelectedImages();
    EXPECT_EQ(paths(), QStringList({"/p/a.jpg"}));
    EXPECT_EQ(recordPaths(), paths());
    list.removeAllImages();
    EXPECT_TRUE(list.images().isEmpty());
    EXPECT_EQ(roster->numOfItems(), 0);
    EXPECT_EQ(list.imageCount(), 0);
}

TEST_F(SelectedList, TheSamePathAddedTwiceIsListedOnceAsACheckedCopy)
{
    QSignalSpy added(&list, &SelectedImageList::pictureAdded);
    list.addImage(listRecord("/p/a.jpg"));
    list.addImage(listRecord("/p/a.jpg"));
    list.addImage(listRecord("/p/b.jpg"));
    EXPECT_EQ(paths(), QStringList({"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(recordPaths(), paths());
    // listRecord sets no checked flag, so the list must have set it on its copy.
    EXPECT_TRUE(roster->getPicDataH()->lock()[0].checked) << "a listed picture is a checked one";
    roster->getPicDataH()->unlock();
    ASSERT_EQ(added.size(), 2) << "only new items are announced";
    EXPECT_EQ(added[1][0].toString(), QStringLiteral("/p/b.jpg"));
}

TEST_F(SelectedList, AMovedItemTakesItsRecordAlong)
{
    for (const char* path : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"})
        add(path);
    // c goes from the last place to the first and the others move down by one. In the second move
    // 7 is no place in a list of three, so nothing changes.
    list.moveImage(2, 0);
    EXPECT_EQ(paths(), QStringList({"/p/c.jpg", "/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(recordPaths(), paths());
    list.moveImage(0, 7);
    EXPECT_EQ(paths(), QStringList({"/p/c.jpg", "/p/a.jpg", "/p/b.jpg"})) << "a place outside the list is refused";
}

// Each change a count or a button shows is signalled; what changes nothing
// is not.
struct SignalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the model
    // as an argument.
    void (*change)(SelectedImageList&);
    bool signalled;
};

class SelectedListSignals : public SelectedList, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SelectedListSignals, FollowEveryChange)
{
    add("/p/a.jpg");
    add("/p/b.jpg");
    list.setHilitedIndex(0);
    // The spy starts after the setup, so the signals of the two adds and the first highlight are
    // not counted. The check asks whether there was a signal, not how many.
    QSignalSpy changed(&list, &SelectedImageList::changed);
    GetParam().change(list);
    EXPECT_EQ(!changed.isEmpty(), GetParam().signalled);
}

// The cases start from a and b listed with a highlighted. So adding a again lists nothing new but
// still signals, and highlighting 0 again does not. Going to side 2 is a change; side 3 is unknown
// and gives no signal.
INSTANTIATE_TEST_SUITE_P(Picview, SelectedListSignals,
    ::testing::Values(
        SignalCase{"addNew", [](SelectedImageList& l) { l.addImage(listRecord("/p/c.jpg")); }, true},
        SignalCase{"addListedDropsHighlight", [](SelectedImageList& l) { l.addImage(listRecord("/p/a.jpg")); }, true},
        SignalCase{"addFile", [](SelectedImageList& l) {
            l.addFile(QStringLiteral("/p/c.pdf"), QImage(), 1, SelectedImageList::FileTips::Header); }, true},
        SignalCase{"removeListed", [](SelectedImageList& l) { l.removeImageFile(QStringLiteral("/p/b.jpg")); }, true},
        SignalCase{"removeUnlisted", [](SelectedImageList& l) { l.removeImageFile(QStringLiteral("/p/z.jpg")); }, false},
        SignalCase{"highlight", [](SelectedImageList& l) { l.setHilitedIndex(1); }, true},
        SignalCase{"sameHighlight", [](SelectedImageList& l) { l.setHilitedIndex(0); }, false},
        SignalCase{"removeHighlighted", [](SelectedImageList& l) { l.removeSelectedImages(); }, true},
        SignalCase{"clearAll", [](SelectedImageList& l) { l.removeAllImages(); }, true},
        SignalCase{"otherSide", [](SelectedImageList& l) { l.setMode(2); }, true},
        SignalCase{"unknownSide", [](SelectedImageList& l) { l.setMode(3); }, false},
        SignalCase{"thumbnail", [](SelectedImageList& l) {
            l.updateImageFile(QStringLiteral("/p/a.jpg"), QImage(4, 4, QImage::Format_RGB32)); }, true},
        SignalCase{"lastOfSeveral", [](SelectedImageList& l) {
            l.setSelectingMultiImage(true);
            l.setSelectingMultiImage(false); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectedListSides, EachSideKeepsItsOwnItems)
{
    // No view is set here, so only the items are checked. Coming back from side 1 restores the
    // highlight too, as selectedImagePath shows.
    SelectedImageList list;
    list.addImageFile(listItem("/p/scanned.jpg"), listRecord("/p/scanned.jpg"));
    list.setHilitedIndex(0);
    list.setMode(1);
    EXPECT_TRUE(list.images().isEmpty()) << "the card has its own list";
    EXPECT_EQ(list.hilitedIndex(), -1);
    list.setMode(0);
    EXPECT_EQ(list.imageCount(), 1);
    EXPECT_EQ(list.selectedImagePath(), QStringLiteral("/p/scanned.jpg"));
}

TEST(SelectedListWiring, BeforeAModelIsWiredEveryChangeIsIgnored)
{
    SelectedImageList::setCurrent(nullptr);
    SelectedImageList& inert = SelectedImageList::current();
    ASSERT_TRUE(inert.isInert());
    inert.addImage(listRecord("/p/a.jpg"));
    inert.addFile(QStringLiteral("/p/b.jpg"), QImage(), 0, SelectedImageList::FileTips::Header);
    // A wired model would take side 2; the inert one stays at 0.
    inert.setMode(2);
    EXPECT_TRUE(inert.images().isEmpty());
    EXPECT_EQ(inert.mode(), 0);
    EXPECT_EQ(inert.rosterkeep(), nullptr);

    auto wired = std::make_unique<SelectedImageList>();
    SelectedImageList::setCurrent(wired.get());
    EXPECT_EQ(&SelectedImageList::current(), wired.get());
    // Destroying the current model must reset the choice, or current() would return a reference to
    // a gone object.
    wired.reset();
    EXPECT_TRUE(SelectedImageList::current().isInert()) << "a model that goes unwires itself";
}

TEST(SelectedListThumbnail, LargerSideBecomes128)
{
    struct Row {
        QSize picture;
        QSize thumb;
    };
    // 1000 by 250 shrinks by 0.128 to 128 by 32. A picture with both sides under 128 is not
    // enlarged. For 1000 by 1 the short side would come to 0.128, so it is held at 1 and the
    // thumbnail does not end up empty.
    const Row rows[] = {{{1000, 250}, {128, 32}}, {{250, 1000}, {32, 128}}, {{100, 60}, {100, 60}},
        {{1000, 1}, {128, 1}}};
    for (const Row& row : rows) {
        QImage picture(row.picture, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ImageFile file;
        file.setThumb(picture);
        EXPECT_EQ(file.thumb.size(), row.thumb) << row.picture.width() << "x" << row.picture.height();
    }
}

} // namespace
