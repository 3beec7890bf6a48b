#pragma once

// The scanner-button watcher: stands in for the device's own software. It
// polls the button sensors of the devices of the bundle's "Database" folder
// and, for a press, writes the push-scan event file the application reads at
// start ($XDG_RUNTIME_DIR/Tessaro/TSPS.<yyyyMMddHHmmss>.plist, mode 0600,
// written beside and renamed) and starts the application. A device that an
// application holds (its lock) is not polled. One watcher runs per user.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct WatchedDevice {
    QString saneName;     // "PLATEN"
    QString deviceName;   // "DeviceName", as the event names it
    bool network = false;
    // Button sensor option -> the 31-byte event block the device sends.
    QMap<QString, QByteArray> buttons;
};

// The devices of `databaseFolder` that have a button table ("Buttons": name
// -> data of 31 bytes), in file-name order. Entries of another size are
// left out with a log line.
QList<WatchedDevice> watchedDevices(const QString& databaseFolder);

// The event file of a press of `button` at `now` in `runtimeFolder`; its
// path, or empty when it could not be written.
QString writePushScanEvent(const QString& runtimeFolder, const WatchedDevice& device, const QString& button,
                           const QDateTime& now);

// Removes the event files of `runtimeFolder` named for a second more than
// ten seconds before `now`: the application reads only those of the last
// five seconds, so older ones would only pile up.
void removeStaleEvents(const QString& runtimeFolder, const QDateTime& now);

class ButtonWatcher {
public:
    // The pressed buttons of a device, read from its sensors.
    using SensorReader = std::function<QStringList(const WatchedDevice& device)>;

    ButtonWatcher(QList<WatchedDevice> devices, QString program, SensorReader reader);

    // One round over the devices: a press writes its event and starts the
    // program (at most one start per device and round). Stale event files
    // are removed first.
    void poll();

private:
    QList<WatchedDevice> devices;
    QString program;
    SensorReader readSensors;
};

// The sensors of a device through SANE.
QStringList readSaneSensors(const WatchedDevice& device);
