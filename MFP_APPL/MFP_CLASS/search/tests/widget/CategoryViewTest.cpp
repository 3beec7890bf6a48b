// The grid's category view: pictures grouped under their top-level and
// second-level categories with the unclassified ones last, the open and
// closed groups kept over a re-sort and a new filing, the jump that opens a
// category with its ancestors and scrolls its bar to the top, pictures added
// while grouped, clicks on a bar, and the category tool bar's buttons.
// Writes test-output/category-view.png.

#include "CIntakery.h"
#include "TestPaths.h"
#include "Clock.h"
#include "DirInfo.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexToolBar.h"
#include "MFPPCInfoManager.h"
#include "UserCategoryManager.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ShelfwrightWrapper.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "ViewKeepRow.h"
#include "mfpPicScrollView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

// Preset categories: Documents with Business Cards, Photos with two of its own.
constexpr IndexCode kPhotos = 1000000;
// The first digit names the top-level group and the next two the group below it, so 1010000 and
// 1090000 both belong under 1000000, and comparing codes as numbers puts a group right before its
// own.
constexpr IndexCode kPhotosFirst = 1010000;
constexpr IndexCode kPhotosOther = 1090000;
constexpr IndexCode kDocuments = 2000000;
constexpr IndexCode kBusinessCards = 2010000;
// Serves as the parent for the categories the tests add; their codes come from the index and are
// not written down here.
constexpr IndexCode kUser = 9000000;

