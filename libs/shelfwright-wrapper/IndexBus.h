#pragma once

// Filings a push-scan instance announces to the normal instance, over the
// session bus: the signal org.tessaro.Tessaro4.Notifications.
// PushScanModeChangeImage(a{sv} item) from /org/tessaro/Tessaro4/Index, the
// item being an index-item dictionary.
//
// Every received announcement is checked before it reaches the index: the
// sender runs as our user and runs our executable, it is the current owner
// of org.tessaro.Tessaro4.PushScan (and the push-scan process recorded in
// "process info", when one is), and the item holds only the index-item keys
// with values of the right types: an absolute, clean picture path without
// line feeds of at most 4,096 bytes, a category code that exists or -1, and
// attribute and state bytes. Anything else is dropped with a log line.
// Main thread only.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace IndexBus {

inline constexpr char kObjectPath[] = "/org/tessaro/Tessaro4/Index";
inline constexpr char kInterface[] = "org.tessaro.Tessaro4.Notifications";
inline constexpr char kSignal[] = "PushScanModeChangeImage";
inline constexpr char kPushScanServiceName[] = "org.tessaro.Tessaro4.PushScan";
inline constexpr qsizetype kMaxPathBytes = 4096;

// Sends the item as the announcement on `bus`; false when it could not be queued.
bool postChangeImage(QDBusConnection bus, const QVariantMap& item);

// Empty when the item may reach the index, else why not.
QString checkItem(const QVariantMap& item, const std::function<bool(std::int32_t)>& categoryExists);

} // namespace IndexBus

// Whether a sender may announce: empty when it may, else the reason.
using IndexPeerCheck = std::function<QString(uint uid, qint64 pid)>;

class IndexBusObserver final : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    // `deliver` receives every announcement that passed the checks.
    explicit IndexBusObserver(std::function<void(const QVariantMap&)> deliver,
                              std::function<bool(std::int32_t)> categoryExists, QObject* parent = nullptr);
    ~IndexBusObserver() override;

    // Listens on `bus`; false when there is no bus. The teardown's bus
    // stage ends the listening.
    bool listenOn(QDBusConnection bus);
    static void setPeerCheckForTest(IndexPeerCheck check);

public slots:
    void PushScanModeChangeImage(const QVariantMap& item);

private:
    QString checkSender();
    void stopListening();

    std::function<void(const QVariantMap&)> deliver;
    std::function<bool(std::int32_t)> categoryExists;
    QDBusConnection connection {QString()};
    bool listening = false;
};
