// The mail dialog, run through the scripted dialog service as the mail task
// and the push-scan settings run it.

#include "TestOutputFolder.h"

#include "mfpMailSendDlogDelegate.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "Startwick.h"
#include "TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Fills the mail dialog, works its controls and checks what the getters give after OK or Cancel.
// The fixture puts scripted alerts and dialogs in place, points the desktop's data folders into
// the temporary home and sets the global launcher before it makes the dialog. A test fills the
// dialog first, then queues the expected run under the form's name, and only then starts it; the
// queued callback does the clicking while the dialog is up.
class MailDialog : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        // With both data folders inside the temporary home, mail programs installed on the machine
        // stay out of the list, whose exact length the tests check.
        setEnv("XDG_DATA_HOME", path(QStringLiteral("user")));
        setEnv("XDG_DATA_DIRS", path(QStringLiteral("system")));
        // The folder has to exist, because canonicalFilePath, used below to check the destination,
        // gives an empty string for a missing one.
        QDir().mkpath(destination());
        gMFPGlobal.coApplLauncher = &launcher;
        dialog = std::make_unique<mfpMailSendDlogDelegate>();
    }
    void TearDown() override
    {
        // The dialog goes first, while the global still points at the launcher. The pointer is
        // cleared next, since the launcher is a member of this fixture and dies with it.
        dialog.reset();
        gMFPGlobal.coApplLauncher = nullptr;
        TempHome::TearDown();
    }
    QString destination() const { return path(QStringLiteral("Mail")); }
    // Writes a desktop entry that counts as a mail program through its mailto MimeType. The name
    // serves as the command too, so it has to be a single word here.
    void mailer(const QString& file, const QByteArray& name)
    {
        writeTestFile(path(QStringLiteral("system/applications/") + file),
                      "[Desktop Entry]\nType=Application\nName=" + name
                          + "\nExec=" + name + " %u\nMimeType=x-scheme-handler/mailto;\n");
    }
    // The two 1s are the size switch and the size item; a JPEG run gives both back from
    // mGetChangeFileSize and mGetFileSize.
    void pushScanFill(bool noMultiPDF, bool noJPEG, SaveFileKind kind, std::int32_t mailAppl = -1)
    {
        dialog->mInitDlogForPushScan(QStringLiteral("Scan"), destination(), noMultiPDF, noJPEG, kind, 1, 1, mailAppl,
                                     false, 0, QStringLiteral("Mail"));
    }
    // The expectation has to be queued before mStartDialog, which runs it. The name is fixed, so
    // this helper fits only the form with the kind pop-up. Clicking the button instead of calling
    // ok() also tests that the two are connected.
    int pressOK()
    {
        dialogs->expectDialog(QStringLiteral("mfpMailSendDlogDelegate"), [](QDialog& shown) {
            shown.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            return shown.result();
        });
        return dialog->mStartDialog();
    }

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    Startwick launcher;
    std::unique_ptr<mfpMailSendDlogDelegate> dialog;
};

