/*
 * Checks the small file in which a normal and a push-scan instance record their process ids. A
 * write replaces one slot, keeps the other and returns how many slots are in use; a read fills
 * both ids, or gives zeros and an error when the file is missing or short.
 */
#include "mfpUtil.h"

#include "MFPGlobalRecord.h"

#include "TempHome.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

class ProcessInfoTest : public TempHome {
protected:
    void TearDown() override
    {
        // A launch mode left over from one test would pick the slot written in the next.
        gMFPGlobal = MFPGlobalRecord {};
        TempHome::TearDown();
    }
    PID_INFO read()
    {
        // Starting from -1 makes a field that the read leaves unfilled visible.
        PID_INFO info { -1, -1 };
        EXPECT_EQ(mfp_Util_ReadPID_INFO(&info), kNoErr);
        return info;
    }
};

TEST_F(ProcessInfoTest, FileLivesInTheRuntimeFolder)
{
    EXPECT_EQ(mfp_Util_ProcessInfoPath(), runtime() + QStringLiteral("/Tessaro/process info"));
}

TEST_F(ProcessInfoTest, MissingOrShortFileReadsAsZeros)
{
    PID_INFO info { 7, 7 };
    EXPECT_EQ(mfp_Util_ReadPID_INFO(&info), kFnfErr);
    EXPECT_EQ(info.normalPid, 0);
    EXPECT_EQ(info.pushScanPid, 0);

    // Half of the eight bytes, and none of them zero, so a partly used file would show up in
    // normalPid.
    writeTestFile(mfp_Util_ProcessInfoPath(), QByteArray(4, '\x01'));
    QFile::setPermissions(mfp_Util_ProcessInfoPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    info = PID_INFO { 7, 7 };
    EXPECT_EQ(mfp_Util_ReadPID_INFO(&info), kFnfErr);
    EXPECT_EQ(info.normalPid, 0);
    // A short file is no data: a writer starts from zeros.
    EXPECT_EQ(mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan, 300), 1);
}

TEST_F(ProcessInfoTest, TwoInstancesCountDownToTheLast)
{
    EXPECT_EQ(mfp_Util_OverwritePID_INFO(ProcessInfoSlot::Normal, 100), 1);
    EXPECT_EQ(mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan, 200), 2);
    EXPECT_EQ(read().normalPid, 100);
    EXPECT_EQ(read().pushScanPid, 200);
    // Writing 0 frees a slot. The returned count goes 1, 2, 1, 0, and the 0 tells an instance that
    // it was the last.
    EXPECT_EQ(mfp_Util_OverwritePID_INFO(ProcessInfoSlot::Normal, 0), 1);
    EXPECT_EQ(mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan, 0), 0);
}

TEST_F(ProcessInfoTest, SlotFollowsTheLaunchMode)
{
    gMFPGlobal.launchMode = LaunchMode::PushScan;
    mfp_Util_OverwritePID_INFO(41);
    gMFPGlobal.launchMode = LaunchMode::HandOver;
    mfp_Util_OverwritePID_INFO(42);
    EXPECT_EQ(read().pushScanPid, 41);
    EXPECT_EQ(read().normalPid, 42);
}

TEST_F(ProcessInfoTest, FileIsEightPrivateBytesInMachineOrder)
{
    mfp_Util_OverwritePID_INFO(ProcessInfoSlot::Normal, 0x01020304);
    QFile file(mfp_Util_ProcessInfoPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The low byte comes first on a little-endian machine; the last four bytes are the empty
    // push-scan slot.
    EXPECT_EQ(file.readAll(), QByteArray::fromHex("0403020100000000"));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ProcessInfoTest, ConcurrentWritersNeverLoseTheOtherSlot)
{
    // Both slots share one file, so a write based on an old read would put back an outdated id of
    // the other thread. The final ids must be 1300 and 5300.
    constexpr int kRounds = 300;
    std::thread normal([] {
        for (int n = 1; n <= kRounds; ++n)
            mfp_Util_OverwritePID_INFO(ProcessInfoSlot::Normal, 1000 + n);
    });
    std::thread pushScan([] {
        for (int n = 1; n <= kRounds; ++n)
            mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan, 5000 + n);
    });
    normal.join();
    pushScan.join();
    EXPECT_EQ(read().normalPid, 1000 + kRounds);
    EXPECT_EQ(read().pushScanPid, 5000 + kRounds);
}

} // namespace
