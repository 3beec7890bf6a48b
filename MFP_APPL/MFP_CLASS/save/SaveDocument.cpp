/*
 * Builds a PDF over several calls by steering the export framework and a temporary file together.
 * A non-empty mTemporary is the mark of an open document: open sets it last, addPage requires it,
 * and finish and abandon clear it. Once finish has moved the file to its name, later trouble is
 * reported but the file stays.
 */
#include "SaveDocument.h"

#include "COutfoldry.h"
#include "FileOps.h"
#include "SaveKinds.h"
#include "StatusCode.h"
#include "mfpSaveWriters.h"

#include <QFile>

#include <unistd.h>

namespace {

// The modes of a new file of the user's, as the single-file writers give.
constexpr mode_t kDocumentMode = 0644;

void removeTemporary(const QString& path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace

SaveDocument::~SaveDocument()
{
    abandon();
}

StatusCode SaveDocument::open(const SaveFileRequest& request, const QString& folder, const QString& baseName)
{
    abandon();
    mRequest = request;
    mWanted = SaveExecutor::wantedPath(folder, baseName, request.kind);
    if (mWanted.isEmpty() || !SaveKinds::isAllPages(request.kind))
        return kBadNameErr;
    QString temporary;
    StatusCode status = FileOps::createTemporary(folder, QStringLiteral(".pdf"), &temporary, kDocumentMode);
    if (status != kNoErr)
        return status;
    ExportOptions document = request.options;
    // Overrides the thumbnail setting that came with the request.
    document.thumbnail = request.kind == SaveFileKind::MultiPdf;
    // The export writes over our empty temporary when the document is closed.
    status = COutfoldry::ExportToMultiPDFOpenNA(QUrl::fromLocalFile(temporary), request.searchable, request.regCode, 0,
                                                document);
    if (status != kNoErr) {
        removeTemporary(temporary);
        return status;
    }
    // Set after the export has opened, so a failed open leaves isOpen() false and abandon does not
    // discard a document that never began.
    mTemporary = temporary;
    return kNoErr;
}

StatusCode SaveDocument::addPage(const QUrl& page)
{
    if (!isOpen())
        return kParamErr;
    return COutfoldry::ExportToMultiPDFBodyNA(page);
}

StatusCode SaveDocument::finish(QString* written, UnfiledFiles& unfiled)
{
    written->clear();
    if (!isOpen())
        return kParamErr;
    const QString temporary = mTemporary;
    // Cleared before closing, so that a later abandon or the destructor cannot discard an export
    // that has already been closed. The local copy serves the rest of this method.
    mTemporary.clear();
    StatusCode status = COutfoldry::ExportToMultiPDFClose();
    QString finished;
    if (status == kNoErr)
        status = SaveExecutor::giveFreeName(temporary, mWanted, NameTaken::ByAnyPicture, &finished);
    if (status != kNoErr) {
        removeTemporary(temporary);
        return status;
    }
    *written = finished;
    // Kept apart from the earlier status, because a failed append must not stop the new file from
    // being filed below.
    StatusCode appended = kNoErr;
    if (mRequest.kind == SaveFileKind::AddPdf)
        appended = mfpSaveWriters::mExe_SaveAddMultiPDF_AsURL(QUrl::fromLocalFile(finished), mRequest.addTo.toLocalFile());
    unfiled.note(finished, SaveKinds::fileWritten(finished, mRequest.kind, QString()));
    return appended;
}

void SaveDocument::abandon()
{
    if (!isOpen())
        return;
    COutfoldry::ExportToMultiPDFDiscard();
    removeTemporary(mTemporary);
    mTemporary.clear();
}
