/*
 * Claims session-bus names for this process and carries launch words, reopen requests and folders
 * between running instances. A start that finds a name taken can look at the owner's pid, test
 * whether the owner is this program, and send its words there. On the receiving side the service
 * checks the caller before acting. Open and Reopen queue their handlers and return first, while
 * the folder hand-over runs its handler inside the call because the answer is the reply. The
 * checks that return a QString use an empty one for acceptance and a refusal text otherwise.
 */
#include "ApplicationBus.h"

#include "CoreLog_p.h"

#include "HandOverBus.h"
#include "mfpUtil.h"

#include "FileOps.h"
#include "ProcessServices.h"
#include "Teardown.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The running instance answers at once and acts afterwards.
constexpr int kOpenReplyTimeoutMs = 10'000;
// An owner that does not answer an introspection in this time is not ours.
constexpr int kIntrospectTimeoutMs = 5'000;

// The names this process claimed. Never destroyed: read at the end of the
// process too.
QStringList& claimedNames()
{
    static auto* names = new QStringList;
    return *names;
}

} // namespace

namespace ApplicationBus {

// Asks for the name without queueing, so a name held elsewhere gives Taken at once instead of a
// later, unnoticed ownership. ownerPid may be null and is written only on Taken; on NoBus and
// Owned it keeps its old value.
Claim claimName(const QString& name, qint64* ownerPid)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Claim::NoBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        // Held until the quit lets it go, or the teardown's bus stage: a
        // start that never reached its quit sequence would otherwise keep the
        // name while the rest of the process ends.
        Teardown::add(TeardownStage::Bus, &claimedNames(), [] {
            QDBusConnection bus = QDBusConnection::sessionBus();
            // The exchange empties the shared list before the first name is released, so a second
            // run finds nothing left to unregister.
            for (const QString& claimed : std::exchange(claimedNames(), {})) {
                if (bus.isConnected() && bus.interface())
                    bus.interface()->unregisterService(claimed);
            }
        });
        // A name claimed more than once is listed once and so released once.
        if (!claimedNames().contains(name))
            claimedNames().append(name);
        return Claim::Owned;
    }
    // The owner can leave the bus between the refused claim and this question; the pid is then 0,
    // for which executableOf gives an empty path.
    if (ownerPid) {
        const QDBusReply<uint> pid = bus.interface()->servicePid(name);
        *ownerPid = pid.isValid() ? pid.value() : 0;
    }
    return Claim::Taken;
}

// Goes from the cheap tests to the slow one. The owner must run as the same user; after that a
// known process is enough, and only an owner not recognised by its pid is asked to describe
// itself, which can block for up to kIntrospectTimeoutMs.
bool ownerIsOurProgram(const QString& name, qint64 ownerPid)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<uint> uid = bus.interface()->serviceUid(name);
    if (!uid.isValid() || uid.value() != ::geteuid())
        return false;
    if (ProcessServices::isOurProcess(ownerPid))
        return true;
    const QDBusMessage call = QDBusMessage::createMethodCall(name, QLatin1String(kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kIntrospectTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The closing quote is part of the searched text, so an interface whose longer name merely
    // starts with ours does not match.
    const QString ours = QStringLiteral("<interface name=\"%1\"").arg(QLatin1String(kApplicationInterface));
    return reply.arguments().constFirst().toString().contains(ours);
}

// Reads the target of the process's exe link. A pid of 0 or less, or one whose process has ended,
// gives an empty string.
QString executableOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// Blocks until the reply or the timeout. True means that the other instance took the words, not
// that it has acted on them, since Open only queues its handler before the reply goes out.
bool sendOpen(const QStringList& words)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kServiceName), QLatin1String(kObjectPath),
                                                       QLatin1String(kApplicationInterface), QStringLiteral("Open"));
    call << words;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kOpenReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCWarning(lcCore) << "the running instance did not take the launch words:" << reply.errorMessage();
    return false;
}

// Sends only to a process that owns one of the two names, and at most once: a pid that owns both
// is reached through kServiceName. The reply is not awaited, so true means sent, not accepted.
bool sendReopen(qint64 pid)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    for (const char* name : {kServiceName, kPushScanServiceName}) {
        const QDBusReply<uint> owner = bus.interface()->servicePid(QLatin1String(name));
        if (owner.isValid() && owner.value() == pid) {
            bus.asyncCall(QDBusMessage::createMethodCall(QLatin1String(name), QLatin1String(kObjectPath),
                                                         QLatin1String(kApplicationInterface),
                                                         QStringLiteral("Reopen")));
            return true;
        }
    }
    return false;
}

