#pragma once

// Face detection for scene detection, kept apart from the Qt-using index
// sources: the engine's headers use names Qt defines as macros.

#include <cstdint>
#include <vector>

// The short side of the engine's face image.
inline constexpr int kFaceShortSide = 640;

// A bottom-up 24-bit picture with rows padded to 4 bytes.
struct FacePicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
};

// The picture with its short side at kFaceShortSide, rows in the same
// order: each pixel the mean of the source area it covers when reduced,
// linearly interpolated when enlarged. False, and `out` untouched, when the
// picture has that short side already, would be longer than 10000 pixels
// at it, or cannot be read.
bool MakeFaceCopy(const std::uint8_t* pixels, int width, int height, int rowBytes, FacePicture& out);

// A kept face in the coordinates of the face image the engine searched
// (top-down, y growing downwards): its centre, the angle of its top edge in
// degrees (0 upright, growing clockwise) and its score on the library's
// scale.
struct FaceSpot {
    int centreX = 0;
    int centreY = 0;
    double angle = 0;
    int score = 0;
};

// The engine's sensing run with face detection on a bottom-up 24-bit
// picture it only borrows: 0 with the number of faces kept, or 512 when the
// engine did not run (no handle, picture refused, sensing failed). With
// `spots`, the kept faces as well.
std::int32_t CountFacesWithEngine(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
    std::int32_t rowBytes, std::int32_t* faces, std::vector<FaceSpot>* spots = nullptr);
