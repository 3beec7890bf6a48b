// Parameter data from outside: the block lookup, the recognition record's
// loading and the tone-table getters must read nothing beyond the data,
// whatever its offsets, counts and sizes say.

#include "PLUV.h"
#include "PLUVGamma.h"
#include "PluvParameterData_p.h"
#include "PluvState_p.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Return codes and answers are dropped on purpose: a refusal is as good an outcome as a result,
// and only an access outside a buffer counts as a failure. Each call gets the same pointer and
// size pair.
void readEverything(const std::vector<std::uint8_t>& data)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    // For an empty input data() may be null, so the entry points can also be handed a null pointer
    // together with size 0.
    const void* bytes = data.data();
    for (std::uint32_t block : {kBlockRecognition, kBlockCopyGamma, kBlockColorMatrix, kBlockWindingProfile}) {
        for (std::uint16_t device : {0x0000, 0x1080, 0x3100}) {
            std::uint32_t entry = 0, dataSize = 0, offset = 0;
            SeekImageProcessingSubParameterBlock(block, nullptr, device, size, bytes, &entry, &dataSize, &offset);
        }
    }

    // A small grey page: recognition loads the record, selects and counts.
    constexpr std::uint32_t kSide = 64;
    std::vector<std::uint8_t> pixels(kSide * kSide);
    // With 64 pixels in a row, i >> 6 is the row number, so the pattern shifts from row to row
    // instead of repeating. Pixel 65 is 65 * 37 = 2405, XOR 1 = 2404, kept to 8 bits = 100.
    for (std::uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 6));
    tagPLUV_IMAGE_INFO info {};
    info.Device = 0x1080;
    info.Colors = 1;
    info.BitsPerColor = 8;
    info.ByteOrder = 1;
    info.ColorOrder = 1;
    info.Width = info.Height = info.AreaWidth = info.AreaHeight = kSide;
    info.RowBytes = kSide;
    info.ResolutionX = info.ResolutionY = 75;
    info.GammaInputBits = info.GammaOutputBits = 8;
    std::uint16_t type = 0;
    DocumentTypeRecognize(0, nullptr, &info, pixels.data(), &type, size, bytes);

    tagL2BG_GAMMA_REQUEST request {};
    request.Condition = 9;
    request.TargetDevice = 0x1080;
    request.TargetDocument = 2;
    request.Colors = 3;
    request.ColorOrder = 1;
    request.InputBits = 8;
    request.OutputBits = 16;
    // Room for 3 tables of 256 entries at 2 bytes, 1536 bytes, which is what the three colours, 8
    // input bits and 16 output bits above ask for.
    std::vector<std::uint8_t> tables(3 * 256 * 2);
    request.BufferSize = static_cast<std::int32_t>(tables.size());
    tagL2BG_GAMMA_INFO gammaInfo {};
    std::uint32_t outSize = 0;
    GetCopyGammaLUT(nullptr, &request, &gammaInfo, &outSize, tables.data(), size, bytes);

    // The low byte is the number of columns: 3, 4 and 9.
    for (std::uint16_t matrixSize : {0x303, 0x304, 0x309}) {
        tagLCMM_MATRIX_REQUEST matrixRequest {};
        matrixRequest.Condition = 8;
        matrixRequest.TargetDevice = 0x1080;
        matrixRequest.TargetType = 1;
        matrixRequest.MatrixSize = matrixSize;
        matrixRequest.NonSaturationMode = 0;
        // 3 rows of 9 doubles, 216 bytes. The widest shape is stated for each size, so the
        // narrower ones fit as well and `matrix` below must keep at least this length.
        matrixRequest.BufferSize = 3 * 9 * 8;
        tagLCMM_MATRIX_INFO matrixInfo {};
        double matrix[3 * 9] {};
        GetColorMaskingMatrix(nullptr, &matrixRequest, &matrixInfo, &outSize, matrix, size, bytes);
    }

    tagWINDING_CURVE_REQUEST windingRequest {};
    windingRequest.Condition = 0;
    windingRequest.TargetDevice = 0x1080;
    windingRequest.BufferSize = 128;
    tagWINDING_CURVE_ANSWER answer {};
    tagWINDING_CURVE_PROFILE profile {};
    GetWindingCurveProfile(nullptr, &windingRequest, &answer, &outSize, &profile, size, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Larger inputs are skipped, which also keeps the narrowing of the size to 32 bits lossless.
    if (size > (1u << 20))
        return 0;
    // The input may not be modified, but the second pass patches it. A separate heap block also
    // lets AddressSanitizer notice a read just past the end.
    std::vector<std::uint8_t> copy(data, data + size);
    readEverything(copy);
    // The same bytes with a matching total size, so the lookup goes deeper.
    if (copy.size() >= 16) {
        const auto total = static_cast<std::uint32_t>(copy.size());
        // The total is written at bytes 12 to 15 in the host's byte order; the check for 16 bytes
        // above keeps this write inside the copy.
        std::memcpy(copy.data() + 12, &total, 4);
        readEverything(copy);
    }
    return 0;
}
