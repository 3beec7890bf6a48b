#pragma once

// The rows of a page being encoded as it arrives, kept in an unnamed file in
// the page folder, so that the page can be encoded again with the line count
// the device really sent when it differs from the one it announced. The file
// has no name while open (or loses it at once), so nothing is left behind.
// Failures are kept, not logged: they matter only when the rows are read
// back, and the writer reports them then. One thread at a time.

#include "MacTypes.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class RowSpill {
public:
    explicit RowSpill(const QString& folder);
    ~RowSpill();
    RowSpill(const RowSpill&) = delete;
    RowSpill& operator=(const RowSpill&) = delete;

    // False once any write failed (status() says why); later appends are
    // then refused.
    bool append(const std::uint8_t* data, std::size_t size);
    bool read(std::uint64_t offset, std::uint8_t* data, std::size_t size);
    // kNoErr while every row went out.
    StatusCode status() const { return failure; }

private:
    int fd = -1;
    std::uint64_t size = 0;
    StatusCode failure = kNoErr;
};
