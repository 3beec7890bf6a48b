#ifndef PLUV_GAMMA_H
#define PLUV_GAMMA_H

/* Tone tables, colour-masking matrices and winding profiles from the
 * detection parameter data, and adaptive gamma generation. They share the
 * static state of recognition (PLUV.h): one call at a time, never beside a
 * DocumentTypeRecognize call. Every request record is only read. */

#include "PLUV.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A tone-table request. */
typedef struct tagL2BG_GAMMA_REQUEST {
    uint16_t Condition;      /* 0, 8 or 9: a missing table for the document is 80, used silently, or used with 130 */
    uint16_t TargetDevice;
    uint16_t TargetDocument; /* 0..3; copy tables also take 0x1000, 0x2000, 0x3000 as 1, 2, 3 */
    uint16_t Colors;         /* 1 or 3 tables */
    uint16_t ColorOrder;     /* 3 tables: 1 RGB .. 6 BGR, the order they are delivered in */
    uint16_t InputBits;      /* 8, 12, 14, 16: 2^InputBits entries per table */
    uint16_t OutputBits;     /* 8, 12, 14, 16: entries of 1 byte (up to 8 bits) or 2 bytes */
    uint16_t _pad0;
    int32_t BufferSize;      /* bytes of the caller's buffer */
} tagL2BG_GAMMA_REQUEST;

typedef struct tagL2BG_GAMMA_INFO {
    uint32_t UnitSize;
    uint32_t TableSize;
    uint32_t NumberOfTables;
    uint32_t TargetDevice;
    uint32_t SelectDocument; /* copy tables: the document, 0 after a reported fallback, 15 when none was found */
} tagL2BG_GAMMA_INFO;

/* Identity tables of the requested shape; the parameter data is not read.
 * Results: 0; 37, 34, 36, 31, 16, 28, 29 a bad request; 41 buffer too small. */
PLUV_EXPORT uint8_t GetSecondBaseGammaLUT(const char* model, const tagL2BG_GAMMA_REQUEST* request,
    tagL2BG_GAMMA_INFO* info, uint32_t* outSize, void* buffer, uint32_t parameterSize, const void* parameterData);

/* Tables of block 0x10E00. Results as above, plus the lookup codes of PLUV.h,
 * 80 no table and no allowed fallback, 130 a fallback was used under
 * condition 9 (the tables are delivered). */
PLUV_EXPORT uint8_t GetCopyGammaLUT(const char* model, const tagL2BG_GAMMA_REQUEST* request,
    tagL2BG_GAMMA_INFO* info, uint32_t* outSize, void* buffer, uint32_t parameterSize, const void* parameterData);

typedef struct tagLCMM_MATRIX_REQUEST {
    uint16_t Condition;          /* 0, 8, 9 */
    uint16_t TargetDevice;
    uint16_t TargetDocument;     /* not used */
    uint16_t TargetType;         /* 1, 2, 3, 4, 5 or 15 */
    uint16_t MatrixSize;         /* 0x303, 0x304 or 0x309 */
    int16_t NonSaturationMode;   /* 0, 0x100, 0x210, 0x220, 0x310, 0x320 */
    int32_t BufferSize;
} tagLCMM_MATRIX_REQUEST;

typedef struct tagLCMM_MATRIX_INFO {
    uint16_t SelectSize;
    uint16_t Rows;
    uint16_t Cols;
    uint16_t TargetDevice;
    uint16_t SelectDocument;
    uint16_t TargetType;
    uint16_t NonSaturationMode;
    uint16_t ReSaturateMode;
    double Offset[3];
    double Scale[3];
    double Matrix3x3[3][3];
    double Matrix3x4[3][4];
    double Saturation[6];
} tagLCMM_MATRIX_INFO;

/* Three rows of Cols doubles from block 0x10B00, normalised by the mode.
 * Results: 0; 37, 34, 38, 40, 39, 41 a bad request; 83 no matrix; 208 a
 * record whose size code does not fit its letter; the lookup codes. After a
 * lookup failure, 83 or 208 the matrix is the identity. */
PLUV_EXPORT uint8_t GetColorMaskingMatrix(const char* model, const tagLCMM_MATRIX_REQUEST* request,
    tagLCMM_MATRIX_INFO* matrixInfo, uint32_t* outSize, double* matrix, uint32_t parameterSize,
    const void* parameterData);

