/*
 * Answers alerts from a queue that the expect calls fill and showAlert() empties from the front. A
 * wrong key fails the test but still uses up its expectation and gives that answer. Sheets take
 * the same path, so their completion has already run when showAlertSheet() returns.
 */
#include "ScriptedAlerts.h"

#include <gtest/gtest.h>

ScriptedAlerts& ScriptedAlerts::install()
{
    auto script = std::make_unique<ScriptedAlerts>();
    ScriptedAlerts& ref = *script;
    AlertService::setSharedForTest(std::move(script));
    return ref;
}

ScriptedAlerts::~ScriptedAlerts()
{
    for (const auto& left : script)
        ADD_FAILURE() << "expected alert never shown: " << left.messageKey.toStdString();
}

ScriptedAlerts& ScriptedAlerts::expect(const QString& messageKey, int answer)
{
    script.push_back({messageKey, answer});
    return *this;
}

ScriptedAlerts& ScriptedAlerts::expectSessionEnd(const QString& messageKey)
{
    script.push_back({messageKey, 0, true});
    return *this;
}

int ScriptedAlerts::showAlert(const AlertRequest& request)
{
    shown.push_back(request);
    if (script.empty()) {
        ADD_FAILURE() << "unexpected alert " << request.messageKey.toStdString() << ": " << request.messageText.toStdString();
        return 0;
    }
    // Copied and popped before endSession() runs, so an alert raised from within it would meet the
    // next expectation, not this one again.
    const Expectation next = script.front();
    script.pop_front();
    EXPECT_EQ(next.messageKey.toStdString(), request.messageKey.toStdString());
    if (next.endsSession)
        endSession();
    return next.answer;
}

void ScriptedAlerts::showAlertSheet(const AlertRequest& request, std::function<void(int)> completion)
{
    const int answer = showAlert(request);
    if (completion)
        completion(answer);
}
