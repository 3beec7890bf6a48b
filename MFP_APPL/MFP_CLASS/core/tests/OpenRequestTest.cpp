// Launch words a later launch hands to the running instance: the first
// request is parsed, later ones and empty ones are a reopen that starts no
// new copy, and push-scan words never turn the running instance into a
// push-scan instance.

#include "AppDelegate.h"
#include "CoreFixture.h"

#include "RecordingProcessLauncher.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class OpenRequest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        launcher = &RecordingProcessLauncher::install();
        // Without a usable runtime folder a reopen may start a new copy.
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::WriteOther);
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        delegate.reset();
        CoreFixture::TearDown();
    }

    RecordingProcessLauncher* launcher = nullptr;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(OpenRequest, OnlyTheFirstRequestIsParsed)
{
    delegate->applicationWillFinishLaunching();
    delegate->handleAEStartApplication({QStringLiteral("driver:test:0"), QStringLiteral("scantype:0"),
                                        QStringLiteral("eventtype:16")});
    EXPECT_EQ(gMFPGlobal.buttonTaskEvent, 16);
    delegate->handleAEStartApplication({QStringLiteral("driver:test:0"), QStringLiteral("scantype:0"),
                                        QStringLiteral("eventtype:64")});
    EXPECT_EQ(gMFPGlobal.buttonTaskEvent, 16);
}

TEST_F(OpenRequest, PushScanWordsLeaveTheLaunchModeAlone)
{
    delegate->applicationWillFinishLaunching();
    delegate->handleAEStartApplication({QStringLiteral("driver:test:0"), QStringLiteral("scantype:1"),
                                        QStringLiteral("eventtype:1"), QStringLiteral("documenttype:1")});
    EXPECT_EQ(gMFPGlobal.launchMode, LaunchMode::Normal);
}

TEST_F(OpenRequest, AHandedOverLaunchStartsNoCopyWhereAReopenWould)
{
    delegate->applicationWillFinishLaunching();
    delegate->handleAEStartApplication({});
    EXPECT_TRUE(launcher->launches.empty());
    delegate->applicationShouldHandleReopen(false);
    EXPECT_EQ(launcher->launches.size(), 1u);
}

} // namespace
