#include "AlertService.h"

#include "SharedSlot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {
constinit SharedSlot<AlertService> sharedAlertServiceSlot;

QMessageBox* makeBox(const AlertRequest& request, QList<QAbstractButton*>* buttons)
{
    auto* box = new QMessageBox(request.parent);
    box->setIcon(request.alertType == 0 || request.alertType == 2 ? QMessageBox::Critical : QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setText(request.messageText);
    box->setInformativeText(request.informativeText);
    const QStringList titles = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = box->addButton(titles.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons->append(button);
        if (i == 0)
            box->setDefaultButton(button);
    }
    return box;
}

bool showsPanel(AlertType type)
{
    return type >= 0 && type <= 3;
}

// What an alert answers once nobody is there: its window's close (the last
// button), or nothing for one that protects the user's work.
int sessionEndAnswer(const AlertRequest& request)
{
    if (request.protectsWork)
        return AlertService::kNotNow;
    return request.buttons.isEmpty() ? 0 : static_cast<int>(request.buttons.size()) - 1;
}

int pressedIndex(QMessageBox* box, const QList<QAbstractButton*>& buttons)
{
    const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
    return index < 0 ? static_cast<int>(buttons.size()) - 1 : index;
}
} // namespace

AlertService::~AlertService() = default;

AlertService& AlertService::shared()
{
    return sharedAlertServiceSlot.get<MessageBoxAlertService>();
}

void AlertService::setSharedForTest(std::unique_ptr<AlertService> service)
{
    sharedAlertServiceSlot.set(std::move(service));
}

int AlertService::runAlert(const AlertRequest& request)
{
    if (*mSessionEnded)
        return sessionEndAnswer(request);
    const int pressed = showAlert(request);
    // The session may have ended while the alert was up.
    return *mSessionEnded ? sessionEndAnswer(request) : pressed;
}

void AlertService::beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion)
{
    const int atEnd = sessionEndAnswer(request);
    if (*mSessionEnded) {
        if (completion)
            completion(atEnd);
        return;
    }
    showAlertSheet(request, [ended = mSessionEnded, atEnd, completion](int pressed) {
        if (completion)
            completion(*ended ? atEnd : pressed);
    });
}

void AlertService::endSession()
{
    *mSessionEnded = true;
    closeAlerts();
}

int MessageBoxAlertService::showAlert(const AlertRequest& request)
{
    if (!showsPanel(request.alertType)) {
        beep();
        return 0;
    }
    QList<QAbstractButton*> buttons;
    std::unique_ptr<QMessageBox> box(makeBox(request, &buttons));
    mOpenBoxes.append(box.get());
    box->exec();
    mOpenBoxes.removeAll(box.get());
    return pressedIndex(box.get(), buttons);
}

void MessageBoxAlertService::showAlertSheet(const AlertRequest& request, std::function<void(int)> completion)
{
    if (!showsPanel(request.alertType)) {
        beep();
        if (completion)
            completion(0);
        return;
    }
    QList<QAbstractButton*> buttons;
    QMessageBox* box = makeBox(request, &buttons);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(request.parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion](int) {
        if (completion)
            completion(pressedIndex(box, buttons));
    });
    mOpenBoxes.removeAll(nullptr);
    mOpenBoxes.append(box);
    box->open();
}

void MessageBoxAlertService::closeAlerts()
{
    const QList<QPointer<QMessageBox>> open = std::exchange(mOpenBoxes, {});
    for (const QPointer<QMessageBox>& box : open) {
        if (box)
            box->reject();
    }
}

void MessageBoxAlertService::beep()
{
    QApplication::beep();
}
