#include "CIB.h"

#include "CIBParam.h"
#include "CIBParamPrvImage.h"

#include <climits>
#include <cstdlib>

namespace {

void checkPicture(const CIBParam& param, const CIBImageBase& image, int shortSide)
{
    if (param.errorCode != 0 || !image.CheckColorFormat() || !image.CheckColorSpace() || !image.GetImagePtr()
        || image.GetStride() <= 0)
        throw CIBException(CIBException::kArgument);
    const long long width = image.GetWidth();
    const long long height = std::llabs(image.GetHeight());
    if (width > 65535 || height > 65535 || height * image.GetStride() > INT_MAX)
        throw CIBException(CIBException::kTooLarge);
    if (width < 32 || height < 32 || (shortSide >= 1 && shortSide <= 31))
        throw CIBException(CIBException::kUnsupportedSize);
}

} // namespace

CIB::CIB() = default;
CIB::~CIB() = default;

void CIB::SetProgressFunction(CIBProgressFunction function, void* user)
{
    progress = function;
    progressUser = user;
}

bool CIB::SetImage(CIBParam& param, CIBImageBase& image)
{
    try {
        param.GetHandle();
        checkPicture(param, image, shortSide);
        images.reset();
        working.reset();
        auto newImages = std::make_unique<CIBParamPrvImage>();
        auto newWorking = std::make_unique<CIBImageRAW8_8>(image.GetColorSpace());
        IB_SetImageMain(image, *newWorking, *newImages, shortSide, param);
        images = std::move(newImages);
        working = std::move(newWorking);
        images->setCacheSource(working.get());
        return true;
    } catch (const CIBException& exception) {
        param.errorCode = exception.getIBResult();
    } catch (...) {
        param.errorCode = CIBException(CIBException::kUnexpected).getIBResult();
    }
    return false;
}

bool CIB::Exec(CIBParam& param)
{
    try {
        if (!images || !working)
            throw CIBException(CIBException::kNoImage);
        if (param.errorCode != 0)
            throw CIBException(CIBException::kArgument);
        CIB_Exec(&param, working.get(), images.get(), progress, progressUser);
        param.errorCode = 0;
        return true;
    } catch (const CIBException& exception) {
        param.errorCode = exception.getIBResult();
    } catch (...) {
        param.errorCode = CIBException(CIBException::kUnexpected).getIBResult();
    }
    return false;
}
