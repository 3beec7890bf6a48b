// The category view's automatic classification: the classify button on the
// unclassified bar, the start and end notices, the run over the unclassified
// pictures (its worker run in place here, its classifier scripted), the
// progress sheet and its cancel, and the regrouping that follows.

#include "CIntakery.h"
#include "CategoryClassificationRun.h"
#include "Clock.h"
#include "DialogService.h"
#include "DirInfo.h"
#include "ImageCustomButton.h"
#include "MFPExtendedPicView.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ScriptedDialogs.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "ViewKeepRow.h"
#include "MFPNameChangeField.h"
#include "mfpPicScrollView.h"
#include "mfpProgressSheetDelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace classifytest {

// Exercises the grid's category view on real JPEG files in a temporary home, and checks each
// result against both the grid's rows and the index. The shared fixture puts its own clock, index,
// classifier, click recorder and dialogs in place before it builds the grid. A test then calls
// showGrouped, scripts the classifier and the notices it expects, and starts a run, drag, menu
// action or rename. As the run's worker body is called in place, control comes back from it
// without a second thread, and settle() delivers what was posted before the rows are read.
constexpr IndexCode kFacesCode = 1010000;
constexpr IndexCode kTextPageCode = 2030000;

// Classifies by the picture's base name; the pictures named in `real` go
// through the program's own call; every other picture stays open (7).
class ScriptedClassifier : public MFPIndexManager {
public:
    // The order inside matters: the name is recorded first, then the hook runs, then the picture
    // is decided. A hook that breaks the run therefore acts in the middle of a picture, whose
    // result is still returned and counted.
    std::int32_t autoClassificationForPath(const QString& path) override
    {
        const QString name = QFileInfo(path).completeBaseName();
        asked.append(name);
        if (during)
            during(name);
        // Looked up before the scripted decisions, so a name given in both takes the program's own
        // call and its scripted code is ignored.
        if (real.contains(name))
            return MFPIndexManager::autoClassificationForPath(path);
        const auto found = decided.find(name);
        // No entry means the detection found no category. That is a different outcome from a
        // failure: the end notice counts such a picture neither as classified nor as unreadable.
        if (found == decided.end())
            return kIndexNotIndexedErr;
        // Files the picture in the shared index for real, so the regrouping after the run finds it
        // there. The index's own result is passed on; 0 means filed.
        return ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(path, found->second);
    }
    // Keyed by the name without folder and extension, so "C04" stands for pictures/C04.jpg.
    // Assigning a new map between two runs replaces all earlier decisions.
    std::map<QString, IndexCode> decided;
    QStringList real;
    // Grows over all runs of a test and is not cleared between them: two pictures asked in each of
    // two runs give four entries.
    QStringList asked;
    std::function<void(const QString&)> during;
};

class ClickRecorder : public PicViewNeighbours {
public:
    // Notes each request instead of acting on it. A run that blocks the clicks and gives them back
    // leaves { false, true }, so both the number and the order of the calls can be checked.
    void setAcceptsLeftMouseEvent(bool accepts) override { accepts_.append(accepts); }
    QList<bool> accepts_;
};

