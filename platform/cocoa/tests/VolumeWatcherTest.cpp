// Without the disk service the removable volumes are read again once a
// poll interval has passed, and not before.

#include "Clock.h"
#include "CountingVolumes.h"
#include "Teardown.h"
#include "VolumeMonitor.h"
#include "VolumeWatcher.h"

#include <gtest/gtest.h>

namespace {

class VolumePolling : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setCurrentForTest(&clock);
        VolumeMonitor::setBackendForTest(std::make_unique<CountingVolumes>(&reads));
    }
    void TearDown() override
    {
        VolumeMonitor::setBackendForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
    }
    ManualClock clock;
    int reads = 0;
};

TEST_F(VolumePolling, WithoutTheBusTheVolumesAreReadAgainEachInterval)
{
    VolumeWatcher watcher(QDBusConnection(QStringLiteral("tessaro-no-bus")));
    EXPECT_FALSE(watcher.watchesSignals());
    VolumeMonitor::removableVolumes();
    VolumeMonitor::removableVolumes();
    EXPECT_EQ(reads, 1);
    clock.advance(VolumeWatcher::kPollIntervalMs - 1);
    VolumeMonitor::removableVolumes();
    EXPECT_EQ(reads, 1);
    clock.advance(1);
    VolumeMonitor::removableVolumes();
    EXPECT_EQ(reads, 2);
}

TEST_F(VolumePolling, AGoneWatcherStopsPolling)
{
    {
        VolumeWatcher watcher(QDBusConnection(QStringLiteral("tessaro-no-bus")));
    }
    VolumeMonitor::removableVolumes();
    clock.advance(5 * VolumeWatcher::kPollIntervalMs);
    VolumeMonitor::removableVolumes();
    EXPECT_EQ(reads, 1);
}

// The process's watcher is stopped in the teardown's bus stage at the
// latest, while Qt still runs, never left for the end of the process.
TEST_F(VolumePolling, TheTeardownStopsTheProcesssWatcher)
{
    VolumeWatcher::startShared();
    ASSERT_TRUE(VolumeWatcher::sharedRuns());
    Teardown::run();
    EXPECT_FALSE(VolumeWatcher::sharedRuns());
    // Started again, it is stopped again.
    VolumeWatcher::startShared();
    Teardown::run();
    EXPECT_FALSE(VolumeWatcher::sharedRuns());
}

} // namespace
