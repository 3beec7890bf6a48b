/*
 * Sends and receives picture filings as a D-Bus signal that carries one dictionary. Sending is a
 * plain function; receiving is an observer whose slot vets the sender, then the dictionary, and
 * hands the item to a callback once both have passed. In these checks an empty QString means
 * accepted, and other text is the reason that goes to the log. The observer keeps the connection
 * it subscribed on, because the sender's user, process and name ownership are asked of that same
 * bus.
 */
#include "IndexBus.h"

#include "FileOps.h"
#include "PlatformPaths.h"
#include "ProcessServices.h"
#include "Teardown.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLoggingCategory>

#include <cstring>
#include <mutex>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcIndexBus, "tessaro.index.bus")

namespace {

// Guards testPeerCheck, which all observers share. checkSender copies the function under the lock
// and calls the copy after unlocking, so a check may itself call setPeerCheckForTest without
// deadlock.
std::mutex peerCheckMutex;
IndexPeerCheck testPeerCheck;

QString ourPeer(uint uid, qint64 pid)
{
    if (uid != ::geteuid())
        return QStringLiteral("the sender runs as uid %1").arg(uid);
    if (!ProcessServices::isOurProcess(pid))
        return QStringLiteral("the sender (pid %1) does not run this program").arg(pid);
    return {};
}

// The push-scan process "process info" records, 0 when none is.
qint64 recordedPushScanPid()
{
    const QString folder = PlatformPaths::runtimeDir();
    if (folder.isEmpty())
        return 0;
    QByteArray data;
    // An unreadable or short record counts as no record; checkSender then leaves out the
    // comparison with it.
    if (FileOps::readFile(folder + QStringLiteral("/process info"), &data, 4096, FileOps::Trust::OwnedPrivate) != 0
        || data.size() < 8)
        return 0;
    std::int32_t pid = 0;
    // The pid is the 32-bit integer in bytes 4 to 7, in the machine's byte order, hence the
    // minimum of 8 bytes above. Copied rather than cast, as the buffer promises no alignment for
    // an integer at that offset.
    std::memcpy(&pid, data.constData() + 4, sizeof pid);
    return pid;
}

// Judges the type the variant holds, not whether it converts: the string "5" would give 5 from
// toLongLong, yet is refused here, as are booleans and doubles.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString checkPath(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("a path that is not a string");
    const QString path = value.toString();
    // A path is refused rather than normalised: "/a/../b" cleans to "/b", differs from what was
    // sent, and fails.
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        return QStringLiteral("a path that is not absolute and clean");
    if (path.contains(QLatin1Char('\n')) || path.contains(QChar(0)))
        return QStringLiteral("a path with a line feed or NUL");
    // Counted in UTF-8 bytes, not QString units: 2,000 characters of three bytes each make 6,000
    // and are refused.
    if (path.toUtf8().size() > IndexBus::kMaxPathBytes)
        return QStringLiteral("a path over %1 bytes").arg(IndexBus::kMaxPathBytes);
    return {};
}

QString checkByte(const QVariant& value, const char* what)
{
    // The type is tested first because toLongLong gives 0 for a value it cannot convert, which
    // would pass as a byte.
    if (!isInteger(value) || value.toLongLong() < 0 || value.toLongLong() > 255)
        return QStringLiteral("%1 that is not a byte").arg(QLatin1String(what));
    return {};
}

} // namespace

namespace IndexBus {

bool postChangeImage(QDBusConnection bus, const QVariantMap& item)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath), QLatin1String(kInterface),
                                                     QLatin1String(kSignal));
    signal << item;
    // True means queued, no more: a signal has no reply, and the receiver may still drop the item.
    return bus.send(signal);
}

// Only the picture path is required; the other known keys may be absent. The map is walked in key
// order and the first bad entry ends the walk, so the reason names one key even when several are
// wrong.
QString checkItem(const QVariantMap& item, const std::function<bool(std::int32_t)>& categoryExists)
{
    if (!item.contains(QStringLiteral("kFileNameOfIndexItem")))
        return QStringLiteral("no picture path");
    for (auto it = item.cbegin(); it != item.cend(); ++it) {
        const QString& key = it.key();
        QString reason;
        if (key == QLatin1String("kFileNameOfIndexItem") || key == QLatin1String("kFilePathOfIndexItem")) {
            reason = checkPath(it.value());
        } else if (key == QLatin1String("kIndexOfIndexItem")) {
            const qint64 code = it.value().toLongLong();
            // Codes have seven or eight digits, so 999999 fails and 2010000 goes on to
            // categoryExists. The range test comes first so that the cast to 32 bits below cannot
            // cut anything off; -1 passes without a lookup.
            if (!isInteger(it.value()) || (code != -1 && (code < 1000000 || code > 99999999)))
                reason = QStringLiteral("a category code that is not one");
            else if (code != -1 && !categoryExists(static_cast<std::int32_t>(code)))
                reason = QStringLiteral("category %1 does not exist").arg(code);
        } else if (key == QLatin1String("kAttributeOfIndexItem")) {
            reason = checkByte(it.value(), "an attribute");
        } else if (key == QLatin1String("kStateOfIndexItem")) {
            reason = checkByte(it.value(), "a state");
        } else {
            reason = QStringLiteral("an unknown key");
        }
        if (!reason.isEmpty())
            return key + QStringLiteral(": ") + reason;
    }
    return {};
}

} // namespace IndexBus

