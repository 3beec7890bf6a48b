// The save and mail dialogs a scan-action job asks through its services:
// what the user picks in the real dialog is what the job is answered.

#include "ScanActionSaveServices.h"

#include "MFPAutoSaveCaution.h"
#include "MFPExifListManager.h"
#include "MFPSaveFilesDlog.h"
#include "OneClickJobAccess.h"
#include "MFPPrintManager.h"
#include "mfpMailSendDlogDelegate.h"
#include "mfpSavePCDlog.h"

#include "Clock.h"
#include "LocalizedString.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// A running job with a fixed list of pages, which the dialogs reach through OneClickJobAccess. It
// accepts whichever file kind it is asked about, so no kind is ruled out by the job itself.
class OnePageJob final : public OneClickJobAccess {
public:
    QList<QUrl> pages;
    std::int32_t scannedFileCount() const override { return std::int32_t(pages.size()); }
    // QList::value returns an empty QUrl for a position outside the list, where at() would assert.
    QUrl scannedFileURL(std::int32_t position) const override { return pages.value(position); }
    bool fitsFileKind(SaveFileKind, std::uint8_t*, const QList<int>*) override { return true; }
};

// Gives the services a job with one real JPEG page, a folder to save in and scripted dialogs. Each
// case registers a handler that works the real dialog, then calls runJobDialog and compares the
// answer with what the handler entered.
class JobDialogs : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        MFPExifListManager::setSharedForTest(std::make_unique<MFPExifListManager>());
        const QString page = path(QStringLiteral("OSCN_MFP/IMG_0001.jpg"));
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // When an ASSERT fails in SetUp, the case's body is skipped but TearDown still runs, so
        // the clean-up there has to cope with a half-finished setup.
        ASSERT_TRUE(image.save(page, "JPEG"));
        job.pages << QUrl::fromLocalFile(page);
        // The page is registered with the manager installed above. Done before that call, the
        // entry would belong to the instance being replaced.
        MFPExifListManager::sharedMFPExifListManager().addExifDataAtPath(page, false, false);
        // The running job is a plain pointer to a fixture member; TearDown clears it before the
        // member goes.
        OneClickJobAccess::setRunning(&job);
        folder = path(QStringLiteral("Saved"));
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        // The dialogs hold widgets: they go before the application.
        MFPSaveFilesDlog::setSharedForTest(nullptr);
        // The mail dialog is shared per form, and ChooseKind is the form released here. A case
        // that brings up another form has to release that one as well.
        mfpMailSendDlogDelegate::setSharedForTest(mfpMailSendDlogDelegate::Form::ChooseKind, nullptr);
        mfpSavePCDlog::setSharedForTest(nullptr);
        MFPAutoSaveCaution::setSharedForTest(nullptr);
        MFPPrintManager::releaseShared();
        OneClickJobAccess::setRunning(nullptr);
        MFPExifListManager::setSharedForTest(nullptr);
        // The clock is a member of the fixture, so the shared pointer to it has to be cleared
        // before the fixture is destroyed.
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }

    // A request with the values the cases have in common. A case changes only the fields it is
    // about, on its own copy.
    ScanActionSaveServices::JobDialogRequest request(ScanActionSaveServices::JobDialog dialog) const
    {
        ScanActionSaveServices::JobDialogRequest r;
        r.dialog = dialog;
        // This is a key into the string table, not the text itself; the push-scan case checks that
        // the dialog's title is the localized string for it.
        r.titleKey = QStringLiteral("IDS_MAIL1_MSG_1");
        r.name = QStringLiteral("IMG");
        r.folder = folder;
        // The order matters: the handlers choose by index, so index 0 is JPEG and index 1 is PDF.
        // The starting kind is JPEG, which means a PDF in the answer can only come from the
        // handler's choice.
        r.kinds = {SaveFileKind::Jpeg, SaveFileKind::Pdf};
        r.kind = SaveFileKind::Jpeg;
        r.showNoSaveAlert = false;
        return r;
    }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    OnePageJob job;
    QString folder;
    ScanActionSaveServices services;
};

TEST_F(JobDialogs, OneClickSaveAnswersTheChosenKindNameAndFolder)
{
    // The handler must be registered before runJobDialog is called, because that call returns only
    // after the dialog has been answered. What the handler returns stands for the dialog's result
    // code.
    dialogs->expectDialog(QStringLiteral("MFPSaveFilesDlog"), [](QDialog& shown) {
        // The cast is unchecked and relies on the name given to expectDialog being the name of
        // this class.
        auto& files = static_cast<MFPSaveFilesDlog&>(shown);
        shown.show();
        files.fileTypePopUp()->setCurrentIndex(1);
        // Setting the index in code does not emit QComboBox's activated signal, which Qt keeps for
        // choices made by the user, so the action is called by hand.
        files.mAct_ChangeFileKindPop();
        files.filenameTextField()->setText(QStringLiteral("Report"));
        files.ok();
        return shown.result();
    });
    const auto answer = services.runJobDialog(request(ScanActionSaveServices::JobDialog::OneClickSave));
    // The other fields mean something only when ok is set, so the case stops here if it is not.
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.kind, SaveFileKind::Pdf);
    EXPECT_EQ(answer.name, QStringLiteral("Report"));
    // Comparing as QDir rather than as text keeps differences in spelling, such as a slash at the
    // end, from failing the case.
    EXPECT_EQ(QDir(answer.folder), QDir(folder));
    EXPECT_TRUE(answer.makeTodayDir) << "the dialog opens with today's sub-folder chosen";
}

