#include "AlertService.h"

#include "SharedSlot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {
constinit SharedSlot<AlertService> sharedAlertServiceSlot;

bool staysOnTop(const QWidget* window)
{
    return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The window the user is looking at: the modal window in front, else the
// active one, else the last shown of the windows that stay on top.
QWidget* windowInFront()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* onTop = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (staysOnTop(window))
            onTop = window;
    }
    return onTop;
}

// A window that floats above the others (the page editor, the image-fix
// window, the scan progress) would cover an alert of the normal level: the
// alert then floats too.
bool anyWindowStaysOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), staysOnTop);
}

// Shows the box with `modality` in front of every window. The modality goes
// first: QMessageBox sets its window flags anew with it.
void showInFront(QMessageBox* box, Qt::WindowModality modality)
{
    box->setWindowModality(modality);
    if (anyWindowStaysOnTop())
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    box->raise();
    box->activateWindow();
}

QMessageBox* makeBox(const AlertRequest& request, QList<QAbstractButton*>* buttons)
{
    auto* box = new QMessageBox(request.parent ? request.parent : windowInFront());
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
    // The window it belongs to may close meanwhile, and take it along.
    QPointer<QMessageBox> box(makeBox(request, &buttons));
    showInFront(box, Qt::ApplicationModal);
    box->exec();
    int index = -1;
    if (box) {
        index = static_cast<int>(buttons.indexOf(box->clickedButton()));
        delete box;
    }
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
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion](int) {
        const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
        if (completion)
            completion(index < 0 ? static_cast<int>(buttons.size()) - 1 : index);
    });
    showInFront(box, request.parent ? Qt::WindowModal : Qt::ApplicationModal);
}

void MessageBoxAlertService::beep()
{
    QApplication::beep();
}
