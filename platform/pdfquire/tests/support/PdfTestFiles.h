#pragma once

// Fixtures and independent readers for the PDF layer's tests: pictures
// written by Qt's own encoders, PDFs read back with qpdf (structure, streams)
// and poppler (pages as shown), and the qpdf command-line check.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <vector>

// A picture of one colour with a black square in its top-left quarter, so
// orientation and colour both show after a round trip.
QImage markedPicture(int width, int height, QColor fill, double dpi = 300,
                     QImage::Format format = QImage::Format_RGB888);
// Written with Qt's encoders (not ours), at the picture's resolution.
QString writeQtJpeg(const QString& path, const QImage& image, int quality = 90);
QString writeQtPng(const QString& path, const QImage& image);
QByteArray fileBytes(const QString& path);

struct ShownPage {
    QSizeF points;   // as shown, rotation applied
    int rotation = 0;   // degrees clockwise
    QRgb centre = 0;    // colour at the centre of the page shown at 36 dpi
    QRgb topLeft = 0;   // colour an eighth in from the shown top-left corner
    QString text;
};
// Every page through poppler; empty when the file does not open.
std::vector<ShownPage> shownPages(const QString& path);

struct PageImage {
    QByteArray rawStream;   // the stream's bytes as stored
    QByteArray filter;      // "/DCTDecode", ...
    QByteArray colourSpace;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
};
// The image XObjects of page `index` (from 0) through qpdf.
std::vector<PageImage> pageImages(const QString& path, int index);
// The decoded bytes of the first content stream of page 1.
QByteArray firstContentStream(const QString& path);
// The size of page `index`'s /Thumb picture; empty without one.
QSizeF thumbnailSize(const QString& path, int index);

// `qpdf --check`: true when it reports no errors or warnings.
bool qpdfCheckPasses(const QString& path, QString* report = nullptr);
