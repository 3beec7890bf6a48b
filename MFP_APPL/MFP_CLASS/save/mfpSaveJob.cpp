#include "mfpSaveJob.h"

#include "AppDelegateBridge.h"
#include "BrowserController.h"
#include "CIntakery.h"
#include "COutfoldry.h"
#include "Clock.h"
#include "IntakeryFileTypes.h"
#include "MFPEXIFManager.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "ModelApplication.h"
#include "ModelDescription.h"
#include "Outfoldry.h"
#include "PDFSheafUtility.h"
#include "ProcessLauncher.h"
#include "Rosterkeep.h"
#include "ShelfwrightWrapper.h"
#include "Timer.h"
#include "Workspace.h"
#include "mfpAlert.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpPicViewManage.h"
#include "mfpProgressSheetDelegate.h"
#include "mfpSaveWriters.h"
#include "mfpUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace {

std::unique_ptr<mfpSaveJob>& shared()
{
    static std::unique_ptr<mfpSaveJob> job;
    return job;
}

// A partly written multi-page PDF is removed this long after a Break.
constexpr qint64 kDelayedDeleteMs = 10000;

// The destination folder as the records keep it: one trailing "/", and "/"
// itself for the root (never "//").
QString folderWithSlash(const QString& folder)
{
    QString path = QDir::cleanPath(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The folder's path without its trailing "/" (the root stays "/").
QString folderPath(const QString& withSlash)
{
    return withSlash.size() > 1 && withSlash.endsWith(QLatin1Char('/')) ? withSlash.chopped(1) : withSlash;
}

// The usable destination folder, or the status the folder alert shows.
StatusCode resolveFolder(const QString& path, QString* resolved)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return kFnfErr;
    if (!info.isDir())
        return kBadNameErr;
    *resolved = info.absoluteFilePath();
    return kNoErr;
}

const char* usageKey(SaveFileKind kind)
{
    switch (kind) {
    case kSaveKindJPEG:
        return PCInfo::kFormatJPG;
    case kSaveKindTIFF:
        return PCInfo::kFormatTIF;
    case kSaveKindPDF:
        return PCInfo::kFormatPDF;
    case kSaveKindMultiPDF:
        return PCInfo::kFormatPDFMulti;
    case kSaveKindAddPDF:
        return PCInfo::kFormatPDFAdd;
    case kSaveKindAuto:
        return PCInfo::kFormatAuto;
    case kSaveKindPICT:
        return PCInfo::kFormatPICT;
    default:
        return nullptr;
    }
}

// The pictures a builder walks: the dialog's order, or the list's.
std::vector<qint64> pictureOrder(const Rosterkeep& list, const std::vector<qint64>* pageOrder)
{
    if (pageOrder)
        return *pageOrder;
    std::vector<qint64> order;
    for (qint64 index = 0; index < list.numOfItems(); ++index)
        order.push_back(index);
    return order;
}

// The record at `index` of the list's block, in place; nullptr out of range.
// Records stay where they are while the list does not grow or shrink.
PicData* pictureAt(Rosterkeep* list, qint64 index)
{
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block || index < 0 || index >= qint64(block->size()))
        return nullptr;
    HandleLock<PicData> locked(*block);
    return &locked[std::size_t(index)];
}

bool usable(const PicData* picture)
{
    return picture && picture->checked && picture->isValid() && !picture->path.isEmpty();
}

// The save-complete message's follow-ups.
bool MoveToFolderViewMode(mfpMessageDlgDelegate*)
{
    mfpSaveJob& job = mfpSaveJob::sharedSaveJob();
    job.mOpenSaveCompleteDialog(false, true);
    return true;
}

bool OpenFolderFunction(mfpMessageDlgDelegate*)
{
    mfpSaveJob::sharedSaveJob().openFinder();
    return true;
}

bool OpenLeafwrightFunction(mfpMessageDlgDelegate*)
{
    return true;
}

} // namespace

mfpSaveJob& mfpSaveJob::sharedSaveJob()
{
    if (!shared())
        shared() = std::make_unique<mfpSaveJob>();
    return *shared();
}

void mfpSaveJob::setSharedForTest(std::unique_ptr<mfpSaveJob> job)
{
    shared() = std::move(job);
}

void mfpSaveJob::releaseSaveJob()
{
    shared().reset();
}

mfpSaveJob::mfpSaveJob() = default;

mfpSaveJob::~mfpSaveJob()
{
    if (mDisplayedProgress)
        mSavingProgressSheet_End();
}

