/*
 * Guards the engine's entry points: pictures and handles are checked, 16-bit samples are scaled in
 * and out, and exceptions become result codes. SetImage builds a working image and a sensing set,
 * which the Exec calls and ExecNoEntry then need together. ExecFinal takes its picture and output
 * in one call, needs no SetImage, and discards what an earlier one left. A failed call leaves its
 * code in the handle, and a handle with a code is refused by the next call, so the caller has to
 * clear it before going on.
 */
#include "CIB.h"

#include "CIBParam.h"
#include "CIBParamPrvImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

void checkPicture(const CIBParam& param, const CIBImageBase& image, int shortSide)
{
    if (param.errorCode != 0 || !image.CheckColorFormat() || !image.CheckColorSpace() || !image.GetImagePtr()
        || image.GetStride() <= 0)
        throw CIBException(CIBException::kArgument);
    const long long width = image.GetWidth();
    const long long height = std::llabs(image.GetHeight());
    // The upper limit is tested before the lower one, so a 70000 x 10 picture is reported as too
    // large and not as an unsupported size.
    if (width > 65535 || height > 65535)
        throw CIBException(CIBException::kTooLarge);
    if (width < 32 || height < 32)
        throw CIBException(CIBException::kUnsupportedSize);
    // Both sides can pass and the bytes still not fit: 30000 x 30000 at 90000 bytes a row is 2.7
    // billion, above 2147483647. Multiplying as double keeps the test itself from overflowing.
    if (double(height) * double(image.GetStride()) > double(INT_MAX))
        throw CIBException(CIBException::kTooLarge);
    if (shortSide != 0 && shortSide < 32)
        throw CIBException(CIBException::kUnsupportedSize);
}

// Each sample of a 16-bit image from 0..65535 into the working range
// 0..65280 (65535 becomes 65280), or back (65280 becomes 65535, 0 stays).
void scaleSamples(CIBImageBase& image, bool toWorkingRange)
{
    auto* bytes = static_cast<std::uint8_t*>(image.GetImagePtr());
    if (!bytes)
        return;
    for (int y = 0; y < image.GetHeight(); ++y) {
        // The stride counts bytes, so the row is found from the byte pointer before the cast. Only
        // three samples per pixel are touched, and padding at the row's end stays as it is.
        auto* row = reinterpret_cast<std::uint16_t*>(bytes + std::size_t(y) * std::size_t(image.GetStride()));
        for (int i = 0; i < 3 * image.GetWidth(); ++i) {
            const std::uint32_t v = row[i];
            // 65535 is 255 * 257, so it maps to 255 * 256 = 65280 and back exactly. The divisions
            // round down, so other values can lose one: 258 becomes 256 and returns as 257. The
            // minimum catches values above 65280, which would otherwise pass 65535 and wrap in 16
            // bits.
            row[i] = toWorkingRange ? std::uint16_t(v * 256 / 257)
                                    : std::uint16_t(v == 0 ? 0 : std::min<std::uint32_t>(65535, v * 257 / 256));
        }
    }
}

// The source the engine reads: a 16-bit picture as a scaled copy, any
// other layout as it is.
CIBImageBase* sourceOf(CIBImageBase& in, std::unique_ptr<CIBImageRAW8_8>& scaled)
{
    if (in.GetColorFormat() != CIBImageBase::kFormatRAW16)
        return &in;
    // Scaling works in place, so it is done on a copy and the caller's picture keeps its samples.
    // The caller's scaled pointer owns that copy and must outlive the use of the returned pointer.
    scaled = std::make_unique<CIBImageRAW8_8>(in.GetColorSpace());
    scaled->CopyFrom(&in);
    scaleSamples(*scaled, true);
    return scaled.get();
}

int rowBytesFor(int format, int width)
{
    const long long w = width;
    switch (format) {
    case CIBImageBase::kFormatDIB8:
        // Three bytes a pixel, rounded up to a multiple of four: 33 pixels are 99 bytes and take
        // 100.
        return int((3 * w + 3) / 4 * 4);
    case CIBImageBase::kFormatRAW16:
        return int(6 * w);
    case 3:
    case 5:
        return int(3 * w);
    case 1:
    case 4:
    case 6:
        return int(4 * w);
    default:
        return 0;
    }
}

