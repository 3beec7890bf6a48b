// The grid's context menu: which pictures it acts on, which items are
// enabled, and what check, uncheck and the panel's items do.

#include "GridActionFixture.h"
#include "TestPaths.h"

#include "Pasteboard.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {

// Opens the grid's context menu through menuForEvent with made-up right clicks, then reads the
// menu or triggers its items. That call settles the target pictures and the enabled state, so
// selection, checks and clipboard must be set up before it. menuButtonAction afterwards works on
// the targets of the last click: check and uncheck change the records and the selected-image list,
// while zoom, refresh and the two items for all pictures are passed to the current panel and turn
// up in the neighbours' actions.
class GridMenu : public GridActionFixture {
protected:
    // The tags of the enabled items.
    QList<int> enabledTags() const
    {
        // The tags come out in menu order, and the expected lists are compared with that order
        // included.
        QList<int> tags;
        for (QAction* action : grid->menu()->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                tags.append(action->data().toInt());
        }
        return tags;
    }
    // Finds disabled items as well, so a test can trigger an item whatever its state; null means
    // that no action has the tag. An action without data counts as 0.
    QAction* item(int tag) const
    {
        for (QAction* action : grid->menu()->actions()) {
            if (action->data().toInt() == tag)
                return action;
        }
        return nullptr;
    }
    void putFileOnClipboard()
    {
        // Allocated without a parent because the clipboard takes ownership in setMimeData. files
        // must already be filled, so showFolder comes first.
        auto* data = new QMimeData;
        Pasteboard::setFiles(*data, { files[0] });
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(GridMenu, TargetsFollowTheClickedPicture)
{
    showFolder(4);
    selectOnly({ 0, 1 });
    QMouseEvent onSelected = rightClickOn(1);
    ASSERT_EQ(grid->menuForEvent(&onSelected), grid->menu());
    EXPECT_EQ(grid->menuTargetPaths(), QStringList({ files[0], files[1] })) << "a selected picture keeps the selection";

    QMouseEvent onOther = rightClickOn(3);
    grid->menuForEvent(&onOther);
    EXPECT_EQ(grid->menuTargetPaths(), QStringList { files[3] }) << "another picture becomes the only one";
    EXPECT_FALSE(record(0).selected);

    // An index of -1 stands for a click on empty space, which leaves no targets and clears the
    // selection too.
    QMouseEvent onNothing = rightClickOn(-1);
    grid->menuForEvent(&onNothing);
    EXPECT_TRUE(grid->menuTargetPaths().isEmpty());
    EXPECT_EQ(grid->mGetNumOfSelectedItem(), 0);

    grid->setMenu(nullptr);
    EXPECT_EQ(grid->menuForEvent(&onNothing), nullptr);
}

// selected and checked are the state before the click, and clicked is the record index or -1 for
// empty space. The enabled tags must be listed in menu order.
struct EnabledCase {
    const char* name;
    QList<qint64> selected;
    QList<qint64> checked;
    qint64 clicked;
    bool clipboardHoldsFiles;
    QList<int> enabled;
};

class GridMenuItems : public GridMenu, public ::testing::WithParamInterface<EnabledCase> {};

TEST_P(GridMenuItems, AreEnabledByTheirTargets)
{
    const EnabledCase& row = GetParam();
    showFolder(3);
    selectOnly(row.selected);
    for (qint64 i : row.checked)
        record(i).checked = true;
    // The clipboard is filled before the menu is asked for, since menuForEvent decides there
    // whether Paste is enabled.
    if (row.clipboardHoldsFiles)
        putFileOnClipboard();
    QMouseEvent click = rightClickOn(row.clicked);
    grid->menuForEvent(&click);
    EXPECT_EQ(enabledTags(), row.enabled);
}

using MenuTags = mfpPicView;
// Check needs an unchecked target and Uncheck a checked one, so with targets 0 and 1, of which
// only 1 is checked, both are enabled. Rename needs a single target and is missing there. Check
// all goes away once all three pictures are checked, and Uncheck all appears as soon as one is,
// even when the click hits empty space.
INSTANTIATE_TEST_SUITE_P(Picview, GridMenuItems,
    ::testing::Values(
        EnabledCase{"emptySpace", {}, {}, -1, false, {MenuTags::kMenuCheckAll, MenuTags::kMenuRefresh}},
        EnabledCase{"emptySpaceWithFilesAndAChecked", {}, {1}, -1, true,
            {MenuTags::kMenuCheckAll, MenuTags::kMenuUncheckAll, MenuTags::kMenuPaste, MenuTags::kMenuRefresh}},
        EnabledCase{"oneUncheckedPicture", {}, {}, 0, false,
            {MenuTags::kMenuZoom, MenuTags::kMenuCheck, MenuTags::kMenuCheckAll, MenuTags::kMenuCopy, MenuTags::kMenuTrash, MenuTags::kMenuRefresh,
                MenuTags::kMenuRename, MenuTags::kMenuCategory}},
        EnabledCase{"twoPicturesOneChecked", {0, 1}, {1}, 1, false,
            {MenuTags::kMenuZoom, MenuTags::kMenuCheck, MenuTags::kMenuUncheck, MenuTags::kMenuCheckAll, MenuTags::kMenuUncheckAll, MenuTags::kMenuCopy,
                MenuTags::kMenuTrash, MenuTags::kMenuRefresh, MenuTags::kMenuCategory}},
        EnabledCase{"everyPictureChecked", {0}, {0, 1, 2}, 0, false,
            {MenuTags::kMenuZoom, MenuTags::kMenuUncheck, MenuTags::kMenuUncheckAll, MenuTags::kMenuCopy, MenuTags::kMenuTrash, MenuTags::kMenuRefresh,
                MenuTags::kMenuRename, MenuTags::kMenuCategory}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridMenu, CheckAndUncheckKeepTheSelectedImageListInStep)
{
    showFolder(3);
    selectOnly({ 0, 2 });
    QMouseEvent click = rightClickOn(0);
    grid->menuForEvent(&click);
    grid->menuButtonAction(item(mfpPicView::kMenuCheck));
    EXPECT_TRUE(record(0).checked);
    EXPECT_TRUE(record(2).checked);
    EXPECT_EQ(imageList.listed(), QStringList({ files[0], files[2] }));

    // The menu is not opened again: the targets of the first click, pictures 0 and 2, still hold
    // for the second action.
    grid->menuButtonAction(item(mfpPicView::kMenuUncheck));
    EXPECT_FALSE(record(0).checked);
    EXPECT_TRUE(imageList.listed().isEmpty());

    // This path has no record in the grid, so removing it from the list cannot depend on finding
    // one.
    imageList.list({ path(QStringLiteral("elsewhere.jpg")) });
    grid->performUnselectAction({ path(QStringLiteral("elsewhere.jpg")) });
    EXPECT_EQ(imageList.removed.last(), path(QStringLiteral("elsewhere.jpg")))
        << "a path without record still leaves the list";
}

TEST_F(GridMenu, PanelItemsGoToTheCurrentPanelAndRenameMarksOnePicture)
{
    showFolder(2);
    QMouseEvent click = rightClickOn(1);
    grid->menuForEvent(&click);
    for (int tag : { MenuTags::kMenuZoom, MenuTags::kMenuCheckAll, MenuTags::kMenuUncheckAll, MenuTags::kMenuRefresh })
        grid->menuButtonAction(item(tag));
    // One entry for each item, in the order triggered. Uncheck all arrives too although no picture
    // is checked, since the tag alone decides what menuButtonAction does.
    EXPECT_EQ(neighbours.actions,
        QStringList({ QStringLiteral("zoom"), QStringLiteral("checkAll"), QStringLiteral("uncheckAll"),
            QStringLiteral("refresh") }));

    grid->menuButtonAction(item(MenuTags::kMenuRename));
    // The action only marks the record; nothing is renamed yet. Nothing was selected before the
    // click, so picture 1 is the only target.
    EXPECT_EQ(record(1).renamePending, 1);
    EXPECT_EQ(record(0).renamePending, 0);
}

// The categories to choose from are not there yet: the item says so rather
// than doing nothing.
TEST_F(GridMenu, ChangeCategorySaysWhyItCannotRunAndChangesNothing)
{
    showFolder(2);
    QMouseEvent click = rightClickOn(1);
    grid->menuForEvent(&click);
    ASSERT_TRUE(item(MenuTags::kMenuCategory)->isEnabled());
    alerts->expect(QStringLiteral("IDS_CHANGE_CATEGORY_NOT_READY"));
    grid->menuButtonAction(item(MenuTags::kMenuCategory));
    EXPECT_EQ(alerts->shown.size(), 1u);
    // The category item is handled in the grid itself, so the panel must hear nothing of it.
    EXPECT_TRUE(neighbours.actions.isEmpty());
}

TEST_F(GridMenu, PictureOfTheMenuOverTheGrid)
{
    showFolder(6, QSize(400, 260));
    selectOnly({ 1 });
    record(1).checked = true;
    QMouseEvent click = rightClickOn(4);
    QMenu* menu = grid->menuForEvent(&click);
    ASSERT_NE(menu, nullptr);
    grid->repaint();
    const QPoint at = click.position().toPoint();
    // popup returns at once, where exec would wait for a choice and hold up the test.
    menu->popup(grid->mapToGlobal(at));
    ASSERT_TRUE(menu->isVisible());

    const QImage gridPicture = scroll->grab().toImage();
    const QImage shown = menu->grab().toImage();
    // The menu may reach past the grid, as it does on a screen.
    QImage picture(std::max(gridPicture.width(), at.x() + shown.width()),
        std::max(gridPicture.height(), at.y() + shown.height()), QImage::Format_RGB32);
    picture.fill(QColor(0xd8, 0xd8, 0xd8));
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&picture);
        painter.drawImage(0, 0, gridPicture);
        painter.drawImage(at, shown);
    }
    menu->hide();
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/grid-context-menu.png")));
    // A lower bound of 128 pixels, which a collapsed or nearly empty menu would not reach.
    EXPECT_GT(shown.height(), 8 * 16) << "every item is shown";
}

} // namespace
