#include "ImageFixSession.h"

#include "CIBParamInterface.h"
#include "CIBParamPrv.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The engine takes packed R, G, B bytes in sRGB.
void describe(CIBImageBase& image, const MendpixPixels& pixels)
{
    image.SetImageData(pixels.width, pixels.height, pixels.rowBytes, pixels.bytes, CIBImageBase::kFormatRAW8,
        CIBImageBase::kSpaceSRGB);
}

bool usable(const MendpixPixels& pixels)
{
    return pixels.bytes && pixels.width > 0 && pixels.height > 0 && pixels.rowBytes >= 3 * pixels.width;
}

// Runs `body`, turning what escapes into a result of the contract.
template <typename Body>
std::int32_t guarded(Body&& body)
{
    try {
        return body();
    } catch (const CIBException& exception) {
        return imageFixResultOf(exception.getIBResult());
    } catch (const std::bad_alloc&) {
        return kMendpixNoMemory;
    } catch (...) {
        return kMendpixRefused;
    }
}

} // namespace

std::int32_t imageFixResultOf(int engineResult)
{
    switch (engineResult) {
    case 0:
        return kMendpixDone;
    case CIBException::kUnsupportedSize:
        return kMendpixTooSmall;
    case CIBException::kTooLarge:
        return kMendpixTooLarge;
    case CIBException::kNoMemory:
        return kMendpixNoMemory;
    default:
        return kMendpixRefused;
    }
}

int ImageFixSession::previewShortSide(int width, int height, int longSide)
{
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    if (longSide <= 0 || longer <= longSide)
        return 0;
    // The engine rounds the long side from the short one; 32 is its least.
    return std::max(32, int(double(shorter) * longSide / longer + 0.5));
}

std::unique_ptr<ImageFixSession> ImageFixSession::open(const MendpixPixels& picture, int longSide, std::int32_t& result)
{
    if (!usable(picture)) {
        result = kMendpixRefused;
        return nullptr;
    }
    std::unique_ptr<ImageFixSession> session;
    result = guarded([&] {
        session.reset(new ImageFixSession(picture.width, picture.height));
        if (!session->param.handle)
            return kMendpixNoMemory;
        CIBImageBase source;
        describe(source, picture);
        session->engine.SetCIBShortSize(previewShortSide(picture.width, picture.height, longSide));
        // This handle only ever makes previews; a save runs on a handle of
        // its own at full size.
        session->param.GetHandle()->quickPreview = true;
        if (!session->engine.SetImage(session->param, source))
            return imageFixResultOf(session->param.errorCode);
        return kMendpixDone;
    });
    if (result != kMendpixDone)
        session.reset();
    return session;
}

std::int32_t ImageFixSession::previewWidth() const
{
    int w = 0, h = 0;
    engine.GetOutputImageSize(w, h);
    return w;
}

std::int32_t ImageFixSession::previewHeight() const
{
    int w = 0, h = 0;
    engine.GetOutputImageSize(w, h);
    return h;
}

std::int32_t ImageFixSession::preview(const MendpixRecipe& recipe, const MendpixPixels& out)
{
    const int w = previewWidth(), h = previewHeight();
    if (!usable(out) || out.width != w || out.height != h)
        return kMendpixRefused;
    return guarded([&] {
        // Every run starts from the picture: the jobs of the last one go, the
        // sensing results stay.
        param.errorCode = 0;
        CIB_RemoveAllJob(&param);
        enterImageFixRecipe(*param.GetHandle(), recipe, width, height, w, h);
        // The engine writes packed rows: straight into `out` when its rows
        // are packed, else through a buffer of ours.
        const bool packedOut = out.rowBytes == 3 * w;
        if (!packedOut)
            packed.resize(std::size_t(w) * std::size_t(h) * 3);
        CIBImageBase target;
        describe(target, packedOut ? out : MendpixPixels { packed.data(), w, h, 3 * w });
        if (!engine.ExecNoEntry(param, target))
            return imageFixResultOf(param.errorCode);
        for (int y = 0; !packedOut && y < h; ++y)
            std::memcpy(out.bytes + std::size_t(y) * std::size_t(out.rowBytes), packed.data() + std::size_t(y) * 3 * w,
                std::size_t(w) * 3);
        return kMendpixDone;
    });
}

std::int32_t ImageFixSession::correct(const MendpixRecipe& recipe, const MendpixPixels& in, const MendpixPixels& out)
{
    if (!usable(in) || !usable(out) || in.width != width || in.height != height || out.width != width
        || out.height != height || out.rowBytes != in.rowBytes)
        return kMendpixRefused;
    return guarded([&] {
        // A handle of its own: the preview's keeps its reduced picture.
        CIBParam whole;
        if (!whole.handle)
            return kMendpixNoMemory;
        CIB fullSize;
        enterImageFixRecipe(*whole.GetHandle(), recipe, width, height, width, height);
        CIBImageBase source, target;
        describe(source, in);
        describe(target, out);
        if (!fullSize.ExecFinal(whole, source, target))
            return imageFixResultOf(whole.errorCode);
        return kMendpixDone;
    });
}

std::int32_t ImageFixSession::faceCount()
{
    return CIB_GetFacePosNum(&param);
}
