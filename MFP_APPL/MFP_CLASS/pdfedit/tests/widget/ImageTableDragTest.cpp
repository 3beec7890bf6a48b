// Dragging items between grids and trays, and the pictures of both.

#include "Pasteboard.h"
#include "TableFixture.h"
#include "TestPaths.h"
#include "WDCImageFileCell.h"

#include "NotificationCenter.h"

#include <QDir>
#include <QDrag>
#include <QMimeData>

namespace {

// Sets up a grid and two trays and plays a drag in two halves. dragFrom() sends the mouse events
// to the source table and keeps a copy of what the drag carried; the test then hands that copy to
// another table's performDragOperation() together with the source. Items travel as registry ids,
// so they have to be alive when the drop looks them up.
class ImageTableDrag : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        grid = makeTable(false, 300, 300);
        grid->setCellSize(QSizeF(100, 100));
        tray = makeTable(true, 400, 100);
        otherTray = makeTable(true, 400, 100);
    }
    // Starts a drag on `index` of `table` the way the mouse does, and
    // answers the payload it carried.
    QMimeData* dragFrom(WDCImageTableView& table, std::int32_t index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Emptied first, so a null answer means that no drag was started this time.
        payload.reset();
        // Takes the place of the real drag, which would run its own event loop and wait for the
        // mouse. The QDrag owns its mime data, so every format is copied into `payload`, which
        // stays readable after the drag is gone.
        WDCImageTableView::setDragRunnerForTest([&](QDrag& drag) {
            payload = std::make_unique<QMimeData>();
            for (const QString& format : drag.mimeData()->formats())
                payload->setData(format, drag.mimeData()->data(format));
            dragImage = drag.pixmap().toImage();
        });
        press(table, centreOf(table, index), modifiers);
        // Sixty pixels is well beyond Qt's usual start distance for a drag, so the move is not
        // taken for a shaky click.
        drag(table, centreOf(table, index) + QPointF(0, 60), modifiers);
        release(table, centreOf(table, index) + QPointF(0, 60), modifiers);
        return payload.get();
    }
    static std::vector<QString> names(const WDCImageTableView& table)
    {
        std::vector<QString> list;
        for (WDCImageFile* item : table.imageFiles())
            list.push_back(item->name());
        return list;
    }

    std::unique_ptr<WDCImageTableView> grid;
    std::unique_ptr<WDCImageTableView> tray;
    std::unique_ptr<WDCImageTableView> otherTray;
    // Holds the last drag's data until the next dragFrom(), so the pointer that method returns is
    // good until then.
    std::unique_ptr<QMimeData> payload;
    QImage dragImage;
};

TEST_F(ImageTableDrag, TheListCarriesTheSelectionThenThePressedItemAndABadgeForTwoOrMore)
{
    fill(*grid, 4);
    grid->cells()[2]->setSelected(true);
    // Item 0 is pressed while item 2 is selected. The answer is 2, then 0: the selection comes
    // first and the pressed item is added at the end, not sorted in by index.
    const QList<quint64> ids = grid->dragList({ 0, 0 });
    EXPECT_EQ(ids, (QList<quint64> { grid->imageFiles()[2]->registryId(), grid->imageFiles()[0]->registryId() }));

    // One item: no badge.
    grid->unselectAll();
    ASSERT_NE(dragFrom(*grid, 3), nullptr);
    EXPECT_EQ(Pasteboard::wdcImageFiles(*payload)->size(), 1);
    // The spot 17 pixels in from the top right corner is where the badge goes. Item 3 is pressed
    // in both drags that are compared, so its plain colour here is a fair reference.
    const QColor plain = dragImage.pixelColor(dragImage.width() - 17, 17);
    // With Ctrl the pressed cell joins the selected one: two items, a badge.
    grid->unselectAll();
    grid->cells()[1]->setSelected(true);
    ASSERT_NE(dragFrom(*grid, 3, Qt::ControlModifier), nullptr);
    EXPECT_EQ(Pasteboard::wdcImageFiles(*payload)->size(), 2);
    EXPECT_NE(dragImage.pixelColor(dragImage.width() - 17, 17), plain) << "badge drawn";
    // Without, it goes alone, as a click would select it alone.
    grid->unselectAll();
    grid->cells()[1]->setSelected(true);
    ASSERT_NE(dragFrom(*grid, 3), nullptr);
    EXPECT_EQ(Pasteboard::wdcImageFiles(*payload)->size(), 1);
    // The earlier selection of item 1 is replaced by the pressed item, which explains the payload
    // of one.
    EXPECT_EQ(selectedIndexes(*grid), std::vector<int> {3});
}

TEST_F(ImageTableDrag, GridToTrayAddsNewItemsTrayToGridTakesThemBack)
{
    fill(*grid, 3);
    // From a grid the drop copies: the tray gets an item of its own for the file, and the grid
    // keeps all three of its items.
    ASSERT_NE(dragFrom(*grid, 1), nullptr);
    EXPECT_TRUE(tray->performDragOperation(*payload, grid.get()));
    ASSERT_EQ(names(*tray), (std::vector<QString> { "1.jpg" }));
    EXPECT_NE(tray->imageFiles()[0], grid->imageFiles()[1]) << "a new item for the same file";
    EXPECT_TRUE(tray->imageFiles()[0]->isLoading()) << "it asks for its data again";
    EXPECT_EQ(names(*grid).size(), 3u);
    EXPECT_TRUE(selectedIndexes(*grid).empty()) << "every table deselects after a move";

    // The dropped item is still loading, so it is given its data before it is dragged on.
    prepareAll(*tray);
    ASSERT_NE(dragFrom(*tray, 0), nullptr);
    EXPECT_TRUE(otherTray->performDragOperation(*payload, tray.get()));
    EXPECT_TRUE(names(*tray).empty()) << "a tray gives up what went to another tray";
    EXPECT_EQ(names(*otherTray), (std::vector<QString> { "1.jpg" }));

    prepareAll(*otherTray);
    ASSERT_NE(dragFrom(*otherTray, 0), nullptr);
    // The grid reports success although it adds nothing: what the drop does is empty the tray.
    EXPECT_TRUE(grid->performDragOperation(*payload, otherTray.get()));
    EXPECT_TRUE(names(*otherTray).empty());
    EXPECT_EQ(names(*grid).size(), 3u) << "a grid takes nothing in";
}

