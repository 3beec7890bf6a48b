/*
 * Corrects a list of red-eye rectangles one by one at a strength chosen by level. The two strength
 * values are written into param, where they remain after the call, and the single-eye correction
 * then receives that same param for each usable rectangle.
 */
#include "CIBImageRAW8_8.h"
#include "CIBRedEyeCorrectAuto.h"
#include "CIBRedEyeCorrect.h"

void CIBRedEyeCorrectAuto::CIBRedEyeAutoCorrect(
    CIBImageRAW8_8* source, CIBImageRAW8_8* target, CIBRectList* eyes, int count, CIBRedEyeParam* param, int level)
{
    if (!source || !target || level < 1 || level > 3 || count < 0 || count > kRedEyeMaxCandidates || !eyes || !param)
        throw CIBException(CIBException::kArgument);
    static constexpr double kStrength[3][2] = { { 0.3, 0.5 }, { 0.5, 0.8 }, { 1.0, 1.0 } };
    param->correctStrength[0] = kStrength[level - 1][0];
    param->correctStrength[1] = kStrength[level - 1][1];
    withRecovery([&] {
        const int width = source->GetWidth(), height = source->GetHeight();
        for (int i = 0; i < count; ++i) {
            CIBRect eye = (*eyes)[i];
            // Right and bottom are exclusive, so they may equal the picture size. At width 100, a
            // span of 90 to 100 is used, while 90 to 101 is skipped whole, not cut.
            if (eye.left < 0 || eye.top < 0 || eye.right < 0 || eye.bottom < 0 || eye.left > width || eye.right > width
                || eye.top > height || eye.bottom > height || eye.left >= eye.right || eye.top >= eye.bottom)
                continue;
            CIBRedEyeCorrect::RedEyePrv_CorrectOneRedEye(source, target, &eye, param);
        }
    }, [&] {
        if (source != target)
            source->CopyTo(target);
    });
}
