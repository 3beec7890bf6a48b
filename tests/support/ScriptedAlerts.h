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

    int runAlert(const AlertRequest& request) override;
    void beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion) override;
    void beep() override { ++beeps; }

    std::vector<AlertRequest> shown;
    int beeps = 0;

private:
    struct Expectation {
        QString messageKey;
        int answer;
    };
    std::deque<Expectation> script;
};
