#pragma once

// Face detection for scene detection, kept apart from the Qt-using index
// sources: the engine's headers use names Qt defines as macros.

#include <cstdint>

// The engine's sensing run with face detection on a bottom-up 24-bit
// picture it only borrows: 0 with the number of faces kept, or 512 when the
// engine did not run (no handle, picture refused, sensing failed).
std::int32_t CountFacesWithEngine(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
    std::int32_t rowBytes, std::int32_t* faces);
