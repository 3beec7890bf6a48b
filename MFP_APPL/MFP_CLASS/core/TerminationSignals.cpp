#include "TerminationSignals.h"

#include "AlertService.h"

#include <QApplication>
#include <QWidget>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The handler may only write to a pipe; the event loop reads the other end.
int gSignalPipe[2] = { -1, -1 };
bool gRequested = false;

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

void install(void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
} // namespace

void TerminationSignals::catchEarly()
{
    if (gSignalPipe[0] >= 0)
        return;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("no termination pipe: SIGTERM ends the process at once");
        return;
    }
    install(onSignal);
}

bool TerminationSignals::requested()
{
    return gRequested;
}

TerminationSignals::TerminationSignals()
{
    catchEarly();
    if (gSignalPipe[0] < 0)
        return;
    notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        unsigned char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) > 0) { }
        gRequested = true;
        // Nobody is left to answer: the alerts up end, and those to come
        // answer at once, a question that protects scanned pages with
        // "not now", so the pages wait for the next start.
        AlertService::shared().endSession();
        // Any other modal panel ends too. One of the start-up runs a loop
        // of its own, in which quit() does nothing: it ends, so the
        // start-up reaches the loop that the request ends.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
        QCoreApplication::quit();
    });
}

TerminationSignals::~TerminationSignals()
{
    if (gSignalPipe[0] < 0)
        return;
    install(SIG_DFL);
    delete notifier;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}
