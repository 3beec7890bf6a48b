#include "PageCorrection.h"

#include "JpegCodec.h"
#include "LeptonicaPix_p.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// A tilt under this is invisible on a page and not worth a re-encode.
constexpr double kMinSkewDegrees = 0.1;
// leptonica's ratio of best to mean score; lower values are noise.
constexpr float kMinSkewConfidence = 2.5f;

PixPtr toBinaryPix(const QImage& image)
{
    PixPtr grey = greyPix(image);
    return grey ? PixPtr(pixConvertTo1(grey.get(), 128)) : nullptr;
}

bool isBilevel(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

} // namespace

namespace PageCorrection {

int correctionBits(int exportOption)
{
    if (exportOption & 0x60)
        return kCorrectSkew | kCorrectOrientation;
    return exportOption & (kCorrectSkew | kCorrectOrientation);
}

double skewDegrees(const QImage& image)
{
    if (image.isNull())
        return 0;
    PixPtr binary = toBinaryPix(image);
    if (!binary)
        return 0;
    l_float32 angle = 0;
    l_float32 confidence = 0;
    if (pixFindSkew(binary.get(), &angle, &confidence) != 0 || confidence < kMinSkewConfidence
        || std::abs(angle) < kMinSkewDegrees)
        return 0;
    return angle;
}

QImage deskewed(const QImage& image, double degrees)
{
    if (image.isNull() || degrees == 0)
        return image;
    const bool bilevel = isBilevel(image);
    const QImage source = bilevel || image.format() == QImage::Format_Grayscale8
        ? image.convertToFormat(QImage::Format_Grayscale8)
        : image.convertToFormat(QImage::Format_RGB888);
    QImage result(source.size(), source.format());
    result.fill(Qt::white);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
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
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (turns == 0 || image.isNull())
        return image;
    QImage result = image.transformed(QTransform().rotate(90.0 * turns));
    const QSizeF dpi = JpegCodec::imageDpi(image);
    JpegCodec::setImageDpi(result, turns % 2 ? dpi.transposed() : dpi);
    return result;
}

} // namespace PageCorrection
