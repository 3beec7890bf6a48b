#pragma once

#include "CIBImageBase.h"
#include "CIBSequentialControl.h"

#include <cstdint>
#include <memory>

class CIBParam;
class CIBParamPrvImage;

// The engine's version: 8.0.0.
void CIB_GetVersion(int& major, int& minor, int& revision);

// The engine object: sets a picture on a handle and runs the jobs switched
// on in it. Failures are kept in the handle's errorCode and in the object's
// own result code and answered false; nothing escapes. One caller at a time
// uses an engine object.
class CIB {
public:
    CIB();
    ~CIB();
    CIB(const CIB&) = delete;
    CIB& operator=(const CIB&) = delete;

    // Back to a new object's state; always true.
    bool Init();
    // Drops the images; short size and progress function stay.
    void ClearBuffer();
    void GetVersion(int& major, int& minor, int& revision) const { CIB_GetVersion(major, minor, revision); }
    int GetErrorCode() const { return resultCode; }

    // Kind 3 for a handle that holds an error, a pixel format or colour
    // space it does not take, a missing buffer or row bytes <= 0; kind 9 for
    // a side above 65535 or more than 2^31 - 1 bytes; kind 10 for a side
    // below 32 or a short-side setting other than 0 or at least 32. A 16-bit
    // picture's samples are brought from 0..65535 to the working range
    // 0..65280 first. On failure the object holds no images.
    bool SetImage(CIBParam& param, CIBImageBase& image);
    // The sensing-only run: kind 5 without a picture, kind 3 for a handle
    // that holds an error. Success clears the error code.
    bool Exec(CIBParam& param);
    // The full run into `out`, of the working image's size, row bytes and
    // colour space; a 16-bit output is brought back to 0..65535. Exec
    // records the run's job entries, ExecNoEntry drops them.
    bool Exec(CIBParam& param, CIBImageBase& out);
    bool ExecNoEntry(CIBParam& param, CIBImageBase& out);
    // Everything at the picture's own size: `out` has in's layout, size,
    // row bytes and colour space. Leaves a sensing set but no working image.
    bool ExecFinal(CIBParam& param, CIBImageBase& in, CIBImageBase& out);

    void SetProgressFunction(CIBProgressFunction function, void* user);
    // The working image's short side; 0 (the default) keeps the full size.
    void SetCIBShortSize(int side) { shortSide = side; }
    // The working image's size, 0 x 0 without one.
    void GetOutputImageSize(int& width, int& height) const;
    // Row bytes and byte count of an output of `format` at the working
    // image's size; 0 and 0 without a working image or for another format.
    void GetOutputMemorySize(int format, std::uint32_t& size, int& rowBytes) const;

    // The working image of the last picture, null before one was set.
    CIBImageRAW8_8* workingImage() const { return working.get(); }
    CIBParamPrvImage* imageSet() const { return images.get(); }

private:
    bool runFull(CIBParam& param, CIBImageBase& out, bool record);
    bool fail(CIBParam& param, int code);

    std::unique_ptr<CIBImageRAW8_8> working;
    std::unique_ptr<CIBParamPrvImage> images;
    int shortSide = 0;
    int resultCode = 0;
    CIBProgressFunction progress = nullptr;
    void* progressUser = nullptr;
};
