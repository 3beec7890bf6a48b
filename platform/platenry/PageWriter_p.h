#pragma once

// Turns a scanned page into a complete, closed file in the page folder:
// colour and grey pages as JPEG, black-and-white pages as TIFF with CCITT
// Group 4 compression, each recording its resolution. The file is written
// under a hidden temporary name and then renamed, without replacing
// anything, to the first free name "<base>_0001.jpg", "<base>_0002.jpg" …
// (numbered by FileOps::sequenceName; a number is taken when a file with it
// exists with any picture or PDF extension), so
// pages of earlier scans in the same folder stay. Any thread.

#include "MacTypes.h"
#include "PageImage_p.h"

#include <QString>

// The rows of an 8-bit colour or grey page, handed to the JPEG writer one
// at a time, top to bottom, so the page need not be held whole.
class PageRows {
public:
    virtual ~PageRows() = default;
    // Row y (asked for 0, 1, 2 … in turn): width × channels samples, valid
    // until the next call. nullptr when the row cannot be given: the file is
    // dropped.
    virtual const std::uint8_t* row(int y) = 0;
    // Asked once all rows are encoded, before the file is completed and
    // named: false drops it.
    virtual bool keep() { return true; }
};

struct PageShape {
    int width = 0;
    int height = 0;
    int channels = 1;       // 1 grey, 3 RGB
    double dpi = 0;
};

class PageWriter {
public:
    PageWriter(QString folder, QString baseName, int jpegQuality);

    // The path written, or an empty string with *status set.
    QString write(const RawPage& page, StatusCode* status);
    // A colour or grey page as JPEG from rows as they come; the same bytes as
    // write() of the whole page. An empty string with *status kNoErr: `rows`
    // gave up or refused the file, and nothing was left behind.
    QString writeJpegRows(const PageShape& shape, PageRows& rows, StatusCode* status);

private:
    bool isTaken(const QString& stem) const;
    // Gives the written temporary file its numbered name.
    QString name(const QString& temporary, const QString& extension, StatusCode* status);

    QString folder;
    QString baseName;
    int jpegQuality;
    qint64 nextNumber = 1;
};

// The JPEG quality for a quality code of SetJpegQuality (0 when none was set).
int jpegQualityForCode(int code);
