#include "ApplicationBus.h"

#include "CoreLog_p.h"

#include "ProcessServices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <unistd.h>

namespace {

// The running instance answers at once and acts afterwards.
constexpr int kOpenReplyTimeoutMs = 10'000;

} // namespace

namespace ApplicationBus {

Claim claimName(const QString& name, qint64* ownerPid)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Claim::NoBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::Owned;
    if (ownerPid) {
        const QDBusReply<uint> pid = bus.interface()->servicePid(name);
        *ownerPid = pid.isValid() ? pid.value() : 0;
    }
    return Claim::Taken;
}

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

ApplicationBusService::ApplicationBusService(std::function<void(const QStringList&)> open,
                                             std::function<void()> reopen, QObject* parent)
    : QObject(parent), openHandler(std::move(open)), reopenHandler(std::move(reopen))
{
}

bool ApplicationBusService::registerOn(QDBusConnection connection)
{
    return connection.isConnected()
        && connection.registerObject(QLatin1String(ApplicationBus::kObjectPath), this,
                                     QDBusConnection::ExportAllSlots);
}

void ApplicationBusService::refuse(const char* method, const QString& reason)
{
    qCWarning(lcCore).noquote() << "D-Bus" << method << "from" << message().service() << "refused:" << reason;
    sendErrorReply(QDBusError::AccessDenied, reason);
}

bool ApplicationBusService::acceptCaller(const char* method)
{
    if (!calledFromDBus())
        return false;
    QDBusConnectionInterface* bus = connection().interface();
    const QString sender = message().service();
    const QDBusReply<uint> uid = bus ? bus->serviceUid(sender) : QDBusReply<uint>();
    const QDBusReply<uint> pid = bus ? bus->servicePid(sender) : QDBusReply<uint>();
    if (!uid.isValid() || !pid.isValid()) {
        refuse(method, QStringLiteral("the bus does not name the caller's user and process"));
        return false;
    }
    const QString reason = peerCheck ? peerCheck(uid.value(), pid.value()) : QString();
    if (!reason.isEmpty()) {
        refuse(method, reason);
        return false;
    }
    return true;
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
    QMetaObject::invokeMethod(this, [this, words] { if (openHandler) openHandler(words); }, Qt::QueuedConnection);
}

void ApplicationBusService::Reopen()
{
    if (!acceptCaller("Reopen"))
        return;
    QMetaObject::invokeMethod(this, [this] { if (reopenHandler) reopenHandler(); }, Qt::QueuedConnection);
}
