/*
 * Probes the session bus and posts the one asynchronous call that hands a folder to the normal
 * instance. sendFolder packs the folder into a map, sends it and returns at once; a watcher later
 * turns the outcome into Reply or NoAnswer for the callback. sendFolder does not look for a
 * running receiver first; that is a separate question for normalInstanceAlive.
 */
#include "HandOverBus.h"

#include "ScanActionLog_p.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace HandOverBus {

bool busReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface();
}

bool normalInstanceAlive()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // This waits for the bus daemon's answer; a failed query counts as not running.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(QLatin1String(kNormalServiceName));
    return owned.isValid() && owned.value();
}

bool sendFolder(const QString& folder, std::function<void(Answer, const QString&)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kNormalServiceName), QLatin1String(kObjectPath),
                                                       QLatin1String(kNotificationsInterface),
                                                       QLatin1String(kNotificationMethod));
    call << QVariantMap {{QLatin1String(kSavePathKey), folder}};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // The watcher is still emitting this signal, so its deletion is left to
                         // the event loop.
                         finished->deleteLater();
                         const QDBusPendingReply<QVariantMap> reply = *finished;
                         if (reply.isError()) {
                             qCWarning(lcScanAction).noquote()
                                 << "the running instance did not answer the hand-over:" << reply.error().name()
                                 << reply.error().message();
                             done(Answer::NoAnswer, {});
                             return;
                         }
                         const QVariant value = reply.value().value(QLatin1String(kReplyKey));
                         // Other types are not converted: a boolean true gives an empty string,
                         // just as a missing key does.
                         done(Answer::Reply, value.typeId() == QMetaType::QString ? value.toString() : QString());
                     });
    return true;
}

} // namespace HandOverBus
