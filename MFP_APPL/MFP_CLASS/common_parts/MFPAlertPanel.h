#pragma once

// The one panel runner behind every alert of the application. Each alert is
// a modal run of its own: the caller continues when a button was pressed,
// also when the alert is attached to a window. Main thread only.

#include "AlertService.h"

#include <QString>

class QWidget;

class MFPAlertPanel {
public:
    static MFPAlertPanel& sharedPanel();

    // Shows `message` with `explanation` (shown literally; a null string
    // shows none) and up to three buttons (a null title leaves one out). Types
    // 0 and 2 are critical panels, 1 and 3 informational; any other type
    // shows nothing. With a window the panel is window-modal on it.
    // True when the default button ended the alert; false for any other
    // button or when nothing was shown. `messageKey` names the message for
    // tests and logs.
    bool runAlertWithMessage(const QString& message, const QString& explanation, const QString& defaultButton,
        const QString& alternateButton, const QString& otherButton, AlertType type, QWidget* relativeToWindow,
        const QString& messageKey = QString());

private:
    MFPAlertPanel() = default;
};
