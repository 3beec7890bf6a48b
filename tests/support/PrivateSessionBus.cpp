#include "PrivateSessionBus.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Only against a hung daemon: one that fails closes the pipe at once, and
// a loaded machine can take seconds to start one.
constexpr int kStartTimeoutMs = 120'000;
// The daemon writes its address to this descriptor once it listens.
constexpr int kAddressFd = 3;
// Set beside the address: the pid of the test process whose bus it is.
constexpr char kOwnerVariable[] = "TESSARO_TEST_BUS_OWNER";

// A session bus as the system's session configuration sets it up, without
// service activation: a test never starts another program by a bus name.
QByteArray configuration(const QByteArray& folder)
{
    return "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" + folder + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Reads the address line, or gives up when the daemon ends or the time is up.
QByteArray readAddress(int fd)
{
    QByteArray address;
    char buffer[256];
    while (!address.contains('\n')) {
        pollfd ready {fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStartTimeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return {};
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        address.append(buffer, got);
    }
    return address.left(address.indexOf('\n'));
}

} // namespace

bool PrivateSessionBus::inheritedFromTest()
{
    // The variable names the test process that started the bus: only a
    // process it started (its child) inherits it together with the address.
    const char* owner = ::getenv(kOwnerVariable);
    return owner && ::getenv("DBUS_SESSION_BUS_ADDRESS") && std::atoi(owner) == ::getppid();
}

PrivateSessionBus::PrivateSessionBus(const QString& folder)
{
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv(kOwnerVariable);
    const QByteArray nativeFolder = QFile::encodeName(folder);
    const QByteArray configPath = nativeFolder + "/session-bus.conf";
    QFile config(folder + QStringLiteral("/session-bus.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration(nativeFolder)) < 0) {
        failure = QStringLiteral("cannot write %1").arg(config.fileName());
        return;
    }
    config.close();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QByteArray configArgument = "--config-file=" + configPath;
    const QByteArray addressArgument = "--print-address=" + QByteArray::number(kAddressFd);
    const pid_t parent = ::getpid();
    owner = parent;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec. The daemon dies with this
        // process even when a test crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0
            || ::dup2(null, STDERR_FILENO) < 0)
            ::_exit(127);
        if (pipeFds[1] == kAddressFd) {
            if (::fcntl(kAddressFd, F_SETFD, 0) != 0)
                ::_exit(127);
        } else if (::dup2(pipeFds[1], kAddressFd) < 0) {
            ::_exit(127);
        }
        ::execlp("dbus-daemon", "dbus-daemon", configArgument.constData(), "--nofork", "--nopidfile",
                 addressArgument.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        failure = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QByteArray address = readAddress(pipeFds[0]);
    ::close(pipeFds[0]);
    daemon = child;
    if (address.isEmpty()) {
        failure = QStringLiteral("dbus-daemon gave no address (is the package dbus installed?)");
        stop();
        return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    ::setenv(kOwnerVariable, QByteArray::number(::getpid()).constData(), 1);
}

PrivateSessionBus::~PrivateSessionBus()
{
    stop();
}

void PrivateSessionBus::stop()
{
    // A forked copy of the test process leaves the daemon to its parent.
    if (daemon <= 0 || ::getpid() != owner)
        return;
    ::kill(daemon, SIGTERM);
    while (::waitpid(daemon, nullptr, 0) < 0 && errno == EINTR) {
    }
    daemon = -1;
}
