/*
 * Passes the save phase's calls on to the save executor, the shared save job and the picture-view
 * manager. Callers get the one instance from shared(), and since the methods are virtual, a
 * replacement put in the slot can answer them instead. The object itself keeps only the folder to
 * open after saving.
 */
#include "ScanActionSaveServices.h"

#include "SharedSlot.h"
#include "mfpPicViewManage.h"
#include "mfpSaveJob.h"

namespace {

// constinit has the slot initialised at compile time, so using it from another static's
// constructor does not depend on initialisation order.
constinit SharedSlot<ScanActionSaveServices> sharedScanActionSaveServicesSlot;

} // namespace

ScanActionSaveServices& ScanActionSaveServices::shared()
{
    return sharedScanActionSaveServicesSlot.get();
}

void ScanActionSaveServices::setSharedForTest(std::unique_ptr<ScanActionSaveServices> services)
{
    // Takes over ownership of the given object.
    sharedScanActionSaveServicesSlot.set(std::move(services));
}

ScanActionSaveServices::~ScanActionSaveServices() = default;

StatusCode ScanActionSaveServices::saveFile(const SaveFileRequest& request, QString& destPath)
{
    return SaveExecutor::write(request, destPath);
}

void ScanActionSaveServices::mSavingProgressSheet_Start(std::int64_t steps, const QString& dirPath,
                                                        const QString& fileName)
{
    // The count is narrowed from 64 to 32 bits here, so it must fit the smaller type.
    mfpSaveJob::sharedSaveJob().mSavingProgressSheet_Start(static_cast<std::int32_t>(steps), dirPath, fileName);
}

void ScanActionSaveServices::mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir)
{
    mfpSaveJob::sharedSaveJob().mSavingProgressSheet_FileStart(fileName, destDir);
}

bool ScanActionSaveServices::mSavingProgressSheet_FileEnd()
{
    return mfpSaveJob::sharedSaveJob().mSavingProgressSheet_FileEnd();
}

void ScanActionSaveServices::mSavingProgressSheet_End()
{
    mfpSaveJob::sharedSaveJob().mSavingProgressSheet_End();
}

void ScanActionSaveServices::addItemToHistory(const QString& path, bool forSendMail, bool forSendApp,
                                              std::int32_t mediaMode)
{
    mfpPicViewManage::addItemToHistory(path, forSendMail, forSendApp, mediaMode);
}

void ScanActionSaveServices::mSetOpenDirAfterSaveAction(const QString& folder)
{
    // The protected copy is for derived classes; openFinder() goes to the save job, which gets the
    // folder on the next line.
    openDirAfterSave = folder;
    mfpSaveJob::sharedSaveJob().mSetOpenDirAfterSaveAction(folder);
}

void ScanActionSaveServices::mSetSaveFileKind(SaveFileKind kind)
{
    mfpSaveJob::sharedSaveJob().mSetSaveFileKind(kind);
}

void ScanActionSaveServices::openFinder()
{
    mfpSaveJob::sharedSaveJob().openFinder();
}

void ScanActionSaveServices::mOpenSaveCompleteDialog()
{
    mfpSaveJob::sharedSaveJob().mOpenSaveCompleteDialog(true);
}