class GroupedGrid : public TempHome {
protected:
    // Replaces the shared services first and builds the grid last, so that the grid meets the
    // test's clock and index from its construction on. Whatever is installed here has to be taken
    // out again in TearDown, since it outlives a single test otherwise.
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        auto manager = std::make_unique<ScriptedClassifier>();
        // The plain pointer has to be taken before the move, which leaves `manager` empty. The
        // shared slot owns the classifier from then on; this pointer just lets tests script it.
        classifier = manager.get();
        MFPIndexManager::setSharedForTest(std::move(manager));
        PicViewNeighbours::setCurrent(&clicks);
        dialogs = &ScriptedDialogs::install();
        // The worker's body runs in place: every step then runs at once.
        CategoryClassificationRun::setStarterForTest([](std::function<void()> body) { body(); });
        const QString lineCache = path(QStringLiteral("cache/LINECACHE"));
        QDir().mkpath(lineCache);
        gMFPGlobal.lineCacheDir = DirInfo::forFolder(lineCache);
        gMFPGlobal.thumbnailSizeLevel = 2;
        gMFPGlobal.mediaMode = MediaMode::Computer;
        scroll = std::make_unique<mfpPicScrollView>();
        // With the bar off, the width left for the grid does not depend on how many rows it has,
        // which keeps the positions measured from the right edge steady.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->resize(560, 400);
        grid = new MFPExtendedPicView;
        grid->resize(560, 400);
        scroll->setGrid(grid);
        scroll->show();
    }
    // Takes things down in the order of their use: the scroll view with its grid first, then the
    // cache the grid was given as a plain pointer, then the shared services. Dropping the cache or
    // the services earlier would leave a living grid pointing at them.
    void TearDown() override
    {
        scroll.reset();
        grid = nullptr;
        cache.reset();
        mfpPicView::setDragRunnerForTest({});
        CategoryClassificationRun::setStarterForTest({});
        DialogService::setSharedForTest(nullptr);
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        // The recorder is a member of this fixture, so the shared pointer to it must be cleared
        // before the fixture goes.
        PicViewNeighbours::setCurrent(nullptr);
        MFPIndexManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        gMFPGlobal.lineCacheDir = DirInfo {};
        gMFPGlobal.thumbnailSizeLevel = 1;
        gMFPGlobal.mediaMode = MediaMode::None;
        TempHome::TearDown();
    }

    // Pictures C00 ... one day apart, each filed under its code (-1: not
    // filed), listed and grouped by category.
    void showGrouped(const QList<IndexCode>& codes)
    {
        // A failed ASSERT in here ends this helper and marks the test as failed, but the test's
        // body carries on after the call.
        const QString folder = path(QStringLiteral("pictures"));
        QDir().mkpath(folder);
        for (int i = 0; i < codes.size(); ++i) {
            QImage image(48, 36, QImage::Format_RGB32);
            // The remainder keeps the hue within 0 to 359: picture 7 would get 371 and gets 11.
            image.fill(QColor::fromHsv((i * 53) % 360, 140, 220));
            // Two digits with a leading zero, so i = 3 gives C03.jpg and the names sort like the
            // numbers.
            const QString file = folder + QStringLiteral("/C%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(image.save(file));
            QFile handle(file);
            ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
            // Distinct dates make the order inside a group certain: C00 is dated 1 March 2025, C03
            // the 4th, both at 8:00. The file has to be open for this call, and ReadWrite opens it
            // without emptying it.
            ASSERT_TRUE(handle.setFileTime(QDateTime(QDate(2025, 3, 1).addDays(i), QTime(8, 0)),
                QFileDevice::FileModificationTime));
            files.append(file);
            if (codes[i] != kUnclassifiedIndex) {
                ASSERT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(file, codes[i]), 0);
            }
        }
        // Kept in the fixture because the grid receives just a plain pointer to it below and goes
        // on using it after this method returns.
        cache = std::make_unique<CIntakery>();
        const std::int32_t count = cache->CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder);
        ASSERT_EQ(count, codes.size());
        // The records have to be in the grid before they can be sorted, and they are sorted by
        // category before the bars are put between them. The last call lays the rows out, and
        // settle() lets the posted work finish before a test reads them.
        grid->mInitPicData(mfpPicView::kModeDisk, cache.get(), count);
        grid->mSort(mfpPicView::kSortByCategory, false);
        grid->mChangeSeparateMode(mfpPicView::kSeparateCategory);
        grid->mSizeSliderAct(std::nullopt, false, true);
        settle();
    }
    // Needed after each action whose effect the grid posts rather than carries out at once; rows
    // read before it may still be the old ones.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // The names shown under the bar of `code`, in order.
    QStringList shownUnder(IndexCode code)
    {
        QStringList names;
        bool inside = false;
        for (const ViewKeepRow& row : grid->mGetViewKeepH()->values()) {
            if (row.isSeparator) {
                // Each bar switches the collecting on or off, so the next bar ends the group. A
                // closed group and a code without a bar both give an empty list.
                inside = row.categoryCode == code;
                continue;
            }
            // A negative index marks the first unused column and ends the row. The column limit is
            // tested before the array is read, so a full row does not read past its end.
            for (int c = 0; inside && c < ViewKeepRow::kMaxColumns && row.itemIndex[std::size_t(c)] >= 0; ++c)
                names.append(nameOfRecord(row.itemIndex[std::size_t(c)]));
        }
        return names;
    }
    QString nameOfRecord(qint64 index)
    {
        return QFileInfo(grid->mGetRoster()->path(index, true)).completeBaseName();
    }
    // Walks the records, not the rows, so pictures in closed groups are included too. Comparing
    // this with shownUnder tells whether the records were moved along with the groups.
    QStringList recordNames()
    {
        QStringList names;
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
            names.append(nameOfRecord(i));
        return names;
    }
    // Answers the start notice, ticking its box when asked.
    void expectStartNotice(int answer, bool dontShowAgain = false)
    {
        // The handler runs later, when the dialog opens, so it holds copies of the answer and the
        // flag; references to these parameters would be dead by then.
        dialogs->expectDialog(QStringLiteral("AutoClassificationStartNotice"), [=](QDialog& dialog) {
            if (dontShowAgain)
                dialog.findChild<QCheckBox*>(QStringLiteral("dontDisplay"))->setChecked(true);
            return answer;
        });
    }
    // The text is written through `message` when the notice opens, so the caller's string must
    // still exist at that time and holds nothing new before it.
    void expectEndNotice(QString* message, bool dontShowAgain = false)
    {
        dialogs->expectDialog(QStringLiteral("AutoClassificationEndNotice"), [this, message, dontShowAgain](QDialog& dialog) {
            *message = dialog.findChild<QLabel*>(QStringLiteral("message"))->text();
            // Looks at the latest request. With nothing recorded the index is -1, value() gives
            // the default true, and the check fails cleanly instead of reading outside the list.
            EXPECT_EQ(clicks.accepts_.value(clicks.accepts_.size() - 1, true), false)
                << "clicks stay blocked until the end notice ends";
            if (dontShowAgain)
                dialog.findChild<QCheckBox*>(QStringLiteral("dontDisplay"))->setChecked(true);
            return 1;
        });
    }

    // Takes a record number, not a row or the number in the file's name. Regrouping moves the
    // records, so the number has to be looked up again with indexOf after each sort or run.
    PicData& recordAt(qint64 index)
    {
        HandleLock<PicData> lock(*grid->mGetPicDataH(nullptr));
        return lock[std::size_t(index)];
    }
    // Compares whole paths and returns -1 for a file the grid does not list; that value is no
    // valid argument for recordAt.
    qint64 indexOf(const QString& file)
    {
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i) {
            if (grid->mGetRoster()->path(i, true) == file)
                return i;
        }
        return -1;
    }
    // A point inside the bar of `code`, clear of its arrow.
    QPointF onBar(IndexCode code)
    {
        // Grid coordinates grow upwards, so the walk starts at the full height and goes down row
        // by row. A bar that follows another bar and one row of pictures has its top at the height
        // less one label height and one item height.
        qreal top = grid->height();
        for (const ViewKeepRow& row : grid->mGetViewKeepH()->values()) {
            if (row.isSeparator && row.categoryCode == code)
                return QPointF(grid->width() / 2.0, top - MFPExtendedPicView::kCategoryLabelHeight / 2.0);
            top -= row.isSeparator ? MFPExtendedPicView::kCategoryLabelHeight : grid->itemSize().height();
        }
        // A check that ends the function cannot be used in one that returns a value, so the
        // failure is noted and an empty point handed back.
        ADD_FAILURE() << "no bar of " << code;
        return {};
    }
    // Drags the picture `file` out of the grid; `whileDragging` runs while
    // the drag is on.
    void dragPicture(const QString& file, const std::function<void()>& whileDragging)
    {
        const qint64 index = indexOf(file);
        ASSERT_GE(index, 0);
        // Selects this picture and deselects the rest, so that a selection left from earlier steps
        // cannot join the drag.
        for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
            recordAt(i).selected = i == index;
        QImage thumbnail(40, 30, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkGreen);
        recordAt(index).thumbnail = thumbnail;
        bool ran = false;
        // Stands in for the system's drag loop, which would wait for a real mouse. The callback
        // plays the pointer's moves, and `ran` proves that the drag got as far as starting.
        mfpPicView::setDragRunnerForTest([&](QDrag&) {
            ran = true;
            whileDragging();
        });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        grid->dragItems(std::int32_t(index), &press, QSizeF(40, 30));
        // The runner refers to locals of this method, so it is removed before they go out of
        // scope.
        mfpPicView::setDragRunnerForTest({});
        EXPECT_TRUE(ran);
    }
    bool isOpen(IndexCode code)
    {
        // Preset to closed, which is what the caller gets should the grid leave the value
        // untouched.
        bool open = false;
        grid->mGetLabelNameFromIDXCategoryContainer(code, &open);
        return open;
    }
    IndexCode filedUnder(const QString& file)
    {
        // Preset to unclassified and the call's result is not looked at, so a picture without an
        // entry in the index reads as unclassified.
        IndexCode code = kUnclassifiedIndex;
        ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(file, &code);
        return code;
    }

    // Stands still until a test advances it, so waiting times are checked exactly and without real
    // delays.
    ManualClock clock;
    ClickRecorder clicks;
    ScriptedDialogs* dialogs = nullptr;
    ScriptedClassifier* classifier = nullptr;
    std::unique_ptr<mfpPicScrollView> scroll;
    MFPExtendedPicView* grid = nullptr;
    std::unique_ptr<CIntakery> cache;
    // In order of creation: files[i] is the picture Ci, however the grid has arranged its records.
    // After a rename the old path stays in here.
    QStringList files;
};

