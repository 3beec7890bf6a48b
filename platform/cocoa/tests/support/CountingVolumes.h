// A volume source without volumes that counts how often the removable
// volumes are read.

#pragma once

#include "VolumeMonitor.h"

class CountingVolumes final : public VolumeMonitor::Backend {
public:
    explicit CountingVolumes(int* reads) : reads(reads) {}
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override;
    StatusCode mount(const QUrl&, const QString&, QString*) override;
    QList<VolumeMonitor::MountedVolume> removableVolumes() override;

private:
    int* reads;
};