QSize mfpSaveJob::mailSizeBox(std::int32_t mailSendFileSize)
{
    switch (mailSendFileSize) {
    case kMailSize1024x768:
        return QSize(1024, 768);
    case kMailSize800x600:
        return QSize(800, 600);
    default:
        return QSize(640, 480);
    }
}

// ---- Builders ---------------------------------------------------------------

// The folder check both builders start with; false when nothing is to be built
// (after the folder alert when the folder is unusable).
bool mfpSaveJob::beginBuild(const Rosterkeep* list, std::int32_t checkedEntry, const QString& destDirPath,
                            QString* folder, QString* destDirRef) const
{
    const StatusCode resolved = resolveFolder(destDirPath, folder);
    if (resolved != kNoErr) {
        mfp_Alert_ForWriteFile(resolved, mParentWindow());
        return false;
    }
    *destDirRef = *folder;
    return list && checkedEntry >= 1;
}

std::unique_ptr<mfpSaveFileParamH> mfpSaveJob::mMakeSaveFileParamForFile(
    Rosterkeep* list, bool forSendMail, std::int32_t checkedEntry, const QString& destDirPath, const Str255& saveName,
    SaveFileKind fileKind, bool searchablePDF, std::int32_t pdfRegCode, std::int32_t* numOfSaveTarget,
    QString* destDirRef, std::int32_t mailSendFileSizeChange, std::int32_t mailSendFileSize, std::int32_t mailApplKind,
    const std::vector<qint64>* pageOrder)
{
    *numOfSaveTarget = 0;
    QString folder;
    if (!beginBuild(list, checkedEntry, destDirPath, &folder, destDirRef))
        return nullptr;

    auto block = std::make_unique<mfpSaveFileParamH>(std::size_t(checkedEntry));
    const std::span<mfpSaveFileParam> records = block->lock();
    list->hLock();
    std::size_t made = 0;
    // The block holds checkedEntry records: a page order naming more pictures
    // than that stops at the block's end.
    for (const qint64 index : pictureOrder(*list, pageOrder)) {
        if (made >= records.size())
            break;
        const PicData* picture = pictureAt(list, index);
        if (!usable(picture))
            continue;
        mfpSaveFileParam& record = records[made++];
        record.isPDFKind = isPDFSaveKind(fileKind) ? 1 : 0;
        record.isDone = 0;
        record.forSendMail = forSendMail ? 1 : 0;
        record.picDataIndex = index;
        record.fileKind = fileKind;
        record.mailSendFileSizeChange = mailSendFileSizeChange;
        record.mailSendFileSize = mailSendFileSize;
        record.mailApplKind = mailApplKind;
        record.saveName = saveName;
        record.destDirPath = folderWithSlash(destDirPath);
        record.searchablePDF = searchablePDF ? 1 : 0;
        record.pdfRegCode = pdfRegCode;
        if (mediaMode() == MediaMode::MemoryCard) {
            record.memCardFileName = picture->name;
            if (QFileInfo::exists(picture->path)) {
                record.srcFileRef = picture->path;
                record.destDirRef = folder;
            }
        }
    }
    list->hUnlock();
    block->unlock();
    if (made == 0)
        return nullptr;
    *numOfSaveTarget = std::int32_t(made);
    return block;
}

std::unique_ptr<mfpSaveFileParamH> mfpSaveJob::mMakeSaveFileParamForMultiPDF(
    Rosterkeep* list, bool forSendMail, std::int32_t checkedEntry, const QString& destDirPath, const Str255& saveName,
    bool searchablePDF, std::int32_t pdfRegCode, std::int32_t* numOfPages, std::int32_t* numOfSaveTarget,
    QString* destDirRef, std::int32_t mailSendFileSizeChange, std::int32_t mailSendFileSize, std::int32_t mailApplKind,
    const std::vector<qint64>* pageOrder)
{
    *numOfPages = 0;
    *numOfSaveTarget = 0;
    QString folder;
    if (!beginBuild(list, checkedEntry, destDirPath, &folder, destDirRef))
        return nullptr;

    auto block = std::make_unique<mfpSaveFileParamH>(std::size_t(checkedEntry));
    mfpSaveFileParam& record = block->lock()[0];
    record.isPDFKind = 1;
    record.forSendMail = forSendMail ? 1 : 0;
    record.picDataIndex = -1;
    record.fileKind = kSaveKindMultiPDF;
    record.mailSendFileSizeChange = mailSendFileSizeChange;
    record.mailSendFileSize = mailSendFileSize;
    record.mailApplKind = mailApplKind;
    record.saveName = saveName;
    list->hLock();
    for (const qint64 index : pictureOrder(*list, pageOrder)) {
        if (record.pageList.size() >= std::size_t(checkedEntry))
            break;
        const PicData* picture = pictureAt(list, index);
        if (!usable(picture) || !QFileInfo::exists(picture->path))
            continue;
        record.pageList.push_back({index, QUrl::fromLocalFile(picture->path)});
    }
    list->hUnlock();
    record.numOfPages = std::int32_t(record.pageList.size());
    block->unlock();
    if (record.numOfPages == 0)
        return nullptr;
    record.destDirPath = folderWithSlash(destDirPath);
    record.picDataIndex = 0;
    record.searchablePDF = searchablePDF ? 1 : 0;
    record.pdfRegCode = pdfRegCode;
    *numOfPages = record.numOfPages;
    *numOfSaveTarget = 1;
    return block;
}

