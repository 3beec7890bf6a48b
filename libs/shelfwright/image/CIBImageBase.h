#pragma once

#include "CIBException.h"

#include <cstdint>

// What every image of the image library carries: size, row bytes, the pixel
// buffer, its layout and colour space, and two result codes. The base never
// owns the buffer; CIBImage adds ownership. An image is used by one operation
// at a time: every pixel walk writes the cursor of each image it touches.
class CIBImageBase {
public:
    // Pixel layout of the buffer.
    enum colorFormat_t : std::int32_t {
        kFormatDIB8 = 0,    // blue, green, red; rows bottom-up, padded to 4 bytes
        kFormatRGBA8 = 1,   // red, green, blue, fourth byte
        kFormatRAW16 = 2,   // 16-bit red, green, blue, 8.8 fixed point (0..65280)
        kFormatRAW8 = 3,    // red, green, blue, packed, top-down
        kFormatBGRA8 = 4,   // blue, green, red, fourth byte
        kFormatBGR8 = 5,    // blue, green, red, packed, top-down
        kFormatXRGB8 = 6,   // fourth byte first, then red, green, blue
        kFormatNone = 7,
    };
    enum colorSpace_t : std::int32_t {
        kSpaceSRGB = 0,
        kSpaceAdobeRGB = 2,
        kSpaceGrey = 99,
        kSpaceUnset = 100,
    };

    CIBImageBase() = default;
    explicit CIBImageBase(colorSpace_t space) : colorSpace(space) {}
    virtual ~CIBImageBase() = default;

    CIBImageBase(const CIBImageBase&) = delete;
    CIBImageBase& operator=(const CIBImageBase&) = delete;

    // Back to the state of the default constructor.
    void Init();

    int GetWidth() const { return width; }
    void SetWidth(int value) { width = value; }
    int GetHeight() const { return height; }
    void SetHeight(int value) { height = value; }
    int GetStride() const { return rowBytes; }
    void SetStride(int value) { rowBytes = value; }
    // Height times row bytes.
    int GetImageBufSize() const;

    virtual void* GetImagePtr() const { return buffer; }
    void SetImagePtr(void* value) { buffer = value; }

    colorFormat_t GetColorFormat() const { return colorFormat; }
    void SetColorFormat(colorFormat_t format) { colorFormat = format; }
    bool CheckColorFormat() const { return static_cast<std::uint32_t>(colorFormat) <= kFormatXRGB8; }

    colorSpace_t GetColorSpace() const { return colorSpace; }
    void SetColorSpace(colorSpace_t space) { colorSpace = space; }
    bool CheckColorSpace() const { return colorSpace == kSpaceSRGB || colorSpace == kSpaceAdobeRGB; }

    tagIBRESULT GetStatus() const { return status; }
    // Stores the code; true exactly when it is 0.
    bool SetStatus(tagIBRESULT code);
    tagIBRESULT GetErrorCode() const { return errorCode; }
    void SetErrorCode(tagIBRESULT code) { errorCode = code; }
    void ResetStatus();

    // Single fields for an image that describes a caller's buffer; nothing is
    // kept consistent and no pixel is copied.
    void SetImageData(int width, int height, int rowBytes, void* buffer, colorFormat_t format, colorSpace_t space);
    // Describes the other image's buffer too; status and error code stay.
    void SetImageData(const CIBImageBase& other);

protected:
    // Exchanges every field with another image's.
    void SwapBase(CIBImageBase& other) noexcept;

    int width = 0;
    int height = 0;
    int rowBytes = 0;
    void* buffer = nullptr;
    colorFormat_t colorFormat = kFormatNone;
    colorSpace_t colorSpace = kSpaceUnset;
    tagIBRESULT status = 0;
    tagIBRESULT errorCode = 0;
};
