#pragma once

// A scripted AlertService: each alert must match the next expected message
// key and gets its scripted answer. An unexpected alert, or an expectation
// left unanswered when the script is destroyed, fails the test.
// install() puts a fresh script in place and returns it; the service owns it.

#include "AlertService.h"

#include <deque>
#include <vector>

class ScriptedAlerts final : public AlertService {
public:
    static ScriptedAlerts& install();
    ~ScriptedAlerts() override;

    // `answer` is the index of the button to press.
    ScriptedAlerts& expect(const QString& messageKey, int answer = 0);
    // The session ends (endSession(), as a terminate signal does) while
    // this alert is up.
    ScriptedAlerts& expectSessionEnd(const QString& messageKey);

    void beep() override { ++beeps; }

    std::vector<AlertRequest> shown;
    int beeps = 0;

protected:
    int showAlert(const AlertRequest& request) override;
    void showAlertSheet(const AlertRequest& request, std::function<void(int)> completion) override;

private:
    struct Expectation {
        QString messageKey;
        int answer;
        bool endsSession = false;
    };
    std::deque<Expectation> script;
};
