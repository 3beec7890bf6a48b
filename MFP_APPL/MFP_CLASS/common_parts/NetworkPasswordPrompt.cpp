/*
 * Carries a credential question from the thread that mounts to the main thread and brings the
 * answer back. Each question is a shared Waiting record: ask lists it, posts a closure that runs
 * the window, and sleeps until finish sets done. cancelWaiting ends the same records from outside,
 * so done decides which answer counts, and the first one wins. There is one lock for the list and
 * one in each record, and neither is taken while the other is held.
 */
#include "NetworkPasswordPrompt.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MainThread.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcCardPassword, "tessaro.card.password")

// One question handed to the main thread.
struct Waiting {
    std::mutex mutex;
    std::condition_variable answered;
    // Guards the wait against early or spurious wake-ups; once true, the answer is settled. A done
    // record with an empty answer means cancelled.
    bool done = false;
    std::optional<VolumeMonitor::Credentials> answer;
};

std::mutex gWaitingMutex;
std::list<std::shared_ptr<Waiting>> gWaiting;

void finish(Waiting& waiting, std::optional<VolumeMonitor::Credentials> answer)
{
    {
        std::scoped_lock lock(waiting.mutex);
        // The window and cancelWaiting may both finish one question; the later call changes
        // nothing, so a window closed with OK after a cancel gives no credentials.
        if (waiting.done)
            return;
        waiting.answer = std::move(answer);
        waiting.done = true;
    }
    waiting.answered.notify_all();
}

QString text(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

std::optional<VolumeMonitor::Credentials> runWindow(const VolumeMonitor::CredentialRequest& request)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("NetworkPasswordDialog"));
    dialog.setWindowTitle(text("NetworkDrivePasswordTitle"));
    auto* layout = new QVBoxLayout(&dialog);
    // The server's text is data: shown as it is, never as markup.
    auto* message = new QLabel(request.message.isEmpty() ? text("NetworkDrivePasswordMessage") : request.message);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* form = new QFormLayout;
    auto* user = new QLineEdit(request.defaultUser);
    user->setObjectName(QStringLiteral("user"));
    form->addRow(text("NetworkDrivePasswordUser"), user);
    // Stays null when the server wants no domain, and the answer then carries an empty one;
    // remember below works alike and reads as false.
    QLineEdit* domain = nullptr;
    if (request.needsDomain) {
        domain = new QLineEdit(request.defaultDomain);
        domain->setObjectName(QStringLiteral("domain"));
        form->addRow(text("NetworkDrivePasswordDomain"), domain);
    }
    auto* password = new QLineEdit;
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(text("NetworkDrivePasswordPassword"), password);
    layout->addLayout(form);
    QCheckBox* remember = nullptr;
    if (request.savingSupported) {
        remember = new QCheckBox(text("NetworkDrivePasswordRemember"));
        remember->setObjectName(QStringLiteral("remember"));
        layout->addWidget(remember);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    (request.defaultUser.isEmpty() ? user : password)->setFocus();

    const int result = DialogService::shared().runModal(dialog);
    // Who was asked and how it ended; never what was typed.
    qCInfo(lcCardPassword).noquote() << "the network card drive asked for a password:" << request.message
                                     << (result == QDialog::Accepted ? "answered" : "cancelled");
    std::optional<VolumeMonitor::Credentials> answer;
    if (result == QDialog::Accepted) {
        answer.emplace();
        answer->user = user->text();
        answer->domain = domain ? domain->text() : QString();
        answer->password = password->text();
        answer->remember = remember && remember->isChecked();
    }
    password->clear();
    return answer;
}

} // namespace

namespace NetworkPasswordPrompt {

void install()
{
    VolumeMonitor::setCredentialPrompt(&ask);
}

std::optional<VolumeMonitor::Credentials> ask(const VolumeMonitor::CredentialRequest& request)
{
    // Waiting here would block the very thread that has to run the posted window.
    if (MainThread::isMainThread())
        return runWindow(request);
    auto waiting = std::make_shared<Waiting>();
    {
        std::scoped_lock lock(gWaitingMutex);
        gWaiting.push_back(waiting);
    }
    // The closure holds copies of both, because after a cancel ask may return, and its caller's
    // request may be gone, before the main thread gets here.
    MainThread::post([waiting, request] {
        {
            std::scoped_lock lock(waiting->mutex);
            // A question cancelled while still queued shows no window.
            if (waiting->done)
                return;
        }
        finish(*waiting, runWindow(request));
    });
    std::optional<VolumeMonitor::Credentials> answer;
    {
        std::unique_lock lock(waiting->mutex);
        waiting->answered.wait(lock, [&] { return waiting->done; });
        answer = std::move(waiting->answer);
        waiting->answer.reset();
    }
    std::scoped_lock lock(gWaitingMutex);
    gWaiting.remove(waiting);
    return answer;
}

void cancelWaiting()
{
    // Works on a copy so that the list lock is free when finish wakes the workers, which take it
    // to remove their own record.
    std::list<std::shared_ptr<Waiting>> waiting;
    {
        std::scoped_lock lock(gWaitingMutex);
        waiting = gWaiting;
    }
    for (const auto& question : waiting)
        finish(*question, std::nullopt);
}

} // namespace NetworkPasswordPrompt
