#include "LeptonicaPix_p.h"

#include <QColorSpace>

#include <array>
#include <cmath>
#include <vector>

namespace {

// One line of grey bytes into leptonica's words, the padding zero.
// Leptonica keeps the first pixel of a word in its high byte on any byte
// order: whole words, not byte by byte.
void packLine(const uchar* source, int width, l_uint32* line, int wordsPerLine)
{
    int x = 0;
    for (; x + 4 <= width; x += 4)
        line[x / 4] = l_uint32(source[x]) << 24 | l_uint32(source[x + 1]) << 16 | l_uint32(source[x + 2]) << 8
            | l_uint32(source[x + 3]);
    if (x < width) {
        const int word = x / 4;
        l_uint32 last = 0;
        for (int shift = 24; x < width; ++x, shift -= 8)
            last |= l_uint32(source[x]) << shift;
        line[word] = last;
    }
    for (int word = (width + 3) / 4; word < wordsPerLine; ++word)
        line[word] = 0;
}

// Qt's grey of a colour picture goes through its colour transform, some
// 20 ns a pixel. A picture in RGB whose pixels are all grey (a scanned text
// page) takes Qt's answer for each of the 256 greys from a table instead,
// the same bytes. False at its first coloured pixel, and for other formats.
bool packGreyPicture(const QImage& image, Pix* pix)
{
    const bool rgb32 = image.format() == QImage::Format_RGB32;
    if (!rgb32 && image.format() != QImage::Format_RGB888)
        return false;
    QImage ramp(256, 1, image.format());
    for (int grey = 0; grey < 256; ++grey)
        ramp.setPixel(grey, 0, qRgb(grey, grey, grey));
    if (image.colorSpace().isValid())
        ramp.setColorSpace(image.colorSpace());
    const QImage rampGrey = ramp.convertToFormat(QImage::Format_Grayscale8);
    if (rampGrey.isNull())
        return false;
    std::array<uchar, 256> table {};
    for (int grey = 0; grey < 256; ++grey)
        table[size_t(grey)] = rampGrey.constScanLine(0)[grey];

    const int width = image.width();
    std::vector<uchar> row(static_cast<size_t>(width));
    l_uint32* data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* source = image.constScanLine(y);
        unsigned coloured = 0;
        if (rgb32) {
            const auto* pixels = reinterpret_cast<const QRgb*>(source);
            for (int x = 0; x < width; ++x) {
                const unsigned red = qRed(pixels[x]);
                coloured |= (red ^ unsigned(qGreen(pixels[x]))) | (red ^ unsigned(qBlue(pixels[x])));
                row[size_t(x)] = table[red];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const unsigned red = source[3 * x];
                coloured |= (red ^ source[3 * x + 1]) | (red ^ source[3 * x + 2]);
                row[size_t(x)] = table[red];
            }
        }
        if (coloured)
            return false;
        packLine(row.data(), width, data + y * wordsPerLine, wordsPerLine);
    }
    return true;
}

} // namespace

PixPtr greyPix(const QImage& image, const QSizeF& dpi)
{
    if (image.isNull())
        return nullptr;
    // Every word of every line is written below, the padding with zeros.
    PixPtr pix(pixCreateNoInit(image.width(), image.height(), 8));
    if (!pix)
        return nullptr;
    if (!packGreyPicture(image, pix.get())) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull())
            return nullptr;
        l_uint32* data = pixGetData(pix.get());
        const int wordsPerLine = pixGetWpl(pix.get());
        for (int y = 0; y < grey.height(); ++y)
            packLine(grey.constScanLine(y), grey.width(), data + y * wordsPerLine, wordsPerLine);
    }
    pixSetResolution(pix.get(), static_cast<l_int32>(std::lround(dpi.width())), static_cast<l_int32>(std::lround(dpi.height())));
    return pix;
}
