/*
 * Writes the pictures of a save job one by one, into the user's folder or as copies for a mail.
 * mSave1File chooses the road by kind and medium: multi-page documents go to saveDocumentPages,
 * memory card files to saveCardFile, and the rest straight to SaveExecutor::saveNamed with a
 * prepare callback. mMailSend1File writes its single files itself and can shrink them first. A
 * retouched picture is rendered into the work folder by workingCopyFor, and that copy is what gets
 * written. Once mSavingProgressSheet_FileStart has run for a file, its path ends in
 * mSavingProgressSheet_FileEnd or stepFailed; a false from FileEnd becomes kUserCanceledErr.
 */
#include "mfpSaveJob.h"

#include "mfpSaveJob_p.h"

#include "CIntakery.h"
#include "COutfoldry.h"
#include "Clock.h"
#include "IntakeryFileTypes.h"
#include "MFPEXIFManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "Outfoldry.h"
#include "Rosterkeep.h"
#include "SaveExecutor.h"
#include "MFPIndexManager.h"
#include "ShelfwrightWrapper.h"
#include "mfpAlert.h"
#include "mfpSaveWriters.h"
#include "mfpUtil.h"

#include <QDir>
#include <QFileInfo>

using SaveJobPrivate::folderPath;
using SaveJobPrivate::pictureAt;

namespace {

// What the executor writes for one file of the job.
SaveFileRequest requestFor(SaveFileKind kind, const QString& source, const mfpSaveFileParam& param,
                           const ExportOptions& options)
{
    SaveFileRequest request;
    request.kind = kind;
    // For mSave1File this is a first value: its prepare callback puts the working copy here later.
    // The mail road passes a file that is already prepared.
    request.sources = {QUrl::fromLocalFile(source)};
    request.searchable = param.searchablePDF != 0;
    request.regCode = param.pdfRegCode;
    request.options = options;
    return request;
}

// The Exif items of a saved JPEG: the printer's model (the file lies in a
// folder of ours, whose name is no model), the picture's pixel size, the
// date now, and whether the device corrected it.
QVariantMap jpegExif(const QString& converted, bool autoCorrected)
{
    MFPEXIFManager exif;
    exif.setModelName(gMFPGlobal.modelName);
    // The size is read from the file being written, so a trimmed or turned copy reports its own
    // size and not that of the original. When it cannot be read, no size is set.
    QRect bounds;
    qint64 bytes = 0;
    if (CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(converted), &bounds, &bytes) == kNoErr)
        exif.setImageSize(bounds.size());
    exif.setScanDate(Clock::current().now());
    exif.setCustomRend(autoCorrected);
    return exif.createUserData();
}

} // namespace

// ---- Per file -----------------------------------------------------------------

StatusCode mfpSaveJob::mSaveMakeWorkingRetouchedFile(const QString& srcPath, QString* destPath,
                                                     const QRectF& trimRatio, bool thumbnail, std::int32_t rotateKind,
                                                     bool reverseH, bool reverseV)
{
    const QString workFolder = gMFPGlobal.workDir.pathNSStr;
    if (workFolder.isEmpty() || !QFileInfo(workFolder).isDir())
        return kFnfErr;
    // The copy keeps the picture's file name: /a/x.jpg is rendered to x.jpg in the work folder.
    QUrl out = QUrl::fromLocalFile(QDir(workFolder).filePath(QFileInfo(srcPath).fileName()));
    if (out.toLocalFile() == QFileInfo(srcPath).absoluteFilePath())
        return kDupFNErr; // never render over the picture itself
    const StatusCode status = Outfoldry::exportRetouchedFileFromURL(QUrl::fromLocalFile(srcPath), trimRatio, thumbnail,
                                                                   rotateKind, reverseH, reverseV, out);
    if (status != kNoErr)
        return status;
    *destPath = out.toLocalFile();
    // The copy is registered under the category of its original. The value starts as unclassified,
    // which stands if the search does not set it.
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
    // The check takes a list, so the single picture is passed as a span of one with index 0. An
    // untouched picture is written from its source and needs no work folder.
    if (!Rosterkeep::isRetouchImage(0, std::span<const PicData>(&picture, 1), Rosterkeep::kRetouchAny))
        return true;
    // A picture that was turned or flipped but not trimmed still needs a rectangle, so the whole
    // picture is passed.
    const QRectF trim = picture.isTrimmed() ? picture.trimRect : PicData::wholeRect();
    QString copy;
    const StatusCode status = mSaveMakeWorkingRetouchedFile(source, &copy, trim, false, picture.rotateKind,
                                                            picture.flipHorizontal != 0, picture.flipVertical != 0);
    if (status != kNoErr) {
        // The alert is given here, so callers end the file with kFnfErr themselves and do not go
        // through stepFailed.
        mfp_Alert_ForWriteFile(status, mParentWindow(), gMFPGlobal.workDir.pathNSStr);
        return false;
    }
    *file = copy;
    return true;
}

