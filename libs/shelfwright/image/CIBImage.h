#pragma once

#include "CIBImageBase.h"
#include "CIBImageStorage.h"
#include "IBMemory.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// The fixed-point scale of one channel value.
enum class CIBSampleScale {
    Bits8,      // 0..255
    Fixed8_8,   // unsigned, value x 256, full intensity 65280
    Fixed10_6,  // signed, value x 64
    Bits32,     // plain unsigned 32-bit sums
};

// Every image class derives from one instance of this template, whose
// parameters fix the pixel layout: element type, channels (filler included),
// integer and fraction bits, channel order (0 red first, 1 blue first,
// 2 single channel), row direction (1 top-down, -1 bottom-up), the row
// alignment Create gives and whether a filler element precedes the colours.
//
// An image is empty, owns a buffer it allocated with Create, or borrows a
// caller's buffer through SetBufferWithoutCopy. Only an owned buffer is ever
// freed; a borrowed one must outlive the image.
template <typename T, int Channels, int IntBits, int FracBits, int Order, int RowDirection, int RowAlign,
          int FillerFirst>
class CIBImage : public CIBImageBase {
public:
    using Element = T;
    static constexpr int kChannels = Channels;
    static constexpr int kPixelBytes = Channels * static_cast<int>(sizeof(T));
    static constexpr int kRowDirection = RowDirection;
    static constexpr int kFillerIndex = Channels == 4 ? (FillerFirst ? 0 : 3) : -1;
    static constexpr int kRed = Order == 2 ? 0 : (Channels == 4 && FillerFirst ? 1 : 0) + (Order == 1 ? 2 : 0);
    static constexpr int kGreen = Order == 2 ? 0 : (Channels == 4 && FillerFirst ? 1 : 0) + 1;
    static constexpr int kBlue = Order == 2 ? 0 : (Channels == 4 && FillerFirst ? 1 : 0) + (Order == 1 ? 0 : 2);
    static constexpr CIBSampleScale kScale =
        std::is_same_v<T, std::uint8_t> ? CIBSampleScale::Bits8
        : std::is_same_v<T, std::uint16_t> && FracBits == 8 ? CIBSampleScale::Fixed8_8
        : std::is_same_v<T, std::int16_t> && FracBits == 6 ? CIBSampleScale::Fixed10_6
                                                            : CIBSampleScale::Bits32;
    // Whether the three elements are red, green and blue, so the colour-space
    // step applies to them. A class whose elements mean something else says
    // false in a member of the same name.
    static constexpr bool kHoldsRgb = Order != 2;
    static_assert(IntBits + FracBits == 8 * static_cast<int>(sizeof(T)));

    CIBImage() { ResetStatus(); }
    explicit CIBImage(colorSpace_t space) : CIBImageBase(space) { ResetStatus(); }
    ~CIBImage() override
    {
        try {
            Delete();
        } catch (...) {
            // A destructor must not throw; freeing what is left cannot fail in a way a caller could act on.
        }
    }

    using CIBImageBase::GetImagePtr;
    virtual void* GetImagePtr() { return buffer; }

    // Gives the image an owned, filled buffer of width x height pixels (the
    // old pixels are gone even when the size is unchanged), or accepts a borrowed
    // buffer of exactly that size. Kind 9 for a negative side or more than
    // 2,147,483,647 bytes, kind 3 for a borrowed buffer of another size (both
    // with nothing changed), kind 2 when the allocation fails (the image is
    // then empty).
    void Create(int newWidth, int newHeight) { createBuffer(newWidth, newHeight, true); }

    // Create for a pixel walk that writes every colour sample of the new
    // picture before anything can fail: a buffer it allocates or reuses is
    // filled only where the walk writes nothing (fourth bytes, row padding).
    void CreateToOverwrite(int newWidth, int newHeight) { createBuffer(newWidth, newHeight, false); }

