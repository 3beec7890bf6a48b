#pragma once

class CIBFaceArray;
class CIBImagesRAW8_0;
class CIBParamPrv;
struct CIBRect;

// How sharp each face is, one value per face into faceBlurValues (higher is
// sharper): the face's box brought to a shorter side of 192, its grey
// Laplacian magnitudes, the mean of the strongest 3 %.
class CIBSensingBlurDetection {
public:
    static void FaceBlurDetection(CIBImagesRAW8_0* image, CIBFaceArray* faces, CIBParamPrv* prv);
    // One box of image; width and height say the size it was measured at
    // (0 when the box is not inside the image, which gives 0).
    static int FaceBlurValue(CIBImagesRAW8_0* image, const CIBRect& box, int& width, int& height);
};
