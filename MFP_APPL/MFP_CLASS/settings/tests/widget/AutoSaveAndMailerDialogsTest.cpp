// The automatic-save dialog and its push-scan variant (what OK and Cancel
// write back, the setting buttons), and the one-click mail-program window
// (adding, the delete item, what OK and Cancel hand back). Pictures:
// build/test-output/autosave.png, autosave-pushscan.png, mailers.png.

#include "MFPAutoSaveSettingDlog.h"
#include "MailerSelectDlogDelegate.h"
#include "OneClickWindow.h"

#include "LocalizedString.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShownKeyWatch.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// mkpath is called first because saving an image does not create missing folders. It also succeeds
// when the folder is already there, so repeated calls are harmless.
QString autoSaveOutput(const QString& name)
{
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

// Looks at the children, at any depth, that would show if `top` were shown. isVisibleTo ignores
// whether `top` itself is on the screen, but it leaves out boxes hidden on purpose, whose texts do
// not matter here. A failure prints the keys found.
void expectNoRawKeys(const QWidget& top)
{
    for (const QWidget* widget : top.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&top))
            EXPECT_TRUE(ShownKeyWatch::keysShownBy(*widget).isEmpty())
                << ShownKeyWatch::keysShownBy(*widget).join(QLatin1Char(' ')).toStdString();
    }
}

// Ticks every box of the PDF sheet (searchable first) and answers OK.
int tickEveryPdfOption(QDialog& sheet)
{
    for (QCheckBox* box : sheet.findChildren<QCheckBox*>()) {
        if (!box->isChecked()) {
            // click() does nothing on a disabled box, so a box that depends on another option is
            // enabled first. click() is used instead of setChecked because it also emits clicked,
            // which the sheet's handlers may listen for.
            box->setEnabled(true);
            box->click();
        }
    }
    // The cast is unchecked, so this function may be registered only for dialogs expected under
    // the name mfpPDFSettingDlogDelegate.
    static_cast<mfpPDFSettingDlogDelegate&>(sheet).ok();
    return 1;
}

// Holds one ScanActionInfo that the dialogs are opened on, plus the scripts that answer nested
// dialogs and alerts. The tests change the record before initDialog and compare it after
// mStartDlog.
class AutoSaveDialogs : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dialogs = &ScriptedDialogs::install();
        alerts = &ScriptedAlerts::install();
        // Value-initialised: every plain field starts at zero.
        record = std::make_unique<ScanActionInfo>();
        // The starting values are chosen so that a mix-up shows. The automatic-save JPEG quality
        // is 1 and the device's is 2, and the device's PDF fields hold 9 and 6 while their
        // automatic-save partners stay 0.
        record->curAutoSaveID_Pict = 0;
        record->curAutoSaveID_Text = 2;
        record->jpegQuality = 1;
        record->jpegQuality_device = 2;
        record->pdfRegCode_device = 9;
        record->pdfCorrection_device = 6;
    }
    void TearDown() override
    {
        // The sheets are shared widgets: they go before the application does.
        mfpPDFSettingDlogDelegate::setSharedForTest(nullptr);
        mfpJPEGSettingDlogDelegate::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // Copies the whole structure as raw bytes, so comparing two results catches a change in any
    // field, named by the test or not. The copy is independent of the record and stays as it was
    // when the record changes later.
    QByteArray recordBytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(record.get()), sizeof(ScanActionInfo));
    }

    ScriptedDialogs* dialogs = nullptr;
    ScriptedAlerts* alerts = nullptr;
    std::unique_ptr<ScanActionInfo> record;
};

// Kind 0 is JPEG, 1 is TIFF and 2 is PDF, in the picture row and the text row alike. High speed
// switches off the options of JPEG but not those of PDF, and TIFF has none in either mode.
TEST_F(AutoSaveDialogs, ARowsSettingButtonFollowsItsKindAndTheHighSpeedMode)
{
    struct Row {
        const char* name;
        bool highSpeed;
        int item;
        bool enabled;
    };
    const Row rows[] = {
        {"jpeg", false, 0, true},
        {"jpeg under high speed", true, 0, false},
        {"tiff has no options", false, 1, false},
        {"pdf under high speed", true, 2, true},
    };
    // One dialog serves all the rows, so initDialog also has to replace the high-speed state left
    // by the row before. The PDF row after the TIFF row switches it on again.
    MFPAutoSaveSettingDlog dialog;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.initDialog(record.get(), row.highSpeed);
        for (const bool picture : {true, false}) {
            // The first argument picks the row: true for pictures, false for text. The button read
            // afterwards must belong to the same row.
            dialog.mAct_Popup(picture, row.item);
            const QPushButton* button = picture ? dialog.widgets().pictureSettingButton : dialog.widgets().textSettingButton;
            EXPECT_EQ(button->isEnabled(), row.enabled);
        }
    }
}