// Gives each test a grid with an empty index and a clock of its own. Dialogs and alerts are not
// replaced here: a test that meets one installs the scripted kind itself.
class CategoryView : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        const QString lineCache = path(QStringLiteral("cache/LINECACHE"));
        QDir().mkpath(lineCache);
        gMFPGlobal.lineCacheDir = DirInfo::forFolder(lineCache);
        gMFPGlobal.thumbnailSizeLevel = 2;
        gMFPGlobal.mediaMode = MediaMode::Computer;
        scroll = std::make_unique<mfpPicScrollView>();
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->resize(visible);
        grid = new MFPExtendedPicView;
        grid->resize(visible);
        scroll->setGrid(grid);
        scroll->show();
    }
    // The grid goes with its scroll view before the cache it points to, and the shared index and
    // clock go after both. The global settings are put back so that the next test does not start
    // with these.
    void TearDown() override
    {
        scroll.reset();
        grid = nullptr;
        cache.reset();
        ShelfwrightWrapper::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        gMFPGlobal.lineCacheDir = DirInfo {};
        gMFPGlobal.thumbnailSizeLevel = 1;
        gMFPGlobal.mediaMode = MediaMode::None;
        TempHome::TearDown();
    }

    // Writes pictures P00 ... one day apart (so by date they keep this
    // order), files each under its code (-1: not filed) and lists the folder.
    void makePictures(const QList<IndexCode>& codes)
    {
        const QString folder = path(QStringLiteral("pictures"));
        QDir().mkpath(folder);
        ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
        for (int i = 0; i < codes.size(); ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            // Keeps the hue below 360: picture 8 would get 376 and gets 16.
            image.fill(QColor::fromHsv((i * 47) % 360, 150, 230));
            QPainter painter(&image);
            painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
            // Ends the painting before the image is saved, so the file holds the finished number.
            painter.end();
            const QString file = folder + QStringLiteral("/P%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(image.save(file));
            QFile handle(file);
            ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
            // One day per picture settles the order inside each group: P00 is dated 1 January 2024
            // and P34 the 4th of February.
            ASSERT_TRUE(handle.setFileTime(QDateTime(QDate(2024, 1, 1).addDays(i), QTime(9, 0)),
                QFileDevice::FileModificationTime));
            paths.append(file);
            // The index refuses a code it does not know, so a test's own categories have to be
            // added before the pictures are made.
            if (codes[i] != kUnclassifiedIndex)
                ASSERT_EQ(index.easyChangeImage(file, codes[i]), 0) << file.toStdString();
        }
        cache = std::make_unique<CIntakery>();
        const std::int32_t count = cache->CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder);
        ASSERT_EQ(count, codes.size());
        // Lists the pictures without grouping them; the tests call groupByCategory afterwards.
        grid->mInitPicData(mfpPicView::kModeDisk, cache.get(), count);
    }
    // What the computer panel does to show its grid by category.
    void groupByCategory()
    {
        // Sorting comes first so that the bars fall between finished groups, and the last call
        // lays out the rows. The tests read the rows directly after this, whereas after opening or
        // closing a group they deliver the posted events first.
        grid->mSort(mfpPicView::kSortByCategory, false);
        grid->mChangeSeparateMode(mfpPicView::kSeparateCategory);
        grid->mSizeSliderAct(std::nullopt, false, true);
    }
    // A user category under kUser, and one below a preset second level.
    IndexCode addCategory(const QString& name, IndexCode parent)
    {
        // The code field works both ways: it goes in holding the parent and comes back holding the
        // code given to the new category. Reading it after a failed call would return the parent.
        QVariantMap item { { kFileNameOfIndexItem, name }, { kIndexOfIndexItem, parent } };
        EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().addIndex(item), kIndexNoErr);
        return item.value(kIndexOfIndexItem).toInt();
    }

    // Refers to the grid's present rows, so the helpers call it afresh each time instead of
    // keeping the result over a regrouping.
    const std::vector<ViewKeepRow>& rows() { return grid->mGetViewKeepH()->values(); }
    QList<IndexCode> barCodes()
    {
        QList<IndexCode> codes;
        for (const ViewKeepRow& row : rows()) {
            // Lists the bars from top to bottom. The groups below a closed top group have no bar
            // and are missing here, while a closed group keeps its own.
            if (row.isSeparator)
                codes.append(row.categoryCode);
        }
        return codes;
    }
    QString nameAt(qint64 index) { return QFileInfo(grid->mGetRoster()->path(index, true)).completeBaseName(); }
    // The pictures shown under the bar of `code`, in order.
    QStringList shownUnder(IndexCode code)
    {
        QStringList names;
        bool inside = false;
        for (const ViewKeepRow& row : rows()) {
            if (row.isSeparator) {
                // Each bar decides anew whether its pictures are collected, so a bar of another
                // code ends the group. Closed groups and codes without bar give an empty list.
                inside = row.categoryCode == code;
                continue;
            }
            for (int c = 0; inside && c < ViewKeepRow::kMaxColumns && row.itemIndex[std::size_t(c)] >= 0; ++c) {
                // Besides standing below the right bar, each row of pictures has to carry that
                // bar's code itself.
                EXPECT_EQ(row.categoryCode, code);
                names.append(nameAt(row.itemIndex[std::size_t(c)]));
            }
        }
        return names;
    }
    // The names in record order.
    QStringList recordOrder()
    {
        // Goes through all records, including those in closed groups, so it can differ from what
        // the rows show.
        QStringList names;
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
            names.append(nameAt(i));
        return names;
    }
    bool isOpen(IndexCode code)
    {
        bool open = false;
        grid->mGetLabelNameFromIDXCategoryContainer(code, &open);
        return open;
    }
    // Grid y of the top of the first bar of `code`.
    qreal barTopOf(IndexCode code)
    {
        // Measured from the bottom of the grid, so the first row's top is the full height and each
        // row passed lowers it by its own height. -1 says there is no such bar.
        qreal top = grid->height();
        for (const ViewKeepRow& row : rows()) {
            if (row.isSeparator && row.categoryCode == code)
                return top;
            top -= row.isSeparator ? MFPExtendedPicView::kCategoryLabelHeight : grid->itemSize().height();
        }
        return -1;
    }
    void clickAt(const QPointF& gridPoint)
    {
        // The conversion works on rectangles, and one without size comes out as the same single
        // point, whichever way y runs. The mouse handler wants widget coordinates.
        const QPointF at = grid->viewRect(QRectF(gridPoint, QSizeF(0, 0))).topLeft();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        // Calls the handler itself, without the event queue and without a release afterwards; the
        // events it posts are delivered before the caller looks at the result.
        grid->mouseDown(&press);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    // Shared by the scroll view and the grid's first size, and used again to tell whether the grid
    // has become tall enough to scroll.
    const QSize visible { 520, 300 };
    ManualClock clock;
    std::unique_ptr<mfpPicScrollView> scroll;
    MFPExtendedPicView* grid = nullptr;
    std::unique_ptr<CIntakery> cache;
    // Index i belongs to picture P with the same number, whatever order the records take.
    QStringList paths;
};

