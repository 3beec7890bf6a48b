#pragma once

// Page counts and page pictures of PDF files through poppler (PdfPageSource). A Document is
// one opened file for a run of calls (one thread at a time); the free
// functions open their own for one call. Renderings stay within the decoding
// budget: a page that would take more pixels at the asked resolution comes
// at the highest resolution that fits.

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfPageSource;

namespace PopplerPages {

class Document {
public:
    explicit Document(const QString& path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // False when the file cannot be opened as a PDF or is locked, or poppler
    // cannot be loaded.
    bool isOpen() const { return document != nullptr; }
    // -1 when not open.
    int pageCount() const;
    // Size of a page (from 0) in points as shown, rotation applied; empty on failure.
    QSizeF pageSize(int pageIndex) const;
    // A page (from 0) rendered as shown, rotation applied, at `dpi` or the
    // budget's lower resolution, which is set on the image. Null on failure.
    QImage render(int pageIndex, double dpi) const;
    // The same page rendered so that its longer side has `longerSide` pixels.
    QImage renderToFit(int pageIndex, int longerSide) const;

    // How many documents were opened in this process (for tests).
    static int openedForTest();

private:
    std::unique_ptr<PdfPageSource> document;
};

// -1 when the file cannot be opened as a PDF or is locked.
int pageCount(const QString& path);
// Size of a page (from 0) in points as shown, rotation applied; empty on failure.
QSizeF pageSize(const QString& path, int pageIndex);
QImage render(const QString& path, int pageIndex, double dpi);
QImage renderToFit(const QString& path, int pageIndex, int longerSide);

// The highest resolution up to `dpi` at which a page of `points` stays
// within the decoding budget; 0 for an empty page.
double budgetDpi(const QSizeF& points, double dpi);

} // namespace PopplerPages
