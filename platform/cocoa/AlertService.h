#pragma once

// Every alert of the application goes through the shared AlertService: the
// product shows QMessageBox panels, tests install ScriptedAlerts. An alert
// given no window belongs to the one the user is looking at (the modal
// window in front, else the active one, else a window that stays on top);
// while any window stays on top the alert does too, and it comes up in
// front, so no alert opens behind a floating window.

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
};

class AlertService {
public:
    virtual ~AlertService();

    // Runs the alert modally; gives the index of the button pressed (0 = first).
    virtual int runAlert(const AlertRequest& request) = 0;
    // The same, window-modal on request.parent; `completion` gets the index.
    virtual void beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion) = 0;
    virtual void beep() = 0;

    static AlertService& shared();
    static void setSharedForTest(std::unique_ptr<AlertService> service);
};

// The product's service: QMessageBox and QApplication::beep.
class MessageBoxAlertService final : public AlertService {
public:
    int runAlert(const AlertRequest& request) override;
    void beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion) override;
    void beep() override;
};