    // Frees an owned buffer (a borrowed one is left alone) and empties the
    // image; colour format and colour space stay.
    void Delete()
    {
        if (buffer) {
            if (ownerFlag == 1)
                IBFree(buffer);
            buffer = nullptr;
        }
        rowBytes = 0;
        width = 0;
        height = 0;
        ownerFlag = 0;
        ResetStatus();
    }

    void Clear()
    {
        if (buffer)
            IBmemset(buffer, 0, static_cast<std::size_t>(GetImageBufSize()));
    }

    // Makes the image a view of the caller's buffer. Kind 9 for a negative
    // side or more than 2,147,483,647 bytes, kind 3 when a given buffer's row
    // bytes are shorter than a row; nothing changes on failure.
    void SetBufferWithoutCopy(T* newBuffer, int newWidth, int newHeight, int newRowBytes)
    {
        CIBImageStorage::checkBorrowedSize(kGeometry, newBuffer, newWidth, newHeight, newRowBytes);
        Delete();
        buffer = newBuffer;
        width = newWidth;
        height = newHeight;
        rowBytes = newRowBytes;
    }

    // Create without throwing: false with the failure's result code in the
    // error code.
    bool CreateImageBuffer(int newWidth, int newHeight)
    {
        try {
            Create(newWidth, newHeight);
            return true;
        } catch (const CIBException& exception) {
            SetErrorCode(exception.getIBResult());
        } catch (...) {
            // The image keeps its error code instead of throwing: anything else is the unexpected kind.
            SetErrorCode(CIBException::kUnexpected);
        }
        return false;
    }

    // Exchanges buffers, sizes and settings with another image of the same
    // layout; an owned buffer stays owned by whichever image holds it.
    void Swap(CIBImage& other) noexcept
    {
        SwapBase(other);
        std::swap(cursor, other.cursor);
        std::swap(ownerFlag, other.ownerFlag);
    }

    int GetOwnerFlag() const { return ownerFlag; }

    // The pixel a walk last left; pixel walks set it row by row.
    T* GetCursor() const { return cursor; }
    void SetCursor(T* value) { cursor = value; }

    // First element of picture row y, counted from the top in every row
    // direction.
    T* PictureRow(int y) const
    {
        const std::ptrdiff_t bufferRow = RowDirection == 1 ? y : height - 1 - y;
        return reinterpret_cast<T*>(static_cast<unsigned char*>(buffer) + bufferRow * rowBytes);
    }

private:
    void createBuffer(int newWidth, int newHeight, bool fillAll)
    {
        CIBImageStorage::checkCreateSize(kGeometry, newWidth, newHeight);
        if (buffer && ownerFlag != 1) {
            if (newWidth == width && newHeight == height)
                return;
            throw CIBException(CIBException::kArgument);
        }
        const std::int64_t newRowBytes = CIBImageStorage::createdRowBytes(kGeometry, newWidth);
        const auto bytes = static_cast<std::size_t>(newRowBytes * newHeight);
        void* block = nullptr;
        if (buffer && bytes == static_cast<std::size_t>(GetImageBufSize())) {
            // An owned block of the same size is refilled rather than freed
            // and allocated again: the old pixels are gone all the same.
            block = buffer;
            buffer = nullptr;
            ResetStatus();
        } else {
            Delete();
            block = IBAlloc(bytes);
        }
        if (fillAll || kFillerIndex >= 0 || newRowBytes != static_cast<std::int64_t>(newWidth) * kPixelBytes)
            CIBImageStorage::fillCreated(kGeometry, block, bytes);
        width = newWidth;
        height = newHeight;
        rowBytes = static_cast<int>(newRowBytes);
        buffer = block;
        ownerFlag = 1;
    }

    static constexpr CIBImageStorage::Geometry kGeometry{kPixelBytes, RowAlign, kFillerIndex};

    T* cursor = nullptr;
    int ownerFlag = 0;
};
