#ifndef PLUV_H
#define PLUV_H

/* Document-type recognition: decides from a small copy of a scanned page
 * whether it is a document or a photograph, driven by the detection
 * parameter data ("pluvparam.dat"), which the caller reads whole and passes
 * with every call.
 *
 * Every entry returns an unsigned 8-bit result code, 0 on success, and logs
 * nothing. The library keeps its loaded parameters, statistics and line
 * buffers in static storage: calls are not re-entrant and must be serialised
 * by the caller, recognition and the tone-table exports of PLUVGamma.h
 * included.
 *
 * Damaged parameter data: every offset, count and size read from it is
 * checked in 64-bit arithmetic before anything behind it is read. Data
 * shorter than its 32-byte header gives 210, a block header outside the data
 * 213; directory, device and table entries that lie beyond the data, and
 * negative counts, count as absent (211, 214, or a missing table). Nothing is
 * salvaged from a malformed recognition record (216). */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PLUV_EXPORT __attribute__((visibility("default")))
#else
#define PLUV_EXPORT
#endif

/* The image handed to recognition; only read. */
typedef struct tagPLUV_IMAGE_INFO {
    uint16_t Device;         /* 0x0000, 0x1000, 0x1080, 0x2000; photograph devices 0x3000, 0x3100, 0x3200 */
    uint16_t Colors;         /* 1 grey, 3 colour */
    uint16_t BitsPerColor;   /* 8 or 16 */
    uint16_t ByteOrder;      /* 16-bit samples: 1 low byte first, 2 high byte first */
    uint16_t ColorOrder;     /* 1 RGB .. 6 BGR; the three samples are treated alike */
    uint16_t _pad0;
    uint32_t Width;          /* 50..10200 */
    uint32_t RowBytes;       /* packed row length plus 0..3 */
    uint32_t Height;         /* 50..16800 */
    uint32_t ResolutionX;    /* 25..19200 dpi; selects the threshold set */
    uint32_t ResolutionY;    /* 25..19200 dpi */
    uint32_t AreaLeft;       /* the analysed area, inside the image */
    uint32_t AreaTop;
    uint32_t AreaWidth;      /* 50..10200 */
    uint32_t AreaHeight;     /* 50..16800 */
    uint16_t GammaInputBits; /* 8, 12, 14 or 16 */
    uint16_t GammaOutputBits;
} tagPLUV_IMAGE_INFO;

/* Types stored in *documentType. */
enum {
    PLUV_TYPE_NONE = 0x0000,            /* not judged */
    PLUV_TYPE_DOCUMENT = 0x1000,
    PLUV_TYPE_STRONG_DOCUMENT = 0x1001,
    PLUV_TYPE_UNCLEAR_DOCUMENT = 0x2000,
    PLUV_TYPE_PHOTOGRAPH = 0x3000,
    PLUV_TYPE_SMOOTH_PHOTOGRAPH = 0x3001,
    PLUV_TYPE_UNDECIDED = 0xF000
};

/* Decides whether the page is a document or a photograph.
 * mode: 0 decide; 1, 2, 3, 4, 8, 10 set the type 0x1000, 0x2000, 0x3000,
 * 0x3000, 0x0080, 0x00A0 after the same loading and checks; 12 and 14 give
 * type 0 at once. model: a 16-character field, not read. pixels: Height rows
 * of RowBytes bytes. documentType receives the type on result 0 and is left
 * alone otherwise. parameterSize must equal the total size in the data's
 * header.
 * Results: 0; 16..35 a bad image description (18, 20, 26 and 27 become 0
 * with type 0); 82 no threshold set for ResolutionX; 210..216 and 240
 * malformed parameter data; 224 no working storage. A missing imageInfo or
 * documentType gives 34, missing pixels 33. */
PLUV_EXPORT uint8_t DocumentTypeRecognize(uint8_t mode, const char* model, const tagPLUV_IMAGE_INFO* imageInfo,
    const void* pixels, uint16_t* documentType, uint32_t parameterSize, const void* parameterData);

/* Finds a device's data inside a block of the parameter data. Fills the
 * offset of the device entry, the size of the device's data and its offset,
 * all from the start of the data. model is not read.
 * Results: 0; 210 size mismatch or data shorter than its header; 211 no
 * directory entry for the block; 213 entry disabled or block header wrong or
 * outside the data; 214 no entry for the device; 215 the device's data
 * reaches beyond the data (the outputs are filled); 216 device entry
 * disabled. */
PLUV_EXPORT uint8_t SeekImageProcessingSubParameterBlock(uint32_t blockId, const char* model, uint16_t deviceId,
    uint32_t totalSize, const void* data, uint32_t* deviceEntryOffset, uint32_t* dataSize, uint32_t* dataOffset);

/* Little-endian values of the parameter data in host order. */
PLUV_EXPORT uint32_t ConvertIntelDWORDtoDWORD(uint32_t value);
PLUV_EXPORT uint16_t ConvertIntelWORDtoWORD(uint16_t value);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>
#include <type_traits>
static_assert(sizeof(tagPLUV_IMAGE_INFO) == 52);
static_assert(offsetof(tagPLUV_IMAGE_INFO, Width) == 12);
static_assert(offsetof(tagPLUV_IMAGE_INFO, AreaHeight) == 44);
static_assert(offsetof(tagPLUV_IMAGE_INFO, GammaInputBits) == 48);
static_assert(std::is_trivially_copyable_v<tagPLUV_IMAGE_INFO>);
#endif

#endif