// Counts the words as joined by single blanks, in UTF-8 bytes: ab and c make 4, and é alone makes
// 2. Open holds its limit against this same count.
qsizetype openTextBytes(const QStringList& words)
{
    return words.join(QLatin1Char(' ')).toUtf8().size();
}

} // namespace ApplicationBus

QString ourPeerCheck(uint uid, qint64 pid)
{
    if (uid != ::geteuid())
        return QStringLiteral("the caller runs as uid %1").arg(uid);
    if (!ProcessServices::isOurProcess(pid))
        return QStringLiteral("the caller (pid %1) does not run this program").arg(pid);
    return {};
}

QString handOverFolderCheck(const QString& path)
{
    // By the bytes of the name, which need not be UTF-8.
    const QByteArray native = FileOps::nativePath(path);
    if (native.size() > HandOverBus::kMaxPathBytes)
        return QStringLiteral("the folder path is over %1 bytes").arg(HandOverBus::kMaxPathBytes);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("the folder path is not absolute");
    // stat follows links, so a link to a folder passes here and is turned down by the realpath
    // comparison below.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("no folder exists at the path");
    // With a null buffer realpath allocates the result, which must be freed here, and only after
    // the comparison has read it. It returns null on failure, which counts as not canonical and is
    // harmless to free. A path such as /a/../b, one with a trailing slash or one through a link
    // differs from its resolved form and is refused.
    char* resolved = ::realpath(native.constData(), nullptr);
    const bool canonical = resolved && QByteArray(resolved) == native;
    std::free(resolved);
    if (!canonical)
        return QStringLiteral("the folder path is not canonical");
    // A folder needs both rights: read to list its entries and execute to reach the files in it.
    if (::access(native.constData(), R_OK | X_OK) != 0)
        return QStringLiteral("the folder cannot be read");
    return {};
}

ApplicationBusService::ApplicationBusService(std::function<void(const QStringList&)> open,
                                             std::function<void()> reopen, QObject* parent)
    : QObject(parent), openHandler(std::move(open)), reopenHandler(std::move(reopen))
{
    // The adaptor must be a child of this object, since ExportAdaptors in registerOn finds
    // adaptors among the children. The parent also deletes it.
    notifications = new NotificationsAdaptor(this);
}

bool ApplicationBusService::registerOn(QDBusConnection connection)
{
    return connection.isConnected()
        && connection.registerObject(QLatin1String(ApplicationBus::kObjectPath), this,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors);
}

void ApplicationBusService::setHandOverHandler(HandOverHandler handler)
{
    notifications->setHandler(std::move(handler));
}

// The user and process come from the bus, looked up by the sender's connection name, and not from
// anything in the message body. reason must not be null; it is empty exactly when the caller is
// accepted.
bool ApplicationBusService::acceptCaller(const QDBusMessage& call, const QDBusConnection& bus, QString* reason) const
{
    QDBusConnectionInterface* names = bus.interface();
    const QString sender = call.service();
    const QDBusReply<uint> uid = names ? names->serviceUid(sender) : QDBusReply<uint>();
    const QDBusReply<uint> pid = names ? names->servicePid(sender) : QDBusReply<uint>();
    if (!uid.isValid() || !pid.isValid()) {
        *reason = QStringLiteral("the bus does not name the caller's user and process");
        return false;
    }
    *reason = peerCheck ? peerCheck(uid.value(), pid.value()) : QString();
    return reason->isEmpty();
}

// Works only while a bus call is being handled, because message() and sendErrorReply refer to that
// call. The caller gets the error in place of a normal reply, so the slot must return without
// doing its work.
void ApplicationBusService::refuse(const char* method, const QString& reason)
{
    qCWarning(lcCore).noquote() << "D-Bus" << method << "from" << message().service() << "refused:" << reason;
    sendErrorReply(QDBusError::AccessDenied, reason);
}

