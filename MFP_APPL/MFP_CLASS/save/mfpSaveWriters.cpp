#include "mfpSaveWriters.h"

#include "CIntakery.h"
#include "COutfoldry.h"
#include "FileOps.h"
#include "SaveExecutor.h"
#include "IntakeryFileTypes.h"
#include "MFPEXIFManager.h"
#include "StatusCode.h"
#include "Timer.h"
#include "mfpUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Pages files of an append are kept this long before they are removed, so a
// viewer that still reads them is not cut off.
constexpr qint64 kDelayedDeleteMs = 10000;
// A saved file gets the modes of a new file of the user's.
constexpr mode_t kSavedFileMode = 0644;

// Creates an empty temporary file of ours in `folder`: hidden, and named
// after this process, so that one a killed save leaves behind is known for
// stale and removed by the next save into that folder, or at start. The file
// is made exclusively, so it can only be ours; the export then writes over it.
StatusCode reserveTemporary(const QString& folder, const QString& extension, QString* path)
{
    return FileOps::createTemporary(folder, extension, path, kSavedFileMode);
}

void removeFile(const QString& path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

void deleteLater(const QString& path)
{
    Timer::singleShot(kDelayedDeleteMs, [path] { removeFile(path); });
}

// Moves the finished temporary file to the wanted name, or to the next free
// sequence name when the wanted one was taken meanwhile; never replaces.
StatusCode moveToWanted(const QString& temporary, QString& destPath)
{
    QString moved;
    const StatusCode status = SaveExecutor::giveFreeName(temporary, destPath, NameTaken::ByAnyPicture, &moved);
    if (status != kNoErr)
        return status;
    destPath = moved;
    return kNoErr;
}

// Writes with `write` into a reserved temporary file, then moves it.
template <typename Write>
StatusCode writeSingle(const QString& srcPath, QString& destPath, Write write)
{
    if (srcPath.isEmpty() || !QFileInfo(srcPath).isFile())
        return kFnfErr;
    if (destPath.isEmpty() || !QFileInfo(QFileInfo(destPath).absolutePath()).isDir())
        return kBadNameErr;
    QString written;
    const StatusCode status = SaveExecutor::writeNew(
        destPath, NameTaken::ByAnyPicture, kSavedFileMode,
        [&](const QString& temporary) { return write(QUrl::fromLocalFile(temporary)); }, &written);
    if (status == kNoErr)
        destPath = written;
    return status;
}

// False when the picture is known to be larger than the creator mark allows.
bool fitsCreatorMark(const QUrl& source)
{
    QRect bounds;
    qint64 size = 0;
    if (CIntakery::GetFileInfoFromURL(source, &bounds, &size) != kNoErr)
        return true;
    return bounds.width() <= mfpSaveWriters::kCreatorMaxPixels && bounds.height() <= mfpSaveWriters::kCreatorMaxPixels;
}

// Puts the pages file's content after a copy of `existing`, as a new file at
// `destination` (which must be free). On failure `destination` is free again.
StatusCode appendAsNewFile(const QString& existing, const QString& pages, const QString& destination)
{
    StatusCode status = CopyFileAtURLforResult(QUrl::fromLocalFile(existing), QUrl::fromLocalFile(destination), false);
    if (status != kNoErr)
        return status == kDupFNErr ? kDupFNErr : kFnfErr;
    status = COutfoldry::AddToPDFNA(QUrl::fromLocalFile(destination), QUrl::fromLocalFile(pages));
    if (status != kNoErr)
        removeFile(destination);
    return status;
}

// Moves a finished PDF aside, builds "existing + its pages" under its name
// and removes the moved pages later. On failure the PDF is put back.
StatusCode appendKeepingName(const QString& finished, const QString& existing)
{
    QString pages;
    const QString folder = QFileInfo(finished).absolutePath();
    StatusCode status = reserveTemporary(folder, QStringLiteral(".pdf"), &pages);
    if (status != kNoErr)
        return status;
    // The reservation is replaced by the finished PDF: rename() over our own file.
    if (::rename(QFile::encodeName(finished).constData(), QFile::encodeName(pages).constData()) != 0) {
        status = lastErrnoStatus();
        removeFile(pages);
        return status;
    }
    status = appendAsNewFile(existing, pages, finished);
    if (status != kNoErr) {
        // The new pages keep the finished PDF's name: nothing of the user's is lost.
        if (FileOps::renameNoReplace(pages, finished) != kNoErr) {
            QString kept = finished;
            moveToWanted(pages, kept);
        }
        return status;
    }
    deleteLater(pages);
    return kNoErr;
}

} // namespace

StatusCode mfpSaveWriters::mExe_SaveJPEG(const QString& srcPath, QString& destPath, const ExportOptions& options)
{
    return writeSingle(srcPath, destPath, [&](const QUrl& temporary) {
        return COutfoldry::ConvertFileNA(QUrl::fromLocalFile(srcPath), temporary, options);
    });
}

