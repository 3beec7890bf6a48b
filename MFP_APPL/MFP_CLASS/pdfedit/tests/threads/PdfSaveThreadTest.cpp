// The page editor's save worker: it runs as "pdf-save", hands every write to
// the main thread, and a quit during a save stops after the current file
// without hanging.

#include "PageEditorFixture.h"

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "MFPPDFEditTabView.h"
#include "MFPPDFEditWindow.h"
#include "MFPPDFSaveControl.h"
#include "MainThread.h"
#include "ScriptedAlerts.h"
#include "mfpProgressSheetDelegate.h"

#include <QDir>
#include <QFile>

namespace {

// Linux lists each thread of the process as a folder whose `comm` file holds its name and a line
// feed, which is trimmed off. A thread that ends between the listing and the opening is simply
// skipped.
QStringList threadNames()
{
    QStringList names;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

class PdfSaveThread : public PageEditorFixture {
protected:
    void SetUp() override
    {
        PageEditorFixture::SetUp();
        Clock::setCurrentForTest(&clock);
        gMFPGlobal.pdfEditViewMode = 0;
        MFPPDFEditWindow::setSharedForTest(std::make_unique<MFPPDFEditWindow>());
        MFPPDFSaveControl::setSharedForTest(std::make_unique<MFPPDFSaveControl>());
        out = path(QStringLiteral("out"));
        QDir().mkpath(out);
        // Stands in for showing the dialog: it fills in the fields and presses OK by code.
        MFPPDFSaveControl::setRunnerForTest([this](MFPPDFSaveControl& dialog) {
            dialog.initPDFSaveDialog(QStringLiteral("page"), out, true, 2, false, false, 0);
            // Starting from Rejected means that 1 is returned only if act_Ok really accepts; a
            // refused entry gives 0.
            dialog.setResult(QDialog::Rejected);
            dialog.act_Ok();
            return dialog.result() == QDialog::Accepted ? 1 : 0;
        });
    }
    void TearDown() override
    {
        // The hook set by a test captures that test's local variables, which no longer exist here,
        // so it is cleared before anything else is taken down.
        MFPPDFEditWindow::setAfterWriteForTest(nullptr);
        MFPPDFSaveControl::setRunnerForTest(nullptr);
        MFPPDFEditWindow::setSharedForTest(nullptr);
        MFPPDFSaveControl::setSharedForTest(nullptr);
        mfpProgressSheetDelegate::setSharedForTest(nullptr);
        // The clock is a member of this fixture and must not stay current after it.
        Clock::setCurrentForTest(nullptr);
        PageEditorFixture::TearDown();
    }
    MFPPDFEditWindow& editor() { return MFPPDFEditWindow::sharedPDFEditWindow(); }
    // Three PDF pages and two pictures make five pages. Waiting for them to load means a save
    // starts from a settled table.
    void openFive()
    {
        QStringList files;
        files.append(writeOurPdf(QStringLiteral("D.pdf"), { Qt::red, Qt::green, Qt::blue }));
        files.append(writeJpeg(QStringLiteral("A.jpg"), Qt::yellow));
        files.append(writeJpeg(QStringLiteral("B.jpg"), Qt::cyan));
        editor().openWindowWithFiles(files);
        waitForPages(*editor().tabView()->currentPageView());
    }
    QStringList written() const { return QDir(out).entryList({ QStringLiteral("*.pdf") }, QDir::Files); }

    ManualClock clock;
    QString out;
};

TEST_F(PdfSaveThread, TheWorkerNamesTheFilesAndEveryWriteRunsOnTheMainThread)
{
    openFive();
    QList<bool> onMainThread;
    bool workerSeen = false;
    MFPPDFEditWindow::setAfterWriteForTest([&](int) {
        onMainThread.append(MainThread::isMainThread());
        // The name is looked up during the save, right after a write, when the worker should still
        // exist. One sighting is enough.
        workerSeen = workerSeen || threadNames().contains(QStringLiteral("pdf-save"));
    });
    ASSERT_TRUE(editor().saveAsPDF(editor().tabView()->allPages(), true, nullptr));
    // Serving events is what lets the worker's writes run, as they are handed to this thread.
    serveUntil([&] { return !editor().isSaving(); });
    // One entry per written file: the five pages come out as five files.
    EXPECT_EQ(onMainThread, QList<bool>(5, true));
    EXPECT_TRUE(workerSeen);
    EXPECT_EQ(written().size(), 5);
    // The worker's thread must be gone once the editor no longer reports a save.
    EXPECT_FALSE(threadNames().contains(QStringLiteral("pdf-save")));
}

TEST_F(PdfSaveThread, AQuitDuringASaveStopsAfterTheCurrentFileAndJoinsTheWorker)
{
    openFive();
    // No events are served between this call and stopSaving, so any write handed to the main
    // thread is still waiting when the stop begins.
    ASSERT_TRUE(editor().saveAsPDF(editor().tabView()->allPages(), true, nullptr));
    // What the editor does when the application is about to quit: the main
    // thread serves the worker's current step and joins it.
    editor().stopSaving();
    EXPECT_FALSE(editor().isSaving());
    // The file in progress is completed and the other four are never written.
    EXPECT_EQ(written().size(), 1);
}

} // namespace
