#pragma once

// What the scanner layer tells the model database about the SANE devices
// present (sane_get_devices and, for devices without a model file, the
// constraints of their standard options). The model database never talks to
// SANE itself: the scanner layer installs a lister once
// (ModelDescription::setDefaultSaneDeviceLister), tests pass their own.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct SaneDeviceDescription {
    QString name;              // SANE device name, for example "tessaro:mfp-a4"
    QString vendor;
    QString model;
    QString type;
    QString macAddress;        // twelve hexadecimal digits when the device reports one

    // Constraints of the standard options; empty or 0 when the option is absent.
    QStringList sources;       // "source" string list
    QStringList modes;         // "mode" string list
    QList<int> resolutions;    // "resolution" word list (dpi)
    int resolutionMin = 0;     // "resolution" range, when there is no word list
    int resolutionMax = 0;
    double maxWidthMm = 0;     // largest "br-x"
    double maxHeightMm = 0;    // largest "br-y"
    bool hasPreview = false;   // a settable "preview" option
};

using SaneDeviceLister = std::function<QList<SaneDeviceDescription>()>;