using CategoryClassify = GroupedGrid;
using CategoryFiling = GroupedGrid;

TEST_F(CategoryClassify, TenPicturesFourDecidedAreFiledAndTheViewIsSortedAgain)
{
    // The round brackets matter: they make ten equal entries, whereas curly ones would make a list
    // of the two values 10 and -1.
    showGrouped(QList<IndexCode>(10, kUnclassifiedIndex));
    ASSERT_TRUE(grid->isClassificationButtonShown());
    ASSERT_TRUE(grid->classificationButton()->isEnabled());
    classifier->decided = { { "C01", kFacesCode }, { "C04", kTextPageCode }, { "C06", kFacesCode },
        { "C09", kTextPageCode } };
    QString result;
    // The notices are scripted before the click, because the run goes through both of them while
    // the click is being handled or the events after it.
    expectStartNotice(1);
    expectEndNotice(&result);
    grid->classificationButton()->click();
    settle();

    EXPECT_EQ(classifier->asked.size(), 10);
    EXPECT_EQ(result, QStringLiteral("4 pictures were classified."));
    EXPECT_EQ(shownUnder(kFacesCode), (QStringList { "C01", "C06" }));
    EXPECT_EQ(shownUnder(kTextPageCode), (QStringList { "C04", "C09" }));
    EXPECT_EQ(shownUnder(kUnclassifiedIndex), (QStringList { "C00", "C02", "C03", "C05", "C07", "C08" }));
    // Groups follow in code order, 1010000 before 2030000, with the unclassified last; inside each
    // group the pictures keep their order by date.
    EXPECT_EQ(recordNames(), (QStringList { "C01", "C06", "C04", "C09", "C00", "C02", "C03", "C05", "C07", "C08" }))
        << "the records follow the new groups";
    EXPECT_EQ(clicks.accepts_, (QList<bool> { false, true }));
    EXPECT_EQ(grid->classificationCondition(), ClassificationRunLock::kIdle);
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    EXPECT_FALSE(sheet.mGetDialog()->isVisible());
    // The maximum is the number of pictures to classify, not the four that were decided, and it
    // can still be read after the sheet has closed.
    EXPECT_EQ(sheet.maximumValue(), 10);
    EXPECT_TRUE(grid->classificationButton()->isEnabled()) << "six remain to classify";
}

