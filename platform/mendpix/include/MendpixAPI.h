#pragma once

// The calling contract between the application and the image-fix window
// (Tessaro.app/lib/libMendpix.so): the start function, the table of
// seventeen callbacks through which the window asks for pictures and hands
// corrected ones back, and the two records that carry pictures. Shared by
// both sides; the layouts are fixed and checked below. Picture indexes are
// 1-based. Strings are UTF-8.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <bit>

extern "C" {

// Result codes of the callbacks.
inline constexpr std::int32_t kMXResultOK = 0;
inline constexpr std::int32_t kMXResultFailed = 1;
inline constexpr std::int32_t kMXResultIndexZero = 2;
inline constexpr std::int32_t kMXResultNoMemory = 3;
inline constexpr std::int32_t kMXResultExportFailed = 4; // export failed although the folder is writable

// File types of a save.
inline constexpr std::int32_t kMXFileTypeJPEG = 1;
inline constexpr std::int32_t kMXFileTypeTIFF = 4;

// A picture request (slot 3) and the facts of a saved picture (slot 4).
struct MXAPI_IMAGEINFO {
    std::uint32_t requiredWidth; // in, slot 3; 0 with requiredHeight: the picture's own size
    std::uint32_t requiredHeight;
    std::int32_t bitsPerSample; // out, slot 3; in, slot 4
    std::int32_t reserved; // written 0
    std::int32_t index; // out, slot 3: the 1-based picture index
    std::uint8_t autoCorrected; // in, slot 4: 0 or 1
    std::uint8_t _pad21[3];
};

// The bitmap header of every picture handed out (slot 3) and taken back (slot 4).
struct MXAPI_BMPINFOHEADER {
    std::uint32_t size; // 64
    std::uint32_t reserved0; // 0
    std::uint64_t width;
    std::uint64_t height;
    std::uint16_t planes; // 1
    std::uint16_t bitsPerPixel;
    std::uint32_t compression; // 0
    std::uint32_t imageSize; // bytes per row × height
    std::uint8_t reserved36[28]; // 0
};

typedef std::int32_t (*MXAPI_GetImageCountProc)(std::int32_t* count);
typedef std::int32_t (*MXAPI_GetImageFileNameProc)(std::uint32_t index, char** name, char** path);
typedef std::int32_t (*MXAPI_ReleaseImageFileNameProc)(std::uint32_t index, char* name, char* path);
typedef std::int32_t (*MXAPI_GetImageProc)(
    std::uint32_t index, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER** header, void** pixels);
typedef std::int32_t (*MXAPI_SaveImageProc)(std::int32_t index, const char* fileName, const char* folder,
    std::int32_t fileType, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER* header, void* pixels);
typedef std::int32_t (*MXAPI_ReleaseImageProc)(std::uint32_t index);
typedef std::int32_t (*MXAPI_GetSourceProfileNameProc)(void* unused);
typedef std::int32_t (*MXAPI_ReleaseSourceProfileNameProc)(void* unused);
typedef std::int32_t (*MXAPI_GetExifHeaderProc)(std::uint32_t index, void** bytes, std::int32_t* length);
typedef std::int32_t (*MXAPI_ReleaseExifHeaderProc)(std::uint32_t index);
typedef std::int32_t (*MXAPI_GetImageSizeProc)(std::uint32_t index, std::int32_t* width, std::int32_t* height,
    std::int32_t* xResolution, std::int32_t* yResolution);
typedef std::int32_t (*MXAPI_ImageProcess_EndProc)();
typedef std::int32_t (*MXAPI_ProcessEventProc)(void* unused);
typedef std::int32_t (*MXAPI_SaveWindowPosProc)(const std::int32_t rectangle[4]);
typedef std::int32_t (*MXAPI_GetErrorStatusProc)(void* unused, std::int32_t* type, const char** message);
typedef std::int32_t (*MXAPI_GetDefaultSavePathProc)(void* unused, char** first, char** second);
typedef std::int32_t (*MXAPI_ReleaseDefaultSavePathProc)(void* unused, char* first, char* second);

struct MXAPI_FUNCLIST {
    MXAPI_GetImageCountProc GetImageCount; // slot 0
    MXAPI_GetImageFileNameProc GetImageFileName;
    MXAPI_ReleaseImageFileNameProc ReleaseImageFileName;
    MXAPI_GetImageProc GetImage;
    MXAPI_SaveImageProc SaveImage; // slot 4
    MXAPI_ReleaseImageProc ReleaseImage;
    MXAPI_GetSourceProfileNameProc GetSourceProfileName;
    MXAPI_ReleaseSourceProfileNameProc ReleaseSourceProfileName;
    MXAPI_GetExifHeaderProc GetExifHeader; // slot 8
    MXAPI_ReleaseExifHeaderProc ReleaseExifHeader;
    MXAPI_GetImageSizeProc GetImageSize;
    MXAPI_ImageProcess_EndProc ImageProcess_End; // slot 11
    MXAPI_ProcessEventProc ProcessEvent;
    MXAPI_SaveWindowPosProc SaveWindowPos;
    MXAPI_GetErrorStatusProc GetErrorStatus; // slot 14
    MXAPI_GetDefaultSavePathProc GetDefaultSavePath;
    MXAPI_ReleaseDefaultSavePathProc ReleaseDefaultSavePath;
};

// Starts the window on the run's pictures. `owner` is not used; `rectangle`
// (x, y, width, height; all zero when no position was ever saved) is read
// during the call only; `functions` stays valid for the process. Non-zero:
// no window came up, and the run is over.
typedef std::int32_t (*ImageProcessStartUpProc)(
    void* owner, const std::int32_t* rectangle, const MXAPI_FUNCLIST* functions, std::int32_t flags);
__attribute__((visibility("default"))) std::int32_t ImageProcessStartUp(
    void* owner, const std::int32_t* rectangle, const MXAPI_FUNCLIST* functions, std::int32_t flags);

} // extern "C"

