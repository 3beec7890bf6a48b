#pragma once

#include <cstddef>
#include <cstdint>

// Reads fuzz input front to back; past its end every read is 0.
class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word()
    {
        const std::uint16_t low = byte();
        return std::uint16_t(low | (byte() << 8));
    }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
