#pragma once

#include "FileIdentity_p.h"
#include "PdfBuilder.h"

#include "Qpdf_p.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// One page of the document to be written.
struct PdfPagePlan {
    enum class Kind { Picture, PdfPage };
    Kind kind = Kind::Picture;

    // Picture: the image stream, read from dataPath while writing.
    QString dataPath;
    std::string filter;              // "/DCTDecode", "/FlateDecode" or "/CCITTFaxDecode"
    int width = 0;
    int height = 0;
    int components = 3;
    int bitsPerComponent = 8;
    bool invertedCmyk = false;
    QSizeF points;                   // the page, unturned

    // PdfPage: a page of an opened source document.
    int sourceIndex = -1;
    int pageIndex = -1;

    int rotate = 0;                  // degrees clockwise added to the page
    QByteArray thumbnail;            // Flate-compressed RGB
    QSize thumbnailSize;
    QString textLayerPath;           // a one-page PDF of invisible text
};

struct PdfSource {
    std::unique_ptr<QPDF> document;
    std::vector<QPDFPageObjectHelper> pages;
    // The file as it was opened: pages added later from the same unchanged
    // file are taken from this document instead of opening it again, as
    // long as none of them is in the document yet (a page copied twice from
    // one source would be a copy of the first, already turned, copy).
    QString path;
    FileIdentity identity;
    QString stablePath;              // what is read: the file or its snapshot
    QString readFrom;                // the file the page came from, for messages
    std::vector<bool> planned;       // per page: already in the document
};

struct PdfBuilder::Private {
    Options options;
    std::vector<PdfPagePlan> pages;
    std::vector<PdfSource> sources;
    std::unique_ptr<QTemporaryDir> spill;
    int spillCount = 0;
    bool onlyPictures = true;
    QString unreadable;              // the source a failure came from

    // A fresh file name in the spill folder (made on first use).
    StatusCode spillPath(const QString& suffix, QString* path);
    // The file as it is now: the file itself, or a link or copy of it when
    // sources are snapshot.
    StatusCode stableSource(const QString& path, QString* stable);

    StatusCode addPicture(const QString& path, bool isJpeg, int quarterTurns);
    StatusCode addPixels(QImage pixels, bool fromJpeg, int quarterTurns);
    StatusCode addPdf(const QString& path, int quarterTurns, int pdfPage);
    // The opened source for `path`, reused while the file is unchanged and
    // the pages asked for (`pdfPage`, or all for 0) are not planned yet.
    StatusCode openPdf(const QString& path, int pdfPage, int* sourceIndex, bool* opened);
    StatusCode encodePixels(const QImage& pixels, bool fromJpeg, PdfPagePlan* page);
    StatusCode finishPage(PdfPagePlan page, const QImage& pixels, int quarterTurns);

    // Fills `output`; its commit is the caller's.
    StatusCode writeTo(OutputFile& output);
    // Picture pages without text layers need nothing of qpdf: they are
    // written directly, each picture streamed from its file.
    bool canWriteDirect() const;
    StatusCode writeDirect(OutputFile& output);
};
