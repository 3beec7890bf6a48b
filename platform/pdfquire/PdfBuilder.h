#pragma once

// The one PDF builder of the application: one page per picture, PDF sources'
// pages copied with their rotation. A JPEG picture is embedded as it is (the
// file's bytes become the image stream) unless its Exif orientation turns or
// mirrors it: that one is decoded and stored upright, as viewers show it,
// since a PDF reader ignores Exif. Other pictures are stored lossless
// (Flate), 1-bit ones as CCITT Group 4, upright as a TIFF's orientation tag
// shows them; the page is the picture's size at its resolution. Picture
// data is read from the page files, or from spill files in the temporary
// folder, while the PDF is written, so memory stays bounded by one page
// however many pages there are. A document of picture pages
// without text layers is written without qpdf, each picture's bytes copied
// from its file to the output by the kernel.
//
// Options add the creator mark (the first content stream of page 1 begins
// with kMORIX_PFINF_TYPE), a /Thumb picture per page, tilt and text-direction
// correction (text direction by the page's /Rotate, so JPEG data still goes
// in unchanged) and a text layer (tesseract) laid under each page.
//
// One thread at a time per builder; builders are independent.

#include "CompressionTable.h"
#include "MacTypes.h"
#include "OutputFile.h"

#include <QImage>
#include <QString>

#include <memory>

class PdfBuilder {
public:
    struct Options {
        PdfImageHandling images = PdfImageHandling::KeepOriginal;
        int correction = 0;            // PageCorrection bits: 2 tilt, 4 text direction
        bool creatorMarker = false;
        bool thumbnails = false;
        bool searchable = false;
        int ocrRegionCode = 0;
        // Keep each added file as it was when added (a hard link or a copy in
        // the spill folder): for documents whose page files may be replaced
        // before the PDF is written.
        bool snapshotSources = false;
    };

    explicit PdfBuilder(const Options& options);
    ~PdfBuilder();
    PdfBuilder(const PdfBuilder&) = delete;
    PdfBuilder& operator=(const PdfBuilder&) = delete;

    // The pages of one file, in order: a picture gives one page; a PDF every
    // page, or only page `pdfPage` (from 1) when it is positive.
    // `quarterTurnsClockwise` turns the added pages further. kFnfErr for a
    // missing file, kParamErr for a file that is neither, kPdfCantReadErr for
    // a picture or PDF that cannot be read (damaged), kPdfOcrErr when a text
    // layer cannot be made (also when a page to recognise cannot be rendered).
    StatusCode addFile(const QString& path, int quarterTurnsClockwise = 0, int pdfPage = 0);
    // After kPdfCantReadErr from addFile or write: the file that could not
    // be read.
    QString unreadableSource() const;
    // A picture already in memory, at its resolution.
    StatusCode addImage(const QImage& image, int quarterTurnsClockwise = 0);

    int pageCount() const;
    // True while every page came from a picture.
    bool onlyPictures() const;

    // Writes the document under a temporary name beside `destination` and
    // renames it there as `mode` says, once the synced file is known to hold
    // every byte written. kPdfCantReadErr when a source PDF turns out damaged
    // while its pages are copied, kPdfCantWriteErr when the PDF cannot be made, the
    // file's status when it cannot be written (kDskFulErr for a full disk);
    // the destination is then untouched.
    StatusCode write(const QString& destination, OutputFile::Commit mode);

    struct Private;

private:
    std::unique_ptr<Private> d;
};
