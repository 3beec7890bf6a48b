/*
 * Holds four picture sizes and moves faces, rectangles, quadrangles, points and lengths between
 * them, with a separate factor for each axis. The setters refuse sides below 1, so a stored 0
 * means that the size has not been set since construction or init(), and a conversion that needs
 * it throws. Sizes therefore have to be set before the conversions that use them. Factors are
 * worked out before an output is touched, then the positions are scaled in place or in the output.
 */
#include "CIBPositionTransducer.h"

#include "CIBException.h"

namespace {

void checkSize(int width, int height)
{
    if (width < 1 || height < 1)
        throw CIBException(CIBException::kArgument);
}

// Each edge is truncated on its own, so equal widths can come out different: at a factor of 0.5,
// edges 3 and 6 become 1 and 3, but 4 and 7 become 2 and 3. A rectangle one pixel wide can end up
// empty.
void scaleRect(CIBRect& rect, double fx, double fy)
{
    rect.left = IBTruncToInt(rect.left * fx);
    rect.right = IBTruncToInt(rect.right * fx);
    rect.top = IBTruncToInt(rect.top * fy);
    rect.bottom = IBTruncToInt(rect.bottom * fy);
}

} // namespace

void CIBPositionTransducer::setFaceDetSize(int width, int height)
{
    checkSize(width, height);
    faceDetWidth = width;
    faceDetHeight = height;
}

void CIBPositionTransducer::setRedEyeDetSize(int width, int height)
{
    checkSize(width, height);
    redEyeDetWidth = width;
    redEyeDetHeight = height;
}

void CIBPositionTransducer::setSrcImageSize(int width, int height)
{
    checkSize(width, height);
    srcWidth = width;
    srcHeight = height;
}

void CIBPositionTransducer::setTempImageSize(int width, int height)
{
    checkSize(width, height);
    tempWidth = width;
    tempHeight = height;
}

void CIBPositionTransducer::getSrcImageSize(int& width, int& height) const
{
    width = srcWidth;
    height = srcHeight;
}

void CIBPositionTransducer::getTempImageSize(int& width, int& height) const
{
    width = tempWidth;
    height = tempHeight;
}

CIBPositionTransducer::Factors CIBPositionTransducer::factors(int fromW, int fromH, int toW, int toH)
{
    if (!fromW || !fromH || !toW || !toH)
        throw CIBException(CIBException::kArgument);
    // The casts keep the division from being done in integers, where any reduction, such as 1600
    // to 400, would give 0 instead of 0.25.
    return {double(toW) / fromW, double(toH) / fromH};
}

void CIBPositionTransducer::scaleFaces(CIBFaceArray& faces, int n, Factors f)
{
    for (int i = 0; i < n; ++i)
        faces.ElementAt(i).Multiply(f.x, f.y);
}

void CIBPositionTransducer::scaleRects(CIBClassArray<CIBRect, 256>& rects, int n, Factors f)
{
    for (int i = 0; i < n; ++i)
        scaleRect(rects.ElementAt(i), f.x, f.y);
}

// The array is overwritten, so a second call on the same faces would scale them twice.
void CIBPositionTransducer::transToSrcImageSize(CIBFaceArray& faces)
{
    const Factors f = factors(faceDetWidth, faceDetHeight, srcWidth, srcHeight);
    scaleFaces(faces, faces.GetCount(), f);
}

void CIBPositionTransducer::transToSrcImageSize(CIBClassArray<CIBRect, 256>& rects)
{
    const Factors f = factors(redEyeDetWidth, redEyeDetHeight, srcWidth, srcHeight);
    scaleRects(rects, rects.GetCount(), f);
}

void CIBPositionTransducer::transToTempImageSize(const CIBFaceArray& in, CIBFaceArray& out)
{
    // Taken before the copy, so that a missing size throws while out still holds its old contents.
    const Factors f = factors(srcWidth, srcHeight, tempWidth, tempHeight);
    out.CopyFrom(in);
    scaleFaces(out, in.GetCount(), f);
}

void CIBPositionTransducer::transToTempImageSize(const CIBQuadrangle& in, CIBQuadrangle& out)
{
    const Factors f = factors(srcWidth, srcHeight, tempWidth, tempHeight);
    for (int i = 0; i < 4; ++i)
        out.corners[i] = in.corners[i];
    out.Multiply(f.x, f.y);
}

void CIBPositionTransducer::transToTempImageSize(const CIBClassArray<CIBRect, 256>& in,
    CIBClassArray<CIBRect, 256>& out)
{
    const Factors f = factors(srcWidth, srcHeight, tempWidth, tempHeight);
    out.CopyFrom(in);
    scaleRects(out, in.GetCount(), f);
}

void CIBPositionTransducer::transToTempImageSize(const CIBRect& in, CIBRect& out)
{
    const Factors f = factors(srcWidth, srcHeight, tempWidth, tempHeight);
    out = in;
    scaleRect(out, f.x, f.y);
}

void CIBPositionTransducer::transToTempImageSize(const CIBPoint& in, CIBPoint& out)
{
    const Factors f = factors(srcWidth, srcHeight, tempWidth, tempHeight);
    out = {IBTruncToInt(in.x * f.x), IBTruncToInt(in.y * f.y)};
}

// A lone number has no axis, so it is scaled as a horizontal length; the vertical factor is not
// used even when the two differ.
void CIBPositionTransducer::transToTempImageSize(const int& in, int& out)
{
    const Factors f = factors(srcWidth, srcHeight, tempWidth, tempHeight);
    out = IBTruncToInt(in * f.x);
}

void CIBPositionTransducer::transToRedEyeSize(const CIBFaceArray& in, CIBFaceArray& out)
{
    const Factors f = factors(srcWidth, srcHeight, redEyeDetWidth, redEyeDetHeight);
    out.CopyFrom(in);
    scaleFaces(out, in.GetCount(), f);
}

void CIBPositionTransducer::transToFaceDetectSize(const CIBFaceArray& in, CIBFaceArray& out)
{
    const Factors f = factors(srcWidth, srcHeight, faceDetWidth, faceDetHeight);
    out.CopyFrom(in);
    scaleFaces(out, in.GetCount(), f);
}

// The stored source size serves as the old size and is not updated here. Call this before
// setSrcImageSize() gets the new size, or the factors become 1.
void CIBPositionTransducer::resizeQuadrangle(CIBQuadrangle& quadrangle, int w, int h)
{
    if (!srcWidth || !srcHeight)
        throw CIBException(CIBException::kArgument);
    quadrangle.Multiply(double(w) / srcWidth, double(h) / srcHeight);
}

// Follows the same order rule as resizeQuadrangle(), and scales by width alone.
void CIBPositionTransducer::resizeLevel(int& level, int w)
{
    if (!srcWidth || !srcHeight)
        throw CIBException(CIBException::kArgument);
    level = IBTruncToInt(level * (double(w) / srcWidth));
}
