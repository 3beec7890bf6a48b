// The search panel's building blocks: disclosure boxes stacked in their
// container, and the keyword field's limit and Return key.

#include "MFPArrowButton.h"
#include "MFPSearchTextField.h"
#include "NotificationCenter.h"
#include "ScriptedAlerts.h"
#include "WDCDiscContainerView.h"
#include "WDCDiscView.h"
#include "WidgetNotifications.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Boxes start at y 1 and follow each other without gaps, so the last begins at 1 + 60 + 80 + 40 +
// 40 = 221.
TEST(DisclosureBoxes, ClosingOnePullsTheBoxesBelowUp)
{
    WDCDiscContainerView container;
    container.resize(300, 10);
    container.show();
    std::vector<WDCDiscView*> boxes;
    for (int height : {60, 80, 40, 40, 100}) {
        boxes.push_back(new WDCDiscView(height, WDCDiscView::Closing::Allowed));
        container.addDisclosureView(boxes.back());
    }
    EXPECT_EQ(boxes[4]->y(), 221) << "each added below the last";

    QObject observer;
    std::vector<int> posted;
    // The null sender takes the notification from any box, which lets the handler check that the
    // clicked box is the one that sent it.
    NotificationCenter::defaultCenter().addObserver(&observer, QLatin1String(kMFPDisclosureViewOpenCloseNotification),
        nullptr, [&](const Notification& note) {
            EXPECT_EQ(note.object, static_cast<const QWidget*>(boxes[1]));
            posted.push_back(note.userInfo.value(QLatin1String(kDisclosureOpenKey)).toInt());
        });
    // Clicking the arrow tests the whole path from the button through the box to the container's
    // new layout.
    QTest::mouseClick(boxes[1]->discButton(), Qt::LeftButton);
    std::vector<int> ys;
    for (WDCDiscView* box : boxes)
        ys.push_back(box->y());
    // The closed box shrinks from 80 to 22, so the boxes below it move up by 58: the third goes
    // from 141 to 83, the last from 221 to 163. The container then ends at 163 + 100 = 263.
    EXPECT_EQ(ys, (std::vector<int> {1, 61, 83, 123, 163}));
    EXPECT_EQ(container.height(), 263);
    EXPECT_FALSE(boxes[1]->isOpened());
    EXPECT_FALSE(boxes[1]->discButton()->isOpenLook()) << "the arrow follows its box";

    container.openView(boxes[1]);
    EXPECT_EQ(boxes[4]->y(), 221);
    EXPECT_EQ(container.height(), 321);
    container.openView(boxes[1]);
    // The 0 comes from the click and the 1 from the first openView(). The second call finds the
    // box open and posts nothing.
    EXPECT_EQ(posted, (std::vector<int> {0, 1})) << "an open box opens no more";
}

TEST(DisclosureBoxes, AClickOnTheTitleOpensAndClosesTheBoxLikeItsArrow)
{
    WDCDiscContainerView container;
    container.resize(300, 10);
    container.show();
    auto* options = new WDCDiscView(120, WDCDiscView::Closing::Allowed);
    options->setTitle(QStringLiteral("Search options"));
    container.addDisclosureView(options);
    auto* below = new WDCDiscView(40, WDCDiscView::Closing::Allowed);
    container.addDisclosureView(below);
    // Closes the box first, so that the first click in the loop opens it and the second closes it.
    container.changeView(options, false);
    // Takes the first label found in the box, so the title must come before any other label the
    // box may hold.
    QLabel* title = options->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    for (const bool opened : {true, false}) {
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(10, title->height() / 2));
        EXPECT_EQ(options->isOpened(), opened);
        EXPECT_EQ(options->discButton()->isOpenLook(), opened) << "the arrow follows its box";
        // The box starts at 1 and is 120 high when open and 22 when closed, which puts the next
        // one at 121 or 23.
        EXPECT_EQ(below->y(), opened ? 121 : 23) << "the boxes below follow";
    }
    // The box is closed at this point, so a click wrongly taken for the title's would show as an
    // open box.
    QTest::mouseClick(options, Qt::LeftButton, {}, QPoint(10, WDCDiscView::kClosedHeight + 5));
    EXPECT_FALSE(options->isOpened()) << "a click below the title bar is the content's";
}

