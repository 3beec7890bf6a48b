#pragma once

// SIGTERM and SIGINT end the event loop the ordinary way, so the terminate
// step runs and the process exits with status 0. The handlers are ours while
// the object lives. One object per process, on the main thread.

#include <QObject>

class QSocketNotifier;

class TerminationSignals final : public QObject {
public:
    TerminationSignals();
    ~TerminationSignals() override;

private:
    QSocketNotifier* notifier = nullptr;
};
