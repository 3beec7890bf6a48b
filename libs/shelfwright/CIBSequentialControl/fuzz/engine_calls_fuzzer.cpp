// Drives the engine's C-style functions with a picture and a job sequence
// taken from the input: picture width and height (1..300 each), colour space,
// short-side setting and a pixel seed, then one call per byte with its
// arguments from the following bytes. Every call must return; none may let
// an exception out (an escaping exception ends the process).

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamPrv.h"
#include "CIBParamInterface.h"
#include "CIBCorrectionStages.h"
#include "CIBParamPrvImage.h"
#include "IBGeometry.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Hands out the input from front to back. Once the bytes run out it yields zeros without moving
// on, so a call can decode its arguments with no length check. It only borrows the data, which
// must outlive it.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    int small() { return static_cast<std::int8_t>(byte()); }
    // Puts four bytes together lowest first, so 2C 01 00 00 gives 300. Each byte is widened to
    // unsigned before the shift, as moving a byte up by 24 bits could run into the sign bit of an
    // int.
    int word()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(byte()) << (8 * i);
        return static_cast<int>(value);
    }
    CIBPoint point() { return {word(), word()}; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Keeps the pixel buffer beside the image that gets a pointer to it. The buffer is declared first
// and so destroyed last.
struct Picture {
    std::vector<std::uint8_t> pixels;
    CIBImageBase image;
};

void makePicture(Input& in, Picture& picture)
{
    // The 16-bit value 299 gives 300, and 300 gives 1 again; a size of zero can't arise, even from
    // empty input.
    const int width = 1 + (in.byte() | in.byte() << 8) % 300;
    const int height = 1 + (in.byte() | in.byte() << 8) % 300;
    // Read once into a variable because the choice below tests it twice; a read in each test could
    // use up two bytes.
    const std::uint8_t spaceByte = in.byte();
    const auto space = spaceByte % 3 == 0 ? CIBImageBase::kSpaceSRGB
        : spaceByte % 3 == 1              ? CIBImageBase::kSpaceAdobeRGB
                                          : CIBImageBase::kSpaceGrey;
    std::uint32_t seed = std::uint32_t(in.word());
    picture.pixels.resize(std::size_t(width) * height * 3);
    for (std::uint8_t& value : picture.pixels) {
        // The unsigned product wraps at 32 bits, as this kind of generator needs. The top byte is
        // taken because the low bits repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        value = std::uint8_t(seed >> 24);
    }
    picture.image.SetImageData(width, height, width * 3, picture.pixels.data(), CIBImageBase::kFormatRAW8, space);
}

// Coordinates here are any 32-bit values, so sums and products of them can exceed an int. The
// results are ignored. The same quadrangle goes to each call that takes &q, so what one call
// writes to it is the next one's input.
void geometry(Input& in)
{
    CIBQuadrangle q;
    for (CIBPoint& corner : q.corners)
        corner = in.point();
    CIBQuadrangle out;
    const int w = in.word();
    const int h = in.word();
    IBQuadrangle_IsValid(&q, w, h, &out);
    IBCircle_IsValid(w, h, in.word(), in.word(), in.word());
    IBQuadrangle_IsPointRightSide(in.point(), in.point(), in.point());
    CIBFacePosition face;
    face.imageLeftEye = in.point();
    face.imageRightEye = in.point();
    face.mouth = in.point();
    IBFacePosition_PartsToFacePosition(&face);
    IBFacePosition_JudgeFacePosOverlap(&face, &face);
    IBQuadrangle_Inflate(&q, in.small() / 8.0);
    IBQuadrangle_Rotate(&q, in.small() * 3.0);
    IBQuadrangle_Move(&q, in.word(), in.word());
    IBQuadrangle_SetSquare(&q, in.point(), in.point());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    Picture picture;
    makePicture(in, picture);
    CIBParam param;
    CIB engine;
    // A byte divisible by four takes the next byte as the short side, 0 to 255; other bytes give
    // 0, the full size.
    engine.SetCIBShortSize(in.byte() % 4 == 0 ? in.byte() : 0);
    engine.SetImage(param, picture.image);

    int steps = 0;
    // At most 199 calls run, which limits the time of one input, since a full run costs far more
    // than the few bytes that ask for it.
    while (!in.empty() && ++steps < 200) {
        // Remainder 26 has no case of its own and goes to default. If a case 26 is added, the
        // divisor has to grow to 28, or default is no longer reached.
        switch (in.byte() % 27) {
        case 0: CIB_FaceDetectOn(&param); break;
        case 1: CIB_SensingForLayoutOn(&param); break;
        case 2: CIB_AutoMendpixOn(&param, in.byte() & 1, in.byte() & 1, in.byte() & 1, in.small()); break;
        case 3: CIB_AdjustImageContrastOn(&param, in.small()); break;
        case 4: CIB_AdjustImageBrightnessOn(&param, in.small()); break;
        case 5: CIB_AdjustImageContrastOff(&param); break;
        case 6: CIB_AdjustImageBrightnessJobBack(&param); break;
        case 7: CIB_AutoRedeyeRemovalJobForward(&param); break;
        case 8: CIB_SepiaTransJobBakc(&param); break;
        case 9: CIB_MonoTransOn(&param); break;
        case 10: engine.Exec(param); break;
        case 11: param.errorCode = 0; break;
        case 12: CIB_RemoveAllJob(&param); break;
        case 13: {
            const int maxCount = in.byte() % 8;
            // Sized exactly to the count passed on, so a memory checker would notice a write past
            // it. A count of 0 goes with a null pointer.
            std::vector<CIBFacePosition> faces{std::size_t(maxCount)};
            CIB_GetFacePos(&param, maxCount ? faces.data() : nullptr, maxCount, in.small());
            break;
        }
        case 14: CIB_GetFacePosNum(&param, in.small()); break;
        case 15: {
            stCibRational values[6];
            for (stCibRational& value : values)
                value = {in.small(), in.small()};
            // The count runs from 0 to 7 and is chosen apart from the null pointer, so the setters
            // meet counts that don't fit and null with a count above zero.
            const int count = in.byte() % 8;
            const bool given = in.byte() & 1;
            CIB_SetExifWhitePoint(&param, given ? values : nullptr, count);
            CIB_SetExifPrimaryChroma(&param, given ? values : nullptr, count);
            CIB_SetExifYCbCrCoef(&param, given ? values : nullptr, count);
            CIB_IsAdobeRGB(&param);
            break;
        }
        case 16: CIB_SetExifVersion(&param, in.word()); CIB_SetExifFlash(&param, in.word()); break;
        case 17: CIB_CheckDeviceType(&param, in.small(), in.small()); break;
        case 18: engine.SetImage(param, picture.image); break;
        case 19: geometry(in); break;
        case 20: {
            int level = 0;
            stFuncCurrentInfo info;
            CIB_AdjustImageSharpnessStatus(&param, level, info);
            CIB_AutoFaceSharpnessOn(&param);
            break;
        }
        case 21: CIB_FaceDetectOff(&param); CIB_AutoMendpixOff(&param); break;
        case 22: CIB_SetExifReset(&param); break;
        case 23: {
            // The full runs raise the library's exception and nothing else.
            CIBImageRAW8_8* result = nullptr;
            const bool record = in.byte() & 1;
            try {
                if (engine.workingImage() && record)
                    CIB_Exec(&param, engine.workingImage(), engine.imageSet(), &result, nullptr, nullptr);
                else if (engine.workingImage())
                    CIB_ExecNoEntry(&param, engine.workingImage(), engine.imageSet(), &result, nullptr, nullptr);
            } catch (const CIBException&) {
            }
            break;
        }
        case 24: {
            CIBParamJobInfo info;
            // Fills a job entry directly instead of through the CIB_...On functions, so kind,
            // level, position and data come in combinations those functions may never make.
            info.kind = in.byte() % 30;
            info.level = in.small();
            for (CIBPoint& corner : info.position.corners)
                corner = {in.small() * 4, in.small() * 4};
            for (int i = 0; i < 4; ++i)
                info.data[i] = in.small();
            if (param.handle)
                param.handle->JobNewEntry(info);
            break;
        }
        case 25: {
            CIBTransInfo info;
            info.srcWidth = in.small();
            info.srcHeight = in.small();
            for (CIBPoint& corner : info.area.corners)
                corner = {in.small() * 8, in.small() * 8};
            // Gives -8 to 7.9375, with zero and negative scales included.
            info.scale = in.small() / 16.0;
            info.dstWidth = in.small() * 4;
            info.dstHeight = in.small() * 4;
            CIB_TransPosition(&param, info);
            break;
        }
        default: {
            int width = 0;
            int height = 0;
            CIB_GetFaceDetectImageSize(&param, width, height);
            CIB_SetFaceDetectMode(&param, in.small());
            break;
        }
        }
    }
    return 0;
}
