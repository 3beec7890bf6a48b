// Drops onto the selected-image strip: our picture payload only with this
// process's token and only from a grid, files from other applications as
// plain paths at the insertion point, and the insertion marker's index.

#include "BrowserController.h"
#include "BrowserPicViewNeighbours.h"
#include "ImageListStrip.h"
#include "DetailWindow.h"
#include "MFPGlobalRecord.h"
#include "mfpCloseviewDelegate.h"
#include "mfpPicViewManage.h"
#include "Pasteboard.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"
#include "TempHome.h"
#include "CoreAccess.h"
#include "ThumbnailArea.h"
#include "mfpPicView.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

// A strip whose drag source the test names.
class TestStrip : public ImageListStrip {
public:
    // The drop events in these tests are built by hand, with no drag running behind them, so Qt
    // would name no source object. Null stands for a drag that comes from outside this process.
    QObject* source = nullptr;

protected:
    QObject* dragSource(const QDropEvent&) const override { return source; }
};

// Each test works on the list inside the shared controller, which outlives the fixture. That is
// why the list is emptied both before and after a test: leftover items would shift every index the
// next test checks.
class ImageListDrop : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        list().setMode(0);
        list().removeAllImages();
        // As the application delegate wires it for the areas below.
        SelectedImageList::setCurrent(&list());
        // The strip only borrows the list. Marker, items and highlight are read back through the
        // list, so the tests see what the strip's event handlers did to it.
        strip.setList(&list());
        strip.resize(800, 100);
    }
    void TearDown() override
    {
        // The current-list pointer is cleared before the base class takes the temporary home down,
        // in the reverse order of the set-up.
        SelectedImageList::setCurrent(nullptr);
        list().removeAllImages();
        TempHome::TearDown();
    }

    static SelectedImageList& list() { return BrowserController::sharedBrowserController().selectedImages(); }

    // A picture file of `size` under the temporary folder.
    QString picture(const QString& name, QSize size = QSize(3, 2))
    {
        // The name may carry folders, as in "Old/sub/b.png". QImage::save creates no folders, so a
        // missing one fails here under the picture's name instead of as a puzzling drop result
        // later.
        const QString file = path(QStringLiteral("drop/") + name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(file, "PNG")) << name.toStdString();
        return file;
    }
    void listPaths(const QStringList& paths)
    {
        // The image passed is null, so the items start without a thumbnail. Paths go in one by one
        // through the list's own marker: at the end when it is -1, otherwise at the marked place.
        for (const QString& p : paths)
            list().addFile(p, QImage(), 0, SelectedImageList::FileTips::Header);
    }
    QStringList paths() const
    {
        QStringList result;
        for (const ImageFile& file : list().images())
            result << file.path;
        return result;
    }
    QStringList recordPaths() const
    {
        // The list keeps a record beside each item, and the two must stay in the same order. Tests
        // compare this result with paths() to catch an item added, moved or removed without its
        // record. No record list or no block gives an empty result.
        QStringList result;
        Rosterkeep* records = list().rosterkeep();
        Handle<PicData>* block = records ? records->getPicDataH() : nullptr;
        for (std::size_t i = 0; block && i < block->size(); ++i)
            result << block->values()[i].path;
        return result;
    }
    // Enters, moves to `at` and drops; whether the drop was taken.
    bool drop(QMimeData& data, QPointF at)
    {
        // Qt's drag and drop events start out ignored, so an accepted event means that the strip
        // itself took it. A refused enter ends the sequence, as in a real drag, and leaves
        // markedWhileOver at its former value.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &move);
        // The marker has to be read between move and drop, because it is gone once the drop has
        // been handled.
        markedWhileOver = list().dropDest();
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &dropped);
        return dropped.isAccepted();
    }
    QPointF inCell(qint64 index) const { return QRectF(strip.cellFrame(index)).center(); }

    TestStrip strip;
    // Starts at -2, which is neither an index nor the -1 of "no marker", so a drag that never
    // reached the move can be told apart.
    qint64 markedWhileOver = -2;
};

