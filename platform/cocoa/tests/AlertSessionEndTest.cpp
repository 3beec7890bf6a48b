#include "AlertService.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// When the session ends (a logout) nobody answers: the product's alerts
// close, and a question that protects the user's work takes none of its
// buttons. An alert due after the end is not shown at all.
enum class SessionEnds { BeforeTheAlert, WhileItIsUp };

struct SessionEndCase {
    const char* name;
    bool protectsWork;
    SessionEnds when;
    bool sheet;
    int answer;
};

class AlertAtSessionEnd : public ::testing::TestWithParam<SessionEndCase> { };

TEST_P(AlertAtSessionEnd, AnswersWithoutAButtonPressed)
{
    const SessionEndCase& row = GetParam();
    MessageBoxAlertService service;
    AlertRequest request;
    request.messageKey = QStringLiteral("IDS_START_KEEP_PAGES");
    request.messageText = QStringLiteral("2 scanned pages were found. Keep them?");
    request.alertType = 1;
    request.buttons = {QStringLiteral("Keep Pages"), QStringLiteral("Discard Pages")};
    request.protectsWork = row.protectsWork;
    if (row.when == SessionEnds::BeforeTheAlert)
        service.endSession();

    bool shown = false;
    // Runs once the alert's own loop runs: ends the session, or (for an
    // alert that must not show) records and closes what came up.
    QMetaObject::invokeMethod(qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        shown = box != nullptr;
        if (row.when == SessionEnds::WhileItIsUp)
            service.endSession();
        else if (box)
            box->reject();
    }, Qt::QueuedConnection);

    std::optional<int> answer;
    if (row.sheet) {
        service.beginAlertSheet(request, [&answer](int pressed) { answer = pressed; });
        QApplication::processEvents();
    } else {
        answer = service.runAlert(request);
    }
    QApplication::processEvents();
    ASSERT_TRUE(answer.has_value()) << "the alert ended";
    EXPECT_EQ(*answer, row.answer);
    EXPECT_EQ(shown, row.when == SessionEnds::WhileItIsUp);
    EXPECT_TRUE(service.sessionEnded());
}

INSTANTIATE_TEST_SUITE_P(Alerts, AlertAtSessionEnd,
    ::testing::Values(
        SessionEndCase{"questionUp", true, SessionEnds::WhileItIsUp, false, AlertService::kNotNow},
        SessionEndCase{"questionAsSheetUp", true, SessionEnds::WhileItIsUp, true, AlertService::kNotNow},
        SessionEndCase{"questionDueAfterTheEnd", true, SessionEnds::BeforeTheAlert, false, AlertService::kNotNow},
        SessionEndCase{"alertUpClosesAsItsWindowWould", false, SessionEnds::WhileItIsUp, false, 1},
        SessionEndCase{"sheetDueAfterTheEnd", false, SessionEnds::BeforeTheAlert, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
