#pragma once

// What the scanner layer knows of the SANE devices present, in the form the
// model database asks for: names, and the constraints of the standard
// options from which it builds a generic model for a device it has no model
// file for. The core installs saneDeviceDescriptions as the model database's
// lister once, before the database is opened. Main thread.

#include "SaneDeviceDescription.h"
#include "SaneDeviceList.h"

#include <QList>

QList<SaneDeviceDescription> saneDeviceDescriptions();
// The same for devices already listed.
QList<SaneDeviceDescription> saneDeviceDescriptions(const QList<SaneDeviceInfo>& devices);
