#pragma once

// A one-click job: scans with the settings stored for one of the thirteen
// one-click kinds of the current printer and then saves, mails, prints,
// copies or hands the result on, without the browser's panels. At most one
// job runs; it is kept in a class-level slot and driven by its own 0.5 s
// timer, and destroyed 0.1 s after its end flag is seen. Main thread only.

#include "mfpScanActionController.h"

#include "OneClickJobAccess.h"
#include "ScanCodes.h"
#include "Timer.h"

#include <QList>

#include <functional>

// While it exists the job answers the save-files preview's questions
// (OneClickJobAccess) about its pages.
class OneClickActionController : public mfpScanActionController, public OneClickJobAccess {
public:
    // Starts the job of `kind`; false when its scan did not start, and false
    // at once, after a message, while a job runs.
    static bool oneClickAction(OneClickKind kind);
    // The running job; nullptr when none runs.
    static OneClickActionController* sharedOneClickActionController();
    // Destroys the running job.
    static void deallocObject();

    // Tests of the callers see which jobs are asked for and answer for them.
    static void setJobStarterForTest(std::function<bool(OneClickKind kind)> starter);

    OneClickActionController();
    ~OneClickActionController() override;

    // Sets the job up and starts its scan; *result tells whether it started.
    void initWithAction(OneClickKind kind, bool* result);
    // The job's tick: one save step, then the end when the end flag is set.
    void idleWhileScanning();
    // The page order chosen in the save preview (page positions), or empty.
    void setFileList(const QList<std::int32_t>& fileList) override { _fileList = fileList; }

    std::int32_t scannedFileCount() const override { return getNumScanedFiles(); }
    QUrl scannedFileURL(std::int32_t position) const override { return getImageURL(position); }
    bool fitsFileKind(SaveFileKind fileKind, std::uint8_t* pdfHighCompression, const QList<int>* rotate) override;
    void saveFilesFromPrintDialog() override { mAct_SaveFiles(); }
    void endJobFromPrintDialog() override { mSetEnableTerm(); }

protected:
    QList<std::int32_t> savingOrder() const override { return _fileList; }

private:
    TimerHandle _timer;
    TimerHandle _dealloc;
    QList<std::int32_t> _fileList;
};