// ---- Starting a job ---------------------------------------------------------

void mfpSaveJob::mClearSaveActions(bool clearSaveCompleteDlg)
{
    if (mHasJob())
        return; // a running job keeps its block until its end tick
    mSaveActionsH.reset();
    mSaveActionsEntry = 0;
    mSaveActionsPicView = nullptr;
    mFinishWhenOpenFinder = false;
    if (clearSaveCompleteDlg)
        mOpenSaveCompleteDlg = false;
}

bool mfpSaveJob::mStartSaveJob(Rosterkeep* list, std::unique_ptr<mfpSaveFileParamH> block, std::int32_t entries,
                               const QString& destDirRef, std::int32_t numOfFiles)
{
    if (!list || !block || block->empty() || entries < 1 || mHasJob())
        return false;
    const mfpSaveFileParam first = block->values().front();
    mSaveActionsPicView = list;
    mSaveActionsH = std::move(block);
    mSaveActionsEntry = std::min<std::int32_t>(entries, std::int32_t(mSaveActionsH->size()));
    mOpenDirAfterSaveAction = destDirRef;
    if (first.forSendMail) {
        mFinishWhenOpenFinder = first.mailApplKind == -1;
    } else {
        mOpenSaveCompleteDlg = true;
        mSaveFileKind = first.fileKind;
    }
    mSavingProgressSheet_Start(numOfFiles);
    return true;
}

bool mfpSaveJob::mHasJob() const
{
    return mSaveActionsH && mSaveActionsEntry >= 1 && mSaveActionsPicView;
}

// ---- The idle tick -----------------------------------------------------------

void mfpSaveJob::mSaveOrSendMailFiles()
{
    if (mHasDialog || mNowSavingFile || !mHasJob())
        return;
    mNowSavingFile = true;

    const std::span<mfpSaveFileParam> records = mSaveActionsH->lock();
    const std::size_t count = std::min(std::size_t(mSaveActionsEntry), records.size());
    std::size_t next = 0;
    while (next < count && records[next].isDone)
        ++next;
    if (next == count) {
        mSaveActionsH->unlock();
        endJob(kNoErr);
        return;
    }

    mfpSaveFileParam& record = records[next];
    if (next == 0 && isMultiPDFSaveKind(record.fileKind)) {
        const QString folder = folderPath(record.destDirPath);
        const QString name = freeName(folder, record.saveName, QStringLiteral(".pdf"));
        mMultiPDFURL = name.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(folder).filePath(name));
        COutfoldry::SetIsPDFThumbnail(record.fileKind == kSaveKindMultiPDF);
        const StatusCode opened = mMultiPDFURL.isEmpty()
            ? kBadNameErr
            : COutfoldry::ExportToMultiPDFOpenNA(mMultiPDFURL, record.searchablePDF, record.pdfRegCode, 0);
        if (opened != kNoErr) {
            mfp_Alert_ForWriteFile(opened, mParentWindow());
            mMultiPDFURL.clear();
        }
    }

    StatusCode result = kNoErr;
    if (mediaMode() == MediaMode::MemoryCard && (!mMemCardPresent() || !QFileInfo::exists(record.srcFileRef))) {
        result = kUserCanceledErr;
    } else if (record.forSendMail) {
        std::int32_t added = 0;
        result = mMailSend1File(record, &added);
    } else {
        result = mSave1File(record);
    }
    record.isDone = 1;
    mSaveActionsH->unlock();
    if (result != kUserCanceledErr) {
        mNowSavingFile = false;
        return;
    }
    endJob(kUserCanceledErr);
}

