/*
 * Measures a picture's tilt through the OCR module, and straightens or turns pictures by drawing
 * them anew. The resolution is set again on each new picture; one that needs no change is returned
 * as it came.
 */
#include "PageCorrection.h"

#include "JpegCodec.h"
#include "OcrModule_p.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

bool isBilevel(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

} // namespace

namespace PageCorrection {

int correctionBits(int exportOption)
{
    // Either of the bits 0x20 and 0x40 asks for both corrections, whatever the lower bits say.
    if (exportOption & 0x60)
        return kCorrectSkew | kCorrectOrientation;
    return exportOption & (kCorrectSkew | kCorrectOrientation);
}

double skewDegrees(const QImage& image)
{
    if (image.isNull())
        return 0;
    const OcrModule::EntryPoints& module = OcrModule::entryPoints();
    return module.skewDegrees ? module.skewDegrees(image, JpegCodec::imageDpi(image)) : 0;
}

QImage deskewed(const QImage& image, double degrees)
{
    if (image.isNull() || degrees == 0)
        return image;
    // 1-bit pictures are rotated as grey, so smoothing has shades to work with, and are
    // thresholded back afterwards.
    const bool bilevel = isBilevel(image);
    const QImage source = bilevel || image.format() == QImage::Format_Grayscale8
        ? image.convertToFormat(QImage::Format_Grayscale8)
        : image.convertToFormat(QImage::Format_RGB888);
    QImage result(source.size(), source.format());
    result.fill(Qt::white);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Rotates about the centre. The size stays the same, so corners turned outside are cut off
        // and uncovered areas stay white.
        painter.translate(source.width() / 2.0, source.height() / 2.0);
        painter.rotate(degrees);
        painter.translate(-source.width() / 2.0, -source.height() / 2.0);
        painter.drawImage(0, 0, source);
    }
    if (bilevel)
        result = result.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    JpegCodec::setImageDpi(result, JpegCodec::imageDpi(image));
    return result;
}

QImage turned(const QImage& image, int quarterTurnsClockwise)
{
    // Negative counts wrap too: -1 becomes 3, and 5 becomes 1.
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (turns == 0 || image.isNull())
        return image;
    QImage result = image.transformed(QTransform().rotate(90.0 * turns));
    // An odd number of turns swaps the axes: 300 x 200 dpi becomes 200 x 300.
    const QSizeF dpi = JpegCodec::imageDpi(image);
    JpegCodec::setImageDpi(result, turns % 2 ? dpi.transposed() : dpi);
    return result;
}

} // namespace PageCorrection
