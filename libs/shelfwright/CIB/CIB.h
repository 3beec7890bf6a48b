#pragma once

#include "CIBImageBase.h"
#include "CIBSequentialControl.h"

#include <memory>

class CIBParam;
class CIBParamPrvImage;

// The engine object: sets a picture on a handle and runs the jobs switched
// on in it. Failures are kept in the handle's errorCode and answered false;
// nothing escapes. One caller at a time uses an engine object.
class CIB {
public:
    CIB();
    ~CIB();
    CIB(const CIB&) = delete;
    CIB& operator=(const CIB&) = delete;

    // Kind 3 for a handle that holds an error, a pixel format or colour
    // space it does not take, a missing buffer or row bytes <= 0; kind 9 for
    // a side above 65535 or more than 2^31 - 1 bytes; kind 10 for a side
    // below 32 or a short-side setting of 1..31.
    bool SetImage(CIBParam& param, CIBImageBase& image);
    // The sensing-only run: kind 5 without a picture, kind 3 for a handle
    // that holds an error. Success clears the error code.
    bool Exec(CIBParam& param);

    void SetProgressFunction(CIBProgressFunction function, void* user);
    // The working image's short side; 0 (the default) keeps the full size.
    void SetCIBShortSize(int side) { shortSide = side; }

    // The working image of the last picture, null before one was set.
    CIBImageRAW8_8* workingImage() const { return working.get(); }
    CIBParamPrvImage* imageSet() const { return images.get(); }

private:
    std::unique_ptr<CIBParamPrvImage> images;
    std::unique_ptr<CIBImageRAW8_8> working;
    CIBProgressFunction progress = nullptr;
    void* progressUser = nullptr;
    int shortSide = 0;
};