// The same edits are made twice, first ended by Cancel and then by OK, so the difference in the
// record comes from the way the dialog was closed.
TEST_F(AutoSaveDialogs, CancelLeavesTheRecordAndOkWritesOnlyTheAutomaticFields)
{
    const QByteArray before = recordBytes();
    MFPAutoSaveSettingDlog dialog;
    // Picks TIFF for pictures and PDF for text, then opens the options of the text row, which
    // brings up the PDF sheet. The returned 0 is not used; the scripts around it give the answer.
    const auto edit = [&dialog](QDialog&) {
        dialog.mAct_Popup(true, 1);
        dialog.mAct_Popup(false, 2);
        dialog.mAct_SettingButton(false);
        return 0;
    };
    dialogs->expectDialog(QStringLiteral("MFPAutoSaveSettingDlog"), [&](QDialog& d) {
        edit(d);
        dialog.cancel();
        return 0;
    });
    // The PDF sheet opens while the outer dialog's script is still running, so its answer has to
    // be registered before mStartDlog is called.
    dialogs->expectDialog(QStringLiteral("mfpPDFSettingDlogDelegate"), tickEveryPdfOption);
    dialog.initDialog(record.get(), false);
    EXPECT_EQ(dialog.mStartDlog(), 0);
    // The PDF sheet itself was answered with OK, yet no byte of the record changed. Its options
    // are held by the dialog until the dialog's own OK.
    EXPECT_EQ(recordBytes(), before);

    dialogs->expectDialog(QStringLiteral("MFPAutoSaveSettingDlog"), [&](QDialog& d) {
        edit(d);
        dialog.ok();
        return 1;
    });
    dialogs->expectDialog(QStringLiteral("mfpPDFSettingDlogDelegate"), tickEveryPdfOption);
    // Loads the record again, so the second run starts from stored values and not from the edits
    // that were cancelled.
    dialog.initDialog(record.get(), false);
    EXPECT_EQ(dialog.mStartDlog(), 1);
    EXPECT_EQ(record->curAutoSaveID_Pict, 1);
    EXPECT_EQ(record->curAutoSaveID_Text, 2);
    EXPECT_EQ(record->pdfSearchable, 1);
    // Tests one bit of the mask: a value of 6 would pass, since 6 & 2 is 2, and a value of 4 would
    // not.
    EXPECT_TRUE(record->pdfCorrection & 2) << "tilt correction";
    EXPECT_EQ(record->jpegQuality_device, 2) << "the device's options belong to the push-scan variant";
    // 9 and 6 are the values from SetUp. Ticking the whole sheet changed the automatic-save fields
    // beside them and must leave these alone.
    EXPECT_EQ(record->pdfRegCode_device, 9);
    EXPECT_EQ(record->pdfCorrection_device, 6);

    dialog.initDialog(record.get(), false);
    dialog.show();
    expectNoRawKeys(dialog);
    dialog.grab().save(autoSaveOutput(QStringLiteral("autosave.png")));
    dialog.hide();
}

// The rows offer kinds 0 to 2, so 7 lies above the range and -3 below it. The picture row falls
// back to 0 and the text row to 2, and no alert is expected.
TEST_F(AutoSaveDialogs, StoredKindsNoRowOffersReadAsTheFactoryKinds)
{
    record->curAutoSaveID_Pict = 7;
    record->curAutoSaveID_Text = -3;
    MFPAutoSaveSettingDlog dialog;
    dialog.initDialog(record.get(), false);
    EXPECT_EQ(dialog.widgets().picturePop->currentIndex(), 0);
    EXPECT_EQ(dialog.widgets().textPop->currentIndex(), 2);
    // OK is pressed without touching a row. The record then takes the kinds that were shown, so 7
    // becomes 0 and -3 becomes 2.
    dialogs->expectDialog(QStringLiteral("MFPAutoSaveSettingDlog"), [&](QDialog&) {
        dialog.ok();
        return 1;
    });
    ASSERT_EQ(dialog.mStartDlog(), 1);
    EXPECT_EQ(record->curAutoSaveID_Pict, 0);
    EXPECT_EQ(record->curAutoSaveID_Text, 2);
}