// Adds one use of the file kind when the record is for picture 0 of the list. A job with pictures
// 0, 1 and 2 thus counts one use, not three; memory card jobs count none.
void mfpSaveJob::countUsage(const mfpSaveFileParam& param)
{
    if (param.picDataIndex != 0 || mediaMode() == MediaMode::MemoryCard)
        return;
    SaveKinds::countUse(param.fileKind);
}

// Notes a finished save in two places: the list of saved paths, and the picture's record in the
// current list. The view is redrawn so that the changed record shows.
void mfpSaveJob::savedPicture(const QString& source)
{
    // The list is created at the first saved picture and not before.
    if (!_savePathList)
        _savePathList.emplace();
    _savePathList->append(source);
    if (Rosterkeep* list = Rosterkeep::currentRosterkeep()) {
        // Only the path is known here, so the record is searched for by path, and the first match
        // is the one that is marked.
        for (qint64 index = 0; index < list->numOfItems(); ++index) {
            PicData* picture = pictureAt(list, index);
            if (!picture || picture->path != source)
                continue;
            picture->hidePageLabel = 1;
            break;
        }
        mRedrawCurrentView();
    }
}

// Adds the record's pages to the document that is already open. A page has its own start and end
// on the progress sheet, so the user can cancel between pages.
StatusCode mfpSaveJob::saveDocumentPages(const mfpSaveFileParam& param, const QString& source, const QString& folder)
{
    // No page has been started yet, so the failure is reported for the document as a whole.
    if (!mDocument.isOpen())
        return stepFailed(kBadNameErr, param.pdfRegCode, folder);
    const QString shownName = QFileInfo(mDocument.wantedPath()).fileName();
    // A record of the multi-page builder carries all its pages.
    std::vector<mfpSavePageEntry> pages = param.pageList;
    // A record without a page list stands for one page, its own picture. After this the list is
    // never empty, which the final return relies on.
    if (pages.empty())
        pages.push_back({param.picDataIndex, QUrl::fromLocalFile(source)});
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // Null when the page's index is not in the list. The page's file is then added as it is,
        // with no working copy.
        const PicData* pagePicture = pictureAt(mSaveActionsPicView, pages[page].picDataIndex);
        const QString pageSource = pages[page].fileURL.toLocalFile();
        mSavingProgressSheet_FileStart(shownName, folder);
        QString file = pageSource;
        if (pagePicture && !workingCopyFor(*pagePicture, pageSource, &file))
            return mSavingProgressSheet_FileEnd() ? kFnfErr : kUserCanceledErr;
        const StatusCode status = mDocument.addPage(QUrl::fromLocalFile(file));
        if (status != kNoErr)
            return stepFailed(status, param.pdfRegCode, folder);
        // Saved only when the document is complete under its name.
        mDocumentPages.append(pageSource);
        // The last page is left to the return below, so FileEnd runs once per page. With three
        // pages, the loop ends pages 0 and 1 and the return ends page 2.
        if (page + 1 < pages.size() && !mSavingProgressSheet_FileEnd())
            return kUserCanceledErr;
    }
    return mSavingProgressSheet_FileEnd() ? kNoErr : kUserCanceledErr;
}

// Saves one memory card file under a sequence name, either as it is or, for a PDF the user
// converts, through mExe_SavePDFPages. On success the record receives the name that was used.
StatusCode mfpSaveJob::saveCardFile(mfpSaveFileParam& param, const QString& source, const QString& folder,
                                    std::int32_t* ocrRegCode, QString* written)
{
    SaveFileRequest request;
    request.kind = SaveFileKind::KeepSource;
    request.sources = {QUrl::fromLocalFile(param.srcFileRef)};
    request.options = mExportOptions;
    SaveFileRoad road;
    // The name comes from this callback, which is why saveNamed gets an empty name below. `wanted`
    // is set only when a name was found. The callbacks hold param and folder by reference, so they
    // must not outlive this call.
    road.name = [&param, &folder](QString* wanted) {
        QString name;
        const StatusCode status = mfp_Util_GetSeqFileNameForMemCard(folder, param.srcFileRef, &name);
        if (status == kNoErr)
            *wanted = QDir(folder).filePath(name);
        return status;
    };
    // The progress sheet is started from here because the final name is not known before saveNamed
    // has chosen it.
    road.prepare = [this, &folder](const QString& name, SaveFileRequest&) {
        mSavingProgressSheet_FileStart(name, folder);
        return kNoErr;
    };
    std::int32_t compression = 0;
    std::int32_t correction = 0;
    bool searchable = false;
    std::int32_t regCode = 0;
    // mConvertCardPDF is asked for PDFs alone. When it returns true, its four values replace the
    // job's own settings in the request, and the region code goes back to the caller before the
    // write, so that a failed write is reported with the code it used.
    if (MFPIndexManager::isPDF(source) && mConvertCardPDF(&compression, &correction, &searchable, &regCode)) {
        *ocrRegCode = regCode;
        request.searchable = searchable;
        request.regCode = regCode;
        request.options.pdfMode = compression;
        request.options.pdfExportOption = correction;
        // Captures nothing: path and options are taken from the request handed in, which holds the
        // one source set above.
        road.write = [](const SaveFileRequest& ready, QString& destPath) {
            return mfpSaveWriters::mExe_SavePDFPages(ready.sources.front().toLocalFile(), destPath, ready.searchable,
                                                     ready.regCode, ready.options);
        };
    }
    const StatusCode status = SaveExecutor::saveNamed(request, folder, QString(), road, written, mUnfiled);
    if (status == kNoErr)
        param.memCardFileName = QFileInfo(*written).fileName();
    return status;
}

