#pragma once

#include "CIBArray.h"
#include "CIBImageRAW8_8.h"

// The global adjustments of the working image: the brightness and contrast
// table and its application, sharpening, shade-off (a soft blur) and
// groundwork removal, which whitens the paper of a document. No state.
//
// A recoverable failure leaves the destination equal to the source and
// returns normally; so does a progress callback answering false, which asks
// the work to stop.
class CIBAdjustImage {
public:
    // Percentage done and the caller's context; false asks to stop.
    using Progress = bool (*)(int, void*);

    // Contrast and brightness -100..100; the table gets 65536 entries.
    static void MakeLookUpTable(int contrast, int brightness, CIBArray<unsigned short, 256>& table);
    // Pixel by pixel, so source and destination may be one image. Kind 16
    // (passed through) for a table of fewer than 65536 entries.
    static void AdjustImage(CIBImageRAW8_8* source, CIBImageRAW8_8* destination,
        const CIBArray<unsigned short, 256>& table);
    // Level 1..10. These read neighbours: a destination that shares the
    // source's pixels is worked from a private copy.
    static void Sharpness(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level, Progress progress,
        void* context);
    static void ShadeOff(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level, Progress progress,
        void* context);
    // Level 1..10; may run in place.
    static void RemoveGroundwork(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int level);

    // The box radius of sharpness and shade-off for a picture and level.
    static int BoxRadius(int width, int height, int level);
};
