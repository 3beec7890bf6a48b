#pragma once

// Every alert of the application goes through the shared AlertService: the
// product shows QMessageBox panels, tests install ScriptedAlerts. An alert
// given no window belongs to the one the user is looking at (the modal
// window in front, else the active one, else a window that stays on top);
// while any window stays on top the alert does too, and it comes up in
// front, so no alert opens behind a floating window.

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// Alert kinds: 0 error (critical, message only), 1 and 3 information,
// 2 warning (critical, with explanation); any other value beeps only.
using AlertType = std::int16_t;

struct AlertRequest {
    QString messageKey;       // the key the message came from, for tests and logs
    QString messageText;      // the filled message
    QString informativeText;  // explanation; always shown literally
    AlertType alertType = 0;
    QStringList buttons;      // first is the default; empty means one "OK"
    QWidget* parent = nullptr;
    // The question stands between the user's work and its loss (keep or
    // discard pages, try again or give them up): when the session ends it
    // takes none of its buttons and answers kNotNow, so the work waits for
    // the next start.
    bool protectsWork = false;
};

class AlertService {
public:
    // The answer of a work-protecting alert once the session has ended.
    static constexpr int kNotNow = -1;

    virtual ~AlertService();

    // Runs the alert modally; gives the index of the button pressed (0 = first).
    int runAlert(const AlertRequest& request);
    // The same, window-modal on request.parent; `completion` gets the index.
    void beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion);
    virtual void beep() = 0;

    // The session ends (a logout or shutdown): nobody is left to answer. The
    // alerts up close, and every alert, up or still to come, answers at once
    // as its window's close would (its last button), a work-protecting one
    // kNotNow.
    void endSession();
    bool sessionEnded() const { return *mSessionEnded; }

    static AlertService& shared();
    static void setSharedForTest(std::unique_ptr<AlertService> service);

protected:
    virtual int showAlert(const AlertRequest& request) = 0;
    virtual void showAlertSheet(const AlertRequest& request, std::function<void(int)> completion) = 0;
    // Closes the alerts that are up; their callers then get the session's answer.
    virtual void closeAlerts() { }

private:
    // Shared with the completions of sheets still up.
    std::shared_ptr<bool> mSessionEnded = std::make_shared<bool>(false);
};

// The product's service: QMessageBox and QApplication::beep.
class MessageBoxAlertService final : public AlertService {
public:
    void beep() override;

protected:
    int showAlert(const AlertRequest& request) override;
    void showAlertSheet(const AlertRequest& request, std::function<void(int)> completion) override;
    void closeAlerts() override;

private:
    QList<QPointer<QMessageBox>> mOpenBoxes;
};