// Saves the picture of one record and, on success, marks it as saved and adds the written file to
// the history. Returns kUserCanceledErr when the user stops the job, even if this file was
// written.
StatusCode mfpSaveJob::mSave1File(mfpSaveFileParam& param)
{
    PicData picture;
    if (!mSaveActionsPicView || !pictureAt(mSaveActionsPicView, param.picDataIndex))
        return kParamErr;
    // Taken as a copy, because a pointer from pictureAt holds only while the list neither grows
    // nor shrinks.
    picture = *pictureAt(mSaveActionsPicView, param.picDataIndex);
    const QString source = picture.path;
    const QString folder = folderPath(param.destDirPath);
    const MediaMode mode = mediaMode();
    // Comes before the write, so a save that fails later is counted too.
    countUsage(param);
    // Returns without savedPicture or a history entry: the pages wait in mDocumentPages until the
    // document is complete.
    if (param.isPDFKind && SaveKinds::isAllPages(param.fileKind))
        return saveDocumentPages(param, source, folder);

    QString written;
    StatusCode status = kNoErr;
    // Starts with the record's code; saveCardFile replaces it when it converts a PDF.
    std::int32_t ocrRegCode = param.pdfRegCode;
    // PDF kinds take this road on any medium, so a memory card record with isPDFKind set does not
    // reach saveCardFile.
    if (param.isPDFKind || mode == MediaMode::Document || mode == MediaMode::Film) {
        const SaveFileKind kind = param.isPDFKind ? SaveFileKind::Pdf : param.fileKind;
        // A working copy that cannot be made was told of by workingCopyFor.
        bool noWorkingCopy = false;
        SaveFileRoad road;
        road.prepare = [&](const QString& name, SaveFileRequest& request) {
            mSavingProgressSheet_FileStart(name, folder);
            QString converted = source;
            // Retouching is applied for the document and film media. A PDF from another medium is
            // written from its source.
            if ((mode == MediaMode::Document || mode == MediaMode::Film) && !workingCopyFor(picture, source, &converted)) {
                noWorkingCopy = true;
                return kFnfErr;
            }
            request.sources = {QUrl::fromLocalFile(converted)};
            // Built after the working copy exists, since the pixel size must be that of the file
            // being written.
            if (kind == SaveFileKind::Jpeg)
                request.options.userData = jpegExif(converted, picture.autoCorrected);
            return kNoErr;
        };
        status = SaveExecutor::saveNamed(requestFor(kind, source, param, mExportOptions), folder,
                                         param.saveName.toString(), road, &written, mUnfiled);
        // Tested before the status, because the user has already seen an alert for this;
        // stepFailed below is for the other errors.
        if (noWorkingCopy)
            return mSavingProgressSheet_FileEnd() ? kFnfErr : kUserCanceledErr;
    } else if (mode == MediaMode::MemoryCard) {
        status = saveCardFile(param, source, folder, &ocrRegCode, &written);
    } else {
        // Nothing was started on the progress sheet for this medium, so there is nothing to end.
        return kBadNameErr;
    }
    if (status != kNoErr)
        return stepFailed(status, ocrRegCode, folder);
    // The picture is marked by its source path, while the history gets the path that was written.
    // The two differ in folder and may differ in name.
    savedPicture(source);
    addItemToHistory(written, false, false, mode);
    return mSavingProgressSheet_FileEnd() ? kNoErr : kUserCanceledErr;
}

