#pragma once

// SIGTERM and SIGINT end the event loop the ordinary way, so the terminate
// step runs and the process exits with status 0. catchEarly() takes the
// signals over at the start of the process; a signal that arrives before the
// event loop runs is kept and acted on as soon as the loop starts. The object,
// made once the application exists, delivers them; its destruction gives the
// signals back to their default action. Main thread only.

#include <QObject>

class QSocketNotifier;

class TerminationSignals final : public QObject {
public:
    static void catchEarly();
    // True once a signal was delivered; a request that came before the
    // event loop ran is acted on when it starts.
    static bool requested();

    TerminationSignals();
    ~TerminationSignals() override;

private:
    QSocketNotifier* notifier = nullptr;
};
