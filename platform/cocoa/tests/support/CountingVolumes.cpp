#include "CountingVolumes.h"

QList<VolumeMonitor::MountedVolume> CountingVolumes::mountedVolumes()
{
    return {};
}

StatusCode CountingVolumes::mount(const QUrl&, const QString&, QString*)
{
    return kIoErr;
}

QList<VolumeMonitor::MountedVolume> CountingVolumes::removableVolumes()
{
    ++*reads;
    return {};
}
