/*
 * Scores the sharpness of detected faces and stores the numbers in the private block.
 * FaceBlurDetection zeroes the result array, boxes each face's corners with boxOf and passes the
 * box to FaceBlurValue, which crops, rescales and measures it. Nothing is carried from one face to
 * the next.
 */
#include "CIBSensingBlurDetection.h"

#include "CIBException.h"
#include "CIBImageY8.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBRect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kShortSide = 192;

// Corners may come in any order or form a tilted face. Coinciding corners give an empty box, which
// FaceBlurValue scores 0.
CIBRect boxOf(const CIBFacePosition& face)
{
    CIBRect box { face.corners[0].x, face.corners[0].y, face.corners[0].x, face.corners[0].y };
    for (const CIBPoint& p : face.corners) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

} // namespace

int CIBSensingBlurDetection::FaceBlurValue(CIBImagesRAW8_0* image, const CIBRect& box, int& width, int& height)
{
    width = height = 0;
    // right and bottom are exclusive, so they may equal the picture's width and height.
    if (box.left < 0 || box.top < 0 || box.right < 0 || box.bottom < 0 || box.left > image->GetWidth()
        || box.right > image->GetWidth() || box.top > image->GetHeight() || box.bottom > image->GetHeight()
        || box.left >= box.right || box.top >= box.bottom)
        return 0;
    CIBImagesRAW8_0 crop;
    const int cw = box.right - box.left, ch = box.bottom - box.top;
    crop.Create(cw, ch);
    for (int y = 0; y < ch; ++y)
        std::memcpy(crop.PictureRow(y), image->PictureRow(box.top + y) + 3 * box.left, std::size_t(3 * cw));
    CIBImagesRAW8_0 sized;
    if (std::min(cw, ch) <= kShortSide)
        crop.ResizeNNShortFix(&sized, kShortSide);
    else
        crop.ResizeAveShortFix(&sized, kShortSide);
    CIBImageY8 grey;
    sized.CopyTo(&grey);
    width = grey.GetWidth();
    height = grey.GetHeight();
    long long histogram[256] = {};
    for (int y = 1; y + 1 < height; ++y) {
        const std::uint8_t* up = grey.PictureRow(y - 1);
        const std::uint8_t* row = grey.PictureRow(y);
        const std::uint8_t* down = grey.PictureRow(y + 1);
        for (int x = 1; x + 1 < width; ++x) {
            const int s = up[x - 1] + up[x] + up[x + 1] + row[x - 1] - 8 * row[x] + row[x + 1] + down[x - 1] + down[x]
                + down[x + 1];
            // The magnitude of s is at most 8 x 255 = 2040, so the bin never passes 226.
            ++histogram[std::abs(s) / 9];
        }
    }
    // At 192 x 192 the limit is 1105.92: bins are added from the strongest down until n passes it,
    // the last one whole.
    const double limit = 0.03 * double(width) * height;
    long long n = 0, weighted = 0;
    for (int bin = 255; bin >= 0; --bin) {
        n += histogram[bin];
        weighted += histogram[bin] * bin;
        if (double(n) > limit)
            break;
    }
    // Ten times the mean bin keeps one decimal place in an int.
    return n == 0 ? 0 : int(10 * weighted / n);
}

void CIBSensingBlurDetection::FaceBlurDetection(CIBImagesRAW8_0* image, CIBFaceArray* faces, CIBParamPrv* prv)
{
    if (!image || !faces || !prv)
        throw CIBException(CIBException::kArgument);
    const int count = faces->GetCount();
    if (count <= 0)
        return;
    // Zeroing is a separate step so that, if measuring stops part way, the faces not yet reached
    // read 0.
    const bool made = withRecovery([&] {
        prv->faceBlurValues.Create(count);
        for (int i = 0; i < count; ++i)
            prv->faceBlurValues.GetData()[i] = 0;
    });
    if (!made)
        return;
    withRecovery([&] {
        for (int i = 0; i < count; ++i) {
            int width = 0, height = 0;
            prv->faceBlurValues.GetData()[i] = FaceBlurValue(image, boxOf((*faces)[i]), width, height);
        }
    });
}
