// The selected-image list: one item per path, items dropped between two
// items keep their drag order in the items and in the list's records, the
// thumbnail size, and Clear All.

#include "BrowserController.h"
#include "ImageListView.h"
#include "PicData.h"
#include "PicView.h"
#include "Rosterkeep.h"

#include <gtest/gtest.h>

namespace {

// Makes the record half of an entry. The URL is derived from the path so the two agree, and no
// file needs to exist, since building a local URL does not touch the disk.
PicData record(const char* path)
{
    PicData data;
    data.path = QString::fromLatin1(path);
    data.url = QUrl::fromLocalFile(data.path);
    return data;
}

// The list's half of an entry; only the path is set, which is what the tests compare.
ImageFile item(const char* path)
{
    ImageFile file;
    file.path = QString::fromLatin1(path);
    return file;
}

// A list with its own records, as the strip holds it.
class SelectedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current roster is remembered and put back after the new one is built, so building it
        // leaves the process-wide choice as it was. The list reaches this roster through its view.
        Rosterkeep* previous = Rosterkeep::currentRosterkeep();
        std::int32_t error = 0;
        roster = std::make_unique<Rosterkeep>(0, &error, &view);
        Rosterkeep::setCurrentRosterkeep(previous);
        view.mSetRoster(roster.get());
        list.setPicView(&view);
    }
    // Members are destroyed in reverse order, so the roster goes before the view; the view must
    // let go of it first or it would keep a dangling pointer.
    void TearDown() override { view.mSetRoster(nullptr); }

    void add(const char* path) { list.addImageFile(item(path), record(path)); }

    QStringList paths() const
    {
        QStringList result;
        for (const ImageFile& file : list.images())
            result << file.path;
        return result;
    }
    // Reads the order from the roster, to be compared with paths(): the items and the records have
    // to change together.
    QStringList recordPaths() const
    {
        QStringList result;
        for (std::int32_t i = 0; i < roster->numOfItems(); ++i)
            result << roster->path(i, true);
        return result;
    }

    PicView view;
    std::unique_ptr<Rosterkeep> roster;
    ImageListView list;
};

TEST_F(SelectedList, DroppedPicturesFollowEachOtherAtTheInsertionPoint)
{
    add("/p/a.jpg");
    add("/p/b.jpg");
    // The insertion point lies before index 1, between a and b. It has to move on with each item:
    // x lands at 1, y at 2, z at 3, and b ends at 4. A fixed point would give z, y, x.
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
    // With one item in the list, 9 is beyond the end and is brought back to 1, the place after the
    // last item.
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
    // Index 1 is b, so only b and its record may go.
    list.setHilitedIndex(1);
    list.removeSelectedImages();
    EXPECT_EQ(paths(), QStringList({"/p/a.jpg"}));
    EXPECT_EQ(recordPaths(), paths());
    list.removeAllImages();
    EXPECT_TRUE(list.images().isEmpty());
    EXPECT_EQ(roster->numOfItems(), 0);
    EXPECT_EQ(list.imageCount(), 0);
}

TEST_F(SelectedList, TheSamePathAddedTwiceIsListedOnce)
{
    // The browser controller adds to the shared list, not to the fixture's own, so the shared one
    // is attached to this view to make its records land in the roster.
    ImageListView& shared = ImageListView::sharedImageListView();
    shared.setPicView(&view);
    BrowserController browser;
    browser.addImageToSelectedImageView(record("/p/a.jpg"));
    // Three calls with two different paths have to leave two items and two records.
    browser.addImageToSelectedImageView(record("/p/a.jpg"));
    browser.addImageToSelectedImageView(record("/p/b.jpg"));
    EXPECT_EQ(shared.images().size(), 2);
    EXPECT_EQ(roster->numOfItems(), 2);
    browser.clearAllSelectedImages();
    EXPECT_TRUE(shared.images().isEmpty());
    EXPECT_EQ(roster->numOfItems(), 0);
    // The shared list outlives this test's view, so it must not keep pointing to it.
    shared.setPicView(nullptr);
}

TEST(SelectedListThumbnail, LargerSideBecomes128)
{
    struct Row {
        QSize picture;
        QSize thumb;
    };
    // At 1000 x 250 the factor is 128/1000, giving 128 x 32. A picture of 100 x 60 already fits
    // and is not enlarged. For 1000 x 1 the short side would come to 0.128, so it is held at 1
    // pixel.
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
