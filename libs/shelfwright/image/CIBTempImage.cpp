/*
 * Prepares the three slots and copies images into them. Each copy clears the slot's passed mark,
 * so contentOf stops there, but leaves its flags for the caller.
 */
#include "CIBTempImage.h"

CIBTempImage::CIBTempImage()
{
    for (Slot& slot : slots)
        slot.image.Clear();
}

CIBTempImage::CIBTempImage(int width, int height)
{
    for (Slot& slot : slots)
        slot.image.Create(width, height);
}

void CIBTempImage::setTempImage(TempImg_t slot, CIBImageRAW8_8& image)
{
    image.CopyTo(&slots[slot].image);
    slots[slot].passed = false;
}

void CIBTempImage::setTempImage(CIBImageRAW8_8& image)
{
    for (int slot = kCorrect; slot <= kAdjustFast; ++slot)
        setTempImage(static_cast<TempImg_t>(slot), image);
}