struct GroupCase {
    const char* picture;
    const char* shownUnder;
};

TEST_F(CategoryView, GroupsFollowTheCategoryLevelsWithTheUnclassifiedLast)
{
    // The new codes are not known beforehand. Asserting their depths makes sure that Trips is a
    // second-level group and Harbour lies one level further down, which the expected groups rest
    // on.
    const IndexCode trips = addCategory(QStringLiteral("Trips"), kUser);
    const IndexCode harbour = addCategory(QStringLiteral("Harbour"), kPhotosFirst);
    ASSERT_EQ(MFPExtendedPicView::codeDepth(trips), 1);
    ASSERT_EQ(MFPExtendedPicView::codeDepth(harbour), 2);
    // The place in the list gives the picture's number: P03 is filed directly under a top-level
    // category, P04 not at all, and P06 under Harbour.
    makePictures({ kBusinessCards, kPhotosFirst, kPhotosOther, kPhotos, kUnclassifiedIndex, trips, harbour,
        kPhotosFirst });
    groupByCategory();

    // Top groups in code order, each followed by its own; a level-2 picture
    // goes with its level-1 ancestor, a top-level filing has no list and
    // shows as unclassified.
    EXPECT_EQ(barCodes(), (QList<IndexCode> { kPhotos, kPhotosFirst, kPhotosOther, kDocuments, kBusinessCards, kUser,
                              trips, kUnclassifiedIndex }));
    // Both maps share their keys, so each code meets its expected list by name; a key missing from
    // the second would make at() throw.
    const std::map<std::string, IndexCode> groups {
        { "photosFirst", kPhotosFirst }, { "photosOther", kPhotosOther }, { "businessCards", kBusinessCards },
        { "trips", trips }, { "unclassified", kUnclassifiedIndex }, { "photosTop", kPhotos },
    };
    const std::map<std::string, QStringList> expected {
        { "photosFirst", { "P01", "P06", "P07" } }, { "photosOther", { "P02" } }, { "businessCards", { "P00" } },
        { "trips", { "P05" } }, { "unclassified", { "P03", "P04" } }, { "photosTop", {} },
    };
    for (const auto& [name, code] : groups)
        EXPECT_EQ(shownUnder(code), expected.at(name)) << name;
    // P06 stands between P01 and P07 because it counts as one of Photos' first group and goes by
    // date there. P03, filed at the top level, joins P04 at the end.
    EXPECT_EQ(recordOrder(), (QStringList { "P01", "P06", "P07", "P02", "P00", "P05", "P03", "P04" }))
        << "records follow the groups, so keys and drags walk them as shown";
}

TEST_F(CategoryView, WithoutIndexedPicturesOnlyTheUnclassifiedGroupHoldsThemAll)
{
    makePictures({ kUnclassifiedIndex, kUnclassifiedIndex, kUnclassifiedIndex });
    groupByCategory();
    EXPECT_EQ(barCodes(), QList<IndexCode> { kUnclassifiedIndex });
    EXPECT_EQ(shownUnder(kUnclassifiedIndex), (QStringList { "P00", "P01", "P02" }));
    // The label is the name, four spaces and the number of pictures; nothing about checked ones
    // appears while none is checked.
    EXPECT_EQ(grid->mGetLabelNameFromIDXCategoryContainer(kUnclassifiedIndex, nullptr), "Unclassified    3 pictures");

    // Show-all mode lists every category, empty ones too; other groupings leave it.
    grid->changeCategoryViewMode(true);
    // No picture is filed under this category, so its bar can come from the show-all mode alone.
    EXPECT_TRUE(barCodes().contains(kBusinessCards));
    EXPECT_EQ(barCodes().last(), kUnclassifiedIndex);
    grid->mChangeSeparateMode(0);
    // Leaving the category view drops the groups altogether, so code that asks for them must
    // expect null.
    EXPECT_EQ(grid->container(), nullptr);
}

