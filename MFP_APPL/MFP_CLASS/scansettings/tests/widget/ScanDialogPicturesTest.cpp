// Pictures of the scan-settings dialogs and the custom-size sheet under
// build/test-output, for a person to look at: the platen dialog, the feeder
// dialog with and without the automatic-duplex row, the sheet in inches, and
// the three dialogs as the one-click settings window opens them.

#include "ScanDialogFixture.h"
#include "TestPaths.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanSizeDlogDelegate.h"

#include "ScanCodes.h"

#include <QDir>
#include <QImage>

namespace {

// Holds fresh platen, feeder and film dialogs for a test and saves what they draw. The assertions
// on size are coarse; the pictures themselves are judged by eye.
class ScanDialogPictures : public ScanDialogTest {
protected:
    void SetUp() override
    {
        ScanDialogTest::SetUp();
        // If the folder cannot be made, the fatal failure ends SetUp here and the test body is
        // skipped. TearDown still runs, and clears the shared dialogs in either case.
        ASSERT_TRUE(QDir().mkpath(folder));
        mfpScanDlogDelegate::setSharedForTest(std::make_unique<mfpScanDlogDelegate>());
        mfpScanDlog_ADFDelegate::setSharedForTest(std::make_unique<mfpScanDlog_ADFDelegate>());
        mfpScanDlog_FILMDelegate::setSharedForTest(std::make_unique<mfpScanDlog_FILMDelegate>());
    }
    void TearDown() override
    {
        mfpScanDlogDelegate::setSharedForTest(nullptr);
        mfpScanDlog_ADFDelegate::setSharedForTest(nullptr);
        mfpScanDlog_FILMDelegate::setSharedForTest(nullptr);
        ScanDialogTest::TearDown();
    }

    // Grabs `window` while its run is open, saves it as `name` and returns its size.
    QSize save(QWidget& window, const char* name)
    {
        // The size returned is that of the image, in device pixels, so on a display with a scale
        // factor of 2 it is twice the widget's size.
        const QImage picture = window.grab().toImage();
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name))) << name;
        return picture.size();
    }

    // Loads a default record into the dialog, opens it, takes the picture and cancels, which is
    // why mStart must return 0. The expected dialog's name comes from its meta-object, so one
    // template serves the three classes. Should the script not run, `size` stays at QSize's
    // invalid -1 by -1 and the callers' width checks fail too.
    template <typename Dialog>
    QSize runAndSave(Dialog& dialog, std::int32_t scanType, const char* name, FourCharCode signature = kMSIT,
                     std::int32_t oneClickKind = -1)
    {
        ScanPref record = defaultRecord(dialog, scanType, signature);
        dialog.updateParam(scanType, &record, signature);
        QSize size;
        dialogs->expectDialog(QLatin1String(dialog.metaObject()->className()), [&](QDialog&) {
            size = save(dialog, name);
            dialog.cancel();
            return dialog.result();
        });
        EXPECT_EQ(dialog.mStart(scanType, &record, signature, false, oneClickKind), 0) << name;
        return size;
    }

    const QString folder = tessaroBinaryPath("/test-output");
};

TEST_F(ScanDialogPictures, EveryDialogIsDrawnForAPersonToLookAt)
{
    const QSize platen = runAndSave(mfpScanDlogDelegate::shared(), 0, "scan-settings-platen.png");
    EXPECT_GT(platen.width(), 200);

    const QSize duplex = runAndSave(mfpScanDlog_ADFDelegate::shared(), 1, "scan-settings-feeder-duplex.png");
    // The printer is switched between two runs of the same shared dialog, so the second run has to
    // adapt its layout to the model. The pictures may differ in height by exactly the one row, 47
    // pixels.
    usePrinter(QStringLiteral("Simplex Printer"));
    const QSize simplex = runAndSave(mfpScanDlog_ADFDelegate::shared(), 1, "scan-settings-feeder-simplex.png");
    EXPECT_EQ(duplex.height() - simplex.height(), 47) << "the automatic-duplex row";

    mfpScanSizeDlogDelegate sheet;
    Rect area { 0, 0, 2794, 2159 };
    // The sheet is a local object, not a shared one, so it is scripted here directly. Cancelling
    // gives 0 from mStartDlogR, as with the dialogs.
    dialogs->expectDialog(QStringLiteral("mfpScanSizeDlogDelegate"), [&](QDialog&) {
        save(sheet, "scan-settings-custom-size.png");
        sheet.cancel();
        return sheet.result();
    });
    EXPECT_EQ(sheet.mStartDlogR(nullptr, 1, &area, 0, 0, 0, 0), 0);
}

TEST_F(ScanDialogPictures, TheOneClickWindowsDetailDialogsAreDrawnForAPersonToLookAt)
{
    // The one-click signature and the kind in the last argument are what set these runs apart from
    // the test above, which uses the defaults kMSIT and -1.
    EXPECT_GT(runAndSave(mfpScanDlogDelegate::shared(), 0, "oneclick-platen.png", kOSIT, 0).width(), 200);
    EXPECT_GT(runAndSave(mfpScanDlog_ADFDelegate::shared(), 1, "oneclick-feeder.png", kOSIT, 0).width(), 200);
    EXPECT_GT(runAndSave(mfpScanDlog_FILMDelegate::shared(), 2, "oneclick-film.png", kOSIT, 4).width(), 200);
}

} // namespace
