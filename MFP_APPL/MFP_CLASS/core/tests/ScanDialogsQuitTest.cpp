// The shared scan-settings dialogs and sheets hold windows: the quit sequence
// deletes them while Qt still runs, and the core stops answering for them.

#include "CoreFixture.h"
#include "MFPRejectionSetting.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class ScanDialogsAtQuit : public CoreFixture { };

TEST_F(ScanDialogsAtQuit, GoWithTheQuitSequence)
{
    CoreAccess* const inert = &CoreAccess::current();
    start();
    const QPointer<QDialog> dialogs[] = {
        &mfpScanDlogDelegate::shared(),
        &mfpScanDlog_ADFDelegate::shared(),
        &mfpScanSizeDlogDelegate::shared(),
        &MFPRejectionSetting::sharedDialog(),
    };
    EXPECT_EQ(mfpScanDlogDelegate::registered(), &mfpScanDlogDelegate::shared());
    EXPECT_NE(&CoreAccess::current(), inert) << "the core answers the dialogs";

    quit();
    for (const QPointer<QDialog>& dialog : dialogs)
        EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(mfpScanDlogDelegate::registered(), nullptr);
    EXPECT_EQ(mfpScanDlog_ADFDelegate::registered(), nullptr);
    EXPECT_EQ(mfpScanSizeDlogDelegate::registered(), nullptr);
    EXPECT_FALSE(CoreAccess::current().mSetCurrentScanPref(0, ScanPref {}));
    EXPECT_EQ(&CoreAccess::current(), inert) << "the inert answers are back";
}

} // namespace
