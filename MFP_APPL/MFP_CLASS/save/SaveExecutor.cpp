#include "SaveExecutor.h"

#include "SaveKinds.h"
#include "StatusCode.h"
#include "mfpSaveWriters.h"
#include "mfpUtil.h"

#include <QDir>
#include <QFileInfo>

QString SaveExecutor::wantedPath(const QString& folder, const QString& baseName, SaveFileKind kind)
{
    const QString extension = SaveKinds::extension(kind);
    if (extension.isEmpty())
        return {};
    const QString name = mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(folder), baseName, extension);
    return name.isEmpty() ? QString() : QDir(folder).filePath(name);
}

StatusCode SaveExecutor::write(const SaveFileRequest& request, QString& destPath)
{
    if (request.sources.isEmpty())
        return kParamErr;
    const QString source = request.sources.front().toLocalFile();
    switch (request.kind) {
    case SaveFileKind::Jpeg: return mfpSaveWriters::mExe_SaveJPEG(source, destPath, request.options);
    case SaveFileKind::Tiff: return mfpSaveWriters::mExe_SaveTIFF(source, destPath, request.options);
    case SaveFileKind::Pict: return mfpSaveWriters::mExe_SavePICT(source, destPath, request.options);
    case SaveFileKind::Pdf:
        return mfpSaveWriters::mExe_SavePDF(source, destPath, request.searchable, request.regCode, request.options);
    case SaveFileKind::MultiPdf:
    case SaveFileKind::AddPdf: {
        QUrl destination = QUrl::fromLocalFile(destPath);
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
                                   const SaveFileRoad& road, QString* written)
{
    written->clear();
    QString destination = wantedPath(folder, baseName, request.kind);
    if (destination.isEmpty())
        return kBadNameErr;
    if (road.prepare) {
        if (const StatusCode status = road.prepare(QFileInfo(destination).fileName(), request); status != kNoErr)
            return status;
    }
    const StatusCode status = road.write ? road.write(request, destination) : write(request, destination);
    if (status != kNoErr)
        return status;
    *written = destination;
    SaveKinds::fileWritten(destination, request.kind,
                           request.sources.isEmpty() ? QString() : request.sources.front().toLocalFile());
    return kNoErr;
}
