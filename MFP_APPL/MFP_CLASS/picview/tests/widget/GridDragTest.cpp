// Dragging pictures out of the grid and dropping files on it.

#include "GridActionFixture.h"

#include "MFPGlobalRecord.h"
#include "OutputFile.h"
#include "Pasteboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// Drives the grid as a drag source and as a drop target without a real pointer. dragFrom gives a
// record a thumbnail and hands dragItems a made-up press; the runner a test installed beforehand
// then receives the QDrag, so the mime data and the grid's draggingInfo can be looked at while the
// drag is under way. drop goes the other way: it sends a drag enter and follows it with the drop
// only if the grid accepted, leaving the answer in dropAccepted. What came of it is read from the
// records, the selected-image list, the folder and the alerts.
class GridDrag : public GridActionFixture {
protected:
    // Starts a drag on record `index` as the mouse does when it leaves a pressed picture.
    void dragFrom(qint64 index)
    {
        // A picture without thumbnail starts no drag; these have theirs.
        QImage thumbnail(60, 40, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkGreen);
        record(index).thumbnail = thumbnail;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        grid->dragItems(std::int32_t(index), &press, grid->maxPicSize());
    }
    // Drops `data` on the grid, as another application's drag would.
    void drop(QMimeData& data)
    {
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &enter);
        // The answer to the enter event decides: a refused drag gets no drop event, and the tests
        // read the refusal from this flag.
        dropAccepted = enter.isAccepted();
        if (!dropAccepted)
            return;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &dropped);
    }
    bool dropAccepted = false;
};

TEST_F(GridDrag, CarriesTheSelectedPicturesForUsAndTheirFilesForOthers)
{
    showFolder(4);
    selectOnly({ 1, 3 });
    // Picture 3 is checked beforehand, so its flags must show selected and checked together, while
    // picture 1 has to get its check from the drop.
    record(3).checked = true;
    std::optional<QList<Pasteboard::ImageFileItem>> ours;
    QList<QUrl> theirs;
    bool dropped = false;
    // The runner is called inside dragItems, so it has to be set before dragFrom. A failing ASSERT
    // in it leaves only the lambda, which is why ours is an optional and is tested again after the
    // drag.
    mfpPicView::setDragRunnerForTest([&](QDrag& drag) {
        ASSERT_NE(grid->draggingInfo(), nullptr);
        EXPECT_EQ(grid->draggingInfo()->pasteboard, drag.mimeData());
        ours = Pasteboard::imageFiles(*drag.mimeData());
        theirs = drag.mimeData()->urls();
        // The selected-image list asks the grid to drop there.
        EXPECT_FALSE(grid->draggedImagesToSelectedImageView(nullptr)) << "only for its own drag";
        dropped = grid->draggedImagesToSelectedImageView(grid);
    });
    dragFrom(1);
    ASSERT_TRUE(ours.has_value());
    ASSERT_EQ(ours->size(), 2);
    EXPECT_EQ((*ours)[0].number, record(1).number);
    EXPECT_EQ((*ours)[0].path, files[1]);
    EXPECT_EQ((*ours)[1].flags, Pasteboard::kImageFileSelected | Pasteboard::kImageFileChecked);
    EXPECT_EQ(theirs, QList<QUrl>({ QUrl::fromLocalFile(files[1]), QUrl::fromLocalFile(files[3]) }));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(imageList.listed(), QStringList({ files[1], files[3] }));
    EXPECT_TRUE(record(1).checked);
    EXPECT_FALSE(record(1).toolTip.isNull()) << "the list shows the tool tip";
    EXPECT_EQ(grid->draggingInfo(), nullptr) << "gone once the drag ended";
}

TEST_F(GridDrag, ARecordGoneFromTheListIsHandedOnAsDraggedAndChecked)
{
    showFolder(2);
    selectOnly({ 0 });
    mfpPicView::setDragRunnerForTest([&](QDrag&) {
        // The mime data was filled with the old number, so the drop finds no record for it and has
        // to go by the path that was dragged.
        record(0).number = 99; // renumbered meanwhile
        grid->draggedImagesToSelectedImageView(grid);
    });
    dragFrom(0);
    EXPECT_EQ(imageList.listed(), QStringList { files[0] });
}