TEST_F(CategoryView, OpenAndClosedGroupsStayAsTheyWereOverAReSortAndAFiling)
{
    makePictures({ kBusinessCards, kPhotosFirst, kPhotosOther, kUnclassifiedIndex });
    groupByCategory();
    // Both groups start open and each call toggles one, a second-level group here and a top-level
    // one next, as closing has a different effect on the two.
    grid->mChangeExpandingIDXCategoryAtID(kPhotosOther);
    grid->mChangeExpandingIDXCategoryAtID(kDocuments);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(barCodes(), (QList<IndexCode> { kPhotos, kPhotosFirst, kPhotosOther, kDocuments, kUnclassifiedIndex }))
        << "a closed top group hides its children's bars";
    EXPECT_TRUE(shownUnder(kPhotosOther).isEmpty());

    // Sorted again, and the unclassified picture filed (which rebuilds the groups).
    grid->mSort(mfpPicView::kSortByCategory, true);
    // P03 is the last unclassified picture. Filing it adds it behind P01 by date and removes the
    // unclassified bar with the rebuild.
    grid->mChangeImagesOfIDXCategory({ paths[3] }, kPhotosFirst);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_FALSE(isOpen(kPhotosOther));
    EXPECT_FALSE(isOpen(kDocuments));
    // Checked along with the closed ones: a rebuild that closed every group would pass the two
    // checks before this.
    EXPECT_TRUE(isOpen(kPhotosFirst));
    EXPECT_EQ(shownUnder(kPhotosFirst), (QStringList { "P01", "P03" }));
    EXPECT_EQ(barCodes(), (QList<IndexCode> { kPhotos, kPhotosFirst, kPhotosOther, kDocuments }))
        << "no unclassified picture is left";

    // Closing the top group closed its child as well: opened again, it
    // shows the child's bar, closed.
    grid->mChangeExpandingIDXCategoryAtID(kDocuments);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_TRUE(barCodes().contains(kBusinessCards));
    EXPECT_FALSE(isOpen(kBusinessCards));
    EXPECT_TRUE(shownUnder(kBusinessCards).isEmpty());
}

TEST_F(CategoryView, AFilingTheIndexRefusesIsReportedAndLeavesThePicturesWhereTheyWere)
{
    makePictures({ kBusinessCards, kPhotosFirst, kUnclassifiedIndex });
    groupByCategory();
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    // Both pictures of the call below are refused but one alert is expected: it names the first
    // file, P00.jpg, and gives the number, 2.
    alerts.expect(QStringLiteral("IDS_CATEGORY_CHANGE_FAILED"));
    constexpr IndexCode kNoSuchCategory = 9876543;
    grid->mChangeImagesOfIDXCategory({ paths[0], paths[2] }, kNoSuchCategory);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    // Has to stop the test on failure, since front() below needs at least one alert.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown.front().messageText.contains(QStringLiteral("P00.jpg")))
        << alerts.shown.front().messageText.toStdString();
    EXPECT_TRUE(alerts.shown.front().messageText.contains(QStringLiteral("2 picture")));
    EXPECT_EQ(shownUnder(kBusinessCards), QStringList { "P00" });
    EXPECT_EQ(shownUnder(kUnclassifiedIndex), QStringList { "P02" });
}

