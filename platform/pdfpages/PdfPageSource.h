#pragma once

// Opened PDF files whose pages are measured and drawn by poppler. Poppler
// lives in a module loaded on the first file (poppler/), since with it come
// some hundred shared libraries (curl, the TLS and LDAP stacks...) that a
// program which never draws a PDF page should not load at start.
//
// One thread at a time per source; poppler's process-wide state is the
// caller's to guard where several threads draw at once.

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfPageSource {
public:
    virtual ~PdfPageSource() = default;

    // The PDF at `path` (a file the caller has opened, e.g. its descriptor
    // path); null when it is not a PDF, is locked, or the module cannot be
    // loaded (logged once).
    static std::unique_ptr<PdfPageSource> open(const QString& path);

    virtual int pageCount() const = 0;
    // Page `pageIndex` (from 0) in points as shown, rotation applied; empty
    // when there is no such page.
    virtual QSizeF pageSize(int pageIndex) const = 0;
    // The page as shown at `resolution` dots per inch, antialiased; null on failure.
    virtual QImage render(int pageIndex, double resolution) const = 0;
};

// The module's file, beside this library, and its one entry point.
inline constexpr char kPdfPagesModule[] = "libTsrPdfPagesPoppler.so";
extern "C" PdfPageSource* tsrPdfPagesOpen(const QString& path);