// Writes one picture as a file for a mail. Some failures end the whole job through mEndsJob;
// others take just this picture out of the mail by clearing forSendMail.
StatusCode mfpSaveJob::mMailSend1File(mfpSaveFileParam& param, std::int32_t* addedFiles)
{
    // addedFiles is not touched on this road.
    if (param.fileKind == SaveFileKind::MultiPdf)
        return mSave1File(param);
    if (!mSaveActionsPicView || !pictureAt(mSaveActionsPicView, param.picDataIndex))
        return kParamErr;
    // The reference is kept beside the copy because a failed reduction has to untick the picture
    // in the list itself.
    PicData& pictureRef = *pictureAt(mSaveActionsPicView, param.picDataIndex);
    const PicData picture = pictureRef;
    const QString source = picture.path;
    const QString folder = folderPath(param.destDirPath);
    if (!QFileInfo(source).isFile()) {
        mfp_Alert_ForWriteFile(kFnfErr, mParentWindow(), QFileInfo(source).absolutePath());
        // A missing source ends the job, not just this file. FileStart has not run yet, so FileEnd
        // is not called.
        mEndsJob = true;
        return kFnfErr;
    }
    SaveFileKind kind = param.fileKind;
    // A mail carries JPEG or PDF. For other kinds the source decides: it counts as PDF if either
    // its file type or isPDF says so, and as JPEG otherwise.
    if (kind != SaveFileKind::Jpeg && kind != SaveFileKind::Pdf) {
        FourCharCode type = 0;
        CIntakery::GetFileTypeFromURL(QUrl::fromLocalFile(source), &type);
        kind = type == kFileTypePDF || MFPIndexManager::isPDF(source) ? SaveFileKind::Pdf : SaveFileKind::Jpeg;
    }
    const QString extension = SaveKinds::extension(kind);
    // Named like every other save; the mail copy is still written plainly
    // below (no filing: it is a copy for the mail).
    const QString wanted = SaveExecutor::wantedPath(folder, param.saveName.toString(), kind);
    const QString shownName = QFileInfo(wanted).fileName();
    if (wanted.isEmpty()) {
        mfp_Alert_ForWriteFile(kBadNameErr, mParentWindow(), folder);
        mEndsJob = true;
        return kBadNameErr;
    }
    mSavingProgressSheet_FileStart(shownName, folder);

    QString file;
    if (!workingCopyFor(picture, source, &file)) {
        param.forSendMail = 0;
        return mSavingProgressSheet_FileEnd() ? kFnfErr : kUserCanceledErr;
    }
    // A mail copy carries no Exif of its own: the items of an earlier
    // picture would describe another photo, pixel size included.
    ExportOptions mailOptions = mExportOptions;
    mailOptions.userData.clear();
    // Only 1 asks for a reduced copy (PDF mails may carry -1: nothing to reduce).
    if (param.mailSendFileSizeChange > 0) {
        const QString workFolder = gMFPGlobal.workDir.pathNSStr;
        // One fixed name per extension, so a reduced copy must be written to its destination below
        // before the next picture is reduced.
        const QString reduced = QDir(workFolder).filePath(QStringLiteral("MAIL_WK") + extension);
        const QSize box = SaveKinds::mailSizeBox(param.mailSendFileSize);
        OutfoldryRect bounds;
        // The box sides are stored in 16 bits, so neither may exceed 32767.
        bounds.bottom = std::int16_t(box.height());
        bounds.right = std::int16_t(box.width());
        // An empty work folder would leave a path relative to the current directory, so it fails
        // before the resize is tried.
        const StatusCode status = workFolder.isEmpty()
            ? kFnfErr
            : COutfoldry::ResizeFileNA(QUrl::fromLocalFile(file), QUrl::fromLocalFile(reduced), bounds, mailOptions);
        if (status != kNoErr) {
            // Left out of the mail, and the user is told; the picture itself is fine.
            mfp_Alert_ForWriteFile(status, mParentWindow(), workFolder);
            pictureRef.checked = false;
            param.forSendMail = 0;
            return mSavingProgressSheet_FileEnd() ? status : kUserCanceledErr;
        }
        file = reduced;
    }

    QString written = wanted;
    // By now `file` is the source, its working copy or the reduced copy of either.
    SaveFileRequest request = requestFor(kind, file, param, mailOptions);
    const StatusCode status = SaveExecutor::write(request, written);
    if (status != kNoErr)
        return stepFailed(status, param.pdfRegCode, folder);
    // With mailApplKind -1 the record gets no file URL; the caller's count goes up instead, if a
    // counter was passed.
    if (param.mailApplKind != -1)
        param.mailFileURL = QUrl::fromLocalFile(written);
    else if (addedFiles)
        ++*addedFiles;
    addItemToHistory(written, true, false, mediaMode());
    return mSavingProgressSheet_FileEnd() ? kNoErr : kUserCanceledErr;
}

// Stores nothing here: the entry goes out as a signal, with the medium as a plain integer that
// receivers must convert back.
void mfpSaveJob::addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, MediaMode mediaMode)
{
    emit historyItemAdded(path, forSendMail, forSendApp, static_cast<std::int32_t>(mediaMode));
}