StatusCode mfpSaveJob::endJob(StatusCode result)
{
    const bool cancelled = result == kUserCanceledErr;

    // Saved pictures leave the selected-image list and lose their check.
    if (_savePathList) {
        bool changed = false;
        if (Rosterkeep* list = Rosterkeep::currentRosterkeep()) {
            for (qint64 index = 0; index < list->numOfItems() && !_savePathList->isEmpty(); ++index) {
                PicData* picture = pictureAt(list, index);
                if (!picture || !_savePathList->contains(picture->path))
                    continue;
                mRemoveImageFromSelectedImageView(picture->path);
                picture->checked = false;
                _savePathList->removeOne(picture->path);
                changed = true;
            }
        }
        if (changed)
            mRedrawCurrentView();
        _savePathList.reset();
    }

    const mfpSaveFileParam first = mSaveActionsH->values().front();
    if (!isMultiPDFSaveKind(first.fileKind)) {
        if (!cancelled) {
            std::int32_t mailAppl = -1;
            QList<QUrl> attachments;
            const std::span<mfpSaveFileParam> records = mSaveActionsH->lock();
            for (const mfpSaveFileParam& record : records.first(std::min(records.size(), std::size_t(mSaveActionsEntry)))) {
                if (!record.isDone || !record.forSendMail || record.mailApplKind == -1 || record.mailFileURL.isEmpty())
                    continue;
                if (attachments.isEmpty())
                    mailAppl = record.mailApplKind;
                attachments.append(record.mailFileURL);
            }
            mSaveActionsH->unlock();
            if (!attachments.isEmpty()) {
                const StatusCode sent = mSendMailFiles(mailAppl, attachments);
                if (sent != kNoErr) {
                    mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR5_MSG_1"), QString(), mParentWindow(), nullptr);
                    result = sent;
                }
            }
        }
    } else {
        const StatusCode closed = COutfoldry::ExportToMultiPDFClose();
        if (cancelled) {
            if (!mMultiPDFURL.isEmpty()) {
                const QString partial = mMultiPDFURL.toLocalFile();
                Timer::singleShot(kDelayedDeleteMs, [partial] { QFile::remove(partial); });
            }
        } else if (closed != kNoErr) {
            // Nothing was written (the reservation is gone): say so instead of
            // offering a finished file.
            if (!mMultiPDFURL.isEmpty())
                mfp_Alert_ForWriteFile(closed, mParentWindow());
            result = kUserCanceledErr;
        } else {
            const QString pdf = mMultiPDFURL.toLocalFile();
            const QString renamed = mfp_Util_RenameFile2(pdf);
            const QString finished = renamed.isEmpty() ? pdf : renamed;
            addItemToHistory(finished, false, false, mediaMode());
            StatusCode appended = kNoErr;
            if (first.fileKind == kSaveKindAddPDF) {
                appended = mfpSaveWriters::mExe_SaveAddMultiPDF_AsURL(QUrl::fromLocalFile(finished), mAddToPDFSourcePath);
                if (appended != kNoErr) {
                    // The new pages stay under the new name; the user is told.
                    mfp_Alert_ForWriteFile(appended, mParentWindow());
                    result = kUserCanceledErr;
                }
            }
            if (appended == kNoErr && first.isDone && first.forSendMail && first.mailApplKind != -1) {
                const StatusCode sent = mSendMailFiles(first.mailApplKind, {QUrl::fromLocalFile(finished)});
                if (sent != kNoErr) {
                    mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR5_MSG_1"), QString(), mParentWindow(), nullptr);
                    result = sent;
                }
                mMultiPDFURL.clear();
            }
        }
    }
    mSavingProgressSheet_End();
    mSaveActionsH.reset();
    mSaveActionsEntry = 0;
    mSaveActionsPicView = nullptr;

    if (result != kUserCanceledErr) {
        if (mFinishWhenOpenFinder)
            openFinder();
        else if (mOpenSaveCompleteDlg)
            mOpenSaveCompleteDialog(true);
    }
    mNowSavingFile = false;
    return result;
}

// ---- Per file -----------------------------------------------------------------

QString mfpSaveJob::freeName(const QString& folder, const Str255& base, const QString& extension) const
{
    return mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(folder), base.toString(), extension);
}