StatusCode mfpSaveWriters::mExe_SaveTIFF(const QString& srcPath, QString& destPath, const ExportOptions& options)
{
    return writeSingle(srcPath, destPath, [&](const QUrl& temporary) {
        ExportOptions tiff = options;
        tiff.userData = MFPEXIFManager().createUserData();
        return COutfoldry::ConvertFileNA(QUrl::fromLocalFile(srcPath), temporary, tiff);
    });
}

StatusCode mfpSaveWriters::mExe_SavePICT(const QString& srcPath, QString& destPath, const ExportOptions& options)
{
    return writeSingle(srcPath, destPath, [&](const QUrl& temporary) {
        return COutfoldry::ConvertFileNA(QUrl::fromLocalFile(srcPath), temporary, options);
    });
}

StatusCode mfpSaveWriters::mExe_SavePDF(const QString& srcPath, QString& destPath, bool searchable, std::int32_t regCode,
                                        const ExportOptions& options)
{
    return writeSingle(srcPath, destPath, [&](const QUrl& temporary) {
        const QUrl source = QUrl::fromLocalFile(srcPath);
        FourCharCode type = 0;
        if (CIntakery::GetFileTypeFromURL(source, &type) == kNoErr && type == kFileTypePDF)
            return COutfoldry::ConvertFileNA(source, temporary, options);
        ExportOptions pdf = options;
        pdf.creator = fitsCreatorMark(source);
        pdf.thumbnail = pdf.creator;
        return COutfoldry::ExportToPDFNA({source}, 1, temporary, searchable, regCode, 0, pdf);
    });
}

StatusCode mfpSaveWriters::mExe_CopyFile(const QString& srcPath, QString& destPath)
{
    return writeSingle(srcPath, destPath, [&](const QUrl& temporary) {
        // Over our own empty temporary; the copy keeps the file's date.
        return CopyFileAtURLReplacing(QUrl::fromLocalFile(srcPath), temporary, true);
    });
}

StatusCode mfpSaveWriters::mExe_SavePDFPages(const QString& srcPath, QString& destPath, bool searchable,
                                             std::int32_t regCode, const ExportOptions& options)
{
    return writeSingle(srcPath, destPath, [&](const QUrl& temporary) {
        // Someone else's document: rewritten, not marked as ours.
        ExportOptions pdf = options;
        pdf.creator = false;
        pdf.thumbnail = false;
        return COutfoldry::ExportToPDFNA({QUrl::fromLocalFile(srcPath)}, 1, temporary, searchable, regCode, 0, pdf);
    });
}

StatusCode mfpSaveWriters::mExe_SaveMultiPDF(const QList<QUrl>& sources, std::int32_t numOfSrc, QUrl& destURL,
                                             bool searchable, std::int32_t regCode, const QUrl& addFileURL,
                                             const ExportOptions& options)
{
    if (numOfSrc < 1 || numOfSrc > sources.size())
        return kParamErr;
    const QString wanted = destURL.toLocalFile();
    const QString folder = QFileInfo(wanted).absolutePath();
    if (wanted.isEmpty() || !QFileInfo(folder).isDir())
        return kBadNameErr;
    ExportOptions pdf = options;
    pdf.creator = true;
    for (std::int32_t index = 0; index < numOfSrc && pdf.creator; ++index)
        pdf.creator = fitsCreatorMark(sources[index]);
    pdf.thumbnail = addFileURL.isEmpty() ? pdf.creator : false;
    QString finished;
    const StatusCode status = SaveExecutor::writeNew(
        wanted, NameTaken::ByAnyPicture, kSavedFileMode,
        [&](const QString& temporary) {
            return COutfoldry::ExportToPDFNA(sources, numOfSrc, QUrl::fromLocalFile(temporary), searchable, regCode,
                                             0, pdf);
        },
        &finished);
    if (status != kNoErr)
        return status;
    destURL = QUrl::fromLocalFile(finished);
    if (addFileURL.isEmpty())
        return kNoErr;
    if (!QFileInfo(addFileURL.toLocalFile()).isFile())
        return kFnfErr;
    return appendKeepingName(finished, addFileURL.toLocalFile());
}

StatusCode mfpSaveWriters::mExe_SaveAddMultiPDF_AsURL(const QUrl& finishedPDF, const QString& sourcePDFPath)
{
    if (sourcePDFPath.isEmpty() || !QFileInfo(sourcePDFPath).isFile())
        return kFnfErr;
    const QString finished = finishedPDF.toLocalFile();
    if (!QFileInfo(finished).isFile())
        return kFnfErr;
    return appendKeepingName(finished, sourcePDFPath);
}