QByteArray withForeignToken(QByteArray payload)
{
    // Relies on the payload beginning with the token and being at least as long. XOR with a
    // non-zero value changes each token byte, while the length and the items behind the token stay
    // as they were, so the token is the sole reason for a refusal.
    for (qsizetype i = 0; i < Pasteboard::processToken().size(); ++i)
        payload[i] = char(payload[i] ^ 0x5A);
    return payload;
}

TEST_F(ImageListDrop, APicturePayloadThatIsNotOursOrNotFromAGridIsRefused)
{
    const QString a = picture(QStringLiteral("a.png"));
    mfpPicView grid;
    QObject other;
    const QList<Pasteboard::ImageFileItem> items{{1, a, Pasteboard::kImageFileSelected}};
    struct Case {
        const char* name;
        QByteArray payload;
        QObject* source;
        bool withFiles;
    };
    // Each case breaks one condition: a wrong token, a source that is not a grid, no source at
    // all, or a token with no items behind it. Where files are added, they name a real picture
    // that would be taken if it came alone, so a refusal shows that the strip does not fall back
    // to the files.
    const Case cases[] = {
        {"foreignTokenFromTheGrid", withForeignToken(Pasteboard::encodeImageFiles(items)), &grid, false},
        // The files beside a payload posing as ours are not taken either.
        {"foreignTokenWithFiles", withForeignToken(Pasteboard::encodeImageFiles(items)), nullptr, true},
        {"ourTokenFromAnotherObject", Pasteboard::encodeImageFiles(items), &other, false},
        {"ourTokenWithoutSource", Pasteboard::encodeImageFiles(items), nullptr, true},
        {"tokenAlone", Pasteboard::processToken(), &grid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(QString::fromLatin1(kMFPImageFilePasteboardType), c.payload);
        if (c.withFiles)
            Pasteboard::setFiles(data, {a});
        // The source is set afresh for each case, since the strip is shared by the whole loop.
        strip.source = c.source;
        EXPECT_FALSE(drop(data, QPointF(20, 20)));
        // Holds in every round because no case may add anything; one wrongly accepted drop would
        // also make the later rounds fail.
        EXPECT_TRUE(list().images().isEmpty());
        EXPECT_EQ(list().dropDest(), -1);
    }
}

TEST_F(ImageListDrop, OurPayloadFromAGridIsOfferedButAddsNothingWithoutItsDrag)
{
    mfpPicView grid;
    strip.source = &grid;
    QMimeData data;
    Pasteboard::setImageFiles(data, {{1, picture(QStringLiteral("a.png")), Pasteboard::kImageFileSelected}});
    // The events are sent singly because drop() returns false both for a refused enter and for a
    // refused drop. Here the enter must be accepted, on the strength of token and source, and only
    // the drop refused.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The grid adds its dragged records only while its own drag runs.
    QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &dropped);
    EXPECT_FALSE(dropped.isAccepted());
    EXPECT_TRUE(list().images().isEmpty());
}

