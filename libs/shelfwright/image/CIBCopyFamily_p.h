#pragma once

#include "CIBPixelConversion_p.h"
#include "IBMemory.h"

#include <cstring>

// The layout copy family: one template for every pair of image classes the
// model and the interchange classes copy between.

// Converts src pixel by pixel into dst, re-created at src's size. dst keeps
// its colour space; a pair of differing spaces other than sRGB and Adobe RGB
// is kind 17, raised after Create and before anything is written.
template <class Src, class Dst>
void CIB_CopyTo(Src* src, Dst* dst)
{
    const auto sourceSpace = src->GetColorSpace();
    const auto destinationSpace = dst->GetColorSpace();
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->Create(width, height);
    if (width <= 0 || height <= 0)
        return;
    using namespace CIBPixelConversion;
    withConverter<Src, Dst, Narrowing::Rounded>(sourceSpace, destinationSpace, [&](const auto& convert) {
        for (int y = 0; y < height; ++y) {
            auto* in = src->PictureRow(y);
            auto* out = dst->PictureRow(y);
            for (int x = 0; x < width; ++x, in += Src::kChannels, out += Dst::kChannels) {
                unsigned red, green, blue;
                readPixel<Src>(in, red, green, blue);
                int values[3];
                convert(red, green, blue, values);
                writePixel<Dst>(out, values);
            }
            src->SetCursor(in);
            dst->SetCursor(out);
        }
    });
}

// Copies between two images of one class: nothing when they share a buffer;
// an unset destination space takes the source's; differing spaces convert
// through CIB_CopyTo; otherwise the buffer moves as one block, or row by row
// when the destination keeps a borrowed buffer with other row bytes.
template <class T>
void CIB_CopyToSame(T* src, T* dst)
{
    if (src->GetImagePtr() == dst->GetImagePtr())
        return;
    if (dst->GetColorSpace() == CIBImageBase::kSpaceUnset)
        dst->SetColorSpace(src->GetColorSpace());
    if (dst->GetColorSpace() != src->GetColorSpace()) {
        CIB_CopyTo<T, T>(src, dst);
        return;
    }
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->Create(width, height);
    if (src->GetStride() != dst->GetStride() && src->GetImagePtr() && dst->GetImagePtr() && width > 0
        && height > 0) {
        const auto rowLength = static_cast<std::size_t>(width) * T::kPixelBytes;
        for (int y = 0; y < height; ++y)
            std::memcpy(dst->PictureRow(y), src->PictureRow(y), rowLength);
        return;
    }
    IBmemcpy(dst->GetImagePtr(), static_cast<std::size_t>(dst->GetImageBufSize()), src->GetImagePtr(),
             static_cast<std::size_t>(src->GetImageBufSize()));
}
