#pragma once

// Tells the volume layer when removable volumes come and go, so that the
// card poll of every idle tick reads the mount table only after a change.
// With the disk service on the system bus its object signals (a drive or
// file system added or removed, mount points changed) do it; without the
// bus or the service a timer on the current clock does it once a second.
// Main thread only.

#include "Timer.h"

#include <QDBusConnection>
#include <QObject>

class VolumeWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollIntervalMs = 1000;

    // Watches through `bus` (the system bus in the product).
    explicit VolumeWatcher(const QDBusConnection& bus, QObject* parent = nullptr);
    ~VolumeWatcher() override;

    // True while the disk service's signals are used, false while polling.
    bool watchesSignals() const { return mWatchesSignals; }

    // The process's watcher over the system bus, made on first use.
    static void startShared();
    static void stopShared();
    static bool sharedRuns();

private slots:
    void changed();

private:
    QDBusConnection mBus;
    bool mWatchesSignals = false;
    TimerHandle mPoll;
};
