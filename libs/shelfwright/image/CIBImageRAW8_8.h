#pragma once

#include "CIB3DexsRGB.h"
#include "CIBImageLayouts.h"

class CIB3DRGB;
class CIBImageBGR8_0;
class CIBImageBGRA8_0;
class CIBImageDIB8_0;
class CIBImageRAW8_0;
class CIBImageRGBA8_0;
class CIBImageXRGB8_0;
class CIBImagesRAW8_0;
struct CIBRect;

// The 16-bit working image every correction runs on: red, green, blue in
// 8.8 fixed point (0..65280, never more), rows top-down. Each one carries an
// extended-range 33-point table, set up when it is made.
class CIBImageRAW8_8 : public CIBLayoutRGB16 {
public:
    static constexpr colorFormat_t kFormat = kFormatRAW16;

    // Kind 2 when the embedded table cannot be allocated.
    CIBImageRAW8_8();
    explicit CIBImageRAW8_8(colorSpace_t space);

    CIB3DexsRGB& GetExtendedTable() { return extendedTable; }

    void CopyTo(CIBImageRAW8_8* destination);
    void CopyTo(CIBImagesRAW8_0* destination);
    void CopyTo(CIBImageRAW8_0* destination);
    void CopyTo(CIBImageDIB8_0* destination);
    void CopyTo(CIBImageBGR8_0* destination);
    void CopyTo(CIBImageRGBA8_0* destination);
    void CopyTo(CIBImageBGRA8_0* destination);
    void CopyTo(CIBImageXRGB8_0* destination);
    // Into, and from, an image of any colour format 0..6 (kind 3 otherwise).
    void CopyTo(CIBImageBase* destination);
    void CopyFrom(CIBImageBase* source);

    void Rotation(CIBImageRAW8_8* destination, double angle);

    void Apply3DLUT(CIBImageRAW8_8* destination, CIB3DRGB* table);
    void Apply3DLUT(CIBImageRAW8_8* destination, CIB3DRGB* table, CIBRect* rectangle);
    void Apply3DLUT(CIBImageRAW8_8* destination, CIB3DexsRGB* table);
    void Apply3DLUT(CIBImageRAW8_8* destination, CIB3DexsRGB* table, CIBRect* rectangle);

    void ResizeNN(CIBImageRAW8_8* destination, int width, int height);
    void ResizeNN(CIBImagesRAW8_0* destination, int width, int height);
    void ResizeNN(CIBImageRAW8_0* destination, int width, int height);
    void ResizeNN(CIBImageDIB8_0* destination, int width, int height);
    void ResizeNN(CIBImageRGBA8_0* destination, int width, int height);
    void ResizeNN(CIBImageBGRA8_0* destination, int width, int height);
    void ResizeNNShortFix(CIBImageRAW8_8* destination, int length);
    void ResizeNNFrom(CIBImageBase* source, int width, int height);

    void ResizeAve(CIBImageRAW8_8* destination, int width, int height);
    void ResizeAveShortFix(CIBImageRAW8_8* destination, int length);

private:
    CIB3DexsRGB extendedTable;
};