typedef struct tagWINDING_CURVE_REQUEST {
    uint16_t Condition;      /* 0, 8, 9 */
    uint16_t TargetDevice;
    uint16_t TargetDocument; /* not used */
    uint16_t _pad0;
    int32_t BufferSize;      /* at least 128 */
} tagWINDING_CURVE_REQUEST;

typedef struct tagWINDING_CURVE_PROFILE {
    int32_t PointCount;
    uint32_t ProfileWord;
    int32_t Points[15][2];
} tagWINDING_CURVE_PROFILE;

typedef struct tagWINDING_CURVE_ANSWER {
    uint16_t Device;         /* 0xF000 after a failure */
    uint16_t Document;       /* 0x000F after a failure */
} tagWINDING_CURVE_ANSWER;

/* The document-0 profile of block 0x10C00. Results: 0; 37, 34, 41 a bad
 * request; 84 no profile; 41 a profile of more than 15 points; the lookup
 * codes. After a lookup failure, 84 or 41 the profile is two zero points. */
PLUV_EXPORT uint8_t GetWindingCurveProfile(const char* model, const tagWINDING_CURVE_REQUEST* request,
    tagWINDING_CURVE_ANSWER* answer, uint32_t* outSize, tagWINDING_CURVE_PROFILE* profile, uint32_t parameterSize,
    const void* parameterData);

/* Adaptive gamma generation. */
typedef struct tagPLUV_GAMMA_INFO {
    uint16_t Result;          /* the type and flags of the generated tables */
    uint16_t _pad0;
    int32_t UnitSize;         /* 1 or 2 bytes per entry */
    int32_t TableSize;        /* entries per table */
    uint32_t NumberOfTables;  /* 1 or 3 */
} tagPLUV_GAMMA_INFO;

typedef struct tagPLUV_MONITOR_REQUEST {
    uint16_t Kind;            /* 0x200 applies the monitor gamma */
    uint16_t _pad0[3];
    double Gamma;
} tagPLUV_MONITOR_REQUEST;

typedef struct tagPLUV_TYPE_REQUEST {
    uint16_t Reserved0;
    uint16_t Reserved1;
    uint16_t RequestedType;   /* mode 0: 0 decide; 1 or 0x1000, 2 or 0x2000, 3 or 0x3000 set the type */
} tagPLUV_TYPE_REQUEST;

/* The buffer `tables` must hold at least this many bytes: the tables of a
 * photograph are the 65536-entry two-byte base tables, one per colour, and no
 * generated table is larger. The call takes no buffer size. */
#define PLUV_GAMMA_TABLES_BYTES(colors) ((uint32_t)(colors) * 65536u * 2u)

/* Recognises the page as DocumentTypeRecognize does (mode read through the
 * pointer), then builds one or three tone tables into `tables`, table 1 at
 * its start and tables 2 and 3 right after it. Results: the recognition
 * codes; 81 base tables not of the expected shape; 240 no answer record or
 * buffer for the photograph tables. */
PLUV_EXPORT uint8_t AdaptiveGammaGenerate(const uint8_t* mode, const char* model, const tagPLUV_IMAGE_INFO* imageInfo,
    const void* pixels, const tagPLUV_TYPE_REQUEST* typeRequest, const tagPLUV_MONITOR_REQUEST* monitorRequest,
    tagPLUV_GAMMA_INFO* gammaInfo, void* tables, uint32_t parameterSize, const void* parameterData);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(tagL2BG_GAMMA_REQUEST) == 20);
static_assert(sizeof(tagL2BG_GAMMA_INFO) == 20);
static_assert(sizeof(tagLCMM_MATRIX_REQUEST) == 16);
static_assert(sizeof(tagLCMM_MATRIX_INFO) == 280);
static_assert(sizeof(tagWINDING_CURVE_REQUEST) == 12);
static_assert(sizeof(tagWINDING_CURVE_PROFILE) == 128);
static_assert(sizeof(tagPLUV_GAMMA_INFO) == 16);
static_assert(sizeof(tagPLUV_MONITOR_REQUEST) == 16);
#endif

#endif