StatusCode mfpSaveJob::mSaveMakeWorkingRetouchedFile(const QString& srcPath, QString* destPath,
                                                     const QRectF& trimRatio, bool thumbnail, std::int32_t rotateKind,
                                                     bool reverseH, bool reverseV)
{
    const QString workFolder = gMFPGlobal.workDir.pathNSStr;
    if (workFolder.isEmpty() || !QFileInfo(workFolder).isDir())
        return kFnfErr;
    QUrl out = QUrl::fromLocalFile(QDir(workFolder).filePath(QFileInfo(srcPath).fileName()));
    if (out.toLocalFile() == QFileInfo(srcPath).absoluteFilePath())
        return kDupFNErr; // never render over the picture itself
    const StatusCode status = Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(srcPath), trimRatio, thumbnail,
                                                                   rotateKind, reverseH, reverseV, out);
    if (status != kNoErr)
        return status;
    *destPath = out.toLocalFile();
    IndexCode category = kUnclassifiedIndex;
    ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(srcPath, &category);
    MFPIndexManager::sharedMFPIndexManager().setRetouchedImagePathToShelfwright(*destPath, category);
    return kNoErr;
}

// The file to write for a picture: its working copy when it is retouched.
// False (after the alert) when the copy cannot be made: the picture would
// otherwise be saved without the trim or turn the user sees.
bool mfpSaveJob::workingCopyFor(const PicData& picture, const QString& source, QString* file)
{
    *file = source;
    if (!Rosterkeep::isRetouchImage(0, std::span<const PicData>(&picture, 1), Rosterkeep::kRetouchAny))
        return true;
    const QRectF trim = picture.isTrimmed() ? picture.trimRect : PicData::wholeRect();
    QString copy;
    const StatusCode status = mSaveMakeWorkingRetouchedFile(source, &copy, trim, false, picture.rotateKind,
                                                            picture.flipHorizontal != 0, picture.flipVertical != 0);
    if (status != kNoErr) {
        mfp_Alert_ForWriteFile(status, mParentWindow());
        return false;
    }
    *file = copy;
    return true;
}

void mfpSaveJob::countUsage(const mfpSaveFileParam& param)
{
    if (param.picDataIndex != 0 || mediaMode() == MediaMode::MemoryCard)
        return;
    if (const char* key = usageKey(param.fileKind))
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(key), 1);
}

void mfpSaveJob::fileSavedPicture(const QString& source, const QString& converted, const QString& written,
                                  SaveFileKind kind)
{
    if (Rosterkeep* list = Rosterkeep::currentRosterkeep()) {
        for (qint64 index = 0; index < list->numOfItems(); ++index) {
            PicData* picture = pictureAt(list, index);
            if (!picture || picture->path != source)
                continue;
            picture->hidePageLabel = 1;
            if (!_savePathList)
                _savePathList.emplace();
            _savePathList->append(source);
            break;
        }
        mRedrawCurrentView();
    }
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    if (mediaMode() == MediaMode::MemoryCard) {
        index.easyChangeImage(written, kUnclassifiedIndex);
    } else {
        IndexCode category = kUnclassifiedIndex;
        index.easySearchImage(converted, &category);
        index.easyChangeImage(written, isPDFSaveKind(kind) ? kIndexCodePDFDocument : category);
    }
    if (!isMultiPDFSaveKind(kind))
        addItemToHistory(written, false, false, mediaMode());
}