TEST_F(CategoryView, TheJumpOpensTheCategoryWithItsAncestorsAndPutsItsBarAtTheTop)
{
    const IndexCode trips = addCategory(QStringLiteral("Trips"), kUser);
    // Five filed pictures and thirty unclassified make 35, enough to make the grid more than twice
    // as high as the visible 300.
    QList<IndexCode> codes { kBusinessCards, kBusinessCards, trips, trips, trips };
    for (int i = 0; i < 30; ++i)
        codes.append(kUnclassifiedIndex);
    makePictures(codes);
    groupByCategory();
    ASSERT_GT(grid->height(), visible.height() * 2) << "the grid must scroll for the jump to show";
    // Closes every group, so that whatever is open later was opened by the calls below. Just the
    // top-level bars remain.
    grid->mAllChangeExpandingIDXCategory(false);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    ASSERT_EQ(barCodes(), (QList<IndexCode> { kDocuments, kUser, kUnclassifiedIndex }));
    // The unclassified group is a top group of its own; open, its pictures
    // leave room below the category to scroll its bar to the top.
    grid->mChangeExpandingIDXCategoryAtIDWithParent(kUnclassifiedIndex, true);
    EXPECT_TRUE(isOpen(kUnclassifiedIndex));

    // A code without bar does nothing.
    const QRectF before = grid->visibleDocumentRect();
    // No picture is filed there, so the group has no bar and the visible part must stay exactly
    // where it was.
    grid->mIDXCategoryJump(kPhotosFirst);
    EXPECT_EQ(grid->visibleDocumentRect(), before);

    // Trips has no bar while its parent is closed, and a jump to a code without bar does nothing,
    // so the line of groups is opened first.
    grid->mChangeExpandingIDXCategoryAtIDWithParent(trips, true);
    grid->mIDXCategoryJump(trips);
    EXPECT_TRUE(isOpen(kUser));
    EXPECT_TRUE(isOpen(trips));
    EXPECT_FALSE(isOpen(kDocuments)) << "only the category's own line opens";
    EXPECT_EQ(shownUnder(trips), (QStringList { "P02", "P03", "P04" }));
    const QRectF shown = grid->visibleDocumentRect();
    // With y growing upwards, the upper edge of the visible part is its y plus its height.
    EXPECT_DOUBLE_EQ(shown.y() + shown.height(), barTopOf(trips)) << "the bar is at the top of the visible part";
    ASSERT_EQ(grid->mGetNumOfSelectedItem(), 1);
    EXPECT_EQ(nameAt(grid->mGetTopSelectedPicDataNum()), "P02") << "the first picture under the bar is selected";
}

TEST_F(CategoryView, APictureAddedWhileGroupedLandsInItsGroupWhichOpens)
{
    makePictures({ kBusinessCards, kUnclassifiedIndex });
    groupByCategory();
    grid->mAllChangeExpandingIDXCategory(false);
    QCoreApplication::sendPostedEvents();

    // The picture is written and filed before the grid hears of it, because its group is looked up
    // from the index.
    const QString added = path(QStringLiteral("pictures/Q.jpg"));
    QImage(32, 24, QImage::Format_RGB32).save(added);
    ASSERT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(added, kPhotosOther), 0);
    grid->mAddFilesToIDXCategoryContainer({ added });
    const IDXCategoryContainer* groups = grid->container();
    ASSERT_NE(groups, nullptr);
    // The new Photos group joins Documents and the unclassified one. The sizes are asserted before
    // the entries are read, so a missing group stops the test instead of reading outside the list.
    ASSERT_EQ(groups->indexList.size(), 3u);
    EXPECT_EQ(groups->indexList[0].id, kPhotos) << "a new top group goes in code order";
    // Everything was closed before, so the open state comes from the adding: the top group and its
    // child open, while Documents, which got nothing, stays closed.
    EXPECT_TRUE(groups->indexList[0].isOpen);
    ASSERT_EQ(groups->indexList[0].child.size(), 1u);
    EXPECT_EQ(groups->indexList[0].child[0].list, QStringList { added });
    EXPECT_TRUE(groups->indexList[0].child[0].isOpen);
    EXPECT_FALSE(isOpen(kDocuments));
}

TEST_F(CategoryView, ABarsArrowOpensTheGroupAndTheRestOfTheBarChecksItsPictures)
{
    makePictures({ kBusinessCards, kBusinessCards, kUnclassifiedIndex });
    groupByCategory();
    grid->mChangeExpandingIDXCategoryAtID(kBusinessCards);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    ASSERT_FALSE(isOpen(kBusinessCards));

    // The arrow's rectangle is in grid coordinates, which clickAt expects and converts.
    clickAt(grid->mGetRectInCategoryArrowAt(kBusinessCards).center());
    EXPECT_TRUE(isOpen(kBusinessCards));

    // Five below the bar's upper edge and halfway along it: inside the bar but away from the
    // arrow, so this click means the pictures and not the opening.
    const QPointF onBar(grid->width() / 2.0, barTopOf(kBusinessCards) - 5);
    clickAt(onBar);
    EXPECT_EQ(grid->mGetCheckedItemsList(), (QStringList { paths[0], paths[1] }));
    EXPECT_EQ(grid->mGetLabelNameFromIDXCategoryContainer(kBusinessCards, nullptr),
        "Business Cards    2 pictures  2 checked");
    // The same click again takes the checks away, as all pictures of the group are checked by now.
    clickAt(onBar);
    EXPECT_TRUE(grid->mGetCheckedItemsList().isEmpty());
}

