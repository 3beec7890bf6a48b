#pragma once

// Pictures across the callback table: what the application hands out, and a
// picture handed back to be saved beside its source.

#include "MendpixAPI.h"

#include <QImage>
#include <QString>

// A copy of the pixels the application handed out (24-bit colour or 8-bit
// grey); null when the header describes nothing we read.
QImage imageFromBitmap(const MXAPI_BMPINFOHEADER& header, const void* pixels);

// Hands `image` to the application's save callback for the run's picture
// `index` (1-based) at `sourcePath`: saved beside it under its base name, as
// TIFF for a TIFF source and JPEG otherwise. The callback's result; on a
// failure `message` gets the application's text, or ours.
std::int32_t handOverPicture(const MXAPI_FUNCLIST& functions, std::int32_t index, const QString& sourcePath,
    const QImage& image, bool autoCorrected, QString* message);
