#pragma once

#include "CIBClassArray.h"
#include "CIBQuadrangle.h"
#include "CIBRect.h"

#include <cstdint>

class CIBParamPrv;

// The four picture sizes of one handle (face detection, red-eye detection,
// source, working copy) and the plain per-axis scaling of positions between
// them. Every conversion first checks that the sizes it uses are not zero
// (kind 3, nothing changed); products are truncated towards zero.
class CIBPositionTransducer {
public:
    CIBPositionTransducer() = default;
    void init() { *this = CIBPositionTransducer(); }

    // Sides below 1: kind 3, the pair unchanged.
    void setFaceDetSize(int width, int height);
    void setRedEyeDetSize(int width, int height);
    void setSrcImageSize(int width, int height);
    void setTempImageSize(int width, int height);
    void getSrcImageSize(int& width, int& height) const;
    void getTempImageSize(int& width, int& height) const;

    // Face-detection to source, in place.
    void transToSrcImageSize(CIBFaceArray& faces);
    // Red-eye image to source, in place.
    void transToSrcImageSize(CIBClassArray<CIBRect, 256>& rects);
    // Source to working size.
    void transToTempImageSize(const CIBFaceArray& in, CIBFaceArray& out);
    void transToTempImageSize(const CIBQuadrangle& in, CIBQuadrangle& out);
    void transToTempImageSize(const CIBClassArray<CIBRect, 256>& in, CIBClassArray<CIBRect, 256>& out);
    void transToTempImageSize(const CIBRect& in, CIBRect& out);
    void transToTempImageSize(const CIBPoint& in, CIBPoint& out);
    void transToTempImageSize(const int& in, int& out);
    // Source to red-eye or face-detection size.
    void transToRedEyeSize(const CIBFaceArray& in, CIBFaceArray& out);
    void transToFaceDetectSize(const CIBFaceArray& in, CIBFaceArray& out);

    // The source itself changes to w x h.
    void resizeQuadrangle(CIBQuadrangle& quadrangle, int w, int h);
    void resizeLevel(int& level, int w);

private:
    struct Factors {
        double x;
        double y;
    };
    static Factors factors(int fromW, int fromH, int toW, int toH);
    static void scaleFaces(CIBFaceArray& faces, int n, Factors f);
    static void scaleRects(CIBClassArray<CIBRect, 256>& rects, int n, Factors f);

    std::int32_t faceDetWidth = 0;
    std::int32_t faceDetHeight = 0;
    std::int32_t redEyeDetWidth = 0;
    std::int32_t redEyeDetHeight = 0;
    std::int32_t srcWidth = 0;
    std::int32_t srcHeight = 0;
    std::int32_t tempWidth = 0;
    std::int32_t tempHeight = 0;
};
