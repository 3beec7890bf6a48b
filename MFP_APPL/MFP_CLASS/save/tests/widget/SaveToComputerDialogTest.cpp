// The save dialog for pictures saved to the computer, run through the
// scripted dialog service as the save action runs it.

#include "SaveDestinationFixture.h"
#include "TestOutputFolder.h"

#include "mfpSavePCDlog.h"
#include "mfpSaveFileParam.h"

#include "PdfTestFiles.h"
#include "Rosterkeep.h"
#include "RosterkeepParentView.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The least a `Rosterkeep` needs as its parent view: no storage cache, and tool tip removal does
// nothing. It lets a test build a real picture list without a window.
class NoView final : public RosterkeepParentView {
public:
    CIntakery* mGetStorageCache() override { return nullptr; }
    void removeToolTip(qint64) override { }
};

class SaveToComputerDialog : public SaveDestinationFixture {
protected:
    void SetUp() override
    {
        SaveDestinationFixture::SetUp();
        dialog = std::make_unique<mfpSavePCDlog>();
    }
    void TearDown() override
    {
        dialog.reset();
        SaveDestinationFixture::TearDown();
    }

    // `pictures` stays null except in the test of the size limit, which needs a real list. The
    // detail settings are passed anew before each initialisation, so a test may call this
    // repeatedly on one dialog.
    void init(const std::vector<SaveFileKind>& kinds, SaveFileKind preselected, Rosterkeep* pictures = nullptr)
    {
        dialog->mSetDetailSettingParam(1, 0, 0, false);
        dialog->mInitDlog(QStringLiteral("Scan"), destination(), kinds, preselected, false, false, true, 0, pictures,
                          MediaMode::Document, QStringLiteral("Save scanned pictures"));
    }

    // Runs the dialog with the name typed and OK pressed. The dialog's answer.
    int runWithName(const QString& name)
    {
        // The name is typed inside the handler, after `init`, so it replaces the proposed "Scan".
        // The cast is valid because the handler is registered for this dialog's class name. A
        // refused OK comes back as 0 and an accepted one as 1.
        dialogs->expectDialog(QStringLiteral("mfpSavePCDlog"), [name](QDialog& shown) {
            static_cast<mfpSavePCDlog&>(shown).sigName()->setText(name);
            return pressOk(shown);
        });
        return dialog->mStartDialog();
    }

    std::unique_ptr<mfpSavePCDlog> dialog;
};

TEST_F(SaveToComputerDialog, OffersTheCallersKindsAndTheDetailButtonOfTheChosenOne)
{
    init({SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::Pdf, SaveFileKind::MultiPdf, SaveFileKind::Pict}, SaveFileKind::Tiff);
    QComboBox& kinds = *dialog->fileKindPop();
    ASSERT_EQ(kinds.count(), 5);
    EXPECT_EQ(kinds.currentIndex(), 1);
    EXPECT_EQ(dialog->mGetKind(), SaveFileKind::Tiff);
    // `isVisible()` is false for a button whose window is not shown, so the dialog has to be up
    // before the buttons are checked.
    dialog->show();
    EXPECT_TRUE(dialog->jpegSettingButton()->isVisible()) << "TIFF shows the JPEG button, disabled";
    EXPECT_FALSE(dialog->jpegSettingButton()->isEnabled());
    EXPECT_FALSE(dialog->pdfSettingButton()->isVisible());

    kinds.setCurrentIndex(3);
    dialog->mAct_ChangeFileKindPop();
    EXPECT_EQ(dialog->mGetKind(), SaveFileKind::MultiPdf);
    EXPECT_TRUE(dialog->pdfSettingButton()->isVisible() && dialog->pdfSettingButton()->isEnabled());
    EXPECT_FALSE(dialog->jpegSettingButton()->isVisible());
    dialog->grab().save(testOutputPath(QStringLiteral("save-dialog.png")));

    // PICT forbidden for this run: the choice goes back.
    dialog->mSetPictLimit(true);
    // The refused choice falls back to the last accepted kind, item 3, and not to the preselected
    // TIFF, item 1. Both the box and `mGetKind` must agree on it.
    alerts->expect(QStringLiteral("IDS_ERROR13_MSG_2"));
    kinds.setCurrentIndex(4);
    dialog->mAct_ChangeFileKindPop();
    EXPECT_EQ(kinds.currentIndex(), 3);
    EXPECT_EQ(dialog->mGetKind(), SaveFileKind::MultiPdf);
    dialog->hide();
}

// Each row is one name with the alert it must raise, or null if it is accepted. The pair of 64 and
// 65 characters pins the length limit from both sides, and the two full stop rows show that it is
// the leading position that is refused, not the character.
TEST_F(SaveToComputerDialog, OkRefusesNamesTheFileSystemOrTheListCannotTake)
{
    const struct {
        const char* what;
        QString name;
        const char* alert; // nullptr: accepted
    } cases[] = {
        {"64 characters", QString(64, QLatin1Char('n')), nullptr},
        {"65 characters", QString(65, QLatin1Char('n')), "IDS_ERROR9_MSG_8"},
        {"empty", QString(), "IDS_ERROR9_MSG_9"},
        {"leading full stop", QStringLiteral(".scan"), "IDS_ERROR4_MSG_11"},
        {"full stop inside", QStringLiteral("scan.v2"), nullptr},
        {"slash", QStringLiteral("a/b"), "IDS_ERROR4_MSG_11"},
        {"colon", QStringLiteral("a:b"), "IDS_ERROR4_MSG_11"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // One dialog serves every row, so it is set up anew each time and no name carries over
        // from the row before.
        init({SaveFileKind::Jpeg}, SaveFileKind::Jpeg);
        if (row.alert)
            alerts->expect(QString::fromLatin1(row.alert));
        EXPECT_EQ(runWithName(row.name), row.alert ? 0 : 1);
        if (!row.alert)
            EXPECT_EQ(dialog->mGetSigName(), row.name);
    }
}

TEST_F(SaveToComputerDialog, APdfKindTooLargeForThePicturesKeepsTheDialogOpen)
{
    // Declared before `pictures` so that it is destroyed after it: the list is given a pointer to
    // this view.
    NoView view;
    std::vector<PicData> records(1);
    // One pixel wider than the 10500 the PDF limit allows. A height of 1 keeps the picture small,
    // so width alone causes the refusal.
    QImage wide(10'501, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    records[0].path = writeQtPng(path(QStringLiteral("p/wide.png")), wide);
    records[0].checked = true;
    std::int32_t error = 0;
    Rosterkeep pictures(0, &error, &view);
    ASSERT_EQ(pictures.changePicDataH(std::move(records)), kNoErr);

    init({SaveFileKind::Jpeg, SaveFileKind::Pdf}, SaveFileKind::Pdf, &pictures);
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_105"));
    EXPECT_EQ(runWithName(QStringLiteral("Wide")), 0);
    // The same list and name with JPEG preselected: the limit depends on the chosen kind, although
    // PDF is still offered.
    init({SaveFileKind::Jpeg, SaveFileKind::Pdf}, SaveFileKind::Jpeg, &pictures);
    EXPECT_EQ(runWithName(QStringLiteral("Wide")), 1) << "JPEG has no such limit";
}

} // namespace
