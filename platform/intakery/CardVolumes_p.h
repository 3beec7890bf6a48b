#pragma once

// Finding the memory card of a device's card reader: a mounted removable
// volume (under /media, /run/media or /mnt) whose block device hangs below
// the USB device with the reader's product id (sysfs: the first parent of
// /sys/class/block/<device> that has an idProduct file).

#include <QList>
#include <QString>

#include <cstdint>

namespace CardVolumes {

struct Mount {
    QString rootPath; // where it is mounted
    QString device; // "/dev/sdb1"
};

// The root of the card volume of `productID`, or empty.
QString volumeForProduct(std::int32_t productID);
// The same over given mounts and sysfs tree.
QString findVolume(const QList<Mount>& mounts, const QString& sysfsRoot, std::int32_t productID);

} // namespace CardVolumes
