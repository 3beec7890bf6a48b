#pragma once

// Pictures as leptonica and tesseract take them.

#include <QImage>

#include <allheaders.h>

#include <memory>

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// An 8-bit grey copy of the picture with its resolution; null when out of memory.
PixPtr greyPix(const QImage& image);