// An empty `deliver` is allowed and the item is then just checked; `categoryExists` must be
// callable, since checkItem calls it untested for a code in range.
IndexBusObserver::IndexBusObserver(std::function<void(const QVariantMap&)> deliver,
                                   std::function<bool(std::int32_t)> categoryExists, QObject* parent)
    : QObject(parent), deliver(std::move(deliver)), categoryExists(std::move(categoryExists))
{
}

IndexBusObserver::~IndexBusObserver()
{
    // The teardown entry captures `this`, so it has to go before the object does.
    Teardown::remove(this);
    stopListening();
}

bool IndexBusObserver::listenOn(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    // There is room for one connection only. Without this, a second call would overwrite
    // `connection` and the first subscription could no longer be undone. If the new bus then
    // refuses, the observer is left not listening.
    stopListening();
    // The empty service name matches signals from any sender; choosing among them is left to
    // checkSender.
    listening = bus.connect(QString(), QLatin1String(IndexBus::kObjectPath), QLatin1String(IndexBus::kInterface),
                            QLatin1String(IndexBus::kSignal), this, SLOT(PushScanModeChangeImage(QVariantMap)));
    if (listening) {
        connection = bus;
        // Undone in the teardown's bus stage, while Qt still runs: undone
        // from a static destructor, the hook's a{sv} slot is looked up in
        // the bus's type registry after that is gone.
        Teardown::add(TeardownStage::Bus, this, [this] { stopListening(); });
    }
    return listening;
}

// Does nothing when not listening, so listenOn, the teardown stage and the destructor can each
// call it in any order. The arguments must stay the same as in connect, or the subscription is not
// found.
void IndexBusObserver::stopListening()
{
    if (!listening)
        return;
    listening = false;
    connection.disconnect(QString(), QLatin1String(IndexBus::kObjectPath), QLatin1String(IndexBus::kInterface),
                          QLatin1String(IndexBus::kSignal), this, SLOT(PushScanModeChangeImage(QVariantMap)));
    connection = QDBusConnection(QString());
}

void IndexBusObserver::setPeerCheckForTest(IndexPeerCheck check)
{
    const std::lock_guard lock(peerCheckMutex);
    testPeerCheck = std::move(check);
}

QString IndexBusObserver::checkSender()
{
    // The slot is public and can be called directly; there is then no message to take a sender
    // from.
    if (!calledFromDBus())
        return QStringLiteral("not a bus message");
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus)
        return QStringLiteral("no bus");
    // The unique name the bus gave the sender, which is also what serviceOwner returns below, so
    // the two can be compared.
    const QString sender = message().service();
    const QDBusReply<uint> uid = bus->serviceUid(sender);
    const QDBusReply<uint> pid = bus->servicePid(sender);
    // A sender that has already left the bus ends here, as the bus can no longer answer for its
    // name.
    if (!uid.isValid() || !pid.isValid())
        return QStringLiteral("the bus does not name the sender's user and process");
    IndexPeerCheck check;
    {
        const std::lock_guard lock(peerCheckMutex);
        check = testPeerCheck;
    }
    // The test check stands in for ourPeer only; name ownership and the recorded pid are still
    // tested after it.
    if (const QString reason = check ? check(uid.value(), pid.value()) : ourPeer(uid.value(), pid.value());
        !reason.isEmpty())
        return reason;
    const QDBusReply<QString> owner = bus->serviceOwner(QLatin1String(IndexBus::kPushScanServiceName));
    if (!owner.isValid() || owner.value() != sender)
        return QStringLiteral("the sender is not the push-scan instance");
    const qint64 recorded = recordedPushScanPid();
    if (recorded != 0 && recorded != qint64(pid.value()))
        return QStringLiteral("the sender is not the recorded push-scan process %1").arg(recorded);
    return {};
}

void IndexBusObserver::PushScanModeChangeImage(const QVariantMap& item)
{
    // Read for the log line only; checkSender reads the name again for itself.
    const QString sender = calledFromDBus() ? message().service() : QString();
    QString reason = checkSender();
    if (reason.isEmpty())
        reason = IndexBus::checkItem(item, categoryExists);
    if (!reason.isEmpty()) {
        qCWarning(lcIndexBus).noquote() << "filing announced by" << sender << "dropped:" << reason;
        return;
    }
    if (deliver)
        deliver(item);
}
