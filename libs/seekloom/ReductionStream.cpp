/*
 * Scales an image of three-byte pixels row by row, without holding the whole picture.
 * CreateReductionStream fixes the sizes and method and must succeed first; each Write then hands
 * one source row, in order from the first, to WriteSourceRow, which decides how many target rows
 * it yields. Emit fits each of those to the target width, through ScaleRow if the widths differ,
 * and writes it on. Vertical state is carried in members between writes, while horizontal scaling
 * needs only the row at hand. A smaller height is made by the chosen method, but an equal or
 * greater one by repeating rows, whatever the method.
 */
#include "ReductionStream.h"

#include <algorithm>

namespace {
// Rows above this would overflow the byte counts of a 32-bit stream.
constexpr std::uint32_t kMaxWidth = (1u << 28) / 3;
}

CReductionStream::~CReductionStream()
{
    CReductionStream::Release();
}

bool CReductionStream::CreateReductionStream(std::uint32_t width, std::uint32_t height, CIOStream* target,
    std::uint32_t targetWidth, std::uint32_t targetHeight, std::uint16_t method)
{
    // Released first, so a refused call leaves no target, and Open, Close and Write then return
    // false.
    Release();
    if (!target || method < kNearest || method > kAreaAverage)
        return false;
    if (width == 0 || height == 0 || targetWidth == 0 || targetHeight == 0 || width > kMaxWidth
        || targetWidth > kMaxWidth)
        return false;
    m_target = target;
    m_width = width;
    m_height = height;
    m_targetWidth = targetWidth;
    m_targetHeight = targetHeight;
    m_method = method;
    m_out.assign(std::size_t(targetWidth) * 3, 0);
    if (targetHeight < height) {
        if (method == kBilinear) {
            m_previous.assign(std::size_t(width) * 3, 0);
            m_blend.assign(std::size_t(width) * 3, 0);
            SetBilinearRow();
        } else if (method == kAreaAverage) {
            m_sums.assign(std::size_t(width) * 3, 0);
            m_blend.assign(std::size_t(width) * 3, 0);
        }
    }
    return true;
}

bool CReductionStream::Open(std::uint16_t mode)
{
    return m_target && m_target->Open(mode);
}

bool CReductionStream::Close()
{
    return m_target && m_target->Close();
}

void CReductionStream::Release()
{
    m_target = nullptr;
    m_width = m_height = m_targetWidth = m_targetHeight = 0;
    m_method = 0;
    m_sourceRow = m_targetRow = 0;
    m_total = 0;
    m_previous.clear();
    m_sums.clear();
    m_blend.clear();
    m_out.clear();
}

bool CReductionStream::Write(const void* buffer, std::uint32_t length, std::uint32_t* count)
{
    if (count)
        *count = 0;
    if (!m_target || !buffer || length != m_width * 3 || m_sourceRow >= m_height)
        return false;
    const bool ok = WriteSourceRow(static_cast<const std::uint8_t*>(buffer));
    // The row counts as taken even when the target fails: the position advances and count gets the
    // full length, so only the return value tells of the failure.
    ++m_sourceRow;
    if (count)
        *count = length;
    return ok;
}

void CReductionStream::SetBilinearRow()
{
    // Maps the centre of the target row into the source. For 3 rows to 2, target row 0 gives x =
    // 0.75: rows 0 and 1, with 0.25 of row 1; target row 1 gives x = 2.25: rows 1 and 2, with 0.75
    // of row 2.
    const double x = double(m_height) * (m_targetRow + 0.5) / m_targetHeight;
    m_lower = std::uint32_t(std::max(x - 0.5, 0.0));
    m_upper = std::min(std::uint32_t(x + 0.5), m_height - 1);
    m_fraction = x + 0.5 - double(std::uint32_t(x + 0.5));
}

