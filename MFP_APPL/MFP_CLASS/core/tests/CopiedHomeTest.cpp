// A start from preferences that name folders of another home: the folders
// that no longer exist fall back to their defaults, and a start that cannot
// go on says why.

#include "CoreFixture.h"

#include "PreferenceManager.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {

using CopiedHome = CoreFixture;

// Stores paths below a root that does not exist, then starts and expects a normal launch: no
// termination, no alert, and none of the stored paths left in gMFPGlobal.
TEST_F(CopiedHome, StoredFoldersThatNoLongerExistFallBackToTheirDefaults)
{
    // Every stored path begins with this prefix, so one startsWith check tells whether a folder
    // was replaced.
    const QString gone = QStringLiteral("/nonexistent/home/of/another/user");
    QVariantList lastSaveDirs;
    for (int i = 0; i < 9; ++i)
        lastSaveDirs << gone + QStringLiteral("/Pictures/Tessaro");
    ASSERT_TRUE(PreferenceManager::sharedManager().writePref({
        {QStringLiteral("scanTempDir"), gone + QStringLiteral("/.cache/Tessaro/Temp")},
        {QStringLiteral("sendTempDir"), gone + QStringLiteral("/.cache/Tessaro/Temp/SEND")},
        {QStringLiteral("autoSaveDir"), gone + QStringLiteral("/Pictures/Tessaro")},
        {QStringLiteral("picturesDir"), gone + QStringLiteral("/Pictures")},
        {QStringLiteral("todaySaveDir"), gone + QStringLiteral("/Pictures/Tessaro/Save_20240101")},
        {QStringLiteral("lastSaveDirs"), lastSaveDirs},
    }));
    // The manager that wrote the values is dropped as the shared one before start(), so the launch
    // does not go on with that object.
    PreferenceManager::setSharedForTest(nullptr);

    start();
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(core->startupTrace().contains(QStringLiteral("endApplication")));
    EXPECT_TRUE(alerts->shown.empty());
    // The work folder is checked by its exact path and must already hold its SCN_MFP subfolder;
    // the folders below are only checked for having left the old prefix.
    EXPECT_EQ(gMFPGlobal.scanTempDir.pathNSStr.toStdString(), workFolder().toStdString());
    EXPECT_TRUE(QFileInfo(workFolder() + QStringLiteral("/SCN_MFP")).isDir());
    for (const DirInfo* folder : {&gMFPGlobal.sendTempDir, &gMFPGlobal.autoSaveDir, &gMFPGlobal.picturesDir,
                                  &gMFPGlobal.todaySaveDir})
        EXPECT_FALSE(folder->pathNSStr.startsWith(gone)) << folder->pathNSStr.toStdString();
    for (const QString& folder : gMFPGlobal.lastSaveDirs)
        EXPECT_FALSE(folder.startsWith(gone)) << folder.toStdString();
    // A launch with enough rights could make the missing folders instead of replacing them, and
    // this catches that.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent")));
}

TEST_F(CopiedHome, AStartThatCannotGoOnSaysWhy)
{
    // A file stands where the folder of scanned pages must be.
    writeTestFile(workFolder() + QStringLiteral("/SCN_MFP"), "not a folder");
    // The alert is announced before start(), because it is shown during the launch.
    alerts->expect(QStringLiteral("IDS_START_NO_PAGE_FOLDER"));
    start();
    EXPECT_EQ(terminations, 1);
    // ASSERT rather than EXPECT, because front() on an empty list would be undefined.
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown.front().messageText.contains(workFolder() + QStringLiteral("/SCN_MFP")));
}

} // namespace
