#pragma once

// Resizes a 24-bit image while its rows are written: each Write takes one
// whole source row, and the rows reach the target at the target size.

#include "SeekKit.h"

#include <cstdint>
#include <vector>

class SEEKLOOM_EXPORT CReductionStream : public CIOStream {
public:
    enum Method : std::uint16_t { kNearest = 1, kBilinear = 2, kAreaAverage = 3 };

    CReductionStream() = default;
    ~CReductionStream() override;
    // The target is not owned. Zero sizes and other methods are refused.
    bool CreateReductionStream(std::uint32_t width, std::uint32_t height, CIOStream* target,
        std::uint32_t targetWidth, std::uint32_t targetHeight, std::uint16_t method);
    bool Open(std::uint16_t mode) override;
    bool Close() override;
    // One source row of width x 3 bytes; rows past the source height are refused.
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override;
    void Release() override;

private:
    bool WriteSourceRow(const std::uint8_t* row);
    bool Emit(const std::uint8_t* row);
    void SetBilinearRow();
    void ScaleRow(const std::uint8_t* in, std::uint8_t* out) const;

    CIOStream* m_target = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_targetWidth = 0;
    std::uint32_t m_targetHeight = 0;
    std::uint16_t m_method = 0;
    std::uint32_t m_sourceRow = 0;
    std::uint32_t m_targetRow = 0;
    std::uint64_t m_total = 0;          // replication total, or area weight
    std::uint32_t m_lower = 0;          // bilinear rows of the current target row
    std::uint32_t m_upper = 0;
    double m_fraction = 0;
    std::vector<std::uint8_t> m_previous;
    std::vector<std::uint64_t> m_sums;
    std::vector<std::uint8_t> m_blend;
    std::vector<std::uint8_t> m_out;
};