static_assert(std::endian::native == std::endian::little);

static_assert(sizeof(MXAPI_IMAGEINFO) == 24);
static_assert(offsetof(MXAPI_IMAGEINFO, requiredWidth) == 0);
static_assert(offsetof(MXAPI_IMAGEINFO, requiredHeight) == 4);
static_assert(offsetof(MXAPI_IMAGEINFO, bitsPerSample) == 8);
static_assert(offsetof(MXAPI_IMAGEINFO, reserved) == 12);
static_assert(offsetof(MXAPI_IMAGEINFO, index) == 16);
static_assert(offsetof(MXAPI_IMAGEINFO, autoCorrected) == 20);
static_assert(std::is_trivially_copyable_v<MXAPI_IMAGEINFO>);

static_assert(sizeof(MXAPI_BMPINFOHEADER) == 64);
static_assert(offsetof(MXAPI_BMPINFOHEADER, size) == 0);
static_assert(offsetof(MXAPI_BMPINFOHEADER, reserved0) == 4);
static_assert(offsetof(MXAPI_BMPINFOHEADER, width) == 8);
static_assert(offsetof(MXAPI_BMPINFOHEADER, height) == 16);
static_assert(offsetof(MXAPI_BMPINFOHEADER, planes) == 24);
static_assert(offsetof(MXAPI_BMPINFOHEADER, bitsPerPixel) == 26);
static_assert(offsetof(MXAPI_BMPINFOHEADER, compression) == 28);
static_assert(offsetof(MXAPI_BMPINFOHEADER, imageSize) == 32);
static_assert(offsetof(MXAPI_BMPINFOHEADER, reserved36) == 36);
static_assert(std::is_trivially_copyable_v<MXAPI_BMPINFOHEADER>);

static_assert(sizeof(MXAPI_FUNCLIST) == 17 * 8);
static_assert(offsetof(MXAPI_FUNCLIST, GetImageCount) == 0);
static_assert(offsetof(MXAPI_FUNCLIST, GetImageFileName) == 8);
static_assert(offsetof(MXAPI_FUNCLIST, ReleaseImageFileName) == 16);
static_assert(offsetof(MXAPI_FUNCLIST, GetImage) == 24);
static_assert(offsetof(MXAPI_FUNCLIST, SaveImage) == 32);
static_assert(offsetof(MXAPI_FUNCLIST, ReleaseImage) == 40);
static_assert(offsetof(MXAPI_FUNCLIST, GetSourceProfileName) == 48);
static_assert(offsetof(MXAPI_FUNCLIST, ReleaseSourceProfileName) == 56);
static_assert(offsetof(MXAPI_FUNCLIST, GetExifHeader) == 64);
static_assert(offsetof(MXAPI_FUNCLIST, ReleaseExifHeader) == 72);
static_assert(offsetof(MXAPI_FUNCLIST, GetImageSize) == 80);
static_assert(offsetof(MXAPI_FUNCLIST, ImageProcess_End) == 88);
static_assert(offsetof(MXAPI_FUNCLIST, ProcessEvent) == 96);
static_assert(offsetof(MXAPI_FUNCLIST, SaveWindowPos) == 104);
static_assert(offsetof(MXAPI_FUNCLIST, GetErrorStatus) == 112);
static_assert(offsetof(MXAPI_FUNCLIST, GetDefaultSavePath) == 120);
static_assert(offsetof(MXAPI_FUNCLIST, ReleaseDefaultSavePath) == 128);
static_assert(std::is_trivially_copyable_v<MXAPI_FUNCLIST>);