TEST_F(ImageListDrop, FilesFromOtherApplicationsGoInAtTheMarkerInDropOrder)
{
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"));
    // Two items are listed first, so that index 1 lies between them and inserting there differs
    // from both prepending and appending.
    listPaths({a, b});
    // A name a shell would act on is only a name here.
    const QString odd = picture(QStringLiteral("$(touch pwned); x.png"), QSize(1000, 250));
    const QString y = picture(QStringLiteral("y.png"));
    const QString text = path(QStringLiteral("drop/notes.txt"));
    writeTestFile(text, "not a picture");
    const QString gone = path(QStringLiteral("drop/gone.png"));

    QMimeData data;
    // Of the five files two go in: gone.png does not exist, notes.txt is no picture and a.png is
    // already listed. The marker stands at 1, so odd and y land between a and b in the order they
    // were dropped, giving a, odd, y, b.
    Pasteboard::setFiles(data, {odd, gone, text, y, a});
    ASSERT_TRUE(drop(data, inCell(1)));
    EXPECT_EQ(markedWhileOver, 1);
    EXPECT_EQ(paths(), (QStringList{a, odd, y, b}));
    EXPECT_EQ(recordPaths(), paths());
    EXPECT_EQ(list().dropDest(), -1) << "the marker goes with the drop";
    // The size comes from the dropped file itself, which was written as 1000 by 250.
    EXPECT_EQ(list().images()[1].tips, QStringLiteral("Size: 1000 × 250 pixels"));
    // Had the name been run as a command, the file would appear in the working folder or beside
    // the picture, so both places are checked.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("drop/pwned"))));

    QMimeData nothingUsable;
    Pasteboard::setFiles(nothingUsable, {gone, text});
    // When no file is usable the drop as a whole is refused, and the four items from before
    // remain.
    EXPECT_FALSE(drop(nothingUsable, inCell(0)));
    EXPECT_EQ(paths().size(), 4);
}