TEST(DisclosureBoxes, ABoxWithoutButtonNeverCloses)
{
    WDCDiscContainerView container;
    auto* fixed = new WDCDiscView(50, WDCDiscView::Closing::Never);
    container.addDisclosureView(fixed);
    EXPECT_FALSE(fixed->canClose());
    // The request to close is ignored without an error: the box stays open and the container keeps
    // its height of 1 + 50.
    container.changeView(fixed, false);
    EXPECT_TRUE(fixed->isOpened());
    EXPECT_EQ(container.height(), 51);
}

// Puts scripted alerts in place of the real ones, so that a test can count the beeps; TearDown()
// takes the shared alert service away again.
class SearchField : public ::testing::Test {
protected:
    void SetUp() override { alerts = &ScriptedAlerts::install(); }
    void TearDown() override { AlertService::setSharedForTest(nullptr); }
    ScriptedAlerts* alerts = nullptr;
};

TEST_F(SearchField, TypingPastTheLimitKeepsItAndTheCaret)
{
    MFPSearchTextField field;
    field.show();
    field.setFocus();
    // More keys than the limit allows: the surplus is dropped and beeps at least once. How often
    // it beeps is left open.
    QTest::keyClicks(&field, QString(300, QLatin1Char('k')));
    EXPECT_EQ(field.text().size(), MFPSearchTextField::kDefaultLimit);
    EXPECT_GE(alerts->beeps, 1);

    // A paste in the middle: the caret stays where it was.
    field.setCustomKeywordLimit(10);
    // Six characters inserted at position 2 make abXYZWVUcdef, 12 characters long. The limit of 10
    // cuts the last two from the end, not from the inserted part, and the caret stays behind the
    // insertion at 2 + 6 = 8.
    field.setText(QStringLiteral("abcdef"));
    field.setCursorPosition(2);
    field.insert(QStringLiteral("XYZWVU"));
    emit field.textEdited(field.text());
    EXPECT_EQ(field.text(), QStringLiteral("abXYZWVUcd"));
    EXPECT_EQ(field.cursorPosition(), 8);
}

TEST_F(SearchField, ReturnPostsOnceAfterTheEdit)
{
    struct Row {
        const char* name;
        bool detail;
        const char* expected;
    };
    // The detail flag decides which notification Return posts, so each row listens for its own
    // name.
    const Row rows[] = {
        {"easy", false, kMFPDoEasySearchNotification},
        {"detailed", true, kMFPDoDetailSearchNoification},
    };
    for (const Row& row : rows) {
        MFPSearchTextField field;
        field.setDetailSearch(row.detail);
        field.show();
        field.setFocus();
        QObject observer;
        int posted = 0;
        // Starts as true, so the check below also fails if the handler never runs.
        bool editingWhenPosted = true;
        NotificationCenter::defaultCenter().addObserver(&observer, QLatin1String(row.expected), &field,
            [&](const Notification&) {
                ++posted;
                editingWhenPosted = field.isEditing();
            });
        QTest::keyClicks(&field, QStringLiteral("kestrel"));
        EXPECT_TRUE(field.isEditing()) << row.name;
        // Press and release are sent apart because the post belongs to the release. By then the
        // edit must have ended, so a handler that reads isEditing() gets false.
        QTest::keyPress(&field, Qt::Key_Return);
        EXPECT_EQ(posted, 0) << row.name << ": not before the key goes up";
        QTest::keyRelease(&field, Qt::Key_Return);
        EXPECT_EQ(posted, 1) << row.name;
        EXPECT_FALSE(editingWhenPosted) << row.name;

        field.setBlockEnter(true);
        // This is a full press and release, so a count still at 1 means that the block held
        // through both.
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(posted, 1) << row.name << ": blocked while an alert is up";
    }
}

} // namespace
