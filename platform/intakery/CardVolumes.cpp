/*
 * Finds where the card in a given USB reader is mounted. The product ids the volume monitor
 * reports are tried first; only when none matches are the mounts gathered on the way looked up
 * through sysfs.
 */
#include "CardVolumes_p.h"

#include "VolumeMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CardVolumes {

namespace {

bool isRemovableMountPoint(const QString& root)
{
    // The closing slash keeps "/media" itself and names like "/mediafiles" from matching.
    for (const char* prefix : { "/media/", "/run/media/", "/mnt/" }) {
        if (root.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// The USB product id of the device a block device belongs to, or -1.
int usbProductOf(const QString& device, const QString& sysfsRoot)
{
    const QString name = QFileInfo(device).fileName();
    if (!device.startsWith(QLatin1String("/dev/")) || name.isEmpty())
        return -1;
    // Resolving the link gives the device's real folder, whose parents are the hardware it hangs
    // on; a missing entry gives an empty path and skips the loop.
    QString folder = QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    const QString devices = QFileInfo(sysfsRoot).canonicalFilePath();
    // Climbs towards the sysfs root; the nearest idProduct decides, even if it does not parse.
    while (!folder.isEmpty() && folder.startsWith(devices) && folder != devices) {
        QFile product(folder + QStringLiteral("/idProduct"));
        if (product.open(QIODevice::ReadOnly)) {
            bool ok = false;
            // The file holds hexadecimal text: "0a2b" gives 2603.
            const int id = QString::fromLatin1(product.read(16)).trimmed().toInt(&ok, 16);
            return ok ? id : -1;
        }
        folder = QFileInfo(folder).path();
    }
    return -1;
}

} // namespace

QString findVolume(const QList<Mount>& mounts, const QString& sysfsRoot, std::int32_t productID)
{
    // Without this, -1 would match a mount that usbProductOf finds no USB device for.
    if (productID < 0)
        return {};
    for (const Mount& mount : mounts) {
        if (isRemovableMountPoint(mount.rootPath) && usbProductOf(mount.device, sysfsRoot) == productID)
            return mount.rootPath;
    }
    return {};
}

QString volumeForProduct(std::int32_t productID)
{
    if (productID < 0)
        return {};
    QList<Mount> mounts;
    for (const VolumeMonitor::MountedVolume& volume : VolumeMonitor::removableVolumes()) {
        if (volume.productID == productID)
            return volume.rootPath;
        mounts.append({ volume.rootPath, volume.device });
    }
    return findVolume(mounts, QStringLiteral("/sys"), productID);
}

} // namespace CardVolumes