TEST_F(ImageTableDrag, ADropOnTheDraggingTableIsRefused)
{
    fill(*grid, 2);
    // The refusal goes by the source table, not by the items carried. A null source stands for a
    // drag from outside these tables and is accepted.
    EXPECT_FALSE(grid->acceptsDropFrom(grid.get()));
    EXPECT_TRUE(grid->acceptsDropFrom(tray.get()));
    EXPECT_TRUE(tray->acceptsDropFrom(nullptr)) << "another window's table";
}

TEST_F(ImageTableDrag, IdsOfGoneItemsAndForeignPayloadsAreSkipped)
{
    fill(*grid, 2);
    auto gone = makeItem(QStringLiteral("gone.jpg"));
    const quint64 goneId = gone->registryId();
    // The fixture's `keep` list may hold the item as well, so both references are given up to make
    // its id a dead one. The grid's items live on in its cells.
    gone.reset();
    keep.clear();
    QMimeData ours;
    // Of the four ids one is dead, one is live, and 0 and the large number belong to no item. The
    // live one must still arrive, so bad ids are passed over and do not end the drop.
    Pasteboard::setWdcImageFiles(ours, { goneId, grid->imageFiles()[0]->registryId(), 0, 987654321 });
    tray->performDragOperation(ours, grid.get());
    EXPECT_EQ(names(*tray), (std::vector<QString> { "0.jpg" }));

    QMimeData foreign;
    QByteArray body = Pasteboard::encodeRegistryIds({ grid->imageFiles()[1]->registryId() });
    // The id inside belongs to a live item, so just the changed first byte can be the reason for
    // turning the payload down. The tray stays at the one item it had.
    body[0] = char(body[0] ^ 0x55);
    foreign.setData(QString::fromLatin1(kWDCImageFilePasteboardType), body);
    tray->performDragOperation(foreign, grid.get());
    EXPECT_EQ(names(*tray).size(), 1u);
}

TEST_F(ImageTableDrag, FillingFromAFolderTakesOnlyPicturesInListingOrder)
{
    // The files are written out of order, so a, b, c in the grid comes from the listing and not
    // from the time of writing.
    for (const char* name : { "c.jpg", "a.jpg", "b.jpg" })
        writePicture(QString::fromLatin1(name));
    writeTestFile(path(QStringLiteral("pictures/notes.txt")), "not a picture");
    writeTestFile(path(QStringLiteral("pictures/d.dat")), "neither");
    int contentChanges = 0;
    QObject target;
    grid->setAddTarget(&target, [&](WDCTableView&) { ++contentChanges; });
    grid->setFolderPath(path(QStringLiteral("pictures")));
    EXPECT_EQ(names(*grid), (std::vector<QString> { "a.jpg", "b.jpg", "c.jpg" }));
    // The target is told once for each picture added, not once for the folder.
    EXPECT_EQ(contentChanges, 3);
    EXPECT_TRUE(selectedIndexes(*grid).empty());
    EXPECT_EQ(grid->focusedCell(), (CellPosition { 0, 0 }));
    // The selection serves as a marker: filling the grid again would lose it, so its survival
    // shows that the second call left the cells alone.
    grid->cells()[1]->setSelected(true);
    grid->setFolderPath(path(QStringLiteral("pictures")));
    EXPECT_EQ(selectedIndexes(*grid), (std::vector<int> { 1 })) << "the same folder again changes nothing";
    grid->removeAllImages();
    // Removing the images forgets the folder as well, so the grid does not claim to show a folder
    // it no longer lists.
    EXPECT_TRUE(grid->folderPath().isEmpty());
    EXPECT_EQ(grid->numOfCells(), 0);
}

TEST_F(ImageTableDrag, PicturesOfAGridAndATray)
{
    for (int i = 0; i < 5; ++i) {
        // The five items cover the states a cell can be drawn in: square pictures at even numbers,
        // a wide one at 1, number 3 still loading, and number 4 loaded but with its thumbnail
        // taken away.
        auto item = makeItem(QStringLiteral("photo_%1.jpg").arg(i), i == 3, QSize(120, i % 2 ? 90 : 120));
        if (i == 4)
            item->setThumbnail(QImage());
        grid->addCell(WDCImageFileCell::imageFileCellWithImageFile(item));
    }
    grid->cells()[1]->setSelected(true);
    grid->cells()[2]->setSelected(true);
    fill(*tray, 3);
    tray->cells()[0]->setSelected(true);
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    // The pictures are meant to be looked at; the test itself checks that each table can be drawn
    // and its image written.
    for (const auto& [table, name] : { std::pair { grid.get(), "image-table-grid.png" },
             std::pair { tray.get(), "image-table-tray.png" } }) {
        const QImage shot = table->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + QLatin1String(name)));
    }
}

} // namespace