bool CReductionStream::WriteSourceRow(const std::uint8_t* row)
{
    const std::uint32_t r = m_sourceRow;
    const std::size_t bytes = std::size_t(m_width) * 3;
    if (m_targetHeight >= m_height) {
        // Every row at least once, repeated while the total stays below h.
        bool ok = true;
        // For 2 rows to 5, row 0 runs the total through 2, 4 and 6 and is sent three times; the
        // remainder 1 makes row 1 stop at 5 after two.
        do {
            ok = Emit(row) && ok;
            m_total += m_height;
        } while (m_total < m_targetHeight);
        m_total -= m_targetHeight;
        return ok;
    }
    if (m_targetRow >= m_targetHeight)
        return true;
    switch (m_method) {
    case kNearest: {
        // For 4 rows to 2 the wanted rows are 1 and 3. When shrinking, the step exceeds one row,
        // so no source row is wanted twice.
        const auto wanted = std::uint32_t(double(m_height) * (m_targetRow + 0.5) / m_targetHeight);
        if (r != wanted)
            return true;
        ++m_targetRow;
        return Emit(row);
    }
    case kBilinear: {
        bool ok = true;
        if (r == m_lower)
            std::copy(row, row + bytes, m_previous.begin());
        while (m_targetRow < m_targetHeight && r == m_upper) {
            for (std::size_t i = 0; i < bytes; ++i)
                m_blend[i] = std::uint8_t(m_previous[i] * (1 - m_fraction) + row[i] * m_fraction);
            ok = Emit(m_blend.data()) && ok;
            ++m_targetRow;
            if (m_targetRow < m_targetHeight) {
                SetBilinearRow();
                // The upper row of one target row can be the lower row of the next, as row 1 is
                // for 3 rows to 2. It must be kept now, since it is not written again.
                if (r == m_lower)
                    std::copy(row, row + bytes, m_previous.begin());
            }
        }
        return ok;
    }
    default: {
        m_total += m_targetHeight;
        if (m_total < m_height) {
            for (std::size_t i = 0; i < bytes; ++i)
                m_sums[i] += std::uint64_t(row[i]) * m_targetHeight;
            return true;
        }
        // A target row is full at weight m_height. For 3 rows to 2, row 1 brings the weight to 4,
        // so one of its two shares completes (2a + b) / 3 and the other opens the next sum.
        const std::uint64_t excess = m_total - m_height;
        for (std::size_t i = 0; i < bytes; ++i) {
            m_sums[i] += std::uint64_t(row[i]) * (m_targetHeight - excess);
            m_blend[i] = std::uint8_t(m_sums[i] / m_height);
            m_sums[i] = std::uint64_t(row[i]) * excess;
        }
        m_total = excess;
        ++m_targetRow;
        return Emit(m_blend.data());
    }
    }
}

void CReductionStream::ScaleRow(const std::uint8_t* in, std::uint8_t* out) const
{
    const std::uint32_t W = m_width;
    const std::uint32_t w = m_targetWidth;
    if (m_method == kNearest) {
        for (std::uint32_t i = 0; i < w; ++i) {
            const auto s = std::min(std::uint32_t(double(W) * (i + 0.5) / w), W - 1);
            std::copy(in + s * 3, in + s * 3 + 3, out + i * 3);
        }
    } else if (m_method == kBilinear) {
        for (std::uint32_t i = 0; i < w; ++i) {
            const double x = double(W) * (i + 0.5) / w;
            // At the edges both neighbours clamp to the same pixel: for 2 pixels to 4, i = 0 gives
            // x = 0.25 and left = right = 0.
            const auto left = std::uint32_t(std::max(x - 0.5, 0.0));
            const auto right = std::min(std::uint32_t(x + 0.5), W - 1);
            const double f = x + 0.5 - double(std::uint32_t(x + 0.5));
            for (int c = 0; c < 3; ++c)
                out[i * 3 + c] = std::uint8_t(in[right * 3 + c] * f + in[left * 3 + c] * (1 - f));
        }
    } else if (w < W) {
        std::uint64_t sums[3] = {};
        std::uint64_t weight = 0;
        std::uint32_t o = 0;
        for (std::uint32_t s = 0; s < W && o < w; ++s) {
            weight += w;
            if (weight < W) {
                for (int c = 0; c < 3; ++c)
                    sums[c] += std::uint64_t(in[s * 3 + c]) * w;
                continue;
            }
            const std::uint64_t excess = weight - W;
            for (int c = 0; c < 3; ++c) {
                sums[c] += std::uint64_t(in[s * 3 + c]) * (w - excess);
                out[o * 3 + c] = std::uint8_t(sums[c] / W);
                sums[c] = std::uint64_t(in[s * 3 + c]) * excess;
            }
            weight = excess;
            ++o;
        }
    } else {
        std::uint64_t total = 0;
        std::uint32_t s = 0;
        for (std::uint32_t i = 0; i < w; ++i) {
            std::copy(in + s * 3, in + s * 3 + 3, out + i * 3);
            total += W;
            if (total >= w) {
                total -= w;
                // The last output pixel can step past the source, so the index is clamped.
                s = std::min(s + 1, W - 1);
            }
        }
    }
}

bool CReductionStream::Emit(const std::uint8_t* row)
{
    if (m_width == m_targetWidth)
        return m_target->Write(row, m_width * 3, nullptr);
    ScaleRow(row, m_out.data());
    return m_target->Write(m_out.data(), m_targetWidth * 3, nullptr);
}
