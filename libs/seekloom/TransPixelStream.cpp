/*
 * Converts pixels between sample depths and channel layouts on their way to or from another
 * stream. CreateTransPixelStream picks one conversion function through Setup, or links two objects
 * when depth and layout both change. Write converts up to a row at a time into m_row and passes it
 * to Next(), the second object or the target. Read fetches from the target itself and runs both
 * steps on what it got. Linked objects share the target pointer, but only the outer one releases
 * it.
 */
#include "TransPixelStream.h"

#include <algorithm>
#include <cstring>

namespace {

// At 6 bytes for the widest pixel a row is at most 100663296 bytes, so n * m_targetPixelBytes
// stays within 32 bits.
constexpr std::uint32_t kMaxRowPixels = 1u << 24;

bool validFormat(std::uint8_t format)
{
    const std::uint8_t depth = format & 0xF0;
    const std::uint8_t layout = format & 0x0F;
    return (depth == 0x00 || depth == 0x10) && layout <= 2;
}

std::uint32_t pixelBytes(std::uint8_t format)
{
    return ((format & 0x0F) == 0 ? 1 : 3) * ((format & 0xF0) == 0x10 ? 2 : 1);
}

template <typename T> T sample(const std::uint8_t* p, std::uint32_t i)
{
    // Copying avoids an unaligned access, since a caller's byte buffer need not suit a 16-bit
    // load.
    T v;
    std::memcpy(&v, p + i * sizeof(T), sizeof(T));
    return v;
}

template <typename T> void put(std::uint8_t* p, std::uint32_t i, T v)
{
    std::memcpy(p + i * sizeof(T), &v, sizeof(T));
}

// Depth changes, any layout: samples counts are equal on both sides.
template <std::uint32_t Channels> void widen(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels)
{
    // 0xAB becomes 0xAB00, and narrow takes the high byte, so widening and narrowing again gives
    // the same value.
    for (std::uint32_t i = 0; i < pixels * Channels; ++i)
        put<std::uint16_t>(out, i, std::uint16_t(in[i] << 8));
}

template <std::uint32_t Channels> void narrow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels * Channels; ++i)
        out[i] = std::uint8_t(sample<std::uint16_t>(in, i) >> 8);
}

template <typename T> void greyToColour(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i) {
        const T v = sample<T>(in, i);
        put<T>(out, i * 3, v);
        put<T>(out, i * 3 + 1, v);
        put<T>(out, i * 3 + 2, v);
    }
}

template <typename T> void colourToGrey(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i) {
        // The sum is 32-bit because three 16-bit samples can reach 196605. It is a plain mean
        // rounded down: 10, 20, 31 give 61 / 3 = 20.
        const std::uint32_t sum = std::uint32_t(sample<T>(in, i * 3)) + sample<T>(in, i * 3 + 1) + sample<T>(in, i * 3 + 2);
        put<T>(out, i, T(sum / 3));
    }
}

// Swapping the first and third samples is its own inverse, so one function serves RGB to BGR and
// BGR to RGB.
template <typename T> void swapOuter(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i) {
        const T c0 = sample<T>(in, i * 3);
        const T c1 = sample<T>(in, i * 3 + 1);
        const T c2 = sample<T>(in, i * 3 + 2);
        put<T>(out, i * 3, c2);
        put<T>(out, i * 3 + 1, c1);
        put<T>(out, i * 3 + 2, c0);
    }
}

template <typename T> void (*layoutChange(std::uint8_t from, std::uint8_t to))(const std::uint8_t*, std::uint8_t*, std::uint32_t)
{
    if (from == 0)
        return greyToColour<T>;
    if (to == 0)
        return colourToGrey<T>;
    return swapOuter<T>;
}

} // namespace

CTransPixelStream::~CTransPixelStream()
{
    CTransPixelStream::Release();
}

// Handles one change at most: if depth and layout both differed, the layout change would be lost.
// Equal formats leave m_convert untouched, so it must already be null, as it is after Release or
// in a new object.
bool CTransPixelStream::Setup(std::uint32_t pixelsPerRow, std::uint8_t sourceFormat, std::uint8_t targetFormat)
{
    const std::uint8_t fromDepth = sourceFormat & 0xF0, toDepth = targetFormat & 0xF0;
    const std::uint8_t fromLayout = sourceFormat & 0x0F, toLayout = targetFormat & 0x0F;
    m_pixelsPerRow = pixelsPerRow;
    m_sourcePixelBytes = pixelBytes(sourceFormat);
    m_targetPixelBytes = pixelBytes(targetFormat);
    if (fromDepth != toDepth) {
        const bool grey = fromLayout == 0;
        if (toDepth == 0x10)
            m_convert = grey ? widen<1> : widen<3>;
        else
            m_convert = grey ? narrow<1> : narrow<3>;
    } else if (fromLayout != toLayout) {
        m_convert = fromDepth == 0x10 ? layoutChange<std::uint16_t>(fromLayout, toLayout)
                                      : layoutChange<std::uint8_t>(fromLayout, toLayout);
    }
    m_row.assign(std::size_t(pixelsPerRow) * std::max(m_sourcePixelBytes, m_targetPixelBytes), 0);
    return true;
}

