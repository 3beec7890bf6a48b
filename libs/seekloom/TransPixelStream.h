#pragma once

// Converts pixel formats between a caller and a stream. A format byte holds
// the sample depth in its high half (0x00 8-bit, 0x10 16-bit, samples in
// host byte order) and the layout in its low half (0 grey, 1 RGB, 2 BGR).
// Writing converts the caller's bytes from the source format and writes them
// on; reading converts the stream's bytes the same way into the caller's
// buffer. Only whole pixels are converted.

#include "SeekKit.h"

#include <cstdint>
#include <vector>

class SEEKLOOM_EXPORT CTransPixelStream : public CIOStream {
public:
    enum : std::uint8_t { kGrey = 0x00, kRGB = 0x01, kBGR = 0x02, kDepth8 = 0x00, kDepth16 = 0x10 };

    CTransPixelStream() = default;
    ~CTransPixelStream() override;
    // The target is owned from here on: Release releases it.
    bool CreateTransPixelStream(CIOStream* target, std::uint32_t pixelsPerRow, std::uint8_t sourceFormat,
        std::uint8_t targetFormat);
    bool Open(std::uint16_t mode) override;
    bool Close() override;
    bool Read(void* buffer, std::uint32_t length, std::uint32_t* count) override;
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override;
    bool Seek(std::int64_t offset, std::uint16_t origin) override;
    std::int64_t Tell() override;
    std::int64_t GetSize() override;
    bool Flash() { return true; }
    void Release() override;

private:
    using Convert = void (*)(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels);
    bool Setup(std::uint32_t pixelsPerRow, std::uint8_t sourceFormat, std::uint8_t targetFormat);
    void ConvertPixels(const std::uint8_t* in, std::uint8_t* out, std::uint32_t pixels) const;
    CIOStream* Next() const;

    CIOStream* m_target = nullptr;
    CTransPixelStream* m_chain = nullptr;    // second step when depth and layout both change
    std::uint32_t m_pixelsPerRow = 0;
    std::uint32_t m_sourcePixelBytes = 0;
    std::uint32_t m_targetPixelBytes = 0;
    Convert m_convert = nullptr;             // null: formats equal, bytes pass through
    std::vector<std::uint8_t> m_row;
    std::vector<std::uint8_t> m_middle;
};
