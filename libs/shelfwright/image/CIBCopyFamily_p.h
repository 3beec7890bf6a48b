#pragma once

#include "CIBPixelConversion_p.h"
#include "IBMemory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The layout copy family: one template for every pair of image classes the
// model and the interchange classes copy between.

// 8-bit samples shifted up into the high byte of 16-bit ones. The compiler
// leaves the plain loop scalar at -O2, so the bytes are interleaved with
// zeros sixteen at a time, which puts each in the high byte.
inline void CIB_WidenRow(const std::uint8_t* in, std::uint16_t* out, std::size_t samples)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= samples; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(zero, bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(zero, bytes));
    }
#endif
    for (; i < samples; ++i)
        out[i] = static_cast<std::uint16_t>(in[i] << 8);
}

// 16-bit samples rounded to their high byte, at most 255: the saturating
// add keeps a sample above 65407 at 255, as the rule does.
inline void CIB_NarrowRow(const std::uint16_t* in, std::uint8_t* out, std::size_t samples)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 16 <= samples; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(_mm_adds_epu16(low, half), 8),
                                                _mm_srli_epi16(_mm_adds_epu16(high, half), 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    for (; i < samples; ++i) {
        const unsigned rounded = (static_cast<unsigned>(in[i]) + 128u) >> 8;
        out[i] = static_cast<std::uint8_t>(rounded > 255u ? 255u : rounded);
    }
}

// Three-byte pixels with their first and last samples exchanged (B, G, R to
// R, G, B and back), each shifted into the high byte of a 16-bit sample.
// SSE2 has no byte shuffle, so sixteen pixels (three vectors) at a time take
// each byte from itself or from two places up or down, picked by masks that
// repeat every three bytes; every read stays inside the 48 bytes.
inline void CIB_WidenSwapRow(const std::uint8_t* in, std::uint16_t* out, std::size_t pixels)
{
    std::size_t x = 0;
#if defined(__SSE2__)
    if (pixels >= 16) {
        struct Masks {
            alignas(16) std::uint8_t bytes[3][48];
        };
        static constexpr Masks kMasks = [] {
            Masks m {};
            for (int j = 0; j < 48; ++j)
                m.bytes[j % 3][j] = 0xFF;
            return m;
        }();
        __m128i first[3], middle[3], last[3];
        for (int v = 0; v < 3; ++v) {
            first[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[0] + 16 * v));
            middle[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[1] + 16 * v));
            last[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.bytes[2] + 16 * v));
        }
        const __m128i zero = _mm_setzero_si128();
        const auto load = [](const std::uint8_t* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        const auto pick = [](__m128i up, __m128i here, __m128i down, __m128i f, __m128i m, __m128i l) {
            return _mm_or_si128(_mm_or_si128(_mm_and_si128(up, f), _mm_and_si128(here, m)), _mm_and_si128(down, l));
        };
        const auto widen = [zero](std::uint16_t* to, __m128i bytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(zero, bytes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(zero, bytes));
        };
        for (; x + 16 <= pixels; x += 16) {
            const std::uint8_t* p = in + 3 * x;
            const __m128i v0 = load(p), v1 = load(p + 16), v2 = load(p + 32);
            // Byte j of the group takes j + 2 when j % 3 is 0, j - 2 when it is 2.
            const __m128i r0 = pick(load(p + 2), v0, _mm_slli_si128(v0, 2), first[0], middle[0], last[0]);
            const __m128i r1 = pick(load(p + 18), v1, load(p + 14), first[1], middle[1], last[1]);
            const __m128i r2 = pick(_mm_srli_si128(v2, 2), v2, load(p + 30), first[2], middle[2], last[2]);
            std::uint16_t* o = out + 3 * x;
            widen(o, r0);
            widen(o + 16, r1);
            widen(o + 32, r2);
        }
    }
#endif
    for (; x < pixels; ++x) {
        out[3 * x] = static_cast<std::uint16_t>(in[3 * x + 2] << 8);
        out[3 * x + 1] = static_cast<std::uint16_t>(in[3 * x + 1] << 8);
        out[3 * x + 2] = static_cast<std::uint16_t>(in[3 * x] << 8);
    }
}