TEST_F(CategoryClassify, NothingDecidedLeavesEveryPictureWhereItWas)
{
    showGrouped({ kUnclassifiedIndex, kFacesCode, kUnclassifiedIndex });
    // Grouped, C01 already stands before C00 and C02, so this is the order to compare with, not
    // the order of creation.
    const QStringList before = recordNames();
    QString result;
    expectStartNotice(1);
    expectEndNotice(&result);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_EQ(classifier->asked, (QStringList { "C00", "C02" })) << "only the unclassified are asked";
    EXPECT_EQ(result, QStringLiteral("0 pictures were classified."));
    EXPECT_EQ(shownUnder(kUnclassifiedIndex), (QStringList { "C00", "C02" }));
    EXPECT_EQ(recordNames(), before);
}

TEST_F(CategoryClassify, AnEmptyUnclassifiedGroupStartsNothing)
{
    showGrouped({ kFacesCode, kTextPageCode });
    // Without unclassified pictures there is no bar for the button. The call below goes past the
    // button, so the method has to notice the empty group itself, before it blocks any clicks.
    EXPECT_FALSE(grid->isClassificationButtonShown());
    EXPECT_FALSE(grid->classificationButton()->isEnabled());
    // No notice is expected: one would fail the test.
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_TRUE(classifier->asked.isEmpty());
    EXPECT_TRUE(clicks.accepts_.isEmpty());
}

