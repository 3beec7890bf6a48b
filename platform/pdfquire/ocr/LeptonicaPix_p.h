#pragma once

// Pictures as leptonica and tesseract take them.

#include <QImage>
#include <QSizeF>

#include <allheaders.h>

#include <memory>

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// An 8-bit grey copy of the picture at resolution `dpi`; null when out of memory.
PixPtr greyPix(const QImage& image, const QSizeF& dpi);
