#pragma once

// The scanners present through SANE, with what their options allow, for the
// configuration framework: it offers the printers it knows among these
// devices and builds a generic model from the option constraints of any
// other device. Plain Qt values; no SANE type crosses.
//
// Main thread. Listing opens each device for a moment, so a device that is
// scanning (in this or another process) may come back without options.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

struct SaneOptionInfo {
    enum class Type { Bool, Int, Fixed, String, Button, Group };
    enum class Unit { None, Pixel, Bit, Millimetre, Dpi, Percent, Microsecond };

    QString name;            // "resolution", "source", "tl-x" …; empty for groups
    QString title;
    QString description;
    Type type = Type::Int;
    Unit unit = Unit::None;
    int valueCount = 1;      // array options hold more than one value
    bool settable = false;   // false for read-only values and sensors
    bool sensor = false;     // reports a hardware state (buttons, paper loaded)
    bool active = true;
    bool advanced = false;
    QVariant value;          // bool, int, double (Fixed) or QString; invalid when unreadable
    QVariantList choices;    // word or string list; empty when none
    std::optional<double> minimum;   // range constraint
    std::optional<double> maximum;
    double quantum = 0;
};

struct SaneDeviceInfo {
    QString name;            // SANE device name, e.g. "tessaro:mfp-a4"
    QString vendor;
    QString model;
    QString type;
    bool opened = false;     // false when the device could not be opened
    QList<SaneOptionInfo> options;   // as the device opens
    // For each value of the "source" option, the options once that source is
    // chosen (geometry ranges and resolutions differ by source). Empty when
    // the device has no "source" option.
    QMap<QString, QList<SaneOptionInfo>> optionsBySource;
};

namespace SaneDeviceList {

// All devices of the current SANE configuration, in SANE's order. With
// `withOptions` false only names, vendors, models and types are filled.
QList<SaneDeviceInfo> devices(bool withOptions = true);

} // namespace SaneDeviceList