StatusCode mfpSaveJob::mSave1File(mfpSaveFileParam& param)
{
    PicData picture;
    if (!mSaveActionsPicView || !pictureAt(mSaveActionsPicView, param.picDataIndex))
        return kParamErr;
    picture = *pictureAt(mSaveActionsPicView, param.picDataIndex);
    const QString source = picture.path;
    const QString folder = folderPath(param.destDirPath);
    const MediaMode mode = mediaMode();
    countUsage(param);

    QString shownName;
    QString written;
    QString converted = source;
    StatusCode status = kNoErr;
    // Ends the progress line; a Break seen there ends the job.
    const auto lineEnd = [this](StatusCode result) {
        const bool goOn = mSavingProgressSheet_FileEnd();
        return goOn ? result : kUserCanceledErr;
    };
    const auto failed = [&](StatusCode error) {
        mfp_Alert_ForWriteFile(error, mParentWindow());
        mSavingProgressSheet_FileEnd();
        return kUserCanceledErr;
    };

    if (param.isPDFKind && isMultiPDFSaveKind(param.fileKind)) {
        if (mMultiPDFURL.isEmpty()) {
            mfp_Alert_ForWriteFile(kBadNameErr, mParentWindow());
            mSavingProgressSheet_FileEnd();
            return kUserCanceledErr;
        }
        shownName = QFileInfo(mMultiPDFURL.toLocalFile()).fileName();
        written = mMultiPDFURL.toLocalFile();
        // A record of the multi-page builder carries all its pages.
        std::vector<mfpSavePageEntry> pages = param.pageList;
        if (pages.empty())
            pages.push_back({param.picDataIndex, QUrl::fromLocalFile(source)});
        for (std::size_t page = 0; page < pages.size(); ++page) {
            const PicData* pagePicture = pictureAt(mSaveActionsPicView, pages[page].picDataIndex);
            const QString pageSource = pages[page].fileURL.toLocalFile();
            mSavingProgressSheet_FileStart(shownName, folder);
            QString file = pageSource;
            if (pagePicture && !workingCopyFor(*pagePicture, pageSource, &file))
                return lineEnd(kFnfErr);
            status = COutfoldry::ExportToMultiPDFBodyNA(QUrl::fromLocalFile(file));
            if (status != kNoErr)
                return failed(status);
            fileSavedPicture(pageSource, file, written, param.fileKind);
            if (page + 1 < pages.size() && !mSavingProgressSheet_FileEnd())
                return kUserCanceledErr;
        }
        return lineEnd(kNoErr);
    }

    if (param.isPDFKind) {
        shownName = freeName(folder, param.saveName, QStringLiteral(".pdf"));
        if (shownName.isEmpty())
            return failed(kBadNameErr);
        mSavingProgressSheet_FileStart(shownName, folder);
        if ((mode == MediaMode::Document || mode == MediaMode::Film) && !workingCopyFor(picture, source, &converted))
            return lineEnd(kFnfErr);
        written = QDir(folder).filePath(shownName);
        status = mfpSaveWriters::mExe_SavePDF(converted, written, param.searchablePDF, param.pdfRegCode);
    } else if (mode == MediaMode::Document || mode == MediaMode::Film) {
        const QString extension = param.fileKind == kSaveKindPICT ? QStringLiteral(".pct")
            : param.fileKind == kSaveKindTIFF                     ? QStringLiteral(".tif")
                                                                  : QStringLiteral(".jpg");
        shownName = freeName(folder, param.saveName, extension);
        if (shownName.isEmpty())
            return failed(kBadNameErr);
        mSavingProgressSheet_FileStart(shownName, folder);
        if (!workingCopyFor(picture, source, &converted))
            return lineEnd(kFnfErr);
        written = QDir(folder).filePath(shownName);
        switch (param.fileKind) {
        case kSaveKindPICT:
            status = mfpSaveWriters::mExe_SavePICT(converted, written);
            break;
        case kSaveKindTIFF:
            status = mfpSaveWriters::mExe_SaveTIFF(converted, written);
            break;
        case kSaveKindJPEG: {
            MFPEXIFManager exif;
            exif.setModelName(QFileInfo(QFileInfo(converted).absolutePath()).fileName());
            QRect bounds;
            qint64 bytes = 0;
            if (CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(converted), &bounds, &bytes) == kNoErr)
                exif.setImageSize(bounds.size());
            exif.setScanDate(Clock::current().now());
            exif.setCustomRend(picture.autoCorrected);
            COutfoldry::SetUserData(exif.createUserData());
            status = mfpSaveWriters::mExe_SaveJPEG(converted, written);
            break;
        }
        default:
            return failed(kBadNameErr);
        }
    } else if (mode == MediaMode::MemoryCard) {
        QString name;
        status = mfp_Util_GetSeqFileNameForMemCard(folder, param.srcFileRef, &name);
        if (status != kNoErr)
            return failed(status);
        param.memCardFileName = name;
        shownName = name;
        mSavingProgressSheet_FileStart(shownName, folder);
        written = QDir(folder).filePath(name);
        std::int32_t compression = 0;
        std::int32_t correction = 0;
        bool searchable = false;
        std::int32_t regCode = 0;
        if (MFPIndexManager::isPDF(source) && mConvertCardPDF(&compression, &correction, &searchable, &regCode)) {
            status = StatusCode(PDFSheafUtility::SavePDFtoSearchablePDF(written, source, compression, correction,
                                                                        searchable, regCode));
        } else {
            status = CopyFileAtURLforResult(QUrl::fromLocalFile(param.srcFileRef), QUrl::fromLocalFile(written), true);
        }
    } else {
        return kBadNameErr;
    }

    if (status != kNoErr)
        return failed(status);
    fileSavedPicture(source, converted, written, param.fileKind);
    return lineEnd(kNoErr);
}

