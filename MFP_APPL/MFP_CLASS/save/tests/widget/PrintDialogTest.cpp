// The print dialog in its two modes: the Save button and the question on
// closing, Print enabled by the checked pictures, printing only the checked
// ones, the setting buttons' shared width, and closing that ends no modal
// loop but its own.

#include "MFPPrintDialog.h"
#include "MFPPrintImage.h"
#include "MFPPrintImageListView.h"
#include "MFPPrintManager.h"
#include "OneClickJobAccess.h"
#include "PdfPrinterFactory.h"
#include "PdfTestFiles.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "TestOutputFolder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A one-click print job that records what the dialog asks of it.
class RecordingPrintJob final : public OneClickJobAccess {
public:
    std::int32_t scannedFileCount() const override { return 0; }
    QUrl scannedFileURL(std::int32_t) const override { return {}; }
    bool fitsFileKind(SaveFileKind, std::uint8_t*, const QList<int>*) override { return true; }
    void saveFilesFromPrintDialog() override { ++saves; }
    void endJobFromPrintDialog() override { ++ends; }
    int saves = 0;
    int ends = 0;
};

class PrintDialog : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        pdf = path(QStringLiteral("printed.pdf"));
        manager = std::make_unique<MFPPrintManager>(std::make_unique<PdfPrinterFactory>(pdf));
        const QColor colours[] = {Qt::red, QColor(40, 120, 200), QColor(60, 170, 80)};
        for (int index = 0; index < 3; ++index)
            files.append(writeQtJpeg(path(QStringLiteral("picture%1.jpg").arg(index + 1)),
                                     markedPicture(index == 1 ? 200 : 300, index == 1 ? 300 : 200, colours[index], 72)));
        parent.resize(700, 500);
        parent.show();
    }

    void TearDown() override
    {
        OneClickJobAccess::setRunning(nullptr);
        manager.reset();
        TempHome::TearDown();
    }

    MFPPrintDialog& dialog() { return manager->dialog(); }
    void clickCard(int index)
    {
        MFPPrintImageListView& list = dialog().listView();
        const QPoint centre = list.cellRect(index).center().toPoint();
        QTest::mouseClick(&list, Qt::LeftButton, {}, centre);
    }
    void closeButton() { dialog().button(MFPPrintDialog::End)->click(); }

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    QString pdf;
    QStringList files;
    QWidget parent;
    std::unique_ptr<MFPPrintManager> manager;
};

TEST_F(PrintDialog, PhotoModeHasNoSaveButtonAndClosesWithoutAsking)
{
    manager->setLightPath(1);
    manager->openPanelWithFiles(files, true, &parent);
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_FALSE(dialog().saveButtonInPanel());
    EXPECT_EQ(manager->photoFlag(), 1);
    EXPECT_EQ(dialog().listView().selectedFiles(), files);
    QCoreApplication::processEvents();   // the scroll bars follow the strip's size on a posted event
    dialog().grab().save(testOutputPath(QStringLiteral("print-dialog.png")));

    closeButton();   // no alert is scripted: asking would fail the test
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(manager->photoFlag(), 0);
    EXPECT_EQ(manager->lightPath(), 0);
}

TEST_F(PrintDialog, DocumentModeAsksBeforeClosingOnUnsavedPicturesAndEndsTheJob)
{
    RecordingPrintJob job;
    OneClickJobAccess::setRunning(&job);
    manager->openPanelWithFiles(files, false, &parent);
    EXPECT_TRUE(dialog().saveButtonInPanel());

    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 1);   // Cancel
    closeButton();
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(job.ends, 0);

    dialog().button(MFPPrintDialog::Save)->click();
    EXPECT_EQ(job.saves, 1);
    dialog().setSavedImage();   // as the job does once it saved
    closeButton();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(job.ends, 1);
}

TEST_F(PrintDialog, TitleBarCloseOfAnUnsavedDocumentAsksToo)
{
    manager->openPanelWithFiles(files, false, &parent);
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 1);
    EXPECT_FALSE(dialog().close());
    EXPECT_TRUE(dialog().isVisible());
    alerts->expect(QStringLiteral("IDS_ERROR2_MSG_5"), 0);
    EXPECT_TRUE(dialog().close());
    EXPECT_FALSE(dialog().isVisible());
}

TEST_F(PrintDialog, PrintIsEnabledByCheckedPicturesAndPrintsOnlyThose)
{
    manager->openPanelWithFiles(files, false, &parent);
    QPushButton* print = dialog().button(MFPPrintDialog::Print);
    for (int index = 0; index < 3; ++index)
        clickCard(index);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(dialog().listView().selectedFiles().isEmpty());

    clickCard(0);
    clickCard(2);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(dialog().button(MFPPrintDialog::Save)->isEnabled());
    EXPECT_EQ(dialog().listView().selectedFiles(), (QStringList {files[0], files[2]}));

    dialogs->expectPrintPanel(true);
    print->click();
    const std::unique_ptr<Poppler::Document> printed = Poppler::Document::load(pdf);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->numPages(), 2);
}

TEST_F(PrintDialog, SettingButtonsShareAWidthOfAtLeast130AndAreCentred)
{
    manager->openPanelWithFiles(files, true, &parent);
    QPushButton* page = dialog().button(MFPPrintDialog::PageSetup);
    QPushButton* settings = dialog().button(MFPPrintDialog::PrintSettings);
    EXPECT_EQ(page->width(), settings->width());
    EXPECT_GE(page->width(), 130);
    EXPECT_EQ(page->x(), settings->x());
    EXPECT_NEAR(page->geometry().center().x(), dialog().width() / 2, 1);
    EXPECT_LT(page->y(), settings->y());
}

// Closing runs only the dialog's own modal loop out: a modal window above
// which the print dialog is ended keeps running until it is closed itself.
TEST_F(PrintDialog, ClosingEndsNoModalLoopButItsOwn)
{
    manager->openPanelWithFiles(files, true, &parent);
    QDialog other(&parent);
    bool otherStillRunning = false;
    QTimer::singleShot(0, &other, [&] {
        manager->endDialog();
        QCoreApplication::processEvents();
        otherStillRunning = other.isVisible();
        other.done(7);
    });
    EXPECT_EQ(other.exec(), 7);
    EXPECT_TRUE(otherStillRunning);
    EXPECT_FALSE(dialog().isVisible());

    // Run in a loop of its own, the dialog's close ends that loop with 1.
    manager->openPanelWithFiles(files, true, &parent);
    QTimer::singleShot(0, &dialog(), [&] { closeButton(); });
    EXPECT_EQ(dialog().exec(), 1);
}

} // namespace