int resultOf(const CIBException& exception)
{
    return exception.getIBResult();
}

} // namespace

void CIB_GetVersion(int& major, int& minor, int& revision)
{
    major = 8;
    minor = 0;
    revision = 0;
}

// Defined here because the header only declares CIBParamPrvImage, and the unique_ptr to it needs
// the full type to delete it.
CIB::CIB() = default;
CIB::~CIB() = default;

bool CIB::Init()
{
    images.reset();
    working.reset();
    shortSide = 0;
    resultCode = 0;
    progress = nullptr;
    progressUser = nullptr;
    return true;
}

void CIB::ClearBuffer()
{
    // The sensing set was handed a plain pointer to the working image, so it is released first.
    images.reset();
    working.reset();
    resultCode = 0;
}

void CIB::SetProgressFunction(CIBProgressFunction function, void* user)
{
    progress = function;
    progressUser = user;
}

void CIB::GetOutputImageSize(int& width, int& height) const
{
    width = working ? working->GetWidth() : 0;
    height = working ? working->GetHeight() : 0;
}

void CIB::GetOutputMemorySize(int format, std::uint32_t& size, int& rowBytes) const
{
    size = 0;
    rowBytes = 0;
    if (!working)
        return;
    rowBytes = rowBytesFor(format, working->GetWidth());
    const long long bytes = static_cast<long long>(rowBytes) * working->GetHeight();
    // A size too big to report gives 0 while rowBytes keeps its value, so callers have to test
    // size: 30000 x 30000 in DIB8 gives 90000 row bytes and size 0.
    size = bytes > 0 && bytes <= INT_MAX ? std::uint32_t(bytes) : 0;
}

// Returns false so that a catch block can record the code and answer in one statement. The code
// replaces whatever the handle held before.
bool CIB::fail(CIBParam& param, int code)
{
    resultCode = code;
    param.errorCode = code;
    return false;
}

bool CIB::SetImage(CIBParam& param, CIBImageBase& image)
{
    try {
        param.GetHandle();
        checkPicture(param, image, shortSide);
        ClearBuffer();
        images = std::make_unique<CIBParamPrvImage>();
        working = std::make_unique<CIBImageRAW8_8>(image.GetColorSpace());
        std::unique_ptr<CIBImageRAW8_8> scaled;
        IB_SetImageMain(*sourceOf(image, scaled), *working, *images, shortSide, param);
        // This pointer does not own the image, so working must not be replaced while this set is
        // in use.
        images->setCacheSource(working.get());
        resultCode = 0;
        return true;
    } catch (const CIBException& exception) {
        // ClearBuffer sets resultCode to 0, so it has to run before fail, or GetErrorCode would
        // report success.
        ClearBuffer();
        return fail(param, resultOf(exception));
    } catch (const std::bad_alloc&) {
        ClearBuffer();
        return fail(param, CIBException(CIBException::kNoMemory).getIBResult());
    } catch (...) {
        // No exception may cross the engine's entry: anything else is the unexpected-failure result.
        ClearBuffer();
        return fail(param, CIBException(CIBException::kUnexpected).getIBResult());
    }
}

bool CIB::Exec(CIBParam& param)
{
    try {
        // After ExecFinal the sensing set exists but the working image does not, so both are
        // tested.
        if (!images || !working)
            throw CIBException(CIBException::kNoImage);
        if (param.errorCode != 0)
            throw CIBException(CIBException::kArgument);
        CIB_Exec(&param, working.get(), images.get(), progress, progressUser);
        param.errorCode = 0;
        resultCode = 0;
        return true;
    } catch (const CIBException& exception) {
        // The images are kept after a failed run, so it can be repeated once the handle's code is
        // cleared.
        return fail(param, resultOf(exception));
    } catch (...) {
        // No exception may cross the engine's entry: anything else is the unexpected-failure result.
        return fail(param, CIBException(CIBException::kUnexpected).getIBResult());
    }
}

bool CIB::Exec(CIBParam& param, CIBImageBase& out)
{
    return runFull(param, out, true);
}