// Open all is a switch labelled by what it does next; close all leaves the
// switch alone, so a later open all first closes (nothing changes) and
// opens only on the second press.
TEST_F(CategoryView, TheToolBarOpensAndClosesEveryGroup)
{
    // Declared before the bar on purpose. The bar becomes a child of the pane while living on the
    // stack, so it has to be destroyed first; in the other order the pane would try to delete it.
    QWidget pane;
    MFPIndexToolBar bar;
    makePictures({ kBusinessCards, kPhotosFirst, kUnclassifiedIndex });
    groupByCategory();
    bar.showToolBar(&pane, grid);
    const auto settle = [] {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    const auto openStates = [this] {
        // Asks the groups directly and not through the bars, since the bars of second-level groups
        // are gone while their top group is closed.
        return QList<bool> { isOpen(kPhotos), isOpen(kPhotosFirst), isOpen(kDocuments), isOpen(kBusinessCards),
            isOpen(kUnclassifiedIndex) };
    };
    const QList<bool> allOpen(5, true);
    const QList<bool> allClosed(5, false);
    ASSERT_TRUE(bar.isAllCategoryOpen());
    ASSERT_EQ(openStates(), allOpen) << "new groups start as the bar says";
    EXPECT_EQ(bar.openCategoryButton()->text(), "Close All");

    // The switch starts at open, so the first press turns it to closed and the second back to
    // open.
    bar.openCategoryButton()->click();
    settle();
    EXPECT_EQ(openStates(), allClosed);
    EXPECT_EQ(barCodes(), (QList<IndexCode> { kPhotos, kDocuments, kUnclassifiedIndex }));
    EXPECT_EQ(bar.openCategoryButton()->text(), "Open All");
    bar.openCategoryButton()->click();
    settle();
    EXPECT_EQ(openStates(), allOpen);

    bar.closeCategoryButton()->click();
    settle();
    EXPECT_EQ(openStates(), allClosed);
    EXPECT_TRUE(bar.isAllCategoryOpen()) << "close all does not touch the switch";
    // The switch still says open, so this press turns it to closed, which the groups already are.
    // The next press turns it back and opens them.
    bar.openCategoryButton()->click();
    settle();
    EXPECT_EQ(openStates(), allClosed);
    bar.openCategoryButton()->click();
    settle();
    EXPECT_EQ(openStates(), allOpen);

    // The view-mode button lists the empty categories too, and back.
    ASSERT_FALSE(barCodes().contains(kPhotosOther));
    bar.changeViewModeButton()->click();
    EXPECT_TRUE(bar.isAllCategoryShow());
    EXPECT_TRUE(barCodes().contains(kPhotosOther));
    bar.changeViewModeButton()->click();
    EXPECT_FALSE(barCodes().contains(kPhotosOther));
}

// `openEnabled` is what the test asks for; `viewModeEnabled` is what the view-mode button makes of
// it, which differs in the scan panel.
struct ButtonCase {
    const char* name;
    bool scanMode;
    bool openEnabled;
    bool viewModeEnabled;
    bool editShown;
    const char* viewModeText;
};

class ToolBarButtons : public ::testing::TestWithParam<ButtonCase> { };

TEST_P(ToolBarButtons, FollowTheScanModeAndTheEnabling)
{
    const ButtonCase& c = GetParam();
    QWidget pane;
    MFPIndexToolBar bar;
    bar.setScanMode(c.scanMode);
    bar.showToolBar(&pane, nullptr);
    bar.setToolBarAddDeleteBtnEnabled(true, c.openEnabled, c.openEnabled);
    EXPECT_EQ(bar.changeViewModeButton()->isEnabled(), c.viewModeEnabled);
    // Uses isHidden because the pane is not shown: isVisible would be false for each child of it,
    // whatever the bar had decided.
    EXPECT_EQ(!bar.changeViewModeButton()->isHidden(), !c.scanMode);
    EXPECT_EQ(!bar.addDeleteButton()->isHidden(), c.editShown);
    EXPECT_EQ(bar.changeViewModeButton()->text(), QLatin1String(c.viewModeText));
    EXPECT_EQ(bar.isCloseButtonEnabled(), c.openEnabled);
}

// The scan panel asks for enabled buttons and still gets a disabled view-mode button. Its label
// offers to hide the empty categories, as the scan mode starts out listing them.
INSTANTIATE_TEST_SUITE_P(CategoryToolBar, ToolBarButtons,
    ::testing::Values(ButtonCase { "computerPanel", false, true, true, true, "Show All Categories" },
        ButtonCase { "computerPanelDisabled", false, false, false, true, "Show All Categories" },
        ButtonCase { "scanPanel", true, true, false, false, "Hide Empty Categories" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CategoryToolBar, MovesBetweenContainersAndLeavesItsOwnAlone)
{
    QWidget first;
    QWidget second;
    MFPIndexToolBar bar;
    bar.showToolBar(&first, nullptr);
    bar.setGeometry(0, 10, 300, 24);
    // Showing the bar again in the same container must not place it anew, or the position set by
    // hand would be lost.
    bar.showToolBar(&first, nullptr);
    EXPECT_EQ(bar.geometry(), QRect(0, 10, 300, 24)) << "showing it where it is leaves it untouched";
    bar.showToolBar(&second, nullptr);
    EXPECT_EQ(bar.parentWidget(), &second);
    // Holds the container the bar was in before: the first one after the move, and the second once
    // the bar is hidden and has no parent.
    EXPECT_EQ(bar.savedSuperView(), &first);
    bar.hideToolBar();
    EXPECT_FALSE(bar.isShow());
    EXPECT_EQ(bar.parentWidget(), nullptr);
    EXPECT_EQ(bar.savedSuperView(), &second);
}

// In a container with a layout the bar becomes the row above the grid's
// row, so the two never overlap, and leaves the layout when hidden.
TEST(CategoryToolBar, TakesTheRowAboveTheGridInALaidOutContainer)
{
    QWidget pane;
    auto* rows = new QVBoxLayout(&pane);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* toolRow = new QWidget;
    toolRow->setFixedHeight(30);
    auto* holder = new QWidget;
    auto* holderRows = new QVBoxLayout(holder);
    holderRows->setContentsMargins(0, 0, 0, 0);
    // The grid sits one level deeper than the pane's layout, so the bar has to find the row that
    // contains the grid, not one that is the grid.
    auto* grid = new MFPExtendedPicView;
    holderRows->addWidget(grid);
    rows->addWidget(toolRow);
    rows->addWidget(holder);
    pane.resize(400, 300);

    MFPIndexToolBar bar;
    bar.showToolBar(&pane, grid);
    ASSERT_TRUE(bar.isLaidOut());
    // The tool row stays at 0 and the holder with the grid moves from 1 to 2.
    EXPECT_EQ(rows->indexOf(&bar), 1) << "between the tool row and the grid";
    pane.show();
    // The geometries below are meaningful once the layout has run, hence the showing, the events
    // and the explicit activate.
    QApplication::processEvents();
    rows->activate();
    EXPECT_LE(bar.geometry().bottom(), holder->geometry().top());
    EXPECT_GE(bar.geometry().top(), toolRow->geometry().bottom());

    bar.hideToolBar();
    EXPECT_EQ(rows->indexOf(&bar), -1);
    EXPECT_FALSE(bar.isLaidOut());
}

TEST(CategoryToolBar, OnlyAnEditEndedWithOkTellsOfTheCategoryChange)
{
    MFPIndexToolBar bar;
    QList<QVariantList> told;
    QObject::connect(&bar, &MFPIndexToolBar::categoriesChanged, &bar,
        [&told](const QVariantList& updateFiles) { told.append(updateFiles); });
    const QVariantMap a { { kFileNameOfIndexItem, QStringLiteral("/p/a.jpg") } };
    const QVariantMap b { { kFileNameOfIndexItem, QStringLiteral("/p/b.jpg") } };
    struct Run {
        int answer;
        QVariantList changed;
    };
    // A cancelled edit with a change, a confirmed one without, and a confirmed one with. The first
    // must stay silent despite its change, and the second is told with an empty list.
    QList<Run> runs { { 0, { a } }, { 1, {} }, { 1, { b } } };
    MFPIndexToolBar::setCategoryEditor([&runs](QVariantList* updateFiles) {
        // Each click uses up one run, so the number of clicks must not exceed the number of runs.
        const Run run = runs.takeFirst();
        *updateFiles = run.changed;
        return run.answer;
    });
    for (int i = 0; i < 3; ++i)
        bar.addDeleteButton()->click();
    // The editor is shared by all tool bars and refers to the local list of runs, so it is taken
    // out before that list goes.
    MFPIndexToolBar::setCategoryEditor({});
    ASSERT_EQ(told.size(), 2) << "a cancelled edit tells nothing";
    EXPECT_EQ(told[0], QVariantList {});
    EXPECT_EQ(told[1], QVariantList { b });
}

// Through the editor itself: the pictures of a renamed category go out as
// index items, whose paths the picture views refresh.
TEST_F(CategoryView, TheToolBarsEditTellsThePicturesOfARenamedCategory)
{
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
    // Runs at the end of the test, also when an ASSERT leaves it early, so the shared objects do
    // not reach the next test.
    const auto restore = qScopeGuard([] {
        // The editor is a window: it goes while Qt runs.
        UserCategoryManager::releaseShared();
        MFPPCInfoManager::setSharedForTest(nullptr);
        DialogService::setSharedForTest(nullptr);
    });
    const IndexCode trips = addCategory(QStringLiteral("Trips"), kUser);
    makePictures({ trips, kUnclassifiedIndex });
    MFPIndexToolBar bar;
    QList<QVariantList> told;
    QObject::connect(&bar, &MFPIndexToolBar::categoriesChanged, &bar,
        [&told](const QVariantList& updateFiles) { told.append(updateFiles); });
    dialogs.expectDialog(QStringLiteral("UserCategoryManager"), [&dialogs](QDialog& window) {
        auto& editor = static_cast<UserCategoryManager&>(window);
        editor.oCategoryList->setCurrentRow(0);
        // Registered from inside the outer handler, before the rename opens the sheet: the sheet
        // appears while the editor's own dialog is still being handled.
        dialogs.expectDialog(QStringLiteral("oAddPanel"), [&editor](QDialog& sheet) {
            editor.oAddInputField->setText(QStringLiteral("Journeys"));
            editor.oAddOkBtn->click();
            // The OK button has already ended the sheet, so its own result is handed on instead of
            // one made up by the test. The editor's handler does the same.
            return sheet.result();
        });
        editor.renameCategoryAction(0);
        editor.oOkBtn->click();
        return window.result();
    });
    bar.addDeleteButton()->click();
    ASSERT_EQ(told.size(), 1);
    ASSERT_EQ(told[0].size(), 1) << "the one picture filed under the renamed category";
    // The told paths are in the form the index keeps, so the expected one is brought into that
    // form before the two are compared.
    EXPECT_EQ(told[0][0].toMap().value(kFileNameOfIndexItem).toString().toStdString(),
        ShelfwrightWrapper::indexPath(paths[0]).toStdString());
}

TEST_F(CategoryView, WritesAPictureOfTheGroupedGrid)
{
    const IndexCode trips = addCategory(QStringLiteral("Trips"), kUser);
    makePictures({ kBusinessCards, kPhotosFirst, kPhotosFirst, kPhotosOther, trips, trips, kUnclassifiedIndex,
        kUnclassifiedIndex, kUnclassifiedIndex });
    // Taller than the usual 300, so that more of the groups fit into the one picture.
    scroll->resize(520, 720);
    grid->resize(520, 720);
    groupByCategory();
    grid->mChangeExpandingIDXCategoryAtID(kPhotosOther);
    QCoreApplication::sendPostedEvents();
    // Forty rounds of 100 ms are four seconds on the manual clock. Each round lets the grid ask
    // for thumbnails, waits until they are read and delivers the results, so the picture shows
    // them and not empty frames.
    for (int tick = 0; tick < 40; ++tick) {
        grid->mIdle();
        grid->waitForThumbnailReads();
        clock.advance(100);
        QCoreApplication::sendPostedEvents();
    }
    grid->mSelectOrUnselectIDXFImagesAtID(trips, 1);
    QApplication::processEvents();
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(scroll->grab().save(out + QStringLiteral("/category-view.png")));
}

} // namespace
