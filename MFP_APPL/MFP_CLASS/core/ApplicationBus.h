#pragma once

// The application on the user's session bus. The normal instance owns
// org.tessaro.Tessaro4, a push-scan instance org.tessaro.Tessaro4.PushScan;
// owning the name is what makes an instance the only one of its kind. Both
// serve /org/tessaro/Tessaro4 with the interface
// org.tessaro.Tessaro4.Application:
//   Open(as words)  the launch words of a later launch, handed over instead
//                   of starting a second instance (at most 512 bytes as one
//                   text, blanks between the words);
//   Reopen()        a reopen request: come to the front.
//
// The normal instance also serves org.tessaro.Tessaro4.Notifications on the
// same object (HandOverBus.h): TSRNotificationName(a{sv}) -> a{sv}, the
// hand-over of a push scan's folder.
//
// Every incoming call is checked: the caller's uid must be ours and its pid
// must run our executable; QtDBus accepts only the declared argument types,
// and the words are length-capped. A hand-over must come from the owner of
// org.tessaro.Tessaro4.PushScan (and from the push-scan pid of the process
// information when one is recorded), and its folder must be an absolute,
// canonical path of an existing, readable folder. Anything else gets an
// error reply and a log line. Main thread only.

#include "HandOverBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace ApplicationBus {

inline constexpr const char* kServiceName = HandOverBus::kNormalServiceName;
inline constexpr char kPushScanServiceName[] = "org.tessaro.Tessaro4.PushScan";
inline constexpr const char* kObjectPath = HandOverBus::kObjectPath;
inline constexpr char kApplicationInterface[] = "org.tessaro.Tessaro4.Application";
inline constexpr qsizetype kMaxOpenTextBytes = 512;

enum class Claim {
    Owned,   // this process owns the name now
    Taken,   // another connection owns it
    NoBus,   // no session bus
};

// Claims `name` without queueing. With Taken, *ownerPid is the owner's pid
// (0 when the bus does not say).
Claim claimName(const QString& name, qint64* ownerPid);
// Whether the owner of `name` is an instance of this program: it runs as our
// user, and it runs our executable or serves our interface on our object
// (another copy of the program). False for any other owner, and when the bus
// does not say.
bool ownerIsOurProgram(const QString& name, qint64 ownerPid);
// The executable `pid` runs, for a message; empty when the system does not say.
QString executableOf(qint64 pid);
// Hands the words to the owner of kServiceName; true when it accepted them.
bool sendOpen(const QStringList& words);
// Asks the instance with `pid` to come to the front, when it owns one of
// our names; false otherwise.
bool sendReopen(qint64 pid);
// The size of the words as one UTF-8 text with blanks between them.
qsizetype openTextBytes(const QStringList& words);

} // namespace ApplicationBus

// Whether a caller may use the service: empty when it may, else the reason.
using PeerCheck = std::function<QString(uint uid, qint64 pid)>;
// The caller runs as our user and runs our executable.
QString ourPeerCheck(uint uid, qint64 pid);
// A hand-over folder the receiver may act on: empty when it may, else the reason.
QString handOverFolderCheck(const QString& path);
// Answers a hand-over: "YES" or "NO".
using HandOverHandler = std::function<QString(const QString& folder)>;

class ApplicationBusService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessaro.Tessaro4.Application")

public:
    // The handlers run from the event loop after the call was answered.
    ApplicationBusService(std::function<void(const QStringList& words)> open, std::function<void()> reopen,
                          QObject* parent = nullptr);

    // Serves the object on `connection`; false when the path is taken or
    // there is no bus.
    bool registerOn(QDBusConnection connection);
    void setPeerCheckForTest(PeerCheck check) { peerCheck = std::move(check); }
    // Answers hand-overs of push scans; without one every hand-over gets "NO".
    void setHandOverHandler(HandOverHandler handler);
    // The call being delivered, for the notifications interface: the bus
    // gives the adaptor's calls their context on this object.
    bool inBusCall() const { return calledFromDBus(); }
    QDBusMessage busCall() const { return message(); }
    QDBusConnection busConnection() const { return connection(); }
    void refuseBusCall(const QString& reason) const { sendErrorReply(QDBusError::AccessDenied, reason); }
    // The checks of a caller, shared with the notifications interface.
    bool acceptCaller(const QDBusMessage& call, const QDBusConnection& connection, QString* reason) const;

public slots:
    void Open(const QStringList& words);
    void Reopen();

private:
    bool acceptCaller(const char* method);
    void refuse(const char* method, const QString& reason);

    std::function<void(const QStringList&)> openHandler;
    std::function<void()> reopenHandler;
    PeerCheck peerCheck = ourPeerCheck;
    class NotificationsAdaptor* notifications = nullptr;
};

// org.tessaro.Tessaro4.Notifications on the service's object.
class NotificationsAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessaro.Tessaro4.Notifications")

public:
    explicit NotificationsAdaptor(ApplicationBusService* service);
    void setHandler(HandOverHandler handler) { handOver = std::move(handler); }

public slots:
    QVariantMap TSRNotificationName(const QVariantMap& userInfo);

private:
    QString refusal(const QVariantMap& userInfo, QString* folder);

    ApplicationBusService* service;
    HandOverHandler handOver;
};