bool CIB::ExecNoEntry(CIBParam& param, CIBImageBase& out)
{
    return runFull(param, out, false);
}

bool CIB::runFull(CIBParam& param, CIBImageBase& out, bool record)
{
    try {
        if (!images || !working)
            throw CIBException(CIBException::kNoImage);
        if (param.errorCode != 0 || out.GetColorSpace() != working->GetColorSpace())
            throw CIBException(CIBException::kArgument);
        // The row bytes must match exactly, with no extra padding: a working width of 33 asks for
        // 100 in DIB8 and 198 in RAW16.
        if (out.GetWidth() != working->GetWidth() || out.GetHeight() != working->GetHeight()
            || out.GetStride() != rowBytesFor(out.GetColorFormat(), working->GetWidth()))
            throw CIBException(CIBException::kArgument);
        if (!out.CheckColorFormat() || !out.CheckColorSpace() || !out.GetImagePtr())
            throw CIBException(CIBException::kArgument);
        CIBImageRAW8_8* result = nullptr;
        if (record)
            CIB_Exec(&param, working.get(), images.get(), &result, progress, progressUser);
        else
            CIB_ExecNoEntry(&param, working.get(), images.get(), &result, progress, progressUser);
        if (!result)
            throw CIBException(CIBException::kUnexpected);
        result->CopyTo(&out);
        // The engine's result is in the working range, so 16-bit samples are stretched in the
        // caller's buffer after the copy.
        if (out.GetColorFormat() == CIBImageBase::kFormatRAW16)
            scaleSamples(out, false);
        resultCode = 0;
        return true;
    } catch (const CIBException& exception) {
        return fail(param, resultOf(exception));
    } catch (...) {
        // No exception may cross the engine's entry: anything else is the unexpected-failure result.
        return fail(param, CIBException(CIBException::kUnexpected).getIBResult());
    }
}

bool CIB::ExecFinal(CIBParam& param, CIBImageBase& in, CIBImageBase& out)
{
    try {
        if (param.errorCode != 0 || !in.CheckColorFormat() || !in.CheckColorSpace() || !out.CheckColorFormat()
            || !out.CheckColorSpace() || in.GetColorSpace() != out.GetColorSpace()
            || in.GetColorFormat() != out.GetColorFormat())
            throw CIBException(CIBException::kArgument);
        if (in.GetWidth() > 65535 || in.GetHeight() > 65535)
            throw CIBException(CIBException::kTooLarge);
        // Heights are compared with their sign here, so a negative one is refused as an
        // unsupported size, while SetImage measures its absolute value.
        if (in.GetWidth() < 32 || in.GetHeight() < 32)
            throw CIBException(CIBException::kUnsupportedSize);
        if (out.GetWidth() != in.GetWidth() || out.GetHeight() != in.GetHeight()
            || out.GetStride() != in.GetStride() || !out.GetImagePtr() || !in.GetImagePtr() || in.GetStride() <= 0)
            throw CIBException(CIBException::kArgument);
        if (double(in.GetHeight()) * double(in.GetStride()) > double(INT_MAX))
            throw CIBException(CIBException::kTooLarge);
        // Reached only when the checks above pass, so a call they refuse leaves the earlier
        // picture usable.
        ClearBuffer();
        // The setting stays 0 after the call, so a later SetImage keeps the full size unless
        // SetCIBShortSize is called again.
        shortSide = 0;
        images = std::make_unique<CIBParamPrvImage>();
        CIBImageRAW8_8 local(in.GetColorSpace());
        std::unique_ptr<CIBImageRAW8_8> scaled;
        CIB_ExecFinal(&param, sourceOf(in, scaled), &local, *images, progress, progressUser);
        // The result lives in a local image that ends with this block, so it is copied out before
        // returning.
        local.CopyTo(&out);
        if (out.GetColorFormat() == CIBImageBase::kFormatRAW16)
            scaleSamples(out, false);
        resultCode = 0;
        return true;
    } catch (const CIBException& exception) {
        return fail(param, resultOf(exception));
    } catch (...) {
        // No exception may cross the engine's entry: anything else is the unexpected-failure result.
        return fail(param, CIBException(CIBException::kUnexpected).getIBResult());
    }
}