bool ApplicationBusService::acceptCaller(const char* method)
{
    // A direct C++ call has no message to check or to answer, so it is turned away without an
    // error reply.
    if (!calledFromDBus())
        return false;
    QString reason;
    if (acceptCaller(message(), connection(), &reason))
        return true;
    refuse(method, reason);
    return false;
}

void ApplicationBusService::Open(const QStringList& words)
{
    if (!acceptCaller("Open"))
        return;
    if (ApplicationBus::openTextBytes(words) > ApplicationBus::kMaxOpenTextBytes) {
        qCWarning(lcCore) << "D-Bus Open from" << message().service() << "refused: launch words over"
                          << ApplicationBus::kMaxOpenTextBytes << "bytes";
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("launch words over %1 bytes").arg(ApplicationBus::kMaxOpenTextBytes));
        return;
    }
    // The lambda holds its own copy of the words and runs from the event loop after this slot has
    // returned, so the sender blocked in sendOpen is not kept waiting by the handler. With this as
    // context, the queued call is dropped if the service is destroyed first.
    QMetaObject::invokeMethod(this, [this, words] { if (openHandler) openHandler(words); }, Qt::QueuedConnection);
}

void ApplicationBusService::Reopen()
{
    if (!acceptCaller("Reopen"))
        return;
    QMetaObject::invokeMethod(this, [this] { if (reopenHandler) reopenHandler(); }, Qt::QueuedConnection);
}

NotificationsAdaptor::NotificationsAdaptor(ApplicationBusService* service)
    : QDBusAbstractAdaptor(service), service(service)
{
}

// Narrows down step by step: an accepted caller, then the owner of the push-scan name, then the
// recorded pid, then the path itself. folder is filled before its own check, so it may hold a path
// even when a reason is returned; use it only when the result is empty.
QString NotificationsAdaptor::refusal(const QVariantMap& userInfo, QString* folder)
{
    const QDBusMessage call = service->busCall();
    const QDBusConnection bus = service->busConnection();
    QString reason;
    if (!service->acceptCaller(call, bus, &reason))
        return reason;
    // Only the push-scan instance hands folders over.
    QDBusConnectionInterface* names = bus.interface();
    const QString sender = call.service();
    const QDBusReply<QString> owner = names->serviceOwner(QLatin1String(ApplicationBus::kPushScanServiceName));
    // Both sides are unique connection names such as :1.42, so equality means the same connection
    // and not just the same program.
    if (!owner.isValid() || owner.value() != sender)
        return QStringLiteral("the caller is not the push-scan instance");
    PID_INFO info;
    // The pid is compared only when the record can be read and holds one; otherwise the name's
    // ownership decides alone.
    if (mfp_Util_ReadPID_INFO(&info) == kNoErr && info.pushScanPid != 0) {
        const QDBusReply<uint> pid = names->servicePid(sender);
        if (!pid.isValid() || qint64(pid.value()) != info.pushScanPid)
            return QStringLiteral("the caller is not the recorded push-scan instance");
    }
    const QVariant path = userInfo.value(QLatin1String(HandOverBus::kSavePathKey));
    // A missing key yields an invalid QVariant, so this one test covers both no path and a path of
    // another type.
    if (path.typeId() != QMetaType::QString)
        return QStringLiteral("no folder path string under %1").arg(QLatin1String(HandOverBus::kSavePathKey));
    *folder = path.toString();
    return handOverFolderCheck(*folder);
}

// Outside a bus call it does nothing and returns an empty map. After a refusal the error has
// already been given to the service, and the map stays empty.
QVariantMap NotificationsAdaptor::TSRNotificationName(const QVariantMap& userInfo)
{
    if (!service->inBusCall())
        return {};
    QString folder;
    const QString reason = refusal(userInfo, &folder);
    if (!reason.isEmpty()) {
        qCWarning(lcCore).noquote() << "D-Bus TSRNotificationName from" << service->busCall().service()
                                    << "refused:" << reason;
        service->refuseBusCall(reason);
        return {};
    }
    // Runs the handler before returning, so the caller waits for as long as it takes. With no
    // handler set the answer is NO, which still goes back as a normal reply and not as an error.
    const QString answer = handOver ? handOver(folder) : QStringLiteral("NO");
    qCInfo(lcCore).noquote() << "push-scan folder" << folder << "handed over; answered" << answer;
    return {{QLatin1String(HandOverBus::kReplyKey), answer}};
}
