#pragma once

// Whether a PDF is one of ours: written by our PDF writers, which begin the
// first page's content stream with the marker comment of
// PdfCreatorMarker.h. Pages can be appended to such a file, and its page
// sizes are known to be within our limits. Any thread.
//
// Refused (answered NO): a file that is not a PDF, cannot be parsed even
// with cross-reference recovery, is encrypted, or has no page. Only the
// first bytes of the content stream are kept, however large it decodes.

#include "MacTypes.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

class CPDFImport {
public:
    static bool PDFQueryOriginalFromURL(const QUrl& url);
    static bool PDFQueryOriginalAtPath(const QString& path);
    // Why a PDF is or is not one of ours, for the user: Unreadable for a
    // file that cannot be opened or parsed, shows no first page, or whose
    // first page's content cannot be decoded (nothing tells whose it was);
    // Foreign for one whose first page reads without our marker (or draws
    // nothing), or that is encrypted.
    enum class PdfOrigin { Ours, Foreign, Unreadable };
    static PdfOrigin PDFOriginAtPath(const QString& path);
    // The pixel size of the picture on each page, in page order (the
    // largest, should a page hold more than one). kFnfErr for a file that
    // cannot be opened, kIoErr for one that cannot be read or
    // has no page, kParamErr when a page holds no picture.
    static StatusCode PDFPagePictureSizes(const QString& path, QList<QSize>* sizes);
    // Both at one parse: `original` as PDFQueryOriginalAtPath and, only for
    // one of ours, the sizes as PDFPagePictureSizes with its status. kNoErr
    // and no sizes for a PDF that is not ours; kIoErr (not ours) for one that
    // cannot be parsed.
    static StatusCode PDFOriginalPagePictureSizes(const QString& path, bool* original, QList<QSize>* sizes);
};
