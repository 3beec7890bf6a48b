#pragma once

// The six file writers of saving: JPEG, TIFF, PICT, a PDF of one picture, a
// PDF of several pictures (optionally appended to an existing PDF), and the
// appending of a finished multi-page PDF to the PDF chosen for it.
//
// Every writer first writes under a temporary name in the destination folder
// and then moves the finished file to the wanted name, by the executor's
// naming rule (SaveExecutor::writeNew): the temporary is hidden and names
// this process, so one that a killed save leaves behind is removed by the
// next save into that folder, and the move never replaces an existing file:
// when the wanted name was taken meanwhile the next free sequence name is
// used, and destPath tells which. A failure leaves no
// temporary file behind and the wanted name untouched. Existing PDFs that
// pages are added to are never changed: the result is a new file.
//
// Quality, compression and Exif come with each call (ExportOptions).
// Results are 0 or a 16-bit status; the writers show no alert (their
// callers do). Main thread (the export framework's multi-page document is
// not used here, so any single thread is fine).

#include "COutfoldry.h"
#include "MacTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class mfpSaveWriters {
public:
    // destPath: in, the wanted path (folder + free name); out, the file written.
    // JPEG with the options' quality and Exif items.
    static StatusCode mExe_SaveJPEG(const QString& srcPath, QString& destPath, const ExportOptions& options);
    // TIFF with the default Exif data of a fresh MFPEXIFManager.
    static StatusCode mExe_SaveTIFF(const QString& srcPath, QString& destPath, const ExportOptions& options);
    static StatusCode mExe_SavePICT(const QString& srcPath, QString& destPath, const ExportOptions& options);
    // A one-page PDF, or the source PDF converted. Pictures larger than
    // 9,600 pixels a side get neither the creator mark nor thumbnails.
    static StatusCode mExe_SavePDF(const QString& srcPath, QString& destPath, bool searchable, std::int32_t regCode,
                                   const ExportOptions& options);

    // The file as it is (a memory card's picture or document), its date kept.
    static StatusCode mExe_CopyFile(const QString& srcPath, QString& destPath);
    // A PDF's pages written anew through the PDF layer: with a text layer
    // when `searchable`, corrected and compressed as the options say, and
    // without our creator mark (the document is not ours).
    static StatusCode mExe_SavePDFPages(const QString& srcPath, QString& destPath, bool searchable,
                                       std::int32_t regCode, const ExportOptions& options);

    // One PDF of the first `numOfSrc` sources in order, at destURL (in/out).
    // With addFileURL: the result is a new file at destURL holding the pages
    // of addFileURL followed by the new ones; addFileURL is left as it is.
    // When the append fails the new pages stay at destURL and the failure is
    // returned.
    static StatusCode mExe_SaveMultiPDF(const QList<QUrl>& sources, std::int32_t numOfSrc, QUrl& destURL,
                                        bool searchable, std::int32_t regCode, const QUrl& addFileURL,
                                        const ExportOptions& options);

    // Makes `finishedPDF` hold the pages of `sourcePDFPath` followed by its
    // own, under its own name; sourcePDFPath is not changed. kFnfErr without
    // a source; on any failure the finished PDF keeps its pages and name.
    static StatusCode mExe_SaveAddMultiPDF_AsURL(const QUrl& finishedPDF, const QString& sourcePDFPath);

    // The larger side beyond which a PDF page gets no creator mark.
    static constexpr int kCreatorMaxPixels = 9600;
};
