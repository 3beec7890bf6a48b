#include "AlertService.h"

#include "SharedSlot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

int MessageBoxAlertService::runAlert(const AlertRequest& request)
{
    if (!showsPanel(request.alertType)) {
        beep();
        return 0;
    }
    QList<QAbstractButton*> buttons;
    std::unique_ptr<QMessageBox> box(makeBox(request, &buttons));
    box->exec();
    const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
    return index < 0 ? static_cast<int>(buttons.size()) - 1 : index;
}

void MessageBoxAlertService::beginAlertSheet(const AlertRequest& request, std::function<void(int)> completion)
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
        const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
        if (completion)
            completion(index < 0 ? static_cast<int>(buttons.size()) - 1 : index);
    });
    box->open();
}

void MessageBoxAlertService::beep()
{
    QApplication::beep();
}
