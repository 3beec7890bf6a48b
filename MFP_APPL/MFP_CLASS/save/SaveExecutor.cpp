/*
 * Carries a save from a wanted path to a written and filed file, and collects the files the index
 * refused. saveNamed runs naming, preparation, writing and filing in that order and stops at the
 * first bad status; a road can replace the naming and the writing with its own functions. writeNew
 * works one level lower: it has a callback fill a temporary and then lets giveFreeName settle the
 * final name, which may differ from the wanted one.
 */
#include "SaveExecutor.h"

#include "FileOps.h"
#include "LocalizedString.h"
#include "SaveKinds.h"
#include "ShelfwrightWrapper.h"
#include "StatusCode.h"
#include "mfpAlert.h"
#include "mfpSaveWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcSaveExecutor, "tessaro.save.executor")

namespace {

// One hook for the whole process, created on first use and empty until it is set.
std::function<void(const QString&)>& beforeMoveHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void UnfiledFiles::note(const QString& written, std::int32_t filing)
{
    // A refusal without a path is ignored, since there would be no file to name.
    if (filing != kIndexNoErr && !written.isEmpty())
        mFiles.append(written);
}

void UnfiledFiles::tell(QWidget* window)
{
    if (mFiles.isEmpty())
        return;
    const QString first = QDir::toNativeSeparators(mFiles.front());
    const bool one = mFiles.size() == 1;
    const QString key = one ? QStringLiteral("IDS_SAVED_NOT_FILED") : QStringLiteral("IDS_SAVED_NOT_FILED_MANY");
    // With 4 files noted, the text names the first and gives 3 as the number of others.
    const QString text
        = one ? LocalizedString(key).arg(first) : LocalizedString(key).arg(first, QString::number(mFiles.size() - 1));
    // Emptied before the alert is shown, so a file noted while it is up starts a new list and is
    // not wiped afterwards.
    mFiles.clear();
    mfp_Alert_StdOkAlert_Filled(2, key, text, window);
}

void UnfiledFiles::log()
{
    // Swaps the list for an empty one as the loop starts; the loop keeps the old list alive until
    // it ends.
    for (const QString& file : std::exchange(mFiles, {}))
        qCWarning(lcSaveExecutor) << "saved, but not filed in the image index:" << file;
}

void SaveExecutor::setBeforeMoveHookForTest(std::function<void(const QString&)> hook)
{
    beforeMoveHook() = std::move(hook);
}

QString SaveExecutor::wantedPath(const QString& folder, const QString& baseName, SaveFileKind kind)
{
    const QString extension = SaveKinds::extension(kind);
    if (extension.isEmpty())
        return {};
    const QString name = mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(folder), baseName, extension);
    return name.isEmpty() ? QString() : QDir(folder).filePath(name);
}

StatusCode SaveExecutor::giveFreeName(const QString& temporary, const QString& wantedPath, NameTaken taken,
                                      QString* written)
{
    if (beforeMoveHook())
        beforeMoveHook()(temporary);
    const QFileInfo wanted(wantedPath);
    // The suffix is what follows the last dot, without the dot itself, so the dot is put back. For
    // "a.b.pdf" the parts are "a.b" and ".pdf", and a number added for a free name goes between
    // them.
    const QString extension = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    return mfp_Util_MoveToFreeName(temporary, wanted.absolutePath(), wanted.completeBaseName(), extension, written,
                                   taken);
}

StatusCode SaveExecutor::writeNew(const QString& wantedPath, NameTaken taken, mode_t mode,
                                  const std::function<StatusCode(const QString& temporary)>& write, QString* written)
{
    const QFileInfo wanted(wantedPath);
    const QString extension = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    QString temporary;
    // Made in the wanted path's own folder, so the finished file does not have to change folders
    // to get its name.
    StatusCode status = FileOps::createTemporary(wanted.absolutePath(), extension, &temporary, mode);
    if (status != kNoErr)
        return status;
    status = write(temporary);
    if (status == kNoErr)
        status = giveFreeName(temporary, wantedPath, taken, written);
    // Serves a failed write and a failed move alike, because giveFreeName leaves the temporary in
    // place when it fails.
    if (status != kNoErr)
        ::unlink(QFile::encodeName(temporary).constData());
    return status;
}

StatusCode SaveExecutor::write(const SaveFileRequest& request, QString& destPath)
{
    if (request.sources.isEmpty())
        return kParamErr;
    // The single-file kinds use this first source and ignore further ones.
    const QString source = request.sources.front().toLocalFile();
    switch (request.kind) {
    case SaveFileKind::Jpeg: return mfpSaveWriters::mExe_SaveJPEG(source, destPath, request.options);
    case SaveFileKind::Tiff: return mfpSaveWriters::mExe_SaveTIFF(source, destPath, request.options);
    case SaveFileKind::Pict: return mfpSaveWriters::mExe_SavePICT(source, destPath, request.options);
    case SaveFileKind::Pdf:
        return mfpSaveWriters::mExe_SavePDF(source, destPath, request.searchable, request.regCode, request.options);
    case SaveFileKind::KeepSource: return mfpSaveWriters::mExe_CopyFile(source, destPath);
    case SaveFileKind::MultiPdf:
    case SaveFileKind::AddPdf: {
        QUrl destination = QUrl::fromLocalFile(destPath);
        // `addTo` is passed on for AddPdf alone, so a value left in a MultiPdf request has no
        // effect.
        const StatusCode status = mfpSaveWriters::mExe_SaveMultiPDF(
            request.sources, std::int32_t(request.sources.size()), destination, request.searchable, request.regCode,
            request.kind == SaveFileKind::AddPdf ? request.addTo : QUrl(), request.options);
        // A failed append leaves the new pages under the name written.
        destPath = destination.toLocalFile();
        return status;
    }
    default: return kParamErr;
    }
}

StatusCode SaveExecutor::saveNamed(SaveFileRequest request, const QString& folder, const QString& baseName,
                                   const SaveFileRoad& road, QString* written, UnfiledFiles& unfiled)
{
    written->clear();
    QString destination;
    // A road with its own naming makes `folder` and `baseName` irrelevant; its path still has to
    // pass the test for an empty one below.
    if (road.name) {
        if (const StatusCode status = road.name(&destination); status != kNoErr)
            return status;
    } else {
        destination = wantedPath(folder, baseName, request.kind);
    }
    if (destination.isEmpty())
        return kBadNameErr;
    if (road.prepare) {
        // The request is this call's own copy, so the preparation can exchange the source or the
        // options without changing the caller's.
        if (const StatusCode status = road.prepare(QFileInfo(destination).fileName(), request); status != kNoErr)
            return status;
    }
    // The write may change `destination`, so the result and the filing use it as it is afterwards,
    // not the name the preparation was told.
    const StatusCode status = road.write ? road.write(request, destination) : write(request, destination);
    if (status != kNoErr)
        return status;
    *written = destination;
    // The source is taken from the request as the preparation left it. A refused filing is noted
    // but does not change the result, since the file itself was saved.
    unfiled.note(destination, SaveKinds::fileWritten(destination, request.kind,
                                                     request.sources.isEmpty() ? QString()
                                                                               : request.sources.front().toLocalFile()));
    return kNoErr;
}