TEST_F(JobDialogs, PushScanSaveAnswersTheChosenKindNameAndFolder)
{
    // Same path as the one-click case but through the other dialog class, whose controls have
    // different names. Kind and name again differ from the request's JPEG and "IMG", so an answer
    // that merely echoes the request fails.
    dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [](QDialog& shown) {
        auto& save = static_cast<mfpSavePCDlog&>(shown);
        // This check runs inside the handler because the title can be read only while the dialog
        // exists.
        EXPECT_EQ(shown.windowTitle(), LocalizedString(QStringLiteral("IDS_MAIL1_MSG_1"))) << "the asked title";
        save.fileKindPop()->setCurrentIndex(1);
        save.mAct_ChangeFileKindPop();
        save.sigName()->setText(QStringLiteral("Pushed"));
        save.ok();
        return shown.result();
    });
    const auto answer = services.runJobDialog(request(ScanActionSaveServices::JobDialog::PushScanSave));
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.kind, SaveFileKind::Pdf);
    EXPECT_EQ(answer.name, QStringLiteral("Pushed"));
    EXPECT_EQ(QDir(answer.folder), QDir(folder));
}

// Device-corrected pages: the notice that says why TIFF and PICT are gone
// comes first, without a box to silence it; then the save dialog.
TEST_F(JobDialogs, CorrectedPagesShowTheNoticeBeforeTheSaveDialog)
{
    using Dialog = ScanActionSaveServices::JobDialog;
    for (const Dialog kind : {Dialog::PushScanSave, Dialog::OneClickSave}) {
        SCOPED_TRACE(kind == Dialog::PushScanSave ? "pushScanSave" : "oneClickSave");
        // Each handler adds its word when it runs, so the list holds the real order of the
        // dialogs. It is made anew in each round; otherwise the second would see four entries.
        QStringList shown;
        dialogs->expectDialog(QStringLiteral("MFPAutoSaveCaution"), [&shown](QDialog& dialog) {
            auto& caution = static_cast<MFPAutoSaveCaution&>(dialog);
            EXPECT_EQ(caution.messageText()->text(), LocalizedString(QStringLiteral("IDS_TESRX_MSG_127")));
            // isHidden reports whether the box itself was hidden. isVisible would also be false
            // just because its parent has not been shown, and so would prove nothing.
            EXPECT_TRUE(caution.openNextTimeBox()->isHidden());
            shown << QStringLiteral("notice");
            caution.ok();
            return dialog.result();
        });
        // The two requests lead to different save dialogs, while the notice before them is the
        // same.
        const QString dialogName = kind == Dialog::PushScanSave ? QStringLiteral("mfpSavePCDlog")
                                                                : QStringLiteral("MFPSaveFilesDlog");
        dialogs->expectDialog(dialogName, [&shown](QDialog& dialog) {
            shown << QStringLiteral("save");
            // The save dialog is refused because only the order is of interest; the answer of
            // runJobDialog is not looked at.
            dialog.reject();
            return dialog.result();
        });
        auto asked = request(kind);
        // This field asks for the notice; the other cases leave it as the request's default and
        // script no notice.
        asked.cautionFirst = true;
        services.runJobDialog(asked);
        EXPECT_EQ(shown, QStringList({QStringLiteral("notice"), QStringLiteral("save")}));
    }
}

TEST_F(JobDialogs, CancelAnswersNothing)
{
    // The dialog is cancelled without touching a control, so it still holds the name it was opened
    // with.
    dialogs->expectDialog(QStringLiteral("MFPSaveFilesDlog"), [](QDialog& shown) {
        static_cast<MFPSaveFilesDlog&>(shown).cancel();
        return shown.result();
    });
    const auto answer = services.runJobDialog(request(ScanActionSaveServices::JobDialog::OneClickSave));
    EXPECT_FALSE(answer.ok);
    // The request carried the name "IMG"; a cancelled dialog must not hand it back as if it had
    // been chosen.
    EXPECT_TRUE(answer.name.isEmpty());
}

// The request asks for a size change, but the PDF chosen in the dialog overrides it, and both size
// fields come back as -1.
TEST_F(JobDialogs, MailOfAPdfIsNeverReduced)
{
    dialogs->expectDialog(QStringLiteral("mfpMailSendDlogDelegate"), [](QDialog& shown) {
        auto& mail = static_cast<mfpMailSendDlogDelegate&>(shown);
        mail.fileKindPop()->setCurrentIndex(1);
        mail.mAct_FileKindPop();
        mail.nameField()->setText(QStringLiteral("Trip"));
        mail.ok();
        return shown.result();
    });
    auto asked = request(ScanActionSaveServices::JobDialog::Mail);
    asked.noMultiPdf = true;
    // Values other than -1 on purpose: with 1 and 2 going in, the -1 in both answer fields cannot
    // be the request passed through unchanged.
    asked.changeFileSize = 1;
    asked.fileSize = 2;
    const auto answer = services.runJobDialog(asked);
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.kind, SaveFileKind::Pdf);
    EXPECT_EQ(answer.name, QStringLiteral("Trip"));
    EXPECT_EQ(answer.changeFileSize, -1);
    EXPECT_EQ(answer.fileSize, -1);
}

} // namespace
