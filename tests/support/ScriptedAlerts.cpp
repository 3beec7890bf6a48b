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

int ScriptedAlerts::runAlert(const AlertRequest& request)
{
    shown.push_back(request);
    if (script.empty()) {
        ADD_FAILURE() << "unexpected alert " << request.messageKey.toStdString() << ": " << request.messageText.toStdString();
        return 0;
    }
    const Expectation next = script.front();
    script.pop_front();
    EXPECT_EQ(next.messageKey.toStdString(), request.messageKey.toStdString());
    return next.answer;
}

void ScriptedAlerts::beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion)
{
    const int answer = runAlert(request);
    if (completion)
        completion(answer);
}
