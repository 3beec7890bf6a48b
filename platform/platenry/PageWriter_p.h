#pragma once

// Turns a scanned page into a complete, closed file in the page folder:
// colour and grey pages as JPEG, black-and-white pages as TIFF with CCITT
// Group 4 compression, each recording its resolution. The file is written
// under a hidden temporary name and then renamed, without replacing
// anything, to the first free name "<base>_0001.jpg", "<base>_0002.jpg" …
// (the number has 4 digits, 8 above 9,999 and 12 above 99,999,999; a number
// is taken when a file with it exists with any picture or PDF extension), so
// pages of earlier scans in the same folder stay. Any thread.

#include "MacTypes.h"
#include "PageImage_p.h"

#include <QString>

class PageWriter {
public:
    PageWriter(QString folder, QString baseName, int jpegQuality);

    // The path written, or an empty string with *status set.
    QString write(const RawPage& page, StatusCode* status);

    // The file name for a number, without extension ("IMG_0001").
    static QString numberedName(const QString& baseName, qint64 number);

private:
    bool isTaken(const QString& stem) const;

    QString folder;
    QString baseName;
    int jpegQuality;
    qint64 nextNumber = 1;
};

// The JPEG quality for a quality code of SetJpegQuality (0 when none was set).
int jpegQualityForCode(int code);
