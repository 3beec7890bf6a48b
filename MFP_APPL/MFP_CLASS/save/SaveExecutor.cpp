#include "SaveExecutor.h"

#include "SaveKinds.h"
#include "StatusCode.h"
#include "mfpSaveWriters.h"
#include "mfpUtil.h"

#include <QDir>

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
