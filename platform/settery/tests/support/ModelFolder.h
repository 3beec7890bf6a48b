#pragma once

// Builds model folders for the model-database tests: a valid minimal model
// to vary, printer-list entries and SANE-device listers.

#include "SaneDeviceDescription.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The smallest model file the database accepts: a platen, nine empty
// applications, a custom area and one sheet-type rule.
QVariantMap minimalModel();

QVariantMap printerEntry(const QString& printerName, const QString& dbFileName, const QString& saneDevice,
                         const QString& macAddress = {});

// Writes PrinterList.plist and "<name>.plist" for every model into `folder`.
void writeModelFolder(const QString& folder, const QVariantList& printers, const QVariantMap& modelsByName);

// A lister that reports devices with these names and nothing else about them.
SaneDeviceLister devicesNamed(const QStringList& names);

// The models shipped with the application.
QString shippedModelFolder();
// Copies them into `folder` (created), so a test can add files beside them.
void copyShippedModels(const QString& folder);