TEST_F(ImageListDrop, TheMarkerFollowsTheCellUnderTheMouse)
{
    EXPECT_EQ(strip.insertionIndexAt(QPointF(50, 50)), -1) << "an empty list appends";
    listPaths({picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png")), picture(QStringLiteral("c.png"))});
    struct Case {
        const char* name;
        QPointF at;
        qint64 index;
    };
    const QRect first = strip.cellFrame(0);
    const QRect last = strip.cellFrame(2);
    // With three cells, a point left of the first gives 0 and a point beyond the last gives 3, the
    // item count, which means the end. A gap between cells also gives 3, not the index of a
    // neighbour. QRect::right() is left + width - 1, so adding 1.5 lands half a pixel past the
    // cell's real edge.
    const Case cases[] = {
        {"firstCell", QRectF(first).center(), 0},
        {"secondCell", inCell(1), 1},
        {"leftOfTheFirstCell", QPointF(first.left() - 3, first.center().y()), 0},
        {"rightOfTheLastCell", QPointF(last.right() + 30, last.center().y()), 3},
        {"gapBetweenCells", QPointF(first.right() + 1.5, first.center().y()), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strip.insertionIndexAt(c.at), c.index);
    }

    // A drag that leaves without dropping must take its marker along; otherwise a picture added
    // later by other means would go in at the stale place.
    QMimeData data;
    Pasteboard::setFiles(data, {picture(QStringLiteral("d.png"))});
    QDragEnterEvent enter(inCell(1).toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &enter);
    QDragMoveEvent move(inCell(1).toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &move);
    EXPECT_EQ(list().dropDest(), 1);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&strip, &leave);
    EXPECT_EQ(list().dropDest(), -1);
}

TEST_F(ImageListDrop, TheListFollowsSavedFilesRenamedFoldersAndVanishedFiles)
{
    const QString a = picture(QStringLiteral("Old/a.png"));
    const QString b = picture(QStringLiteral("Old/sub/b.png"));
    // "Older" begins with the letters of "Old". A rename that compared bare prefixes would turn
    // this path into "Newer/c.png".
    const QString c = picture(QStringLiteral("Older/c.png"));
    const QString d = picture(QStringLiteral("d.png"));
    listPaths({a, b, c, d});
    BrowserController& browser = BrowserController::sharedBrowserController();

    // Saved under a new name: the item and its record move, the tooltip is the record's.
    const QString saved = path(QStringLiteral("drop/d-saved.png"));
    // The file is renamed on disk first and the controller is told afterwards, with the old path
    // to find the item by and the new path and record to put in its place.
    ASSERT_TRUE(QFile::rename(d, saved));
    PicData record;
    record.path = saved;
    record.toolTip = QStringLiteral("d, saved");
    browser.updateSelectedImageInfo(d, saved, record);
    EXPECT_EQ(list().images()[3].path, saved);
    EXPECT_EQ(list().images()[3].tips, QStringLiteral("d, saved"));
    EXPECT_EQ(recordPaths()[3], saved);

    // A folder renamed on disk: what lies inside it follows, its namesake does not.
    const QString oldFolder = path(QStringLiteral("drop/Old"));
    const QString newFolder = path(QStringLiteral("drop/New"));
    ASSERT_TRUE(QDir().rename(oldFolder, newFolder));
    // Items at any depth follow, so both Old/a.png and Old/sub/b.png change, while Older/c.png and
    // the saved file keep their paths and places.
    list().updatePathsFrom(oldFolder, newFolder);
    const QStringList moved{newFolder + QStringLiteral("/a.png"), newFolder + QStringLiteral("/sub/b.png"), c, saved};
    EXPECT_EQ(paths(), moved);
    EXPECT_EQ(recordPaths(), moved);
    Rosterkeep* records = list().rosterkeep();
    ASSERT_TRUE(records);
    // A record holds its location twice, as path and as URL, and the rename has to change both.
    EXPECT_EQ(records->getPicDataH()->values()[0].url, QUrl::fromLocalFile(moved[0]));

    // Files that have gone leave the list with their records.
    ASSERT_TRUE(QFile::remove(moved[1]));
    ASSERT_TRUE(QFile::remove(c));
    list().validateAllImages();
    EXPECT_EQ(paths(), (QStringList{moved[0], saved}));
    EXPECT_EQ(recordPaths(), paths());
}

// Grants each media mode change whatever its arguments. The test installs it before it makes the
// pane and takes it out at the end, because the object lives on the test's stack.
class AgreeingCore final : public CoreAccess {
public:
    bool changeMediaMode(std::int32_t, std::int32_t) override { return true; }
};

TEST_F(ImageListDrop, LazyThumbnailsLoadOnePerTickSkippingTheGridsAndDroppingTheUnreadable)
{
    AgreeingCore core;
    CoreAccess::setCurrent(&core);
    ThumbnailArea pane;
    // The grid's picture list is the current one; its pictures wait for the grid.
    mfpPicView grid;
    std::int32_t error = 0;
    // Declared after the grid and therefore destroyed before it. The grid must be detached from
    // this list before the test ends, or it would be left pointing at a destroyed object.
    Rosterkeep gridList(0, &error, &grid);
    grid.mSetRoster(&gridList);
    const QString inGrid = picture(QStringLiteral("grid.png"));
    PicData gridRecord;
    gridRecord.path = inGrid;
    gridList.addData(gridRecord);

    const QString wide = picture(QStringLiteral("wide.png"), QSize(1000, 250));
    const QString gone = path(QStringLiteral("drop/gone.png"));
    // The order matters for the ticks below: first the picture that is skipped, then the one that
    // cannot be read, then the one that loads.
    listPaths({inGrid, gone, wide});
    ASSERT_EQ(list().images().size(), 3);

    ASSERT_TRUE(pane.setType(0));
    EXPECT_FALSE(BrowserController::sharedBrowserController().updateListThumbnailIdle()) << "scan panes leave the list alone";

    // The first tick passes over grid.png, fails on gone.png and removes it, and that is its whole
    // work. The second loads wide.png, and the third finds only the grid's picture left and
    // returns false.
    ASSERT_TRUE(pane.setType(4));
    EXPECT_TRUE(BrowserController::sharedBrowserController().updateListThumbnailIdle());
    EXPECT_EQ(paths(), (QStringList{inGrid, wide})) << "an unreadable picture leaves the list";
    EXPECT_EQ(recordPaths(), paths());
    EXPECT_TRUE(list().images()[1].thumb.isNull()) << "one picture a tick";
    EXPECT_TRUE(BrowserController::sharedBrowserController().updateListThumbnailIdle());
    // The longer side is brought to 128 and the proportions are kept: 1000 / 128 = 7.8125, and 250
    // / 7.8125 = 32.
    EXPECT_EQ(list().images()[1].thumb.size(), QSize(128, 32));
    EXPECT_TRUE(list().images()[0].thumb.isNull());
    EXPECT_FALSE(BrowserController::sharedBrowserController().updateListThumbnailIdle()) << "the grid's picture waits for the grid";

    grid.mSetRoster(nullptr);
    CoreAccess::setCurrent(nullptr);
}

} // namespace

