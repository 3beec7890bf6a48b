/*
 * Keeps the record of an image's buffer, size, format and result codes, without reading,
 * allocating or freeing pixels.
 */
#include "CIBImageBase.h"

#include <utility>

// Drops the buffer pointer without freeing it, so an owned block must be released first.
void CIBImageBase::Init()
{
    width = 0;
    height = 0;
    rowBytes = 0;
    buffer = nullptr;
    colorFormat = kFormatNone;
    colorSpace = kSpaceUnset;
    ResetStatus();
}

// Ownership is not a base field: the derived class must swap its own flag as well, or a block
// could be freed by the wrong image or leaked.
void CIBImageBase::SwapBase(CIBImageBase& other) noexcept
{
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(rowBytes, other.rowBytes);
    std::swap(buffer, other.buffer);
    std::swap(colorFormat, other.colorFormat);
    std::swap(colorSpace, other.colorSpace);
    std::swap(status, other.status);
    std::swap(errorCode, other.errorCode);
}

int CIBImageBase::GetImageBufSize() const
{
    // Create and SetBufferWithoutCopy keep this product within int.
    return static_cast<int>(static_cast<std::int64_t>(height) * rowBytes);
}

// Leaves errorCode as it was; ResetStatus clears both.
bool CIBImageBase::SetStatus(tagIBRESULT code)
{
    status = code;
    return code == 0;
}

void CIBImageBase::ResetStatus()
{
    status = 0;
    errorCode = 0;
}

void CIBImageBase::SetImageData(int newWidth, int newHeight, int newRowBytes, void* newBuffer,
                                colorFormat_t format, colorSpace_t space)
{
    width = newWidth;
    height = newHeight;
    rowBytes = newRowBytes;
    buffer = newBuffer;
    colorFormat = format;
    colorSpace = space;
}

// Both images then point at the same pixels, so this one must not be used after the other's buffer
// is freed.
void CIBImageBase::SetImageData(const CIBImageBase& other)
{
    SetImageData(other.GetWidth(), other.GetHeight(), other.GetStride(), other.GetImagePtr(),
                 other.GetColorFormat(), other.GetColorSpace());
}
