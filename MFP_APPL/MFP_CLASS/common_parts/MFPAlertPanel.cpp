#include "MFPAlertPanel.h"

#include "AlertLog_p.h"

#include <QEventLoop>

#include <optional>

MFPAlertPanel& MFPAlertPanel::sharedPanel()
{
    static MFPAlertPanel panel;
    return panel;
}

bool MFPAlertPanel::runAlertWithMessage(const QString& message, const QString& explanation,
    const QString& defaultButton, const QString& alternateButton, const QString& otherButton, AlertType type,
    QWidget* relativeToWindow, const QString& messageKey)
{
    // Compared unsigned, so negative types show nothing too.
    if (static_cast<std::uint16_t>(type) > 3)
        return false;
    // A person at the screen sees the panel; the log says what was shown
    // when nobody is there.
    qCInfo(lcAlert).noquote() << "alert" << (messageKey.isEmpty() ? message : messageKey);
    AlertRequest request;
    request.messageKey = messageKey;
    request.messageText = message;
    request.informativeText = explanation;
    request.alertType = type;
    request.parent = relativeToWindow;
    for (const QString& title : { defaultButton, alternateButton, otherButton }) {
        if (!title.isNull())
            request.buttons.append(title);
    }

    int pressed = -1;
    if (!relativeToWindow) {
        pressed = AlertService::shared().runAlert(request);
    } else {
        // A sheet, but the caller waits for its answer like for a modal panel.
        std::optional<int> answer;
        QEventLoop loop;
        AlertService::shared().beginAlertSheet(request, [&answer, &loop](int index) {
            answer = index;
            loop.quit();
        });
        if (!answer)
            loop.exec();
        pressed = answer.value_or(-1);
    }
    return pressed == 0 && !defaultButton.isNull();
}