// Goes through the variant's two modes. With dlgMode true it shows the automatic-save rows, and
// with false the device's options, which have fields of their own in the record.
TEST_F(AutoSaveDialogs, ThePushScanVariantKeepsDisabledRowsDisabledAndStoresTheDevicesOptions)
{
    MFPAutoSaveSettingDlog_forPushScan dialog;
    EXPECT_TRUE(dialog.dlgMode());
    EXPECT_EQ(dialog.windowTitle(), LocalizedString(QStringLiteral("IDS_KEEP4_MSG_1")));
    // Switched off before initDialog, so neither loading the record nor choosing a kind afterwards
    // may enable the rows. Kinds 0 and 2 matter most in the loop, because their buttons would
    // normally come on.
    dialog.setEnableAutoSetting(false);
    dialog.initDialog(record.get(), false);
    for (const int item : {0, 1, 2}) {
        dialog.mAct_Popup(true, item);
        EXPECT_FALSE(dialog.widgets().picturePop->isEnabled()) << item;
        EXPECT_FALSE(dialog.widgets().pictureSettingButton->isEnabled()) << item;
        EXPECT_FALSE(dialog.widgets().textSettingButton->isEnabled()) << item;
    }
    // With the rows allowed again, the button follows the kind as in the plain dialog: off for
    // TIFF, on for JPEG.
    dialog.setEnableAutoSetting(true);
    dialog.mAct_Popup(true, 1);
    EXPECT_FALSE(dialog.widgets().pictureSettingButton->isEnabled());
    dialog.mAct_Popup(true, 0);
    EXPECT_TRUE(dialog.widgets().pictureSettingButton->isEnabled());

    dialog.setDlgMode(false);
    EXPECT_EQ(dialog.windowTitle(), LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_21")));
    // isHidden reads the view's own flag. The dialog has not been shown yet, so isVisible would be
    // false for both views and could not tell them apart.
    EXPECT_TRUE(dialog.widgets().autoSaveView->isHidden());
    EXPECT_FALSE(dialog.deviceWidgets().firmSaveView->isHidden());
    dialog.initDialog(record.get(), true);
    EXPECT_FALSE(dialog.deviceWidgets().jpegSettingButton->isEnabled()) << "the device's JPEG under high speed";
    dialog.initDialog(record.get(), false);
    EXPECT_TRUE(dialog.deviceWidgets().jpegSettingButton->isEnabled());

    dialogs->expectDialog(QStringLiteral("MFPAutoSaveSettingDlog_forPushScan"), [&](QDialog&) {
        dialog.mAct_PDFSettingButton();
        dialog.ok();
        return 1;
    });
    dialogs->expectDialog(QStringLiteral("mfpPDFSettingDlogDelegate"), tickEveryPdfOption);
    // Searchable starts at 0, so a 1 afterwards can come only from the ticked sheet. Quality
    // starts at 1, so a dialog that overwrote it with zero would be noticed.
    record->pdfSearchable_device = 0;
    record->pdfQuality_device = 1;
    dialog.initDialog(record.get(), false);
    ASSERT_EQ(dialog.mStartDlog(), 1);
    EXPECT_EQ(record->pdfSearchable_device, 1);
    EXPECT_EQ(record->pdfQuality_device, 1) << "the device's compression is not offered";
    EXPECT_EQ(record->pdfSearchable, 0) << "the automatic-save options stay";

    dialog.show();
    expectNoRawKeys(dialog);
    dialog.grab().save(autoSaveOutput(QStringLiteral("autosave-pushscan.png")));
    dialog.hide();
}

// Opens the mail-program window on lists given by the test and notes what its callback hands back.
// A desktop entry for one startable program is written beforehand.
class MailerWindow : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dialogs = &ScriptedDialogs::install();
        alerts = &ScriptedAlerts::install();
        program = path(QStringLiteral("apps/letters.desktop"));
        // The entry's Name, Letters, differs from its file name, letters, by the capital. The
        // tests can so tell which of the two the table shows.
        writeTestFile(program, "[Desktop Entry]\nType=Application\nName=Letters\nExec=letters %u\n");
        window = std::make_unique<MailerSelectDlogDelegate>();
    }
    void TearDown() override
    {
        // The window goes before the temporary home and before the fixture's members, because its
        // callback may still hold a pointer to the fixture.
        window.reset();
        TempHome::TearDown();
    }
    // Building the menu is more than a lookup: menuForEvent also settles which row is selected for
    // that position. The delete item is the first action, and it acts on the selected row.
    QAction* deleteItemAt(const QPoint& position) const
    {
        return window->table()->menuForEvent(position)->actions().constFirst();
    }
    // Gives a point just inside a row, in viewport coordinates: a row whose top is at 30 gives (5,
    // 32). The row must exist, since rowViewportPosition returns -1 for one that does not.
    QPoint rowPoint(int row) const
    {
        return QPoint(5, window->table()->rowViewportPosition(row) + 2);
    }

    ScriptedDialogs* dialogs = nullptr;
    ScriptedAlerts* alerts = nullptr;
    QString program;
    std::unique_ptr<MailerSelectDlogDelegate> window;
    // An empty optional means that the window was cancelled, which is different from an answer
    // with an empty list.
    std::optional<QList<OneClickStoredSettings::Mailer>> handed;
    // -9 is neither a row nor the usual -1 for none, so a callback that never ran cannot pass for
    // an answer.
    int handedRow = -9;
    int answers = 0;
    // The callback captures the fixture itself, so it must not be called after the fixture is
    // gone. Counting the answers shows a second call that the stored values alone would hide.
    MailerSelectDlogDelegate::Done recorder()
    {
        return [this](const std::optional<QList<OneClickStoredSettings::Mailer>>& list, int row) {
            handed = list;
            handedRow = row;
            ++answers;
        };
    }
};

