// What the manager does with the detail window's notifications, and the
// panels' small views that hide and come back.

#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpGuidanceView.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpSimpleImageView.h"

#include "SelectedImageList.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The selected-image list, with each change of its paths.
class RecordedImageList {
public:
    // Makes the model the current list, then stores a snapshot of all its paths at each changed
    // signal, so a test can compare both the order and the number of changes. The destructor
    // withdraws the current pointer before the model itself is destroyed.
    RecordedImageList()
    {
        SelectedImageList::setCurrent(&model);
        QObject::connect(&model, &SelectedImageList::changed, [this] { changes << paths(); });
    }
    ~RecordedImageList() { SelectedImageList::setCurrent(nullptr); }
    QStringList paths() const
    {
        QStringList out;
        for (const ImageFile& item : model.images())
            out << item.path;
        return out;
    }
    SelectedImageList model;
    QList<QStringList> changes;
};

// Three records start out selected and checked, so a test can see a flag being taken away as well
// as left alone. Tests act through posted notifications and read the effect from the records or
// from the recorded list.
class DetailNotifications : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ScriptedAlerts::install();
        // The tests make no other direct call on the manager: from here on they reach it through
        // the notification center.
        manager.awakeFromNib();
        for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"}) {
            PicData record;
            record.path = QLatin1String(name);
            record.selected = true;
            record.checked = true;
            list.addData(record);
        }
        grid.mSetRoster(&list);
        Rosterkeep::setCurrentRosterkeep(&list);
    }
    void TearDown() override
    {
        // The roster is the last member and so the first destroyed. The grid has to let go of it
        // before that.
        grid.mSetRoster(nullptr);
        TempHome::TearDown();
    }
    void post(const char* name, const QVariantMap& userInfo)
    {
        NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, userInfo);
    }
    PicData& record(std::size_t index) { return list.getPicDataP()[index]; }

    mfpPicViewManage manager;
    RecordedImageList selectedList;
    mfpPicView grid;
    std::int32_t status = 0;
    // Declared last because it is given the addresses of status and grid, which must exist before
    // it.
    Rosterkeep list {0, &status, &grid};
};

TEST_F(DetailNotifications, NextAndPreviousSelectOnlyTheShownPicture)
{
    for (const char* name : {"MFPDetailNext", "MFPDetailPrev"}) {
        // ItemID is the index of the picture now shown, not a direction, so both notifications
        // must have the same effect.
        post(name, {{"ItemID", 1}});
        EXPECT_FALSE(record(0).selected);
        EXPECT_TRUE(record(1).selected);
        EXPECT_FALSE(record(2).selected);
        // Moves the selection back to the first record, so the second notification has to bring it
        // to record 1 by itself.
        post(name, {{"ItemID", 0}});
    }
}

TEST_F(DetailNotifications, ItemsThatAreNoNumberOrOutsideTheListAreIgnored)
{
    // A numeric string is refused although it would convert to 1, and 3 is the first index past
    // the three records.
    for (const QVariant& item : {QVariant(QStringLiteral("1")), QVariant(), QVariant(3), QVariant(-1)}) {
        post("MFPDetailNext", {{"ItemID", item}});
        post("MPFDetailInvalidImage", {{"ItemID", item}});
        post("MFPDetailSelect", {{"ItemID", item}});
    }
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_TRUE(record(index).selected);
        EXPECT_EQ(record(index).status, 0);
    }
    EXPECT_TRUE(selectedList.changes.isEmpty());
}

TEST_F(DetailNotifications, AVanishedPictureIsMarkedAndUnchecked)
{
    post("MPFDetailInvalidImage", {{"ItemID", 2}});
    // The status and the check mark change together, and the neighbouring record must stay as it
    // was.
    EXPECT_EQ(record(2).status, -43);
    EXPECT_FALSE(record(2).checked);
    EXPECT_EQ(record(1).status, 0);
}

TEST_F(DetailNotifications, CheckingInTheDetailWindowFillsTheSelectedImageList)
{
    selectedList.model.addImage(record(1));
    // Drops the change made by the setup line above, so the history holds only what the manager
    // does.
    selectedList.changes.clear();
    post("MFPDetailSelect", {{"ItemID", 0}});
    record(1).checked = false;
    post("MFPDetailSelect", {{"ItemID", 1}});
    // An item of the selected-image list itself changes nothing.
    post("MFPDetailSelect", {{"ItemID", 2}, {"IsSltView", true}});
    // Record 0 is checked, so /a.jpg joins behind /b.jpg. Record 1 was unchecked before its post,
    // so /b.jpg leaves. The third post adds no entry even though record 2 is still checked.
    EXPECT_EQ(selectedList.changes, (QList<QStringList> {{"/b.jpg", "/a.jpg"}, {"/a.jpg"}}));
}

TEST(SmallViews, HideRemembersTheParentAndShowReturnsThere)
{
    QWidget parent;
    mfpGuidanceView guidance(&parent);
    mfpSimpleImageView simple(&parent);
    mfpScanDetailImage detail(&parent);
    mfpGuideView guide(&parent);
    parent.show();

    guidance.mHide();
    EXPECT_TRUE(guidance.isHidden());
    EXPECT_EQ(guidance.savedSuperview(), &parent);
    guidance.mShow();
    EXPECT_FALSE(guidance.isHidden());

    // The casts give the braced list a single element type, so all three views go through the same
    // base class calls.
    for (mfpSimpleImageView* view : {&simple, static_cast<mfpSimpleImageView*>(&detail), static_cast<mfpSimpleImageView*>(&guide)}) {
        view->mHide();
        EXPECT_TRUE(view->isHidden());
        EXPECT_FALSE(view->isVisibleFlag());
        EXPECT_EQ(view->savedSuperview(), &parent);
        view->mShow();
        EXPECT_FALSE(view->isHidden());
        EXPECT_TRUE(view->isVisibleFlag());
        EXPECT_EQ(view->parentWidget(), &parent);
    }
}

TEST(SmallViews, GuidanceIsFilledWithThePanelColourAndTheGuideOnlyTracksPresses)
{
    mfpGuidanceView guidance;
    guidance.resize(10, 10);
    // grab renders the widget without showing it, and (5, 5) is near the middle of the 10 by 10
    // area.
    EXPECT_EQ(guidance.grab().toImage().pixelColor(5, 5), QColor(0xE7, 0xEA, 0xEF));

    mfpGuideView guide;
    guide.resize(10, 10);
    QTest::mousePress(&guide, Qt::LeftButton);
    EXPECT_TRUE(guide.mouseDownStarted());
    QTest::mouseRelease(&guide, Qt::LeftButton);
    EXPECT_FALSE(guide.mouseDownStarted());
    // Qt does not hand mouse presses to a disabled widget, so the flag must stay false as the
    // release left it.
    guide.setEnabled(false);
    QTest::mousePress(&guide, Qt::LeftButton);
    EXPECT_FALSE(guide.mouseDownStarted());
}

} // namespace
