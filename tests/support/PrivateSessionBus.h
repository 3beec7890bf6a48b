#pragma once

// A session bus of the test process's own: a dbus-daemon started for this
// process and ended with it. CTest runs every test case in a process of its
// own, so each test owns the names it claims (org.tessaro.Tessaro4), and the
// programs it starts inherit the address and meet only each other there.

#include <QString>

#include <sys/types.h>

class PrivateSessionBus {
public:
    // Starts the daemon with its socket in `folder` and waits until it
    // listens. On success the address is DBUS_SESSION_BUS_ADDRESS from now
    // on; otherwise the variable is removed, so no test reaches another's
    // bus, and error() says why.
    explicit PrivateSessionBus(const QString& folder);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // True in a process a test started while its own private bus ran: the
    // address it inherited is that bus.
    static bool inheritedFromTest();

    bool isRunning() const { return daemon > 0; }
    QString error() const { return failure; }

private:
    void stop();

    pid_t daemon = -1;
    pid_t owner = -1;
    QString failure;
};
