// The shared scan-settings dialogs and sheets hold windows: the quit sequence
// deletes them while Qt still runs, and the core stops answering for them.

#include "CoreFixture.h"
#include "MFPRejectionSetting.h"
#include "ScanDialogNeighbours.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class ScanDialogsAtQuit : public CoreFixture { };

TEST_F(ScanDialogsAtQuit, GoWithTheQuitSequence)
{
    ScanDialogNeighbours* const inert = &ScanDialogNeighbours::current();
    start();
    const QPointer<QDialog> dialogs[] = {
        &mfpScanDlogDelegate::shared(),
        &mfpScanDlog_ADFDelegate::shared(),
        &mfpScanSizeDlogDelegate::shared(),
        &MFPRejectionSetting::sharedDialog(),
    };
    EXPECT_EQ(gMFPGlobal.scanDlogDelegate, &mfpScanDlogDelegate::shared());
    EXPECT_NE(&ScanDialogNeighbours::current(), inert) << "the core answers the dialogs";

    quit();
    for (const QPointer<QDialog>& dialog : dialogs)
        EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(gMFPGlobal.scanDlogDelegate, nullptr);
    EXPECT_EQ(gMFPGlobal.scanDlog_ADFDelegate, nullptr);
    EXPECT_EQ(gMFPGlobal.scanSizeDlogDelegate, nullptr);
    EXPECT_FALSE(ScanDialogNeighbours::current().mSetCurrentScanPref(0, ScanPref {}));
    EXPECT_EQ(&ScanDialogNeighbours::current(), inert) << "the inert answers are back";
}

} // namespace