TEST_F(CategoryClassify, ACancelledStartNoticeGivesTheClicksBackAndStartsNothing)
{
    showGrouped({ kUnclassifiedIndex, kUnclassifiedIndex });
    // Ticks the box and then cancels, which are the two actions whose combination is in question
    // here.
    expectStartNotice(0, true);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_TRUE(classifier->asked.isEmpty());
    // The clicks are blocked before the notice is answered, so a cancel too must give them back.
    EXPECT_EQ(clicks.accepts_, (QList<bool> { false, true }));
    EXPECT_EQ(grid->classificationCondition(), ClassificationRunLock::kIdle);

    // The box ticked on a cancelled notice does not count: it shows again.
    QString result;
    expectStartNotice(1);
    expectEndNotice(&result);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_EQ(classifier->asked.size(), 2);
}

TEST_F(CategoryClassify, NoticesSwitchedOffAreSkippedUntilTheNextLaunch)
{
    showGrouped({ kUnclassifiedIndex, kUnclassifiedIndex });
    QString result;
    expectStartNotice(1, true);
    expectEndNotice(&result, true);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    ASSERT_EQ(classifier->asked.size(), 2);

    // No notice is expected now: the run starts and ends at once.
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    // Nothing was decided in the first run, so both pictures are still unclassified and are asked
    // again: two and two make four. The clicks are blocked and given back in each run, notices or
    // not.
    EXPECT_EQ(classifier->asked.size(), 4);
    EXPECT_EQ(clicks.accepts_, (QList<bool> { false, true, false, true }));
}

TEST_F(CategoryClassify, APictureWhoseRecordIsUnusableIsSkippedWithoutAStep)
{
    showGrouped({ kUnclassifiedIndex, kUnclassifiedIndex, kUnclassifiedIndex });
    // Set after the grouping, so the picture still has its place in the unclassified group when
    // the run comes to it.
    recordAt(indexOf(files[1])).status = PicData::kStatusGone;
    // C01 gets a decision as well, so it would be filed if the run did ask for it. C00 has none
    // and appears in neither count of the notice.
    classifier->decided = { { "C01", kFacesCode }, { "C02", kFacesCode } };
    QString result;
    expectStartNotice(1);
    expectEndNotice(&result);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_EQ(classifier->asked, (QStringList { "C00", "C02" }));
    EXPECT_EQ(result, QStringLiteral("1 picture was classified. 1 picture could not be read and stays unclassified."))
        << "the skipped picture is told";
    QStringList left = shownUnder(kUnclassifiedIndex);
    left.sort();
    EXPECT_EQ(left, (QStringList { "C00", "C01" })) << "a gone file has no date to go by";
}

// A picture that cannot be read stays unclassified and the end notice says
// how many did, once: a file whose bytes are no picture, through the
// program's own call, and a picture whose record shows it unreadable, which
// the run skips. A picture the detection leaves open is no failure. Before,
// both were left out of the notice without a word. The count is told even
// after the user switched the notice off.
TEST_F(CategoryClassify, PicturesThatCannotBeReadAreToldInTheEndNotice)
{
    showGrouped(QList<IndexCode>(4, kUnclassifiedIndex));
    // Overwritten after listing, so the record still looks usable and the run does ask for this
    // picture. The failure then comes from the program's own call, unlike that of files[2], which
    // is known from its record.
    QFile broken(files[1]);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(QByteArray(600, 'x'));
    broken.close();
    recordAt(indexOf(files[2])).status = PicData::kStatusUnreadable;
    classifier->decided = { { "C00", kFacesCode } };
    classifier->real = { "C01" };
    QString result;
    expectStartNotice(1, true);
    expectEndNotice(&result, true);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_EQ(classifier->asked, (QStringList { "C00", "C01", "C03" }));
    // C00 is the one classified. C01 failed in the call and C02 was skipped, which makes two. C03
    // was read but left open and is not mentioned.
    EXPECT_EQ(result, QStringLiteral("1 picture was classified. 2 pictures could not be read and stay unclassified."));
    QStringList left = shownUnder(kUnclassifiedIndex);
    // Rewriting C01 changed its modification time, so the order inside the group is not relied on.
    left.sort();
    EXPECT_EQ(left, (QStringList { "C01", "C02", "C03" }));

    // Both notices switched off: the start notice stays away, the end
    // notice still tells the picture that cannot be read.
    recordAt(indexOf(files[2])).status = 0;
    // C00 is filed already and is not asked again. C02, usable now, is filed, while C01 fails a
    // second time: one and one in the notice.
    classifier->decided = { { "C02", kTextPageCode } };
    expectEndNotice(&result);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    EXPECT_EQ(result, QStringLiteral("1 picture was classified. 1 picture could not be read and stays unclassified."));
    EXPECT_EQ(filedUnder(files[2]), kTextPageCode);
    EXPECT_EQ(filedUnder(files[1]), kUnclassifiedIndex);
}