// The four layouts of the kind pop-up, and what OK gives for each item: a
// PDF is never reduced, so its size results are -1 whatever the size
// controls showed.
TEST_F(MailDialog, KindLayoutsAndThePdfKindsSizeResults)
{
    const QString jpeg = LocalizedString(QStringLiteral("IDS_DLG6_MSG_2"));
    const QString pdf = LocalizedString(QStringLiteral("IDS_KEEP1_MSG_11"));
    const QString multi = LocalizedString(QStringLiteral("IDS_KEEP1_MSG_12"));
    // Each flag takes one item away and PDF stays in every layout: noMultiPDF alone leaves JPEG
    // and PDF, noJPEG alone leaves PDF and multi-page PDF.
    const struct {
        const char* what;
        bool noMultiPDF;
        bool noJPEG;
        QStringList items;
        std::vector<SaveFileKind> kinds; // per item
    } layouts[] = {
        {"PDF only", true, true, {pdf}, {SaveFileKind::Pdf}},
        {"JPEG and PDF", true, false, {jpeg, pdf}, {SaveFileKind::Jpeg, SaveFileKind::Pdf}},
        {"PDF and multi-page", false, true, {pdf, multi}, {SaveFileKind::Pdf, SaveFileKind::MultiPdf}},
        {"all three", false, false, {jpeg, pdf, multi}, {SaveFileKind::Jpeg, SaveFileKind::Pdf, SaveFileKind::MultiPdf}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        for (std::size_t item = 0; item < layout.kinds.size(); ++item) {
            // Filled again for each item, so that the kind and sizes left by the previous OK do
            // not carry over into this one.
            pushScanFill(layout.noMultiPDF, layout.noJPEG, SaveFileKind::Jpeg);
            QStringList items;
            for (int index = 0; index < dialog->fileKindPop()->count(); ++index)
                items.append(dialog->fileKindPop()->itemText(index));
            EXPECT_EQ(items, layout.items);
            dialog->fileKindPop()->setCurrentIndex(int(item));
            // A choice set by code does not send the activated signal that a user's pick sends, so
            // the pop-up's action is called by hand.
            dialog->mAct_FileKindPop();
            ASSERT_EQ(pressOK(), 1);
            const SaveFileKind kind = layout.kinds[item];
            EXPECT_EQ(dialog->mGetFileKind(), kind);
            EXPECT_EQ(dialog->mGetChangeFileSize(), kind == SaveFileKind::Jpeg ? 1 : -1);
            EXPECT_EQ(dialog->mGetFileSize(), kind == SaveFileKind::Jpeg ? 1 : -1);
        }
    }
}

TEST_F(MailDialog, PushScanKindPreselectionFollowsTheKindArgument)
{
    // Two rows ask for a kind the pop-up does not have. Multi-page PDF falls back to PDF when only
    // JPEG and PDF are offered, and TIFF, which no layout lists, gives JPEG, the first item.
    const struct {
        bool noMultiPDF;
        bool noJPEG;
        SaveFileKind kind;
        SaveFileKind selected;
    } cases[] = {
        {false, false, SaveFileKind::MultiPdf, SaveFileKind::MultiPdf},
        {true, false, SaveFileKind::MultiPdf, SaveFileKind::Pdf},
        {false, true, SaveFileKind::Pdf, SaveFileKind::Pdf},
        {false, false, SaveFileKind::Tiff, SaveFileKind::Jpeg},
    };
    for (const auto& row : cases) {
        pushScanFill(row.noMultiPDF, row.noJPEG, row.kind);
        // Read straight after the fill, without a run: the preselected kind has to reach the
        // getter before OK is pressed.
        EXPECT_EQ(dialog->mGetFileKind(), row.selected) << "kind " << int(row.kind);
    }
}

TEST_F(MailDialog, TheMailProgramListEndsWithTheDesktopsOwnAndTheLaterMatchWins)
{
    // The entries are written after SetUp has made the dialog, so they can appear only if the
    // program list is built at the fill and not in the constructor.
    mailer(QStringLiteral("letters.desktop"), "letters");
    mailer(QStringLiteral("post.desktop"), "post");
    // The program's number comes from its entry file name. It is asked for here rather than
    // written out, so the test does not depend on how the number is formed.
    const std::int32_t post = Startwick::mailKindForEntryFile(QStringLiteral("post.desktop"));
    pushScanFill(false, false, SaveFileKind::Jpeg, post);
    QComboBox& programs = *dialog->mailPop();
    // Two entries and the desktop's own program make 3 items, the last at index 2.
    ASSERT_EQ(programs.count(), 3);
    EXPECT_EQ(programs.itemText(0), QStringLiteral("letters"));
    EXPECT_EQ(programs.itemText(2), LocalizedString(QStringLiteral("IDS_CUSTOM1_MSG_9")));
    EXPECT_EQ(programs.currentIndex(), 1);
    // Shown only to save a picture, and hidden again before the scripted run shows the dialog its
    // own way.
    dialog->show();
    dialog->grab().save(testOutputPath(QStringLiteral("mail-dialog.png")));
    dialog->hide();
    ASSERT_EQ(pressOK(), 1);
    EXPECT_EQ(dialog->mGetMailerKind(), post);

    // The same dialog is filled a second time, and the reference to its pop-up stays good because
    // the refill keeps the widget.
    pushScanFill(false, false, SaveFileKind::Jpeg, 12345);
    EXPECT_EQ(programs.currentIndex(), 2) << "an unknown program selects the desktop's own";
    ASSERT_EQ(pressOK(), 1);
    // -1 is the number for the desktop's own program, so the unknown 12345 is not handed on.
    EXPECT_EQ(dialog->mGetMailerKind(), -1);
}

// Both forms, filled for JPEG files: the size switch, clicked, frees the
// size pop-up and its title, and OK gives what it shows; the quality button
// of the kind form serves every JPEG mail, the other one only a reduced one.
// Each form runs under its own name and only the kind form has a kind
// pop-up and a PDF button.
TEST_F(MailDialog, BothFormsFollowTheSizeSwitchForJpegFiles)
{
    using Form = mfpMailSendDlogDelegate::Form;
    const struct {
        const char* name;
        Form form;
        bool qualityFollowsSwitch;
    } forms[] = {
        {"mfpMailSendDlogDelegate", Form::ChooseKind, false},
        {"mfpMailSendNonJPEGDlogDelegate", Form::OwnKind, true},
    };
    for (const auto& f : forms) {
        for (const std::int32_t stored : {0, 1}) {
            SCOPED_TRACE(std::string(f.name) + (stored ? " reduced" : " as they are"));
            // The form is fixed at construction, and a new dialog for each stored value keeps the
            // click of one pass out of the next.
            mfpMailSendDlogDelegate mail(f.form);
            EXPECT_EQ(mail.objectName(), QLatin1String(f.name));
            EXPECT_EQ(mail.fileKindPop() != nullptr, f.form == Form::ChooseKind);
            EXPECT_EQ(mail.findChild<QPushButton*>(QStringLiteral("mPDFSettingButton")) != nullptr,
                      f.form == Form::ChooseKind);
            // The two fills take their numbers in opposite order: the push-scan one has the switch
            // before the size (stored, 1), the one for own files the size before the switch (1,
            // stored).
            if (f.form == Form::ChooseKind)
                mail.mInitDlogForPushScan(QStringLiteral("Scan"), destination(), false, false, SaveFileKind::Jpeg,
                                          stored, 1, -1, false, 0, QStringLiteral("Mail"));
            else
                mail.mInitDlogForOwnFiles(QStringLiteral("Scan"), destination(), 1, stored);
            // The first value is the state as filled, the second the state after one click. With
            // stored 1 that is true, then false; with stored 0, false, then true.
            for (const bool reduce : {stored == 1, stored != 1}) {
                EXPECT_TRUE(mail.sizeCheckBox()->isEnabled());
                EXPECT_EQ(mail.sizeCheckBox()->isChecked(), reduce);
                EXPECT_EQ(mail.sizePop()->isEnabled(), reduce);
                EXPECT_TRUE(mail.jpegSettingButton()->isVisibleTo(&mail));
                EXPECT_EQ(mail.jpegSettingButton()->isEnabled(), reduce || !f.qualityFollowsSwitch);
                // Holds in the first pass only, so the switch is clicked once and the second pass
                // sees the result.
                if (reduce == (stored == 1))
                    mail.sizeCheckBox()->click();
            }
            dialogs->expectDialog(QLatin1String(f.name), [](QDialog& shown) {
                shown.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
                return shown.result();
            });
            ASSERT_EQ(mail.mStartDialog(), 1);
            // The one click has turned the switch over, so stored 1 ends as 0 and stored 0 as 1.
            EXPECT_EQ(mail.mGetChangeFileSize(), stored == 1 ? 0 : 1);
            // The size item is given back even when the switch is off, so a caller has to look at
            // mGetChangeFileSize first.
            EXPECT_EQ(mail.mGetFileSize(), 1);
            // Without a kind pop-up there is nothing to choose, and the form reports KeepSource.
            EXPECT_EQ(mail.mGetFileKind(), f.form == Form::ChooseKind ? SaveFileKind::Jpeg : SaveFileKind::KeepSource);
        }
    }
}

// The dialog for files that go in their own kind: with PDFs among them
// nothing is reduced (the size switch off and disabled, the quality sheet
// out of sight, OK gives 0); JPEG files keep the stored choice.
TEST_F(MailDialog, FilesInTheirOwnKindAreReducedOnlyWithoutPdfs)
{
    mailer(QStringLiteral("post.desktop"), "post");
    mfpMailSendDlogDelegate own(mfpMailSendDlogDelegate::Form::OwnKind);
    // A switch value of -1 tells the dialog that PDFs are among the files. It is an input only: OK
    // turns it into 0, unlike the push-scan form, which gives -1 for its PDF kinds.
    const struct {
        const char* what;
        std::int32_t sizeSwitch;
        bool usable;
        bool qualityShown;
        std::int32_t changeAfterOK;
    } cases[] = {
        {"pdfsAmongTheFiles", -1, false, false, 0},
        {"jpegsReduced", 1, true, true, 1},
        {"jpegsAsTheyAre", 0, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first value is the JPEG quality, which has to come back as 2 after OK, also in the
        // case where its button is hidden.
        own.mSetDetailSettingParam(2, 0, 0, false);
        own.mInitDlogForOwnFiles(QStringLiteral("Card_0003.jpg"), destination(), 2, c.sizeSwitch);
        // The name field gets the file name without its extension and trailing number:
        // Card_0003.jpg becomes Card.
        EXPECT_EQ(own.nameField()->text(), QStringLiteral("Card"));
        EXPECT_EQ(own.sizeCheckBox()->isEnabled(), c.usable);
        EXPECT_EQ(own.sizeCheckBox()->isChecked(), c.sizeSwitch == 1);
        EXPECT_EQ(own.sizePop()->isEnabled(), c.sizeSwitch == 1);
        EXPECT_EQ(own.jpegSettingButton()->isVisibleTo(&own), c.qualityShown);
        EXPECT_EQ(own.mailPop()->count(), 2) << "the program and the desktop's own";
        if (c.sizeSwitch == -1) {
            own.show();
            own.grab().save(testOutputPath(QStringLiteral("mail-own-kind-dialog.png")));
            own.hide();
        }
        dialogs->expectDialog(QStringLiteral("mfpMailSendNonJPEGDlogDelegate"), [](QDialog& shown) {
            shown.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            return shown.result();
        });
        ASSERT_EQ(own.mStartDialog(), 1);
        EXPECT_EQ(own.mGetChangeFileSize(), c.changeAfterOK);
        EXPECT_EQ(own.mGetFileSize(), 2);
        EXPECT_EQ(own.mGetFileName(), QStringLiteral("Card"));
        // The dialog gives the folder with links resolved, so the expected path is resolved the
        // same way; a temporary folder reached through a link would differ otherwise.
        EXPECT_EQ(own.mGetDestPath(), QFileInfo(destination()).canonicalFilePath());
        EXPECT_EQ(own.mGetJPEGQuality(), 2);
    }

    // A name the file system cannot take keeps the dialog open.
    own.mInitDlogForOwnFiles(QStringLiteral("Card"), destination(), 0, 0);
    // Queued before the run, because the alert comes up inside it, when ok() meets the leading
    // dot.
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"));
    dialogs->expectDialog(QStringLiteral("mfpMailSendNonJPEGDlogDelegate"), [](QDialog& shown) {
        auto& mail = static_cast<mfpMailSendDlogDelegate&>(shown);
        mail.nameField()->setText(QStringLiteral(".hidden"));
        mail.ok();
        EXPECT_EQ(mail.mGetFileName(), QStringLiteral("Card")) << "the refused name is not taken";
        // The refused OK has left the dialog up, so the run needs Cancel to end, and mStartDialog
        // gives 0.
        mail.cancel();
        return shown.result();
    });
    EXPECT_EQ(own.mStartDialog(), 0);
}

} // namespace
