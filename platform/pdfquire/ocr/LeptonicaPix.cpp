#include "LeptonicaPix_p.h"

#include <cmath>

PixPtr greyPix(const QImage& image, const QSizeF& dpi)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    PixPtr pix(pixCreate(grey.width(), grey.height(), 8));
    if (!pix)
        return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < grey.height(); ++y) {
        l_uint32* line = data + y * wordsPerLine;
        const uchar* source = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            SET_DATA_BYTE(line, x, source[x]);
    }
    pixSetResolution(pix.get(), static_cast<l_int32>(std::lround(dpi.width())), static_cast<l_int32>(std::lround(dpi.height())));
    return pix;
}
