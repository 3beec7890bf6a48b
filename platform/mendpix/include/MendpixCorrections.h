#pragma once

// The corrections the image-fix window offers besides turning, as the
// application's photo-correction engine provides them. The application owns
// the engine: after loading the window's library it hands one implementation
// to MendpixRegisterCorrections (resolved by name, like ImageProcessStartUp).
// Without one the window offers turning only.
//
// Pictures are packed 8-bit R, G, B samples, rows top to bottom. Positions
// are in the pixels of the picture a session was opened on.

#include <cstdint>
#include <memory>
#include <vector>

struct MendpixPixels {
    std::uint8_t* bytes = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
};

// Results of the engine's calls.
inline constexpr std::int32_t kMendpixDone = 0;
inline constexpr std::int32_t kMendpixTooSmall = 1;   // a side below 32 pixels
inline constexpr std::int32_t kMendpixTooLarge = 2;   // a side above 65535 or a buffer above 2 GB
inline constexpr std::int32_t kMendpixNoMemory = 3;
inline constexpr std::int32_t kMendpixRefused = 4;    // any other failure of the engine

struct MendpixRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MendpixRect&) const = default;
};

// An eye corrected by hand, at a level 1..3.
struct MendpixEye {
    MendpixRect area;
    std::int32_t level = 2;
    bool operator==(const MendpixEye&) const = default;
};

// A dust spot filled from its surroundings.
struct MendpixSpot {
    std::int32_t x = 0, y = 0, radius = 0;
    bool operator==(const MendpixSpot&) const = default;
};

enum class MendpixTone : std::int32_t { Colour, Mono, Sepia };

// Everything the user asked of the engine for one picture. A level of 0
// leaves its tool off; the engine applies the tools in its own fixed order.
struct MendpixRecipe {
    // Automatic.
    bool autoFix = false;
    std::int32_t autoFixScene = -1;   // -1 as sensed, 0 standard, 1 landscape, 2 portrait, 3 night scene
    bool dynamicRange = true;         // the automatic fix may lift dark areas
    std::int32_t backlight = 0;       // 1..10
    std::int32_t noiseReduction = 0;  // 1..10
    // Retouch.
    std::int32_t autoRedEye = 0;      // 1..3
    std::vector<MendpixEye> eyes;
    std::int32_t skin = 0;            // 1..10
    std::int32_t faceSharpness = 0;   // 1..10
    std::vector<MendpixSpot> dust;
    // Adjust.
    std::int32_t brightness = 0;      // -100..100
    std::int32_t contrast = 0;        // -100..100
    std::int32_t black = 0, mid = 128, white = 255;   // levels of all channels, black < mid < white
    std::int32_t sharpness = 0;       // 1..10
    std::int32_t shadeOff = 0;        // 1..10
    std::int32_t paper = 0;           // 1..10: whitens the paper of a scanned page
    std::int32_t cyan = 0, magenta = 0, yellow = 0, density = 0;   // -300..300
    std::int32_t colourMethod = 0;    // 0 linear scale, 1 power curve
    MendpixTone tone = MendpixTone::Colour;
    // Effects.
    std::int32_t miniature = 0;       // 1..3
    std::int32_t miniatureRow = 0;    // the row of the sharp band
    std::int32_t backgroundBlur = 0;  // 1..10
    MendpixRect subject;              // the ellipse within it stays sharp
    std::int32_t softFocus = 0;       // 1..10
    std::int32_t pinhole = 0;         // 1..10
    std::int32_t fishEye = 0;         // 1..3
    std::int32_t fishEyeX = 0, fishEyeY = 0;

    bool operator==(const MendpixRecipe&) const = default;
};

// The engine on one picture. One caller at a time.
class MendpixCorrectionSession {
public:
    virtual ~MendpixCorrectionSession() = default;
    // The size of the preview pictures.
    virtual std::int32_t previewWidth() const = 0;
    virtual std::int32_t previewHeight() const = 0;
    // The recipe on the reduced picture, into `out` of the preview's size.
    virtual std::int32_t preview(const MendpixRecipe& recipe, const MendpixPixels& out) = 0;
    // The recipe on `in`, the whole picture the session was opened on, into
    // `out` of the same size and row bytes.
    virtual std::int32_t correct(const MendpixRecipe& recipe, const MendpixPixels& in, const MendpixPixels& out) = 0;
    // Faces the engine found in the picture (after a preview that looked for them).
    virtual std::int32_t faceCount() = 0;
};

class MendpixCorrections {
public:
    virtual ~MendpixCorrections() = default;
    // A session on `picture`, read during the call only, previewed at most
    // `previewLongSide` pixels long; null with `*result` set when refused.
    virtual std::unique_ptr<MendpixCorrectionSession> open(
        const MendpixPixels& picture, std::int32_t previewLongSide, std::int32_t* result)
        = 0;
};

extern "C" {
typedef void (*MendpixRegisterCorrectionsProc)(MendpixCorrections* corrections);
// Not owned; it must outlive every window. Null takes it back.
__attribute__((visibility("default"))) void MendpixRegisterCorrections(MendpixCorrections* corrections);
}