// dst re-created at src's size, each packed three-channel row passed to
// `row` (input, output, samples): every sample is written, so the buffer is
// not filled first.
template <class Src, class Dst, class Row>
void CIB_CopyPackedRows(Src* src, Dst* dst, Row&& row)
{
    const int width = src->GetWidth();
    const int height = src->GetHeight();
    dst->CreateToOverwrite(width, height);
    if (width <= 0 || height <= 0)
        return;
    const std::size_t samples = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        row(src->PictureRow(y), dst->PictureRow(y), samples);
        src->SetCursor(src->PictureRow(y) + samples);
        dst->SetCursor(dst->PictureRow(y) + samples);
    }
}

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
    using namespace CIBPixelConversion;
    // Packed 8-bit RGB into the working image's layout within one colour
    // space: every sample is shifted up by 8 bits, a loop the compiler
    // vectorises, and it writes every byte of the new picture, so the buffer
    // is not filled first.
    if constexpr (Src::kScale == CIBSampleScale::Bits8 && Dst::kScale == CIBSampleScale::Fixed8_8
                  && Src::kChannels == 3 && Dst::kChannels == 3 && Src::kRed == Dst::kRed
                  && Src::kGreen == Dst::kGreen && Src::kBlue == Dst::kBlue) {
        if (sourceSpace == destinationSpace) {
            CIB_CopyPackedRows(src, dst, [](const typename Src::Element* in, typename Dst::Element* out, std::size_t samples) {
                if constexpr (std::is_same_v<typename Src::Element, std::uint8_t>
                              && std::is_same_v<typename Dst::Element, std::uint16_t>)
                    CIB_WidenRow(in, out, samples);
                else
                    for (std::size_t i = 0; i < samples; ++i)
                        out[i] = static_cast<typename Dst::Element>(in[i] << 8);
            });
            return;
        }
    }
    // Any other 8-bit layout into the working image's within one colour
    // space: the channels change places and shift up by 8 bits; every sample
    // is written, so again the buffer is not filled first.
    if constexpr (Src::kScale == CIBSampleScale::Bits8 && Dst::kScale == CIBSampleScale::Fixed8_8
                  && Src::kChannels >= 3 && Dst::kChannels == 3) {
        if (sourceSpace == destinationSpace) {
            dst->CreateToOverwrite(width, height);
            if (width <= 0 || height <= 0)
                return;
            for (int y = 0; y < height; ++y) {
                const typename Src::Element* __restrict in = src->PictureRow(y);
                typename Dst::Element* __restrict out = dst->PictureRow(y);
                if constexpr (Src::kChannels == 3 && Src::kRed == Dst::kBlue && Src::kGreen == Dst::kGreen
                              && Src::kBlue == Dst::kRed && Src::kRed != Src::kBlue
                              && std::is_same_v<typename Src::Element, std::uint8_t>
                              && std::is_same_v<typename Dst::Element, std::uint16_t>) {
                    CIB_WidenSwapRow(in, out, static_cast<std::size_t>(width));
                    src->SetCursor(src->PictureRow(y) + static_cast<std::size_t>(width) * 3);
                    dst->SetCursor(out + static_cast<std::size_t>(width) * 3);
                    continue;
                }
                for (int x = 0; x < width; ++x, in += Src::kChannels, out += 3) {
                    out[Dst::kRed] = static_cast<typename Dst::Element>(in[Src::kRed] << 8);
                    out[Dst::kGreen] = static_cast<typename Dst::Element>(in[Src::kGreen] << 8);
                    out[Dst::kBlue] = static_cast<typename Dst::Element>(in[Src::kBlue] << 8);
                }
                src->SetCursor(src->PictureRow(y) + static_cast<std::size_t>(width) * Src::kChannels);
                dst->SetCursor(out);
            }
            return;
        }
    }
    // The working image's layout into packed 8-bit RGB of the same order
    // within one colour space: each sample rounded down to 8 bits in a loop
    // the compiler vectorises; every byte is written, so no fill first.
    if constexpr (Src::kScale == CIBSampleScale::Fixed8_8 && Dst::kScale == CIBSampleScale::Bits8
                  && Src::kChannels == 3 && Dst::kChannels == 3 && Src::kRed == Dst::kRed
                  && Src::kGreen == Dst::kGreen && Src::kBlue == Dst::kBlue
                  && std::is_same_v<typename Src::Element, std::uint16_t>
                  && std::is_same_v<typename Dst::Element, std::uint8_t>) {
        if (sourceSpace == destinationSpace) {
            CIB_CopyPackedRows(src, dst, CIB_NarrowRow);
            return;
        }
    }
    dst->Create(width, height);
    if (width <= 0 || height <= 0)
        return;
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
    // Every byte of a fresh block is written below (padding that the rows do
    // not cover is still filled when the block is made), so it is not
    // cleared first: on a large picture that clear cost as much as the copy.
    if (src->GetImagePtr())
        dst->CreateToOverwrite(width, height);
    else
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
