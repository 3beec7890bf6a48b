#pragma once

// The scene detector: one per process, made by IDXInitialize after the index
// database and destroyed by IDXUninitialize. It holds the detection
// parameter file (read whole; only its header is checked here, the rest is
// the document-type recogniser's) and its own critical region, which a
// detection holds from start to end.
//
// The parameter file is Tessaro.app/share/Tessaro/pluvparam.dat, found from
// the library's own folder. Damaged input: a file without the "VXIPPDEF"
// magic, or whose header gives a total size below 16 bytes or above 64 MiB,
// is refused; never more than the total size is read, and a file shorter
// than it leaves the missing tail as zero bytes.

#include "PortingLayer_p.h"
#include "Shelfwright.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct tagPLUV_IMAGE_INFO;

// A picture copy's bytes: large ones are asked for in huge pages, since
// touching a fresh buffer page by page costs more than filling it.
struct CIDXPixelsFree {
    void operator()(std::uint8_t* bytes) const;
};
using CIDXPixels = std::unique_ptr<std::uint8_t[], CIDXPixelsFree>;
// Uninitialised, or null when the memory is not there.
CIDXPixels CIDXAllocatePixels(std::size_t bytes);

// The detector's working descriptor of a picture: the record's fields and,
// once set, its own copy of the pixels.
class CIDXImage {
public:
    CIDXImage() = default;
    // Every field but the pixels: the copy has none.
    CIDXImage(const CIDXImage& other);
    CIDXImage& operator=(const CIDXImage&) = delete;
    ~CIDXImage() = default;

    std::int32_t SetImageData(const IDXDSDATA& data);
    // A copy of bufferSize bytes: 2 without pixels or size, 12 without memory.
    std::int32_t SetImageBuffer(const std::uint8_t* source);
    // The same with every colour byte mapped through ka1DLUT.
    std::int32_t SetImageBufferWithGammaTransfer(const std::uint8_t* source);
    // A block-averaged copy reduced by a whole factor toward `target` dpi;
    // pictures below twice the target are copied at full size.
    std::int32_t SetImageBufferWithResolution(const std::uint8_t* source, std::int32_t target, bool gamma);
    static std::int32_t Range255(std::int32_t value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

    // The pixels detection reads: its own copy when it made one, else the
    // caller's rows, which are only read.
    const std::uint8_t* Pixels() const { return pixels ? pixels.get() : borrowed; }

    CIDXPixels pixels;
    const std::uint8_t* borrowed = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t resolution = 0;
    std::int32_t isPDF = 0;
    std::uint32_t imageType = 0;
    std::uint16_t exifFileSource = 0;
    std::uint16_t exifSceneType = 0;
    std::int64_t bufferSize = 0;
    std::int32_t bytesPerPixel = 0;
};

// The gamma table of the recogniser's copy: 255 * (v / 255)^1.8, rounded.
extern const std::uint8_t ka1DLUT[256];

// The shortest side detection looks at, in pixels.
inline constexpr std::int32_t kIDXSmallestSide = 50;

// The padded length of a row of `width` pixels of `bits` bits.
inline std::int64_t IDXPaddedRow(std::int64_t width, std::int64_t bits)
{
    return (bits * width + 31) / 32 * 4;
}

// Scene kinds and the details that go with them.
namespace SceneKind {
inline constexpr std::int32_t kUndecided = -1;
inline constexpr std::int32_t kDocument = 1;
inline constexpr std::int32_t kPhoto = 3;
inline constexpr std::int32_t kOtherPhoto = 5;
} // namespace SceneKind

// Test programs replace the recogniser and the face count; an empty function
// leaves the real one in place.
struct SceneDetectionSeams {
    // As DocumentTypeRecognize with the detector's fixed mode and model.
    std::function<std::uint8_t(const tagPLUV_IMAGE_INFO& info, const void* pixels, std::uint16_t* type)> recognise;
    // 0 with the number of faces kept, or 512 when the engine refused.
    std::function<std::int32_t(const CIDXImage& image, std::int32_t* faces)> countFaces;
};

class CDetectScene {
public:
    static constexpr std::uint64_t kMinParameterBytes = 16;
    static constexpr std::uint64_t kMaxParameterBytes = 64ull * 1024 * 1024;

    CDetectScene();
    ~CDetectScene();
    CDetectScene(const CDetectScene&) = delete;
    CDetectScene& operator=(const CDetectScene&) = delete;

    // Loads the parameter file: 0, or 16 when there is no usable one.
    std::int32_t Initialize();
    void Uninitialize();

    // The parameter data of `path` (nullptr, size 0 when refused).
    static std::unique_ptr<std::uint8_t[]> OpenParamFile(const std::string& path, std::uint64_t* size);
    // The bundled parameter file's path.
    static std::string ParameterFilePath();
    // Test programs name their own file (nullopt: the bundled one again).
    static void setParameterFileForTest(std::optional<std::string> path);

    // Detection of one picture: the scene kind and detail, and the result
    // IDXDetectScene answers. The caller holds Region().
    IDXRESULT DetectScene(const IDXDSDATA* data, std::int32_t* kind, std::int32_t* detail);
    IDXRESULT DetectImageType(const CIDXImage& image, std::int32_t* kind);
    IDXRESULT DetectPhotoScene(const CIDXImage& image, std::int32_t* detail);
    static void DetectDocumentSize(const CIDXImage& image, std::int32_t* detail);
    // The preset a kind and detail are filed under, -1 when undecided.
    static std::int32_t ConvertSceneToIndex(std::int32_t kind, std::int32_t detail);

    static void setSeamsForTest(SceneDetectionSeams seams);

    CriticalRegionID* Region() { return &region; }
    std::uint64_t ParameterSize() const { return parameterSize; }
    const std::uint8_t* ParameterData() const { return parameterData.get(); }

private:
    std::uint64_t parameterSize = 0;
    std::unique_ptr<std::uint8_t[]> parameterData;
    CriticalRegionID region = nullptr;
};
