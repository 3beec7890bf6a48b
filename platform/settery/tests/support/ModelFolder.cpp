/*
 * Builds the property-list folders that model tests read, either from maps made in the test or by
 * copying the shipped files. A test usually takes the minimal model, alters it, and writes it out
 * together with a list of printer entries. Scanner devices are faked by a function object, so no
 * hardware is involved. The writing functions use fatal assertions, which end only the function
 * they stand in: the calling test runs on unless it checks for failures itself.
 */
#include "ModelFolder.h"
#include "TestPaths.h"

#include "PropertyList.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

QVariantMap minimalModel()
{
    QVariantList applications;
    for (int i = 0; i < 9; ++i)
        applications.append(QVariantMap{});
    return {
        {QStringLiteral("FormatVersion"), qint64(1)},
        {QStringLiteral("ModelName"), QStringLiteral("Fixture")},
        {QStringLiteral("DataSourceNames"), QVariantMap{{QStringLiteral("0"), QStringLiteral("{device}")}}},
        {QStringLiteral("SFSLayout"), qint64(2)},
        {QStringLiteral("ApplicationList"), applications},
        {QStringLiteral("CustomArea"), QVariantMap{{QStringLiteral("Left"), 0}, {QStringLiteral("Top"), 0},
                                                   {QStringLiteral("Right"), 210}, {QStringLiteral("Bottom"), 297},
                                                   {QStringLiteral("Unit"), 0}}},
        {QStringLiteral("Lists"), QVariantMap{{QStringLiteral("SheetTypes"),
                                               QVariantList{QVariantMap{{QStringLiteral("Codes"), QVariantList{0}},
                                                                        {QStringLiteral("Default"), 0}}}}}},
    };
}

QVariantMap printerEntry(const QString& printerName, const QString& dbFileName, const QString& saneDevice,
                         const QString& macAddress)
{
    // The network flag follows from the MAC address: leaving the last argument out makes a local
    // printer.
    return {{QStringLiteral("PrinterName"), printerName},
            {QStringLiteral("ModelNameForPopupMenu"), printerName},
            {QStringLiteral("DBFileName"), dbFileName},
            {QStringLiteral("IsNetwork"), !macAddress.isEmpty()},
            {QStringLiteral("MACAddress"), macAddress},
            {QStringLiteral("SaneDevice"), saneDevice}};
}

void writeModelFolder(const QString& folder, const QVariantList& printers, const QVariantMap& modelsByName)
{
    QDir().mkpath(folder);
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/PrinterList.plist"),
                                        QVariantMap{{QStringLiteral("FormatVersion"), qint64(1)},
                                                    {QStringLiteral("Printers"), printers}}));
    // The map key becomes the file name, so "A" gives A.plist. A key of "PrinterList" would land
    // on the path of the list written just before.
    for (auto it = modelsByName.cbegin(); it != modelsByName.cend(); ++it)
        ASSERT_TRUE(PropertyList::writeFile(folder + QLatin1Char('/') + it.key() + QStringLiteral(".plist"), it.value()));
}

SaneDeviceLister devicesNamed(const QStringList& names)
{
    // The names are captured by copy because the lister outlives this call; each run builds a new
    // list in the same order.
    return [names] {
        QList<SaneDeviceDescription> devices;
        for (const QString& name : names) {
            SaneDeviceDescription device;
            device.name = name;
            devices.append(device);
        }
        return devices;
    };
}

QString shippedModelFolder()
{
    return tessaroSourcePath("/resources/models");
}

void copyShippedModels(const QString& folder)
{
    QDir().mkpath(folder);
    const QDir shipped(shippedModelFolder());
    for (const QString& name : shipped.entryList({QStringLiteral("*.plist")}, QDir::Files)) {
        // QFile::copy does not overwrite, so without this a second copy into the same folder would
        // fail the assertion.
        QFile::remove(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), folder + QLatin1Char('/') + name)) << name.toStdString();
    }
}
