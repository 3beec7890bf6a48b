#pragma once

// Independent readers for the export tests: libjpeg and libtiff called
// directly, exiv2 for Exif; and JPEG fixtures that carry Exif.

#include "../../../pdfquire/tests/support/PdfTestFiles.h"
#include "TempHome.h"

#include <QMap>
#include <QUrl>
#include <QSize>
#include <QString>

struct JpegFacts {
    QSize size;
    int components = 0;
    int densityUnit = 0;   // 1 dots per inch
    QSize density;
};
JpegFacts readJpegHeader(const QString& path);

struct TiffFacts {
    QSize size;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    int compression = 0;
    double xResolution = 0;
    int resolutionUnit = 0;
};
TiffFacts readTiffHeader(const QString& path);

// Exif values by key name through exiv2; empty map when the file has none.
QMap<QString, QString> exifOf(const QString& path);
// A Qt-written JPEG with the given Exif items added by exiv2.
QString writeJpegWithExif(const QString& path, const QImage& image, const QMap<QString, QString>& items);

// Export settings back to their start values around every test, and the
// commit seam cleared.
class ExportTest : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;
    QString file(const QString& name) const { return path(QStringLiteral("export/") + name); }
    QUrl url(const QString& name) const;
};