StatusCode mfpSaveJob::mMailSend1File(mfpSaveFileParam& param, std::int32_t* addedFiles)
{
    if (param.fileKind == kSaveKindMultiPDF)
        return mSave1File(param);
    if (!mSaveActionsPicView || !pictureAt(mSaveActionsPicView, param.picDataIndex))
        return kParamErr;
    PicData& pictureRef = *pictureAt(mSaveActionsPicView, param.picDataIndex);
    const PicData picture = pictureRef;
    const QString source = picture.path;
    const QString folder = folderPath(param.destDirPath);
    if (!QFileInfo(source).isFile()) {
        mfp_Alert_ForWriteFile(kFnfErr, mParentWindow());
        return kUserCanceledErr;
    }
    SaveFileKind kind = param.fileKind;
    if (kind != kSaveKindJPEG && kind != kSaveKindPDF) {
        FourCharCode type = 0;
        CIntakery::GetFileTypeFromURL(QUrl::fromLocalFile(source), &type);
        kind = type == kFileTypePDF || MFPIndexManager::isPDF(source) ? kSaveKindPDF : kSaveKindJPEG;
    }
    const QString extension = kind == kSaveKindPDF ? QStringLiteral(".pdf") : QStringLiteral(".jpg");
    const QString shownName = freeName(folder, param.saveName, extension);
    if (shownName.isEmpty()) {
        mfp_Alert_ForWriteFile(kBadNameErr, mParentWindow());
        return kUserCanceledErr;
    }
    mSavingProgressSheet_FileStart(shownName, folder);

    QString file;
    if (!workingCopyFor(picture, source, &file)) {
        param.forSendMail = 0;
        return mSavingProgressSheet_FileEnd() ? kFnfErr : kUserCanceledErr;
    }
    // Only 1 asks for a reduced copy (PDF mails may carry -1: nothing to reduce).
    if (param.mailSendFileSizeChange > 0) {
        const QString workFolder = gMFPGlobal.workDir.pathNSStr;
        const QString reduced = QDir(workFolder).filePath(QStringLiteral("MAIL_WK") + extension);
        const QSize box = mailSizeBox(param.mailSendFileSize);
        OutfoldryRect bounds;
        bounds.bottom = std::int16_t(box.height());
        bounds.right = std::int16_t(box.width());
        const StatusCode status = workFolder.isEmpty()
            ? kFnfErr
            : COutfoldry::ResizeFileNA(QUrl::fromLocalFile(file), QUrl::fromLocalFile(reduced), bounds);
        if (status != kNoErr) {
            // Left out of the mail, and the user is told; the picture itself is fine.
            mfp_Alert_ForWriteFile(status, mParentWindow());
            pictureRef.checked = false;
            param.forSendMail = 0;
            return mSavingProgressSheet_FileEnd() ? status : kUserCanceledErr;
        }
        file = reduced;
    }

    QString written = QDir(folder).filePath(shownName);
    const StatusCode status = kind == kSaveKindPDF
        ? mfpSaveWriters::mExe_SavePDF(file, written, param.searchablePDF, param.pdfRegCode)
        : mfpSaveWriters::mExe_SaveJPEG(file, written);
    if (status != kNoErr) {
        mfp_Alert_ForWriteFile(status, mParentWindow());
        mSavingProgressSheet_FileEnd();
        return kUserCanceledErr;
    }
    if (param.mailApplKind != -1)
        param.mailFileURL = QUrl::fromLocalFile(written);
    else if (addedFiles)
        ++*addedFiles;
    addItemToHistory(written, true, false, mediaMode());
    return mSavingProgressSheet_FileEnd() ? kNoErr : kUserCanceledErr;
}

void mfpSaveJob::addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, MediaMode mediaMode)
{
    mfpPicViewManage::addItemToHistory(path, forSendMail, forSendApp, static_cast<std::int32_t>(mediaMode));
}

// ---- Progress sheet and save-complete dialog ------------------------------------

mfpProgressSheetDelegate* mfpSaveJob::mGetProgressSheetDelegate() const
{
    return &mfpProgressSheetDelegate::sharedSheetDelegate();
}

void mfpSaveJob::mSavingProgressSheet_Start(std::int32_t numOfFiles)
{
    mSavingProgressSheet_Start(numOfFiles, QStringLiteral(" "), QStringLiteral(" "));
}

void mfpSaveJob::mSavingProgressSheet_Start(std::int32_t numOfFiles, const QString& dirPath, const QString& fileName)
{
    mfpProgressSheetDelegate* sheet = mGetProgressSheetDelegate();
    sheet->mInit(QStringLiteral(" "), 0, std::max(0, numOfFiles - 1), 0);
    sheet->mSetSubPrompt1(dirPath);
    sheet->mSetSubPrompt2(fileName);
    QDialog* dialog = sheet->mGetDialog();
    // Like a sheet: the window underneath takes no input while the sheet is up.
    mProgressParent = mParentWindow();
    if (mProgressParent && mProgressParent->isVisible())
        mProgressParent->setEnabled(false);
    dialog->setEnabled(true);
    dialog->show();
    mDisplayedProgress = true;
}

