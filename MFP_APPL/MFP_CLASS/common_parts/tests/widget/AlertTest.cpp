/*
 * Checks which alert the mfp_Alert calls raise for a given status, type, text and window, and what
 * the question calls answer. Most tests install ProbeAlerts as the shared AlertService: it records
 * the request instead of opening a box and hands back a preset button index. AlertInFront installs
 * the real MessageBoxAlertService instead, because there the parent and window flags of an actual
 * box are under test. The service is shared state, so a test installs its own before raising
 * anything.
 */
#include "mfpAlert.h"

#include "TempHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Records every alert with the mouse state of a watched window at that moment.
class ProbeAlerts final : public AlertService {
public:
    static ProbeAlerts& install(QWidget* watched = nullptr)
    {
        auto probe = std::make_unique<ProbeAlerts>();
        probe->watched = watched;
        // Taken before the move, which leaves probe null; the shared service holds the object from
        // then on and the test only borrows it.
        ProbeAlerts& ref = *probe;
        AlertService::setSharedForTest(std::move(probe));
        return ref;
    }
    int runAlert(const AlertRequest& request) override
    {
        record(request, false);
        return answer;
    }
    void beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion) override
    {
        record(request, true);
        // Runs before beginAlertSheet returns, so a caller that waits for the sheet's answer has
        // it at once and needs no event loop.
        completion(answer);
    }
    void beep() override { ++beeps; }

    struct Shown {
        AlertRequest request;
        bool asSheet;
        bool watchedIgnoredMouse;
    };
    std::vector<Shown> shown;
    int beeps = 0;
    // Index into the request's buttons, given for each alert until changed: with OK and Cancel, 0
    // means OK and 1 means Cancel.
    int answer = 0;
    // Borrowed, and may be null; watchedIgnoredMouse is then false in each record.
    QWidget* watched = nullptr;

private:
    void record(const AlertRequest& request, bool asSheet)
    {
        // The mouse attribute has to be sampled here, while the alert counts as open: the call
        // under test clears it again before it returns, so a later look would miss the block.
        shown.push_back({ request, asSheet, watched && watched->testAttribute(Qt::WA_TransparentForMouseEvents) });
    }
};

class AlertTest : public TempHome { };

struct WriteErrorCase {
    const char* name;
    StatusCode status;
    const char* messageKey;
    AlertType type;
};

// Takes WithParamInterface rather than TestWithParam, since the latter derives from testing::Test
// too and the fixture would then have two such bases.
class WriteErrorAlert : public AlertTest, public ::testing::WithParamInterface<WriteErrorCase> { };

TEST_P(WriteErrorAlert, StatusChoosesMessageAndKind)
{
    ProbeAlerts& alerts = ProbeAlerts::install();
    mfp_Alert_ForWriteFile(GetParam().status, nullptr);
    // Asserts rather than expects, because the lines below index shown[0] and would read past an
    // empty vector.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].request.messageKey.toStdString(), GetParam().messageKey);
    EXPECT_EQ(alerts.shown[0].request.alertType, GetParam().type);
    EXPECT_TRUE(alerts.shown[0].request.informativeText.isEmpty());
    EXPECT_EQ(alerts.beeps, 1);
}