// Break on the progress sheet during the third picture: that picture is
// finished and counted, the fourth is never asked, the end notice tells
// what was filed.
TEST_F(CategoryClassify, BreakEndsTheRunAfterThePictureBeingClassified)
{
    showGrouped(QList<IndexCode>(5, kUnclassifiedIndex));
    classifier->decided = { { "C00", kFacesCode }, { "C02", kFacesCode }, { "C03", kFacesCode } };
    // Called from inside the classifier, so the button is pressed while C02 is halfway through,
    // which a click before or after the run could not show.
    classifier->during = [this](const QString& name) {
        if (name == QLatin1String("C02")) {
            EXPECT_EQ(grid->classificationCondition(), ClassificationRunLock::kClassifying);
            mfpProgressSheetDelegate::sharedSheetDelegate()
                .mGetDialog()
                ->findChild<QPushButton*>(QStringLiteral("breakButton"))
                ->click();
            EXPECT_FALSE(mfpProgressSheetDelegate::sharedSheetDelegate().mGetDialog()->isVisible())
                << "the sheet closes at once";
        }
    };
    QString result;
    expectStartNotice(1);
    expectEndNotice(&result);
    grid->mClassifyUnclassificationIDXCategoryItems();
    settle();
    // C03 has a decision but is missing here, which shows that the run stopped and did not just
    // run out of decided pictures. C00 and C02 make the two in the notice; C01 was asked and left
    // open.
    EXPECT_EQ(classifier->asked, (QStringList { "C00", "C01", "C02" }));
    EXPECT_EQ(result, QStringLiteral("2 pictures were classified."));
    EXPECT_EQ(shownUnder(kFacesCode), (QStringList { "C00", "C02" }));
    EXPECT_EQ(clicks.accepts_, (QList<bool> { false, true }));
    EXPECT_EQ(grid->classificationCondition(), ClassificationRunLock::kIdle);
}

// `shown` and `enabled` are separate because they can differ either way: an empty group listed by
// show-all has a disabled button in view, and the scan view hides a button that stays enabled.
struct ClassifyButtonCase {
    const char* name;
    QList<IndexCode> codes;
    bool showAll;
    bool scanView;
    bool shown;
    bool enabled;
};

class ClassifyButtonPlace : public GroupedGrid, public ::testing::WithParamInterface<ClassifyButtonCase> { };

TEST_P(ClassifyButtonPlace, SitsOnTheUnclassifiedBarWhenThereIsOne)
{
    const ClassifyButtonCase& c = GetParam();
    showGrouped(c.codes);
    if (c.showAll)
        grid->changeCategoryViewMode(true);
    if (c.scanView)
        grid->mChangeSeparateMode(mfpPicView::kSeparateCategory, true);
    grid->mSizeSliderAct(std::nullopt, false, true);
    settle();
    EXPECT_EQ(grid->isClassificationButtonShown(), c.shown);
    EXPECT_EQ(grid->classificationButton()->isEnabled(), c.enabled);
    // In grid coordinates with y growing upwards, unlike the button's own geometry, which is
    // compared through viewRect further down.
    const QRectF frame = grid->mGetRectInClassificationButton();
    bool hasBar = false;
    qreal top = grid->height();
    for (const ViewKeepRow& row : grid->mGetViewKeepH()->values()) {
        if (row.isSeparator && row.categoryCode == kUnclassifiedIndex) {
            hasBar = true;
            break;
        }
        top -= row.isSeparator ? MFPExtendedPicView::kCategoryLabelHeight : grid->itemSize().height();
    }
    if (!hasBar) {
        // Without an unclassified bar the place is an empty rectangle, and there is nothing more
        // to measure.
        EXPECT_TRUE(frame.isEmpty());
        return;
    }
    EXPECT_EQ(frame.size(), QSizeF(120, 20));
    // The right edge keeps 18 from the grid's: in a grid 560 wide the button spans 422 to 542.
    EXPECT_DOUBLE_EQ(frame.right(), grid->width() - 18);
    EXPECT_DOUBLE_EQ(frame.center().y(), top - MFPExtendedPicView::kCategoryLabelHeight / 2.0);
    if (c.shown) {
        // Left out for a hidden button. The scan view still yields a frame on the bar, but no
        // button is shown there.
        EXPECT_EQ(grid->classificationButton()->geometry(), grid->viewRect(frame).toRect());
    }
}

