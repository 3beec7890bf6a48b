// The hand-over of a push scan's result to a normal instance of the
// application, through the send-to-application controller.

#include "mfpScanActionController.h"

#include "ScanActionLog_p.h"
#include "mfpLaunchAPPController.h"

#include "MFPGlobalRecord.h"

namespace {
// Passes the pages to the registered send-to-application controller. The ended function is called
// at once when no controller is registered, otherwise from the callback given to the controller,
// so the callers need only one path for ending the job.
void startHandOver(mfpScanActionController* engine, const QList<QUrl>& pages, AppControlType type,
                   const QString& savedFolder, std::function<void()> ended)
{
    mfpLaunchAPPController* controller = mfpLaunchAPPController::registered();
    if (!controller) {
        qCWarning(lcScanAction) << "no send-to-application controller: nothing is handed over";
        ended();
        return;
    }
    // The ended function is moved into the callback here and must not be used after this call.
    controller->mStartFromPushScan(dynamic_cast<HandOverTarget*>(engine),
                                   [ended = std::move(ended)](mfpLaunchAPPController*) { ended(); }, pages, type,
                                   savedFolder);
}
} // namespace

void mfpScanActionController::mLaunchTessaro()
{
    QList<QUrl> pages;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        pages.append(getImageURL(i));
    // The folder argument stays empty because these pages are handed over without a saved folder.
    startHandOver(this, pages, AppControlType::PushScanPages, {}, [this] { mHandOverEnded(); });
}

void mfpScanActionController::mLaunchTessaroAfterSave()
{
    QList<QUrl> pages;
    for (std::int32_t i = 0; i < mLVX_NumScanedFiles; ++i)
        pages.append(getImageURL(i));
    // With makeTodayDir set but mLVX_DestDirFSRef still empty, the real destination path is handed
    // over instead.
    const QString folder = mScanActionInfo.makeTodayDir && !mLVX_DestDirFSRef.isEmpty() ? mLVX_DestDirFSRef
                                                                                         : mLVX_DestDirPathReal;
    startHandOver(this, pages, AppControlType::PushScanSaved, folder, [this] { mHandOverEnded(); });
}
