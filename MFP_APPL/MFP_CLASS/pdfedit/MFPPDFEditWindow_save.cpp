// The page editor's save road: the dialog, a worker thread that names the
// new PDFs, and each write on the main thread.

#include "MFPPDFEditWindow.h"

#include "CoreAccess.h"
#include "FileOps.h"
#include "SelectedImageList.h"
#include "MFPPCInfoManager.h"
#include "MFPPDFEditTabView.h"
#include "MFPPDFSaveControl.h"
#include "MainThread.h"
#include "OutputLimits.h"
#include "PDFSheafUtility.h"
#include "PdfStatus.h"
#include "PreferenceManager.h"
#include "Timer.h"
#include "WDCImagePage.h"
#include "mfpAlert.h"
#include "mfpFile.h"
#include "mfpProgressSheetDelegate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QWindow>

#include <pthread.h>

namespace {
// Turns the editor's pages into new PDFs and puts those in the selected-image list. saveAsPDF runs
// the dialog, copies the pages and options into a SaveJob and starts the worker. The worker loops
// over the PDFs to make: it picks a name, then blocks while writePDF, a possible alert and the
// progress step run on the main thread. At the end it posts savePDFEnd, which joins the thread,
// takes down the progress sheet and updates the list. The atomic cancel and done flags are what
// stopSaving and the worker share while a save runs.
Q_LOGGING_CATEGORY(lcPdfSave, "tessaro.pdfedit.save")

std::function<void(int)>& afterWriteHook()
{
    // Built on first use and shared by all editors. An empty function switches the hook off, since
    // the worker tests it before calling.
    static std::function<void(int)> hook;
    return hook;
}

std::function<void(const QString&)>& beforeWriteHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void MFPPDFEditWindow::setBeforeWriteForTest(std::function<void(const QString& path)> beforeWrite)
{
    beforeWriteHook() = std::move(beforeWrite);
}

void MFPPDFEditWindow::setAfterWriteForTest(std::function<void(int file)> afterWrite)
{
    afterWriteHook() = std::move(afterWrite);
}

// What the worker reads: plain copies made on the main thread, so it never
// touches the page objects.
struct MFPPDFEditWindow::SaveJob {
    // Positions in this list match those in _savingPages, so one index finds both the copy that is
    // written and the page object it came from.
    QList<PDFSheafPage> pages;
    QString base;
    std::int32_t kind = MFPPDFSaveControl::kKindPerPage;
    std::int32_t compression = 0;
    std::int32_t correction = 0;
    bool searchable = false;
    std::int32_t regCode = 0;
    // Turns null when the editor is deleted; the posted end step tests it before calling into the
    // window.
    QPointer<MFPPDFEditWindow> window;
};

// The outcome for one PDF. The path is the name finally used, after any renumbering in writePDF,
// and the indexes point into the job's pages.
struct MFPPDFEditWindow::SaveResult {
    QString savePath;
    QList<int> pageIndexes;
    std::int32_t status = 0;
    QString unreadable;
};

// Looks for existing files and creates none, so a name can still be taken before it is written;
// writePDF deals with that. With scan.pdf and scan_0001.pdf in the folder, "scan" gives
// scan_0002.pdf.
QString MFPPDFEditWindow::makeSequenceFilename(const QString& base, bool sequence)
{
    const QFileInfo info(base);
    const QString folder = info.path();
    const QString name = info.fileName();
    const auto taken = [&](const QString& candidate) {
        return QFileInfo::exists(QStringLiteral("%1/%2.pdf").arg(folder, candidate));
    };
    if (!sequence && !taken(name))
        return QStringLiteral("%1/%2.pdf").arg(folder, name);
    for (qint64 number = 1;; ++number) {
        const QString candidate = FileOps::sequenceName(name, number);
        if (!taken(candidate))
            return QStringLiteral("%1/%2.pdf").arg(folder, candidate);
    }
}

bool MFPPDFEditWindow::saveAsPDF(const QList<std::shared_ptr<WDCImagePage>>& pages, bool, std::function<void()> didEnd)
{
    // A std::thread must not be assigned over while it is joinable, as that ends the program, so a
    // running save refuses the next one.
    if (pages.isEmpty() || isSaving())
        return false;
    _didEndToSavePDF = std::move(didEnd);
    PreferenceManager& prefs = PreferenceManager::sharedManager();
    GeneralPref pref;
    prefs.getPref(&pref);

    MFPPDFSaveControl& dialog = MFPPDFSaveControl::sharedPDFSaveControl();
    // The proposal comes from the first page's file: photo.jpg offers photo_NEW in the same
    // folder.
    const QFileInfo first(pages.first()->path());
    dialog.initPDFSaveDialog(QStringLiteral("%1_NEW").arg(first.completeBaseName()), first.absolutePath(),
        pages.size() < 2, MFPPDFSaveControl::kKindPerPage, false, pref.searchablePDF_ForPC != 0,
        pref.pdfRegCode_ForPC);
    // One picture that does not allow an option switches it off for the whole save. PDFs are not
    // asked, so a selection of PDFs alone leaves both on.
    bool highCompression = true;
    bool detail = true;
    for (const auto& page : pages) {
        if (page->path().toLower().endsWith(QStringLiteral("pdf")))
            continue;
        const QUrl url = QUrl::fromLocalFile(page->path());
        if (highCompression)
            highCompression = OutputLimits::pdfHighCompressionAvailable(url);
        if (detail)
            detail = OutputLimits::resolutionAvailable(url);
    }
    dialog.setDetailSettingParam(pref.pdfQuality_ForPC, pref.pdfCorrection_ForPC, highCompression);
    dialog.setDetailSettingAvailable(detail);
    dialog.setDetailEnableFlag(detail);
    // Leaving the dialog with any other result changes no preference and starts no thread.
    if (dialog.openPDFSaveDialog(this) != 1)
        return false;

    const QString folder = dialog.isCreateTodayDir() ? mfp_File_MakePathTodaySubDir(0, dialog.destPath())
                                                    : dialog.destPath();
    pref.searchablePDF_ForPC = dialog.isSearchablePDF() ? 1 : 0;
    pref.pdfRegCode_ForPC = std::int16_t(dialog.PDFRegCode());
    pref.pdfQuality_ForPC = std::int16_t(dialog.PDFQuality());
    pref.pdfCorrection_ForPC = std::int16_t(dialog.PDFCorrection());
    prefs.setPref(pref);
    // mkdir makes just the last folder of the path; its parent has to exist.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);

    auto job = std::make_shared<SaveJob>();
    for (const auto& page : pages)
        job->pages.append(PDFSheafPage { page->path(), page->pageNo(), double(page->angle()) });
    job->base = QDir(folder).filePath(dialog.fileName());
    job->kind = dialog.savePDFFileKind();
    // Options the dialog does not offer for these pages go into the job as 0 or false, whatever
    // value the dialog still holds.
    job->compression = dialog.PDFQualityAvailable() ? dialog.PDFQuality() : 0;
    job->correction = dialog.detailSettingAvailable() ? dialog.PDFCorrection() : 0;
    job->searchable = dialog.detailSettingAvailable() && dialog.isSearchablePDF();
    job->regCode = dialog.PDFRegCode();
    job->window = this;
    _savingPages = pages;

    savingProgressSheet_Start(job->kind == MFPPDFSaveControl::kKindMultiPage ? 1 : pages.size());
    // Both flags are set before the thread starts. Set afterwards, they could overwrite what a
    // quick worker had already stored, and stopSaving would wait for a done flag that never comes.
    _bSaveCancel = false;
    _saveThreadDone = false;
    _saveThread = std::thread([this, job] { savePDFThread(job); });
    return true;
}

void MFPPDFEditWindow::savePDFThread(std::shared_ptr<SaveJob> job)
{
    pthread_setname_np(pthread_self(), "pdf-save");
    const bool perPage = job->kind != MFPPDFSaveControl::kKindMultiPage;
    const int files = perPage ? int(job->pages.size()) : 1;
    QList<SaveResult> results;
    bool dropped = false;
    for (int file = 0; file < files && !dropped; ++file) {
        // The name is chosen just before each write, so the PDF written last already counts as
        // taken and moves the next page on to the following number. A single page gets the plain
        // name if it is free.
        QString path = makeSequenceFilename(job->base, perPage && job->pages.size() > 1);
        // The folder with its links resolved; the file does not exist yet.
        const QFileInfo info(path);
        // canonicalPath is empty for a folder that does not exist; the path then stays as it was.
        const QString folder = info.absoluteDir().canonicalPath();
        if (!folder.isEmpty())
            path = QDir(folder).filePath(info.fileName());
        SaveResult result;
        if (perPage) {
            result.pageIndexes = { file };
        } else {
            for (int i = 0; i < job->pages.size(); ++i)
                result.pageIndexes.append(i);
        }
        // The worker stands still until this step is over, which is why the lambda may use its
        // locals by reference. A false return ends the loop and counts as a cancel.
        dropped = !MainThread::postAndWait([&] {
            result.status = writePDF(*job, result.pageIndexes, &path, &result.unreadable);
            if (afterWriteHook())
                afterWriteHook()(file);
        });
        if (dropped)
            break;
        result.savePath = path;
        if (result.status != 0) {
            dropped = !MainThread::postAndWait([&] { runAlertDialog(result.status, path, result.unreadable); });
        }
        // Skipped once an earlier step was dropped. The sheet answers false to ask for a stop,
        // which takes effect after the current file, so its result is still recorded.
        dropped = dropped || !MainThread::postAndWait([this] {
            if (!mfpProgressSheetDelegate::sharedSheetDelegate().mProgress(1))
                _bSaveCancel = true;
        });
        results.append(result);
        if (_bSaveCancel)
            break;
    }
    const bool cancelled = dropped || _bSaveCancel;
    QPointer<MFPPDFEditWindow> window = job->window;
    job.reset();
    // Set before the end is posted: whoever waits for the worker wakes on
    // that post and must find the flag set.
    _saveThreadDone = true;
    MainThread::post([window, results, cancelled] {
        if (window)
            window->savePDFEnd(results, cancelled);
    });
}

std::int32_t MFPPDFEditWindow::writePDF(const SaveJob& job, const QList<int>& indexes, QString* path,
                                        QString* unreadable)
{
    mfpProgressSheetDelegate::sharedSheetDelegate().mSetSubPrompt1(*path);
    QList<PDFSheafPage> pages;
    for (int index : indexes)
        pages.append(job.pages.at(index));
    // Counted once per PDF, before the write and whatever its outcome.
    MFPPCInfoManager::cuntUPPCInfo(
        job.kind == MFPPDFSaveControl::kKindMultiPage ? QStringLiteral("FormatPDFMulti") : QStringLiteral("FormatPDF"),
        1);
    if (beforeWriteHook())
        beforeWriteHook()(*path);
    // The first try uses the given name, the other 99 a fresh number. If all fail the duplicate
    // error is returned. The caller sees the new name through path.
    std::int32_t status = kNoErr;
    // A name taken since it was chosen is never written over: the next free
    // number is taken instead.
    for (int tries = 0; tries < 100; ++tries) {
        status = PDFSheafUtility::SavePDF(*path, pages, job.compression, job.correction, job.searchable, job.regCode,
                                          unreadable);
        if (status != kDupFNErr)
            break;
        *path = makeSequenceFilename(job.base, true);
    }
    if (status != kNoErr)
        qCWarning(lcPdfSave) << "writing" << *path << "failed:" << status;
    return status;
}

void MFPPDFEditWindow::runAlertDialog(std::int32_t status, const QString& path, const QString& unreadable)
{
    QWidget* sheet = mfpProgressSheetDelegate::sharedSheetDelegate().mGetDialog();
    if (status == kPdfCantReadErr && !unreadable.isEmpty())
        mfp_Alert_ForDamagedFile(unreadable, sheet);
    else if (status == kPdfCantWriteErr)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_MSG_CANT_WRITE"), QString(), sheet, nullptr);
    else
        mfp_Alert_ForWriteFile(status, sheet, QFileInfo(path).absolutePath());
}

void MFPPDFEditWindow::savingProgressSheet_Start(qint64 steps)
{
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    // The upper bound is one less than the number of files: 5 pages give 4, a single PDF gives 0.
    sheet.mInit(QStringLiteral(" "), 0, std::max<qint64>(steps - 1, 0), 0);
    sheet.mSetSubPrompt1(QStringLiteral(" "));
    sheet.mSetSubPrompt2(QStringLiteral(" "));
    if (QDialog* dialog = sheet.mGetDialog()) {
        // Asking for winId creates the native window; before that windowHandle may be null and the
        // sheet could not be tied to the editor.
        dialog->winId();
        if (dialog->windowHandle() && windowHandle())
            dialog->windowHandle()->setTransientParent(windowHandle());
        dialog->show();
        dialog->raise();
    }
    imageButtonEnable(false);
    // The sheet stands over the editor, which takes nothing until it ends.
    setEnabled(false);
    _displayedProgress = true;
}

void MFPPDFEditWindow::imageButtonEnable(bool enable)
{
    button(Button::SaveSelected)->setEnabled(enable);
    button(Button::SaveAll)->setEnabled(enable);
    button(Button::End)->setEnabled(enable);
}

void MFPPDFEditWindow::savingProgressSheet_End()
{
    if (!_displayedProgress)
        return;
    // The editor itself is enabled at once, but these buttons wait half a second. A new save may
    // have begun by then, and its buttons must stay off. The two save buttons then follow what the
    // tab view can save.
    Timer::singleShot(500, this, [this] {
        if (isSaving())
            return;
        imageButtonEnable(true);
        button(Button::SaveSelected)->setEnabled(tabView()->canSaveSelectedImages());
        button(Button::SaveAll)->setEnabled(tabView()->hasSavableImages());
    });
    mfpProgressSheetDelegate::sharedSheetDelegate().mAct_End();
    setEnabled(true);
    _displayedProgress = false;
}

void MFPPDFEditWindow::savePDFEnd(const QList<SaveResult>& results, bool cancelled)
{
    // Posting this call was the worker's last step, so the join is short. It also makes isSaving
    // false, which the delayed button step relies on.
    if (_saveThread.joinable())
        _saveThread.join();
    const QList<std::shared_ptr<WDCImagePage>> pages = std::move(_savingPages);
    _savingPages.clear();
    savingProgressSheet_End();
    bool complete = !cancelled;
    for (const SaveResult& result : results)
        complete = complete && result.status == kNoErr;
    // Pages whose PDFs were not all written stay marked, so closing asks again.
    if (complete)
        _needsToSave = false;
    // Also runs after a failed or cancelled save. The callback is moved out first, so it is used
    // once.
    if (_didEndToSavePDF) {
        std::function<void()> didEnd = std::move(_didEndToSavePDF);
        _didEndToSavePDF = nullptr;
        Timer::singleShot(100, this, std::move(didEnd));
    }
    // PDFs written before a cancel stay on disk, but the list is left alone.
    if (cancelled)
        return;
    for (const SaveResult& result : results) {
        if (result.status != kNoErr || !QFileInfo(result.savePath).isFile())
            continue;
        QList<std::shared_ptr<WDCImagePage>> sources;
        for (int index : result.pageIndexes) {
            if (index < pages.size())
                sources.append(pages.at(index));
        }
        announceSavedPdf(result.savePath, sources);
    }
}

// The new PDF takes the place of the first of its sources in the
// selected-image list; the sources leave it.
void MFPPDFEditWindow::announceSavedPdf(const QString& savePath, const QList<std::shared_ptr<WDCImagePage>>& sources)
{
    CoreAccess& core = CoreAccess::current();
    // Keeps the lowest position reported, with -1 for none: reports of 4, -1 and 2 give 2.
    std::int32_t insertion = -1;
    for (const auto& page : sources) {
        std::int32_t reported = -1;
        core.clearListViewItemAction(page->path(), &reported);
        if (reported != -1 && (insertion == -1 || reported < insertion))
            insertion = reported;
    }
    SelectedImageList& selected = SelectedImageList::current();
    // The drop position holds for this one insertion and is put back to -1 afterwards.
    selected.setDropDest(insertion, false);
    core.mRefreshAfterColorCorrection(savePath);
    selected.setDropDest(-1, true);
}

void MFPPDFEditWindow::stopSaving()
{
    if (!_saveThread.joinable())
        return;
    _bSaveCancel = true;
    if (MainThread::isMainThread()) {
        // The worker waits for main-thread steps: serve them until it ends.
        while (!_saveThreadDone)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // savePDFEnd may have been among the events served above and have joined the thread already,
    // so this is asked again.
    if (_saveThread.joinable())
        _saveThread.join();
    // If savePDFEnd is still queued it finds no pages, which its index check allows for.
    _savingPages.clear();
}
