#pragma once

#include "CIBImageLayouts.h"

class CIBImageBGRA8_0;
class CIBImageDIB8_0;
class CIBImageRAW8_8;
class CIBImageRGBA8_0;
class CIBImagesRAW8_0;

// An interchange image: red, green, blue, packed, rows top-down.
// Mostly a view of a caller's buffer (SetBufferWithoutCopy), read and
// written in place; a conversion destination gets its own buffer.
// Colour space unset unless given.
class CIBImageRAW8_0 : public CIBLayoutRGB8 {
public:
    static constexpr colorFormat_t kFormat = kFormatRAW8;

    CIBImageRAW8_0();
    explicit CIBImageRAW8_0(colorSpace_t space);

    void CopyTo(CIBImagesRAW8_0* destination);
    void CopyTo(CIBImageRAW8_8* destination);
    void CopyTo(CIBImageRGBA8_0* destination);
    void CopyTo(CIBImageBGRA8_0* destination);
    void CopyTo(CIBImageRAW8_0* destination);
    void CopyTo(CIBImageDIB8_0* destination);
    // Into, and from, an image known only by its colour format; kind 3 for a
    // format outside 0..6 or a pair of layouts that is not converted.
    void CopyTo(CIBImageBase* destination);
    void CopyFrom(CIBImageBase* source);

    void ResizeNN(CIBImagesRAW8_0* destination, int width, int height);
    void ResizeNN(CIBImageRAW8_8* destination, int width, int height);
    void ResizeNN(CIBImageRGBA8_0* destination, int width, int height);
    void ResizeNN(CIBImageBGRA8_0* destination, int width, int height);
    void ResizeNN(CIBImageRAW8_0* destination, int width, int height);
    void ResizeNN(CIBImageDIB8_0* destination, int width, int height);
    void ResizeNNFrom(CIBImageBase* source, int width, int height);

    void Rotation(CIBImageRAW8_0* destination, double angle);
};