INSTANTIATE_TEST_SUITE_P(CategoryClassify, ClassifyButtonPlace,
    ::testing::Values(
        ClassifyButtonCase { "unclassifiedPictures", { kFacesCode, kUnclassifiedIndex }, false, false, true, true },
        ClassifyButtonCase { "everyPictureFiled", { kFacesCode, kTextPageCode }, false, false, false, false },
        ClassifyButtonCase { "showAllWithoutUnclassified", { kFacesCode }, true, false, true, false },
        ClassifyButtonCase { "scanView", { kUnclassifiedIndex }, false, true, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

struct HoverCase {
    const char* name;
    IndexCode closed;   // the group the pointer rests on, closed
    qint64 tooEarly;    // still closed after this long
    qint64 late;        // open after this long
};

class HoverOpening : public GroupedGrid, public ::testing::WithParamInterface<HoverCase> { };

TEST_P(HoverOpening, ARestingDragOpensAClosedGroup)
{
    const HoverCase& c = GetParam();
    showGrouped({ kFacesCode, kFacesCode, kTextPageCode, kUnclassifiedIndex });
    // Toggles the group, which starts open, so one call closes it.
    grid->mChangeExpandingIDXCategoryAtID(c.closed);
    settle();
    ASSERT_FALSE(isOpen(c.closed));
    dragPicture(files[3], [&] {
        const QPointF at = onBar(c.closed);
        ASSERT_TRUE(grid->draggingEntered(grid, at));
        EXPECT_EQ(grid->dropDestination(), c.closed);
        // For the group of pictures: closed after 1000 ms, then the pointer moves, and closed
        // after another 1000 although 2000 have passed since entering. The last 100 make 1100
        // since the move, and it opens.
        clock.advance(c.tooEarly);
        EXPECT_FALSE(isOpen(c.closed)) << "after " << c.tooEarly << " ms";
        // A move starts the wait again.
        grid->draggingUpdated(at + QPointF(1, 0));
        clock.advance(c.tooEarly);
        EXPECT_FALSE(isOpen(c.closed)) << "after a move and " << c.tooEarly << " ms";
        clock.advance(c.late - c.tooEarly);
        EXPECT_TRUE(isOpen(c.closed)) << "after " << c.late << " ms at rest";
        grid->draggingExited();
        // 0 stands for no target. The unclassified group has the code -1, so the two cannot be
        // confused.
        EXPECT_EQ(grid->dropDestination(), 0);
    });
}

// The group of pictures has to open between 1000 and 1100 ms, the top-level group between 100 and
// 200. 2000000 has a bar here because a picture is filed below it, under 2030000.
INSTANTIATE_TEST_SUITE_P(CategoryFiling, HoverOpening,
    ::testing::Values(HoverCase { "groupOfPictures", kFacesCode, 1000, 1100 },
        HoverCase { "topLevelGroup", 2000000, 100, 200 }),
    [](const auto& info) { return std::string(info.param.name); });

// `filed` counts just for accepted drops; after a refused one the picture is compared with where
// it was before.
struct DropCase {
    const char* name;
    IndexCode target;
    bool accepted;
    IndexCode filed;   // where the dragged picture is filed afterwards
};

class DropOnGroup : public GroupedGrid, public ::testing::WithParamInterface<DropCase> { };

TEST_P(DropOnGroup, FilesTheDraggedPicturesWhereTheGroupTakesThem)
{
    const DropCase& c = GetParam();
    showGrouped({ kFacesCode, kFacesCode, kTextPageCode, kUnclassifiedIndex });
    const IndexCode before = filedUnder(files[0]);
    dragPicture(files[0], [&] {
        ASSERT_TRUE(grid->draggingEntered(grid, onBar(c.target)));
        // Paints the grid at once, so the target's rectangle is read after a paint that knew of
        // the drag.
        grid->grab();
        EXPECT_EQ(grid->dropDestinationRect().isEmpty(), !c.accepted) << "only a group taking pictures lights up";
        if (c.accepted) {
            const QRectF area = grid->mGetRectInCategoryAreaAtID(c.target);
            EXPECT_EQ(grid->dropDestinationRect(), area);
            EXPECT_DOUBLE_EQ(area.right(), grid->width() - 16);
        }
        // Entering a top-level group is accepted, as asserted above, since a rest there may open
        // it. The refusal comes with the drop itself.
        EXPECT_EQ(grid->performDragOperation(grid), c.accepted);
    });
    settle();
    EXPECT_EQ(grid->dropDestination(), 0) << "a drop always ends the drag's state";
    EXPECT_EQ(filedUnder(files[0]), c.accepted ? c.filed : before);
    EXPECT_TRUE(shownUnder(c.accepted ? c.filed : before).contains("C00"));
}

INSTANTIATE_TEST_SUITE_P(CategoryFiling, DropOnGroup,
    ::testing::Values(DropCase { "unclassifiedRemovesFromTheIndex", kUnclassifiedIndex, true, kUnclassifiedIndex },
        DropCase { "secondLevelGroup", kTextPageCode, true, kTextPageCode },
        DropCase { "topLevelGroupRefused", 2000000, false, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CategoryFiling, TheMenuFilesTheChosenPicturesUnderItsCategorySubmenu)
{
    showGrouped({ kFacesCode, kUnclassifiedIndex });
    for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
        recordAt(i).loadState = PicData::kLoaded;
    const qint64 index = indexOf(files[0]);
    QRectF picture;
    const QSizeF size = recordAt(index).pixelSize;
    // Takes just the picture's rectangle and passes null for the other outputs. It comes in grid
    // coordinates, so its centre goes through viewRect before it can serve as a mouse position.
    grid->mGetItemRectInfo(index, &size, false, nullptr, &picture, nullptr);
    const QPointF at = grid->viewRect(picture).center();
    QMouseEvent click(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
        Qt::NoModifier);
    QMenu* menu = grid->menuForEvent(&click);
    ASSERT_NE(menu, nullptr);
    QList<QAction*> entries;
    // The entry is found by its data tag rather than its text, so a leftover entry with another
    // label would be counted too.
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == mfpPicView::kMenuCategory)
            entries.append(action);
    }
    ASSERT_EQ(entries.size(), 1) << "the grid's own entry is replaced";
    EXPECT_EQ(menu->actions().indexOf(entries[0]), 1);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Change Category"));
    EXPECT_TRUE(entries[0]->isEnabled());
    ASSERT_NE(entries[0]->menu(), nullptr);
    QAction* unclassified = entries[0]->menu()->actions().last();
    EXPECT_EQ(unclassified->data().toInt(), kUnclassifiedIndex);
    // Triggers the last entry of the submenu, which takes the picture out of its category; C00
    // then joins C01 and, being older, stands before it.
    unclassified->trigger();
    settle();
    EXPECT_EQ(filedUnder(files[0]), kUnclassifiedIndex);
    EXPECT_EQ(shownUnder(kUnclassifiedIndex), (QStringList { "C00", "C01" }));

    // Asked again, the menu still holds one entry; outside the category view none.
    menu = grid->menuForEvent(&click);
    qsizetype count = 0;
    for (QAction* action : menu->actions())
        count += action->data().toInt() == mfpPicView::kMenuCategory ? 1 : 0;
    EXPECT_EQ(count, 1);
    grid->mChangeSeparateMode(0);
    menu = grid->menuForEvent(&click);
    count = 0;
    for (QAction* action : menu->actions())
        count += action->data().toInt() == mfpPicView::kMenuCategory ? 1 : 0;
    EXPECT_EQ(count, 0);
}

TEST_F(CategoryFiling, APictureRenamedInTheGridKeepsItsPlaceInItsGroup)
{
    showGrouped({ kFacesCode, kFacesCode, kFacesCode, kUnclassifiedIndex });
    grid->performNameChangeAction({ files[1] });
    // The paint comes before the field is asked for, so the grid has had its chance to place it.
    grid->grab();
    MFPNameChangeField* field = grid->nameChangeField();
    ASSERT_NE(field, nullptr);
    field->setStringValue(QStringLiteral("Zebra"));
    field->endEditing(false);
    settle();
    // The new path is asked for, so the index must have followed the rename. "Zebra" would come
    // last by name; its place between C00 and C02 shows that the date still decides.
    EXPECT_EQ(filedUnder(path(QStringLiteral("pictures/Zebra.jpg"))), kFacesCode);
    EXPECT_EQ(shownUnder(kFacesCode), (QStringList { "C00", "Zebra", "C02" }));
    EXPECT_EQ(shownUnder(kUnclassifiedIndex), QStringList { "C03" });
}

} // namespace classifytest
