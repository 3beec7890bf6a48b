#pragma once

// The selected-image area of the browser: which of its three lists is
// current (0 scanner, 1 memory card, 2 computer). Main thread only.

#include <cstdint>

class ImageListAreaMgr {
public:
    static ImageListAreaMgr& sharedManager();

    std::int32_t mode() const { return mMode; }
    // Makes a list current without showing it.
    void setMode(std::int32_t mode) { mMode = mode; }

private:
    std::int32_t mMode = 0;
};