TEST_F(GridDrag, APictureWithoutThumbnailStartsNoDrag)
{
    showFolder(1);
    selectOnly({ 0 });
    record(0).thumbnail = QImage();
    mfpPicView::setDragRunnerForTest([](QDrag&) { ADD_FAILURE() << "a drag started"; });
    // dragItems is called directly here, since dragFrom would give the record a thumbnail first.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    grid->dragItems(0, &press, grid->maxPicSize());
}

TEST_F(GridDrag, DragImageIsThePictureCentredWithACountBadgeForSeveral)
{
    showFolder(1);
    QImage thumbnail(300, 200, QImage::Format_RGB32);
    thumbnail.fill(Qt::blue);
    const QImage one = grid->mMakeDragImage(thumbnail, QSizeF(86, 86), 1);
    ASSERT_EQ(one.size(), QSize(86, 86));
    // 86 by 57, its bottom edge 14 points above the image's bottom.
    const auto covered = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
    // Scaled to 86 wide, 300 by 200 becomes 57 high. With 14 rows free below, the picture fills
    // rows 72 - 57 = 15 to 71, so the four probes sit just inside and just outside its upper and
    // lower edge.
    EXPECT_FALSE(covered(one, 43, 14));
    EXPECT_TRUE(covered(one, 43, 15));
    EXPECT_TRUE(covered(one, 43, 71));
    EXPECT_FALSE(covered(one, 43, 72));
    EXPECT_TRUE(covered(one, 0, 40));
    // 0.7 of 255 is 178.5; the tolerance takes up the rounding.
    EXPECT_NEAR(qAlpha(one.pixel(43, 40)), 178, 2) << "drawn at 0.7";
    const QImage several = grid->mMakeDragImage(thumbnail, QSizeF(86, 86), 3);
    // This is the point (69, 80), below the picture's last row 71, so the red found here comes
    // from the badge; the image made for one picture must have none at the same point.
    const QColor badge = several.pixelColor(86 - 2 - 15, 86 - 2 - 4);
    EXPECT_GT(badge.red(), badge.blue()) << "the badge's red over the picture";
    EXPECT_EQ(one.pixelColor(86 - 2 - 15, 86 - 2 - 4).red(), 0);
}

TEST_F(GridDrag, FilesDroppedFromElsewhereAreCopiedAndFailuresToldOnce)
{
    showFolder(1);
    const QStringList sources { path(QStringLiteral("in/a.jpg")), path(QStringLiteral("in/b.jpg")),
        path(QStringLiteral("in/c.jpg")) };
    for (const QString& source : sources)
        writeTestFile(source, QFileInfo(source).fileName().toLatin1());
    // The hook makes the commit of c.jpg fail while a.jpg goes through. Together with none.jpg,
    // which was never written, the drop has two failures of different kinds.
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString& destination) {
        return destination.endsWith(QLatin1String("/c.jpg")) ? kIoErr : kNoErr;
    });
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(sources[0]), QUrl::fromLocalFile(sources[2]),
        QUrl::fromLocalFile(path(QStringLiteral("in/none.jpg"))) });
    alerts->expect(QStringLiteral("IDS_DROP_MSG_1"));
    drop(data);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/a.jpg")), QByteArray("a.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/c.jpg")));
    ASSERT_EQ(alerts->shown.size(), 1u) << "one message for every failure";
    EXPECT_TRUE(alerts->shown[0].messageText.contains(QStringLiteral("c.jpg")));
    // The whole drop asks for a single refresh, although two of its three files failed.
    EXPECT_EQ(neighbours.actions, QStringList { QStringLiteral("refresh") });
}

TEST_F(GridDrag, OnlyTheComputerViewTakesFiles)
{
    showFolder(1);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(files[0]) });
    grid->mInitPicData(mfpPicView::kModeBook, nullptr, 0);
    drop(data);
    EXPECT_FALSE(dropAccepted);

    QMimeData text;
    text.setText(files[0]);
    // Back to the mode that does take files, so that the refusal of the text comes from the data
    // and not from the mode.
    grid->mInitPicData(mfpPicView::kModeDisk, cache.get(), 1);
    drop(text);
    EXPECT_FALSE(dropAccepted) << "text is no file";
}

} // namespace
