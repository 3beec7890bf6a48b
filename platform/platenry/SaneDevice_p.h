#pragma once

// One open SANE device, with options looked up by name. Used inside the
// layer only. Not thread-safe: one thread at a time uses a device (the main
// thread while idle, the scan worker during a scan); only cancel() may be
// called from another thread, as the SANE standard allows.

#include "SaneDeviceList.h"

#include <sane/sane.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// sane_init on first use, sane_exit when the last user goes. Process-wide.
class SaneRuntime {
public:
    SaneRuntime();
    ~SaneRuntime();
    SaneRuntime(const SaneRuntime&) = delete;
    SaneRuntime& operator=(const SaneRuntime&) = delete;
    bool isReady() const { return ready; }

private:
    bool ready = false;
};

class SaneDevice {
public:
    // nullptr and the SANE status when the device cannot be opened.
    static std::unique_ptr<SaneDevice> open(const QString& name, SANE_Status* status);
    ~SaneDevice();
    SaneDevice(const SaneDevice&) = delete;
    SaneDevice& operator=(const SaneDevice&) = delete;

    QString name() const { return deviceName; }

    bool hasOption(const QString& option) const;
    bool isActive(const QString& option) const;
    // Choices of a string-list option ("source", "mode").
    QStringList stringChoices(const QString& option) const;
    // Word-list values or range of a numeric option, as doubles.
    QList<double> numberChoices(const QString& option) const;
    std::optional<std::pair<double, double>> numberRange(const QString& option) const;

    std::optional<QString> stringValue(const QString& option) const;
    std::optional<double> numberValue(const QString& option) const;   // INT, FIXED or BOOL
    // Numbers are converted to the option's type (INT or FIXED) and clipped to
    // its range; a word list takes the nearest value. False when the option is
    // missing, inactive, read-only or refused.
    bool setString(const QString& option, const QString& value);
    bool setNumber(const QString& option, double value);

    // Every option with its current value and constraint.
    QList<SaneOptionInfo> describe() const;
    // Sets an option from a dialog value of the matching type.
    bool setFromVariant(const QString& option, const QVariant& value);

    SANE_Status start();
    SANE_Status parameters(SANE_Parameters* out);
    SANE_Status read(SANE_Byte* buffer, SANE_Int maxLength, SANE_Int* length);
    void cancel();

private:
    SaneDevice(QString name, SANE_Handle handle);
    int indexOf(const QString& option) const;
    const SANE_Option_Descriptor* descriptor(int index) const;

    QString deviceName;
    SANE_Handle handle = nullptr;
};
