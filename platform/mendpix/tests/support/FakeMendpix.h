#pragma once

// A scripted stand-in for the image-fix window: its start function runs the
// test's script against the application's callback table, as the window
// would call it, and answers the script's result. Also builds the bitmaps
// the window hands back.

#include "MendpixAPI.h"

#include <QImage>

#include <array>
#include <functional>
#include <vector>

namespace FakeMendpix {

using Script = std::function<std::int32_t(const MXAPI_FUNCLIST& functions)>;

void setScript(Script script);
// The start function (same signature as ImageProcessStartUp).
std::int32_t startUp(void* owner, const std::int32_t* rectangle, const MXAPI_FUNCLIST* functions, std::int32_t flags);
// What the last start received.
std::array<std::int32_t, 4> lastRectangle();
int startCount();
void reset();

// A picture as the window hands it back: 3 samples of 8 bits, rows padded
// to 4 bytes.
struct Bitmap {
    MXAPI_BMPINFOHEADER header {};
    MXAPI_IMAGEINFO info {};
    std::vector<unsigned char> pixels;
};
Bitmap bitmapOf(const QImage& image);
// The pixels of a handed-out picture as an image (24-bit colour or 8-bit grey).
QImage imageOf(const MXAPI_BMPINFOHEADER& header, const void* pixels);

} // namespace FakeMendpix
