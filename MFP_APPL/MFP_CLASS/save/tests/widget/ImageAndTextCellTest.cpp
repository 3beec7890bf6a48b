// The icon cell of the navigation trees: where the icon lands, and that the
// text is drawn, sized and edited right of it (3 points in without one).

#include "MFPImageAndTextCell.h"

#include "TempHome.h"

#include <QListView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the icon cell's geometry in two ways: as plain rectangles from its static frame
// functions, and as the delegate of a list view that is really shown. A table of cells and icon
// sizes feeds one parameterized test, which compares the image rectangle and the left edges of
// text and editor. The list fixture then paints rows and opens editors, and its tests read pixels
// and widget positions back.
struct FrameCase {
    const char* name;
    QRect cell;
    QSize icon;
    QRect image;
    int textLeft;
    int editLeft;
};

class ImageAndTextCellFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ImageAndTextCellFrames, IconSitsThreePointsInAndTheTextAfterIt)
{
    const FrameCase& row = GetParam();
    EXPECT_EQ(MFPImageAndTextCell::imageFrameForCellFrame(row.cell, row.icon), row.image);
    EXPECT_EQ(MFPImageAndTextCell::textFrameForCellFrame(row.cell, row.icon).left(), row.textLeft);
    EXPECT_EQ(MFPImageAndTextCell::editFrameForCellFrame(row.cell, row.icon).left(), row.editLeft);
    // The right edge stays the cell's own, so an icon narrows the text instead of pushing it out
    // of the row.
    EXPECT_EQ(MFPImageAndTextCell::textFrameForCellFrame(row.cell, row.icon).right(), row.cell.right());
}

// For a 16 point icon in a 20 point row the spare height is 4, so the icon starts at 2, and the
// text at 3 + 16 = 19. In the 21 point row the spare 5 splits into 3 above and 2 below.
INSTANTIATE_TEST_SUITE_P(
    Geometry, ImageAndTextCellFrames,
    ::testing::Values(FrameCase {"icon16InRow20", QRect(0, 0, 200, 20), QSize(16, 16), QRect(3, 2, 16, 16), 19, 19},
                      FrameCase {"rowFurtherDown", QRect(10, 40, 200, 20), QSize(16, 16), QRect(13, 42, 16, 16), 29, 29},
                      FrameCase {"oddSpareHeightRoundsDown", QRect(0, 0, 200, 21), QSize(16, 16), QRect(3, 3, 16, 16),
                                 19, 19},
                      FrameCase {"noIconTextAtTheEdgeEditingThreeIn", QRect(0, 0, 200, 20), QSize(), QRect(), 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

QImage square(QColor colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ImageAndTextCellInAList : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        for (const char* name : {"Pictures", "Scans"}) {
            auto* item = new QStandardItem(QString::fromLatin1(name));
            // QStyledItemDelegate returns this hint as the item's size, so the plain width in the
            // size test is 200, and the cell's is 203 without an icon and 219 with one.
            item->setSizeHint(QSize(200, 20));
            model.appendRow(item);
        }
        view.setModel(&model);
        view.resize(220, 100);
        view.setItemDelegate(&cell);
        view.show();
    }

    // Where the editor of row 0 opens under `delegate`.
    int editorLeft(QAbstractItemDelegate& delegate)
    {
        const QModelIndex index = model.index(0, 0);
        view.setItemDelegate(&delegate);
        view.openPersistentEditor(index);
        QWidget* editor = view.indexWidget(index);
        // -1000 stands for no editor. Even if both delegates gave none, the comparisons would
        // fail, because the offset of 3 or 19 would be missing.
        const int left = editor ? editor->geometry().left() : -1000;
        // The editor is closed while the delegate that made it is still set. The fixture's cell
        // then goes back in, as the test's plain delegate is a local that dies before the view.
        view.closePersistentEditor(index);
        view.setItemDelegate(&cell);
        return left;
    }

    QStandardItemModel model;
    QListView view;
    MFPImageAndTextCell cell;
};

TEST_F(ImageAndTextCellInAList, DrawsTheCellIconOrTheRowsOwnDecoration)
{
    cell.setImage(square(Qt::red));
    model.item(1)->setData(QIcon(QPixmap::fromImage(square(Qt::blue))), Qt::DecorationRole);
    const QImage shown = view.viewport()->grab().toImage();
    const QRect first = view.visualRect(model.index(0, 0));
    const QRect second = view.visualRect(model.index(1, 0));
    // The icon's corner is 3 in and 2 down; 8 more each way reaches its middle.
    EXPECT_EQ(QColor(shown.pixel(first.left() + 3 + 8, first.top() + 2 + 8)), QColor(Qt::red));
    // One point in lies inside the margin of 3, so red here would mean the icon starts at the
    // cell's edge.
    EXPECT_NE(QColor(shown.pixel(first.left() + 1, first.top() + 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(second.left() + 3 + 8, second.top() + 2 + 8)), QColor(Qt::blue));
}

TEST_F(ImageAndTextCellInAList, SizeAndEditorMakeRoomForTheIcon)
{
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QModelIndex index = model.index(0, 0);
    // Measured first as the baseline, so that the style's own editor margins cancel out.
    const int plainEditor = editorLeft(plain);

    EXPECT_EQ(cell.sizeHint(option, index).width(), plain.sizeHint(option, index).width() + 3);
    EXPECT_EQ(editorLeft(cell), plainEditor + 3);

    cell.setImage(square(Qt::red));
    EXPECT_EQ(cell.sizeHint(option, index).width(), plain.sizeHint(option, index).width() + 19);
    EXPECT_EQ(editorLeft(cell), plainEditor + 19);
}

} // namespace