// A grid with its own picture list, whose pictures have thumbnails.
class DraggingGrid {
public:
    DraggingGrid()
        : list(0, &error, &grid)
    {
        grid.mSetRoster(&list);
    }
    // Runs before the members are destroyed, so the grid lets go of the list while both still
    // exist.
    ~DraggingGrid() { grid.mSetRoster(nullptr); }
    void add(const QString& path, QColor colour, bool selected)
    {
        PicData record;
        record.path = path;
        record.url = QUrl::fromLocalFile(path);
        record.toolTip = QFileInfo(path).fileName();
        record.selected = selected;
        // The single colour marks the record, so a test can tell from one pixel which record a
        // thumbnail came from.
        record.thumbnail = QImage(60, 40, QImage::Format_RGB32);
        record.thumbnail.fill(colour);
        list.addData(record);
    }
    const PicData& record(qint64 index) { return list.getPicDataH()->values()[std::size_t(index)]; }

    // The order of these three members matters. The list's constructor receives the addresses of
    // error and grid, so both must exist before it, and the list is destroyed first.
    std::int32_t error = 0;
    mfpPicView grid;
    Rosterkeep list;
};

TEST_F(ImageListDrop, PicturesDraggedFromTheGridGoInAtTheMarkerWithTheirThumbnails)
{
    PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"));
    listPaths({a, b});
    // Building the dragging grid makes its list the current one. The former list is put back so
    // that the drag runs while the grid's own list is not current, and the grid has to use its own
    // records.
    Rosterkeep* previous = Rosterkeep::currentRosterkeep();
    DraggingGrid source;
    Rosterkeep::setCurrentRosterkeep(previous);
    const QString x = picture(QStringLiteral("x.png"));
    const QString y = picture(QStringLiteral("y.png"));
    const QString left = picture(QStringLiteral("left.png"));
    const QString z = picture(QStringLiteral("z.png"));
    source.add(x, Qt::red, true);
    source.add(y, Qt::green, true);
    source.add(left, Qt::gray, false);
    source.add(z, Qt::blue, true);
    strip.source = &source.grid;

    bool dropped = false;
    // The runner stands in for the blocking drag loop of QDrag. The drop happens inside it because
    // the grid hands over its records only while its drag is running; the same drop after
    // dragItems() returned would add nothing.
    mfpPicView::setDragRunnerForTest([&](QDrag& drag) { dropped = drop(*drag.mimeData(), inCell(1)); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    source.grid.dragItems(1, &press, QSizeF(86, 86));
    // The runner captures local variables by reference, so it must be removed before they go out
    // of scope.
    mfpPicView::setDragRunnerForTest({});
    PicViewNeighbours::setCurrent(nullptr);

    ASSERT_TRUE(dropped);
    // left.png is not selected and so is not dragged. The other three keep the grid's order and go
    // in before b, at index 1.
    const QStringList expected{a, x, y, z, b};
    EXPECT_EQ(paths(), expected) << "in drag order, between the first and the second item";
    EXPECT_EQ(recordPaths(), expected);
    EXPECT_EQ(list().dropDest(), -1);
    // The files on disk are all filled with blue, so red here shows that the thumbnail was taken
    // from the grid's record and not loaded from the file.
    EXPECT_EQ(list().images()[1].thumb.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(list().images()[3].thumb.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(list().images()[2].tips, QStringLiteral("y.png"));
    EXPECT_TRUE(source.record(0).checked && source.record(1).checked && source.record(3).checked);
    EXPECT_FALSE(source.record(2).checked) << "a picture not dragged stays unchecked";

    BrowserController::sharedBrowserController().clearAllSelectedImages();
    EXPECT_TRUE(list().images().isEmpty());
    EXPECT_TRUE(recordPaths().isEmpty());
}

TEST_F(ImageListDrop, ADoubleClickedItemOpensInTheDetailWindowOnTheListsOwnPictures)
{
    // Each picture has its own size, so the size shown in the window tells which file was opened:
    // 6 by 8 can only be the third.
    const QString a = picture(QStringLiteral("a.png"), QSize(8, 6));
    const QString b = picture(QStringLiteral("b.png"), QSize(12, 9));
    const QString c = picture(QStringLiteral("c.png"), QSize(6, 8));
    listPaths({a, b, c});
    PicViewNeighbours::setCurrent(&BrowserPicViewNeighbours::sharedNeighbours());
    // Remembered because the detail window works on the strip's list. Opening it must not leave
    // that list as the current one, or the grid would lose its own.
    Rosterkeep* gridList = Rosterkeep::currentRosterkeep();
    {
        // The inner scope destroys the manager before the neighbours are unset below, so they are
        // in place for as long as the window and its delegate are in use.
        mfpPicViewManage manager;
        manager.awakeFromNib();
        QTest::mouseDClick(&strip, Qt::LeftButton, {}, inCell(2).toPoint());
        mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate;
        auto* window = qobject_cast<closeview::DetailWindow*>(detail->window());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->index(), 2);
        EXPECT_EQ(window->canvas()->picture().size(), QSize(6, 8));
        EXPECT_EQ(detail->viewMode(), 1) << "list mode";
        EXPECT_EQ(list().hilitedIndex(), 2);
        EXPECT_EQ(Rosterkeep::currentRosterkeep(), gridList) << "the grid's list is current again";
        // Closes the detail view while its manager still exists.
        detail->ending();
    }
    PicViewNeighbours::setCurrent(nullptr);
}

TEST_F(ImageListDrop, ThePagesEditorsClearLeavesTheFormerPlace)
{
    const QString a = picture(QStringLiteral("a.png"));
    // Precomposed on the list, decomposed from the editor.
    const QString accented = picture(QString::fromUtf8("\u00e9t\u00e9.png"));
    const QString b = picture(QStringLiteral("b.png"));
    listPaths({a, accented, b});
    BrowserController& browser = BrowserController::sharedBrowserController();
    struct Case {
        const char* name;
        QString path;
        qint64 insertion;
        qint64 countAfter;
    };
    // The cases build on each other and must run in this order. From a, accented, b, removing b
    // answers 2 and leaves two; removing the accented name answers 1 and leaves one; the unlisted
    // path answers -1 and removes nothing.
    const Case cases[] = {
        {"listed", b, 2, 2},
        {"otherComposition", accented.normalized(QString::NormalizationForm_D), 1, 1},
        {"notListed", path(QStringLiteral("drop/never.png")), -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap request{{QStringLiteral("path"), c.path}};
        // The request is both input and output: the path goes in, and the former index comes back
        // in the same map under prepareInsertion.
        browser.clearSelectedImage(request);
        EXPECT_EQ(request.value(QStringLiteral("prepareInsertion")), QVariant(c.insertion));
        EXPECT_EQ(list().imageCount(), c.countAfter);
        EXPECT_EQ(recordPaths(), paths());
    }
    // The editor puts the replacement where the old one was.
    QVariantMap request{{QStringLiteral("path"), a}};
    // Only a is left by now, so this answers 0 and empties the list.
    browser.clearSelectedImage(request);
    list().setDropDest(request.value(QStringLiteral("prepareInsertion")).toLongLong(), false);
    const QString replacement = picture(QStringLiteral("a-edited.png"));
    // Both paths are added while the marker is set. The result has b behind the replacement, so
    // the marker moves on with each insertion; were it to stay at 0, the order would be reversed.
    listPaths({replacement, b});
    // A marker set by hand is not cleared by a drop, so it is taken back here, and later additions
    // go to the end again.
    list().setDropDest(-1, true);
    EXPECT_EQ(paths(), (QStringList{replacement, b}));
}

void writePdf(const QString& file, int pages)
{
    // The writer opens with its first page, so newPage() is called only from the second on: two
    // pages need one call. The painter is declared after the writer and so finishes first, which
    // leaves a complete file on return.
    QPdfWriter writer(file);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, 200, 150), Qt::darkCyan);
    }
}

TEST_F(ImageListDrop, TheGridsPictureBecomesTheThumbnailOfAListedPath)
{
    const QString wide = picture(QStringLiteral("wide.png"));
    const QString one = path(QStringLiteral("drop/one.pdf"));
    const QString two = path(QStringLiteral("drop/two.pdf"));
    const QString upper = path(QStringLiteral("drop/upper.PDF"));
    writePdf(one, 1);
    writePdf(two, 2);
    writePdf(upper, 2);
    // Items and records are added directly, with neither thumbnail nor tooltip, so whatever is
    // found below was put there by the update.
    for (const QString& p : {wide, one, two, upper}) {
        ImageFile item;
        item.path = p;
        PicData record;
        record.path = p;
        list().addImageFile(item, record);
    }
    // Differs in size from wide.png, which is 3 by 2, so the tooltip shows that the size is read
    // from the image handed over and not from the file. From here on the name hides the fixture's
    // picture() method, so the files have to be made earlier.
    QImage picture(1000, 250, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    struct Case {
        const char* name;
        QString path;
        std::int32_t pdfType;
    };
    // The type is 0 for anything not taken as a PDF, 1 for a single page and 2 for the two-page
    // file. The extension is compared with its case, so upper.PDF stays at 0 although it has two
    // pages.
    const Case cases[] = {
        {"picture", wide, 0},
        {"onePagePdf", one, 1},
        {"twoPagePdf", two, 2},
        {"upperCaseExtensionIsNotTaken", upper, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list().updateImageFile(c.path, picture);
        const ImageFile& item = list().images()[list().indexAtPath(c.path)];
        EXPECT_EQ(item.thumb.size(), QSize(128, 32));
        EXPECT_EQ(item.tips, QStringLiteral("Size: 1000 × 250 pixels"));
        EXPECT_EQ(item.pdfType, c.pdfType);
    }
    // A path that is not listed is ignored and not added.
    list().updateImageFile(path(QStringLiteral("drop/not-listed.png")), picture);
    EXPECT_EQ(list().imageCount(), 4);
}

TEST_F(ImageListDrop, AClickedItemIsHighlightedAndTheGridLosesItsSelection)
{
    listPaths({picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png"))});
    DraggingGrid grid; // its list becomes the current one
    grid.add(picture(QStringLiteral("g.png")), Qt::red, true);
    ASSERT_EQ(Rosterkeep::currentRosterkeep(), &grid.list);

    // With two items listed, index 2 is the first free place after them: inside the strip's
    // layout, but on no item.
    const QPointF outside(strip.cellFrame(2).center());
    QMouseEvent miss(QEvent::MouseButtonPress, outside, strip.mapToGlobal(outside), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    // The miss is sent before the hit because the hit clears the grid's selection; the other way
    // round, the check that nothing changed would prove nothing.
    QCoreApplication::sendEvent(&strip, &miss);
    EXPECT_EQ(list().hilitedIndex(), -1);
    EXPECT_TRUE(grid.record(0).selected) << "a click beside the items changes nothing";

    QMouseEvent hit(QEvent::MouseButtonPress, inCell(1), strip.mapToGlobal(inCell(1)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &hit);
    EXPECT_EQ(list().hilitedIndex(), 1);
    // The grid is never told directly. Its record loses the selection because its list is the
    // current one, as asserted above.
    EXPECT_FALSE(grid.record(0).selected);
}