// Several codes share one message: -34 and -1003 both give IDS_ERROR4_MSG_7 with type 2. The last
// row stands for a code without a message of its own, which ends up at IDS_ERROR1_MSG_4 with type
// 0.
INSTANTIATE_TEST_SUITE_P(Codes, WriteErrorAlert,
    ::testing::Values(WriteErrorCase { "diskFull", -34, "IDS_ERROR4_MSG_7", 2 },
        WriteErrorCase { "writeFailedFull", -1003, "IDS_ERROR4_MSG_7", 2 },
        WriteErrorCase { "badName", -37, "IDS_ERROR4_MSG_11", 2 },
        WriteErrorCase { "duplicateName", -48, "IDS_ERROR4_MSG_11", 2 },
        WriteErrorCase { "outOfMemory", -108, "IDS_ERROR1_MSG_2", 2 },
        WriteErrorCase { "memoryMinus41", -41, "IDS_ERROR1_MSG_2", 2 },
        WriteErrorCase { "fileNotFound", -43, "IDS_ERROR8_MSG_1", 0 },
        WriteErrorCase { "writeProtected", -44, "IDS_ERROR4_MSG_8", 2 },
        WriteErrorCase { "volumeLocked", -46, "IDS_ERROR4_MSG_8", 2 },
        WriteErrorCase { "openForWriting", -49, "IDS_ERROR4_MSG_3", 2 },
        WriteErrorCase { "permissionDenied", -54, "IDS_ERROR4_MSG_3", 2 },
        WriteErrorCase { "accessDenied", -5000, "IDS_ERROR4_MSG_3", 2 },
        WriteErrorCase { "unlistedCode", -36, "IDS_ERROR1_MSG_4", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertTest, WriteErrorWithoutRoomIsAnError)
{
    ProbeAlerts& alerts = ProbeAlerts::install();
    mfp_Alert_ForWriteFile(-8966, nullptr);
    // Only the type is pinned for this code; a change of its message key would not fail here.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].request.alertType, 0);
}

TEST_F(AlertTest, NoErrorShowsNothingAndLeavesTheWindowAlone)
{
    QWidget window;
    // Set beforehand so that a call which merely cleared the attribute on its way out would be
    // noticed; kNoErr must return without touching the window.
    window.setAttribute(Qt::WA_TransparentForMouseEvents);
    ProbeAlerts& alerts = ProbeAlerts::install();
    mfp_Alert_ForWriteFile(kNoErr, &window);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(AlertTest, ExplanationIsShownLiterally)
{
    ProbeAlerts& alerts = ProbeAlerts::install();
    // Holds markers that QString::arg or a printf-style call would replace, so the text comes
    // through unchanged only if it is never used as a format.
    const QString explanation = QStringLiteral("Scan %1 of %@ at 100%d");
    mfp_Alert_StdOkAlert_NSStr(2, QStringLiteral("Cannot save"), explanation, nullptr, nullptr);
    mfp_Exe_Alert_StdOkCancelAlertSheet_NSStr(nullptr, 1, QStringLiteral("Replace?"), explanation);
    ASSERT_EQ(alerts.shown.size(), 2u);
    for (const auto& shown : alerts.shown)
        EXPECT_EQ(shown.request.informativeText, explanation);
}

TEST_F(AlertTest, ErrorTypeShowsTheMessageAlone)
{
    ProbeAlerts& alerts = ProbeAlerts::install();
    mfp_Alert_StdOkAlert_ResStr(
        0, QStringLiteral("IDS_ERROR8_MSG_1"), QStringLiteral("IDS_ERROR4_MSG_7"), nullptr, nullptr);
    mfp_Alert_StdOkAlert_ResStr(
        2, QStringLiteral("IDS_ERROR8_MSG_1"), QStringLiteral("IDS_ERROR4_MSG_7"), nullptr, nullptr);
    ASSERT_EQ(alerts.shown.size(), 2u);
    // Both calls pass the same two keys. Type 0 drops the second one, while type 2 keeps it, and
    // the request already carries the looked-up texts rather than the keys.
    EXPECT_TRUE(alerts.shown[0].request.informativeText.isEmpty());
    EXPECT_EQ(alerts.shown[1].request.informativeText, QStringLiteral("There is not enough free space on the disk."));
    EXPECT_EQ(alerts.shown[1].request.messageText, QStringLiteral("The file could not be found."));
    EXPECT_EQ(alerts.shown[1].request.buttons, QStringList { QStringLiteral("OK") });
}

TEST_F(AlertTest, UnknownTypeOnlyBeepsAndQuestionsAnswerNo)
{
    ProbeAlerts& alerts = ProbeAlerts::install();
    for (AlertType type : { AlertType(5), AlertType(-1) }) {
        mfp_Alert_StdOkAlert_ResStr(type, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        // The probe's answer is still 0, which would count as yes, so a false here can't come from
        // the service: the call must refuse an unknown type by itself.
        EXPECT_FALSE(mfp_Alert_StdOkCancelAlert_ResStr(type, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr));
        EXPECT_FALSE(mfp_Alert_CustomOkCabcelAlert_NSStr(
            type, QStringLiteral("m"), QString(), QStringLiteral("Scan"), QStringLiteral("Stop")));
    }
    EXPECT_TRUE(alerts.shown.empty());
    // Two types times three calls, one beep each.
    EXPECT_EQ(alerts.beeps, 6);
}

TEST_F(AlertTest, QuestionsAnswerYesOnlyForTheDefaultButton)
{
    struct Row {
        const char* name;
        int pressed;
        bool yes;
    };
    for (const Row row : { Row { "ok", 0, true }, Row { "cancel", 1, false } }) {
        SCOPED_TRACE(row.name);
        // A new probe for each row starts with an empty list, so the size of 2 and both indexes
        // hold in the second round as well.
        ProbeAlerts& alerts = ProbeAlerts::install();
        alerts.answer = row.pressed;
        EXPECT_EQ(
            mfp_Alert_StdOkCancelAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_11"), QString(), nullptr), row.yes);
        EXPECT_EQ(mfp_Alert_CustomOkCabcelAlert_ResStr(1, QStringLiteral("IDS_ERROR4_MSG_11"), QString(),
                      QStringLiteral("Replace"), QStringLiteral("Keep")),
            row.yes);
        ASSERT_EQ(alerts.shown.size(), 2u);
        EXPECT_EQ(alerts.shown[0].request.buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Cancel") }));
        EXPECT_EQ(alerts.shown[1].request.buttons, (QStringList { QStringLiteral("Replace"), QStringLiteral("Keep") }));
    }
}

TEST_F(AlertTest, WindowTakesNoClicksDuringTheAlertAndAcceptsThemAfter)
{
    QWidget first;
    QWidget second;
    second.setAttribute(Qt::WA_TransparentForMouseEvents); // already ignoring before the alert
    ProbeAlerts& alerts = ProbeAlerts::install(&first);
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_3"), QString(), &first, &second);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].watchedIgnoredMouse);
    EXPECT_FALSE(first.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The attribute is cleared after the alert, not put back to its earlier value: second ignored
    // the mouse before the call and accepts it afterwards.
    EXPECT_FALSE(second.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(AlertTest, SecondWindowAloneIsNotBlocked)
{
    QWidget second;
    // Watches the second window with no first one given; blocking hangs on the first window
    // argument, so this one must keep taking clicks.
    ProbeAlerts& alerts = ProbeAlerts::install(&second);
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_3"), QString(), nullptr, &second);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_FALSE(alerts.shown[0].watchedIgnoredMouse);
}

TEST_F(AlertTest, SheetOnAWindowAttachesAndWithoutOneIsAPanel)
{
    QWidget window;
    ProbeAlerts& alerts = ProbeAlerts::install();
    mfp_Alert_StdOkAlertSheet_ResStr(&window, 2, QStringLiteral("IDS_ERROR4_MSG_8"), QString());
    mfp_Alert_StdOkAlertSheet_ResStr(nullptr, 2, QStringLiteral("IDS_ERROR4_MSG_8"), QString());
    // Set only now because the two calls above have a single button; for the question, 1 is Cancel
    // and must come back as false.
    alerts.answer = 1;
    EXPECT_FALSE(mfp_Exe_Alert_StdOkCancelAlertSheet_NSStr(&window, 2, QStringLiteral("m"), QString()));
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_TRUE(alerts.shown[0].asSheet);
    EXPECT_EQ(alerts.shown[0].request.parent, &window);
    // Without a window the request goes through runAlert instead of beginAlertSheet, which is what
    // asSheet tells apart.
    EXPECT_FALSE(alerts.shown[1].asSheet);
    EXPECT_EQ(alerts.shown[1].request.parent, nullptr);
    EXPECT_TRUE(alerts.shown[2].asSheet);
}

// Every alert, whichever call raises it and whatever window it is given,
// opens over the window the user is looking at: it belongs to that window
// and, while a window stays on top (the page editor), it stays on top too,
// so it never opens behind the floating window.
struct InFrontCase {
    const char* name;
    std::function<void()> raise;
};

class AlertInFront : public AlertTest, public ::testing::WithParamInterface<InFrontCase> {
protected:
    void SetUp() override
    {
        AlertTest::SetUp();
        AlertService::setSharedForTest(std::make_unique<MessageBoxAlertService>());
        // Plays the floating page editor: a tool window that carries the stay-on-top hint the
        // alerts are expected to take over.
        editor = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        editor->resize(300, 200);
        editor->show();
    }
    void TearDown() override
    {
        editor.reset();
        AlertService::setSharedForTest(nullptr);
        AlertTest::TearDown();
    }

    // What the timer saw of the box. If no message box was found the defaults remain, and visible
    // being false fails the test. The parent is a QPointer, so it turns null rather than dangling
    // should that window be deleted.
    struct Seen {
        QPointer<QWidget> parent;
        bool onTop = false;
        bool visible = false;
    };
    // Raises the alert and, once it is up, notes how it stands and presses
    // its default button.
    Seen raiseAndLook(const std::function<void()>& raise)
    {
        Seen seen;
        // Queued before raise() because that call blocks in the box's own event loop, and it is
        // this loop that fires the timer. Code placed after raise() would run only once the box
        // had closed.
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.parent = box->parentWidget();
            seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.visible = box->isVisible();
            // Closes the box; without the click raise() would never return and the test would
            // hang.
            box->defaultButton()->click();
        });
        raise();
        return seen;
    }

    std::unique_ptr<QWidget> editor;
};

TEST_P(AlertInFront, OpensOverTheWindowInFront)
{
    QApplication::setActiveWindow(editor.get());
    const Seen seen = raiseAndLook(GetParam().raise);
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.parent, editor.get());
    EXPECT_TRUE(seen.onTop);
}

// No case names a window, so the parent the test finds was chosen by the alert code and not handed
// in by the caller.
INSTANTIATE_TEST_SUITE_P(Alerts, AlertInFront,
    ::testing::Values(
        InFrontCase { "okAlert",
            [] { mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_11"), QString(), nullptr, nullptr); } },
        InFrontCase { "writeFailure",
            [] { mfp_Alert_ForWriteFile(kDskFulErr, nullptr, QStringLiteral("/tmp")); } },
        InFrontCase { "question",
            [] { mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR2_MSG_5"), QString(), nullptr); } },
        InFrontCase { "customQuestion",
            [] { mfp_Alert_CustomOkCabcelAlert_NSStr(2, QStringLiteral("m"), QString(), QStringLiteral("A"),
                     QStringLiteral("B")); } },
        InFrontCase { "sheetWithoutWindow",
            [] { mfp_Alert_StdOkAlertSheet_ResStr(nullptr, 2, QStringLiteral("IDS_ERROR4_MSG_8"), QString()); } }),
    [](const auto& info) { return std::string(info.param.name); });

// The modal dialog in front (the editor's save dialog) is the window the
// user looks at; with no window active, the one that stays on top is.
TEST_F(AlertInFront, TheModalDialogInFrontOrElseTheFloatingWindowGetsTheAlert)
{
    QDialog dialog(editor.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    // Uses show() rather than exec(), so the dialog is modal while the test itself carries on and
    // raises the alert.
    dialog.show();
    Seen seen = raiseAndLook(
        [] { mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR4_MSG_11"), QString(), nullptr, nullptr); });
    EXPECT_EQ(seen.parent, &dialog);
    // Only the editor was given the stay-on-top hint, not this dialog, yet the alert over the
    // dialog must float too or the editor could cover it.
    EXPECT_TRUE(seen.onTop);
    // Takes the modal dialog out of the way, since it would otherwise still be the window in front
    // in the second half.
    dialog.hide();

    QWidget mainWindow;
    mainWindow.show();
    // With nothing active there are two visible candidates, the ordinary main window and the
    // editor; the one that stays on top must win even though the other was shown later.
    QApplication::setActiveWindow(nullptr);
    seen = raiseAndLook([] { mfp_Alert_ForWriteFile(kDskFulErr, nullptr, QStringLiteral("/tmp")); });
    EXPECT_EQ(seen.parent, editor.get());
    EXPECT_TRUE(seen.onTop);
}

} // namespace