TEST_F(MailerWindow, AProgramAddedToAnEmptyListGoesBeforeTheDesktopsProgramAndOkHandsBothBack)
{
    // This window is not passed to open(), yet it is blocked and released again. It therefore has
    // to exist before open() is called.
    OneClickWindow oneClick;
    window->open({}, recorder());
    EXPECT_FALSE(oneClick.acceptsLeftMouseEvent()) << "the one-click window waits for this one";
    // The given list is empty. The one row is the desktop's own program, which the window adds by
    // itself.
    ASSERT_EQ(window->table()->rowCount(), 1);

    // The chooser is opened inside Act_AddListButton, so its answer must be waiting before the
    // call.
    dialogs->expectOpenChooser({program});
    window->Act_AddListButton();
    ASSERT_EQ(window->table()->rowCount(), 2);
    EXPECT_EQ(window->table()->item(0, 0)->text(), QStringLiteral("Letters"));
    EXPECT_EQ(window->table()->item(1, 0)->text(), LocalizedString(QStringLiteral("IDS_CUSTOM1_MSG_9")));
    EXPECT_FALSE(window->okButton()->isEnabled()) << "nothing chosen yet";

    window->grab().save(autoSaveOutput(QStringLiteral("mailers.png")));
    expectNoRawKeys(*window);

    // Adding a program does not choose it. OK stays disabled until a row is selected.
    window->table()->selectRow(0);
    EXPECT_TRUE(window->okButton()->isEnabled());
    window->ok();
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(handed);
    // The list handed back includes the desktop's program as its last entry, so handedRow indexes
    // the list in the same way as the table.
    ASSERT_EQ(handed->size(), 2);
    // The flag true marks a program that the user added. It is what later allows the entry to be
    // deleted.
    EXPECT_EQ(handed->at(0), (OneClickStoredSettings::Mailer {program, true}));
    EXPECT_EQ(handedRow, 0);
    EXPECT_TRUE(oneClick.acceptsLeftMouseEvent());
    EXPECT_FALSE(window->isVisible());
}

// The list holds one found program and one added by the user, and the window puts the desktop's
// program after them. Of the three rows only row 1 may offer deletion.
TEST_F(MailerWindow, OnlyProgramsTheUserAddedCanBeDeletedAndCancelHandsNothingBack)
{
    const QString found = path(QStringLiteral("apps/found.desktop"));
    writeTestFile(found, "[Desktop Entry]\nType=Application\nName=Found\nExec=found %u\n");
    window->open({{found, false}, {program, true}}, recorder());
    ASSERT_EQ(window->table()->rowCount(), 3);
    struct Row {
        const char* name;
        int row;
        bool enabled;
    };
    const Row rows[] = {
        {"found through the records", 0, false},
        {"added by the user", 1, true},
        {"the desktop's program", 2, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(deleteItemAt(rowPoint(row.row))->isEnabled(), row.enabled) << row.name;
    // The point lies on the last pixel line of the viewport, below the three rows.
    EXPECT_FALSE(deleteItemAt(QPoint(5, window->table()->viewport()->height() - 1))->isEnabled())
        << "a click below the last row selects nothing";
    // The check passes when there is no current row or when nothing is selected. Qt keeps these
    // two apart, and a current row may remain after the selection is cleared.
    EXPECT_EQ(window->table()->currentRow() >= 0 && window->table()->selectionModel()->hasSelection(), false);

    // Asking for the menu at row 1 also selects that row, so this must come directly before the
    // action is run.
    QAction* remove = deleteItemAt(rowPoint(1));
    window->table()->menuButtonAction(remove);
    EXPECT_EQ(window->table()->rowCount(), 2);
    window->table()->selectRow(0);
    // Called directly and not through the menu, where the item would be disabled. The method has
    // to refuse by itself, so the count stays at 2.
    window->removeSelectedItem();
    EXPECT_EQ(window->table()->rowCount(), 2) << "a program of the records stays";

    // A file that cannot be started is refused with a notice.
    const QString text = path(QStringLiteral("notes.txt"));
    writeTestFile(text, "text");
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_8"));
    dialogs->expectOpenChooser({text});
    window->Act_AddListButton();
    EXPECT_EQ(window->table()->rowCount(), 2);

    window->cancel();
    // `handed` was empty from the start, so its being empty proves nothing alone. The count of 1
    // shows that Cancel did call back, and once only.
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(handed);
}

} // namespace
