/*
 * Parses both PDFs with qpdf, adds the pages of the second to the document of the first in memory,
 * and writes the whole result through an OutputFile that takes the target's place only at commit.
 * Reading and writing sit in separate try blocks, so each kind of failure gets its own status
 * code.
 */
#include "PdfAppend.h"

#include "FileOps.h"
#include "OutputFile.h"
#include "OutputPipeline_p.h"
#include "PdfStatus.h"
#include "Qpdf_p.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPdfAppend, "tessaro.pdfquire.append")

namespace PdfAppend {

StatusCode appendPages(const QString& target, const QString& pagesPdf)
{
    if (!QFileInfo(target).isFile() || !QFileInfo(pagesPdf).isFile())
        return kFnfErr;
    OutputFile output(target);
    StatusCode status = output.open();
    if (status != kNoErr)
        return status;
    const FileOps::InputFile targetFile(target);
    const FileOps::InputFile pagesFile(pagesPdf);
    // When neither file opens, the target's status is the one returned.
    if (!targetFile.isOpen() || !pagesFile.isOpen())
        return targetFile.isOpen() ? pagesFile.status() : targetFile.status();
    // Declared outside both try blocks because stream data of the added pages may be fetched from
    // `pages` only while the writer runs.
    QPDF document;
    QPDF pages;
    try {
        document.setSuppressWarnings(true);
        document.processFile(QFile::encodeName(targetFile.descriptorPath()).constData());
        pages.setSuppressWarnings(true);
        pages.processFile(QFile::encodeName(pagesFile.descriptorPath()).constData());
        QPDFPageDocumentHelper helper(document);
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pages).getAllPages())
            helper.addPage(page, false);
    } catch (const std::exception& error) {
        qCWarning(lcPdfAppend) << "cannot read" << target << "or" << pagesPdf << error.what();
        return kPdfCantReadErr;
    }
    try {
        // Never written over the file it reads: qpdf reads the target lazily.
        OutputPipeline out(output);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&out);
        // Together with the decode level below, this passes existing streams through as they are
        // stored.
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setMinimumPDFVersion(pages.getPDFVersion());
        writer.write();
    } catch (const OutputFailure& failure) {
        return failure.status;
    } catch (const std::exception& error) {
        // The output file's own status is more exact than qpdf's exception, so it goes first.
        if (output.writeStatus() != kNoErr)
            return output.writeStatus();
        qCWarning(lcPdfAppend) << "pages not appended to" << target << error.what();
        return kPdfCantWriteErr;
    }
    return output.commit(OutputFile::Commit::Replace);
}

} // namespace PdfAppend