bool CTransPixelStream::CreateTransPixelStream(CIOStream* target, std::uint32_t pixelsPerRow, std::uint8_t sourceFormat,
    std::uint8_t targetFormat)
{
    Release();
    // On a refusal the target has not been taken, so the caller still owns it; an earlier target
    // has already been released above.
    if (!target || pixelsPerRow == 0 || pixelsPerRow > kMaxRowPixels || !validFormat(sourceFormat)
        || !validFormat(targetFormat))
        return false;
    m_target = target;
    const bool depthChanges = (sourceFormat & 0xF0) != (targetFormat & 0xF0);
    const bool layoutChanges = (sourceFormat & 0x0F) != (targetFormat & 0x0F);
    if (!(depthChanges && layoutChanges))
        return Setup(pixelsPerRow, sourceFormat, targetFormat);
    // Two steps, the layout changed at 16 bits so averaged greys keep their
    // fraction: widen first, or narrow last.
    const std::uint8_t middle = (sourceFormat & 0xF0) == 0x10 ? std::uint8_t(0x10 | (targetFormat & 0x0F))
                                                               : std::uint8_t(0x10 | (sourceFormat & 0x0F));
    // For 8-bit RGB to 16-bit grey, middle is 0x11: 10, 10, 11 widen to 2560, 2560, 2816 and
    // average to 2645, where averaging first would give 10 and then 2560.
    m_chain = new CTransPixelStream;
    m_chain->m_target = target;
    m_chain->Setup(pixelsPerRow, middle, targetFormat);
    // In this object the target format is now middle, so m_targetPixelBytes no longer tells the
    // final pixel size; Read takes that from m_chain.
    Setup(pixelsPerRow, sourceFormat, middle);
    m_middle.assign(std::size_t(pixelsPerRow) * pixelBytes(middle), 0);
    return true;
}

CIOStream* CTransPixelStream::Next() const
{
    return m_chain ? m_chain : m_target;
}

void CTransPixelStream::ConvertPixels(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels) const
{
    if (m_convert)
        m_convert(in, out, pixels);
    else
        std::memcpy(out, in, std::size_t(pixels) * m_sourcePixelBytes);
}

bool CTransPixelStream::Open(std::uint16_t mode)
{
    return Next() && Next()->Open(mode);
}

bool CTransPixelStream::Close()
{
    return Next() && Next()->Close();
}

// Offsets are the stream's own bytes, not the caller's: ten pixels written from 8-bit RGB to 8-bit
// grey take 30 caller bytes but only 10 in the stream.
bool CTransPixelStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    return Next() && Next()->Seek(offset, origin);
}

std::int64_t CTransPixelStream::Tell()
{
    return Next() ? Next()->Tell() : 0;
}

std::int64_t CTransPixelStream::GetSize()
{
    return Next() ? Next()->GetSize() : 0;
}

// length and count are in source-format bytes. When converting, a trailing part of a pixel is not
// written and makes the answer false: 10 bytes of 8-bit RGB write three pixels, set count to 9 and
// fail.
bool CTransPixelStream::Write(const void* buffer, std::uint32_t length, std::uint32_t* count)
{
    if (count)
        *count = 0;
    if (!m_target || (!buffer && length))
        return false;
    if (!m_convert && !m_chain)
        return m_target->Write(buffer, length, count);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const std::uint32_t pixels = length / m_sourcePixelBytes;
    std::uint32_t done = 0;
    while (done < pixels) {
        const std::uint32_t n = std::min(m_pixelsPerRow, pixels - done);
        ConvertPixels(in + std::size_t(done) * m_sourcePixelBytes, m_row.data(), n);
        const std::uint32_t bytes = n * m_targetPixelBytes;
        std::uint32_t written = 0;
        const bool ok = Next()->Write(m_row.data(), bytes, &written);
        // written is in this step's target bytes, the middle format when chained. From RGB to grey
        // at 8 bits, 7 bytes written are 7 pixels, reported as 21 source bytes.
        if (!ok || written != bytes) {
            // Whole pixels that reached the stream still count.
            done += written / m_targetPixelBytes;
            if (count)
                *count = done * m_sourcePixelBytes;
            return false;
        }
        done += n;
        if (count)
            *count = done * m_sourcePixelBytes;
    }
    return done * m_sourcePixelBytes == length;
}

bool CTransPixelStream::Read(void* buffer, std::uint32_t length, std::uint32_t* count)
{
    if (count)
        *count = 0;
    if (!m_target || (!buffer && length))
        return false;
    if (!m_convert && !m_chain)
        return m_target->Read(buffer, length, count);
    // The stream holds the source format; both steps run in order on the
    // bytes read, so a chained read matches a chained write.
    const std::uint32_t outBytes = m_chain ? m_chain->m_targetPixelBytes : m_targetPixelBytes;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint32_t pixels = length / outBytes;
    std::vector<std::uint8_t> raw(std::size_t(m_pixelsPerRow) * m_sourcePixelBytes);
    std::uint32_t done = 0;
    while (done < pixels) {
        const std::uint32_t n = std::min(m_pixelsPerRow, pixels - done);
        std::uint32_t got = 0;
        // The answer is ignored and got alone decides, so a short read at the end still delivers
        // its whole pixels.
        m_target->Read(raw.data(), n * m_sourcePixelBytes, &got);
        const std::uint32_t whole = got / m_sourcePixelBytes;
        std::uint8_t* dest = out + std::size_t(done) * outBytes;
        if (m_chain) {
            ConvertPixels(raw.data(), m_middle.data(), whole);
            m_chain->ConvertPixels(m_middle.data(), dest, whole);
        } else {
            ConvertPixels(raw.data(), dest, whole);
        }
        done += whole;
        if (count)
            *count = done * outBytes;
        if (whole < n)
            break;
    }
    return done * outBytes == length;
}

// The second object's destructor also calls Release, so its target is cleared first or the shared
// target would be released twice. Pointers are nulled, so a repeated call does nothing more.
void CTransPixelStream::Release()
{
    if (m_chain) {
        m_chain->m_target = nullptr;   // released once, below
        delete m_chain;
        m_chain = nullptr;
    }
    if (m_target)
        m_target->Release();
    m_target = nullptr;
    m_convert = nullptr;
    m_row.clear();
    m_middle.clear();
}
