#pragma once

#include "CIBImageRAW8_8.h"

// The engine's cache of intermediate working images, one slot per correction
// stage, each with the job flags whose processing produced it (0: an
// unprocessed copy). Used by the one run of its engine object.
class CIBTempImage {
public:
    enum TempImg_t : int {
        kCorrect = 0,
        kAdjustLate = 1,
        kAdjustFast = 2,
    };

    CIBTempImage();
    // Three working images with owned buffers of width x height; a failure
    // destroys what was made and passes the exception on.
    CIBTempImage(int width, int height);
    ~CIBTempImage() = default;
    CIBTempImage(const CIBTempImage&) = delete;
    CIBTempImage& operator=(const CIBTempImage&) = delete;

    // Slot indexes outside 0..2 are not checked. The slot's own buffer,
    // whatever it stands for.
    CIBImageRAW8_8* getTempIamge(TempImg_t slot) { return &slots[slot].image; }
    // Copies image into the slot; the slot's flag word stays, and the slot
    // stands for its own buffer again.
    void setTempImage(TempImg_t slot, CIBImageRAW8_8& image);
    // A stage that changed nothing leaves its slot standing for the slot
    // before it instead of copying that slot's pixels (slots 1 and 2 only).
    void passThrough(TempImg_t slot) { slots[slot].passed = slot > kCorrect; }
    bool isPassThrough(TempImg_t slot) const { return slots[slot].passed; }
    // The pixels the slot stands for: its own buffer, or the slot's before
    // it for a pass-through.
    CIBImageRAW8_8* contentOf(TempImg_t slot)
    {
        while (slot > kCorrect && slots[slot].passed)
            slot = static_cast<TempImg_t>(slot - 1);
        return &slots[slot].image;
    }
    // The same copy into slots 0, 1 and 2.
    void setTempImage(CIBImageRAW8_8& image);
    int getTempImageFlag(TempImg_t slot) const { return slots[slot].flags; }
    void setTempImageFlag(TempImg_t slot, int flags) { slots[slot].flags = flags; }

private:
    struct Slot {
        CIBImageRAW8_8 image;
        int flags = 0;
        bool passed = false;
    };
    // Members are destroyed in reverse order: slot 2 first.
    Slot slots[3];
};