void mfpSaveJob::mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir)
{
    if (!mDisplayedProgress)
        return;
    mfpProgressSheetDelegate* sheet = mGetProgressSheetDelegate();
    sheet->mSetSubPrompt1(destDir);
    sheet->mSetSubPrompt2(fileName);
}

bool mfpSaveJob::mSavingProgressSheet_FileEnd()
{
    if (!mDisplayedProgress)
        return true;
    return mGetProgressSheetDelegate()->mProgress(1);
}

void mfpSaveJob::mSavingProgressSheet_End()
{
    if (!mDisplayedProgress)
        return;
    mGetProgressSheetDelegate()->mAct_End();
    if (mProgressParent)
        mProgressParent->setEnabled(true);
    mProgressParent = nullptr;
    mDisplayedProgress = false;
}

void mfpSaveJob::mOpenSaveCompleteDialog(bool showDialog, bool openSubView)
{
    mfpMessageDlgFunc function = openSubView ? MoveToFolderViewMode : OpenFolderFunction;
    if (!showDialog) {
        if (openSubView)
            mChangeToFolderView(mOpenDirAfterSaveAction);
        else
            openFinder();
        return;
    }
    mfpMessageDlgDelegate& panel = mfpMessageDlgDelegate::sharedMessageDlg();
    if (isPDFSaveKind(mSaveFileKind) && mHasPDFLayoutApplication()) {
        panel.mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"), QStringLiteral("IDS_KEEP3_MSG_4"),
                     QStringLiteral("IDS_KEEP3_MSG_5"), OpenLeafwrightFunction, nullptr);
        return;
    }
    panel.mStart(nullptr, QStringLiteral("IDS_KEEP3_MSG_2"), QStringLiteral("IDS_KEEP3_MSG_3"),
                 QStringLiteral("IDS_KEEP3_MSG_5"), function, nullptr);
}

void mfpSaveJob::openFinder()
{
    mRevealFolder(mOpenDirAfterSaveAction);
}

// ---- Default hooks ----------------------------------------------------------------

bool mfpSaveJob::mMemCardPresent() const
{
    return !gMFPGlobal.cardSlot1.url.isEmpty() || !gMFPGlobal.cardSlot2.url.isEmpty();
}

StatusCode mfpSaveJob::mSendMailFiles(std::int32_t mailApplKind, const QList<QUrl>& files)
{
    Q_UNUSED(mailApplKind);
    // The desktop's mail composer, each file as an attachment. Paths go as
    // arguments of their own: nothing is read by a shell.
    QStringList arguments;
    for (const QUrl& file : files)
        arguments << QStringLiteral("--attach") << file.toLocalFile();
    return ProcessLauncher::shared().startDetached(QStringLiteral("xdg-email"), arguments) ? kNoErr : kFnfErr;
}

void mfpSaveJob::mRemoveImageFromSelectedImageView(const QString& path)
{
    BrowserController::sharedBrowserController().removeImageFromSelectedImageView(path);
}

void mfpSaveJob::mRedrawCurrentView()
{
    mfpPicViewControl* panel = gMFPGlobal.picViewManage ? gMFPGlobal.picViewManage->mGetCurrentViewController() : nullptr;
    if (QWidget* grid = panel ? panel->mGetCurrentContentView() : nullptr)
        grid->update();
}

void mfpSaveJob::mChangeToFolderView(const QString& folder)
{
    // Until the browser's folder view exists the folder opens in the file manager.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        mRevealFolder(folder);
}

void mfpSaveJob::mRevealFolder(const QString& folder)
{
    if (!folder.isEmpty())
        mfp_Util_OpenSelectionByFinder_FSRef(folder);
}

bool mfpSaveJob::mConvertCardPDF(std::int32_t*, std::int32_t*, bool*, std::int32_t*) const
{
    return false;
}

bool mfpSaveJob::mHasPDFLayoutApplication() const
{
    if (!gMFPGlobal.modelDescription)
        return false;
    ModelApplication application;
    return gMFPGlobal.modelDescription->getPDFLWApplicationInfo(&application) == kNoErr;
}

QWidget* mfpSaveJob::mParentWindow() const
{
    if (gMFPGlobal.bridge && gMFPGlobal.bridge->mainWindow())
        return gMFPGlobal.bridge->mainWindow();
    return QApplication::activeWindow();
}
