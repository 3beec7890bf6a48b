#pragma once

// The callback table the image-fix window calls back through, and the
// callbacks themselves: each converts between the window's C records and the
// shared MendpixControler. Picture indexes here are 1-based. Every callback
// catches whatever is thrown inside and answers failure instead.

#include "MendpixAPI.h"

class MXCallBackFunction {
public:
    // Fills the table anew and answers it; it lives for the process.
    static const MXAPI_FUNCLIST* createFuncList();
};

extern "C" {
std::int32_t MXAPI_GetImageCount(std::int32_t* count);
std::int32_t MXAPI_GetImageFileName(std::uint32_t index, char** name, char** path);
std::int32_t MXAPI_ReleaseImageFileName(std::uint32_t index, char* name, char* path);
std::int32_t MXAPI_GetImage(
    std::uint32_t index, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER** header, void** pixels);
std::int32_t MXAPI_SaveImage(std::int32_t index, const char* fileName, const char* folder, std::int32_t fileType,
    MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER* header, void* pixels);
std::int32_t MXAPI_ReleaseImage(std::uint32_t index);
std::int32_t MXAPI_GetSourceProfileName(void* unused);
std::int32_t MXAPI_ReleaseSourceProfileName(void* unused);
std::int32_t MXAPI_GetExifHeader(std::uint32_t index, void** bytes, std::int32_t* length);
std::int32_t MXAPI_ReleaseExifHeader(std::uint32_t index);
std::int32_t MXAPI_GetImageSize(std::uint32_t index, std::int32_t* width, std::int32_t* height,
    std::int32_t* xResolution, std::int32_t* yResolution);
std::int32_t MXAPI_ImageProcess_End();
std::int32_t MXAPI_ProcessEvent(void* unused);
std::int32_t MXAPI_SaveWindowPos(const std::int32_t rectangle[4]);
std::int32_t MXAPI_GetErrorStatus(void* unused, std::int32_t* type, const char** message);
std::int32_t MXAPI_GetDefaultSavePath(void* unused, char** first, char** second);
std::int32_t MXAPI_ReleaseDefaultSavePath(void* unused, char* first, char* second);
}
