#pragma once

// The image correction library's C interface: memory handles, 3-D lookup-table
// interpolation, the raster ring buffer and the noise-reduction job. Every
// block lives in a relocatable handle (`tagPTRHDL`) locked for one operation.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Locked pointer, memory handle, kind (2 for a block of MyNewPH, 0 for none).
// Packed: arrays of records have no gaps, so no member may be reached
// through a pointer of its own type.
struct tagPTRHDL {
    void* ptr;
    void* handle;
    std::int16_t kind;
};
#pragma pack(pop)
static_assert(sizeof(tagPTRHDL) == 18);
static_assert(offsetof(tagPTRHDL, handle) == 8);
static_assert(offsetof(tagPTRHDL, kind) == 16);

struct KWRESINFO {
    char name[80];
    std::uint64_t size;
    tagPTRHDL resource;
    std::uint8_t _pad0[6];
};
static_assert(sizeof(KWRESINFO) == 112);

struct IPLAXISINFO {
    std::uint8_t elementBits[3];
    std::uint8_t channels;
    std::uint8_t secondCount;
    std::uint8_t axisFlag;
};
static_assert(sizeof(IPLAXISINFO) == 6);

struct IPLSPEC {
    std::uint8_t inputBits;
    std::uint8_t outputBits;
    std::uint8_t _pad0[6];
    std::uint64_t nodes[3];
    const std::uint64_t* positions[3];
    const IPLAXISINFO* axis;
};
static_assert(sizeof(IPLSPEC) == 64);

// The control block. The three axis maxima after the designed fields bound
// every table lookup.
struct IPLCTRL {
    tagPTRHDL tables[6]; // weights of axes 0, 1, 2, then cells of axes 0, 1, 2
    std::uint8_t axis1Share;
    std::uint8_t axis2Share;
    std::uint8_t channels;
    std::uint8_t secondCount;
    std::uint8_t wideInput;
    std::uint8_t outputSize;
    std::uint8_t axisFlag;
    std::uint8_t _pad0[5];
    std::uint64_t stride0;
    std::uint64_t stride1;
    std::uint32_t maximum[3];
    std::uint32_t _pad1;
};
static_assert(sizeof(IPLCTRL) == 152);
static_assert(offsetof(IPLCTRL, stride0) == 120);

// (raster, caller's line, width, start pixel, bytes per pixel, pixel count, source step)
typedef void (*ZeltCopyFunc)(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                             std::uint16_t, std::uint16_t);

struct tagImageBuffer {
    tagPTRHDL rasters;
    std::uint16_t rasterBytes;
    std::uint16_t rasterCount;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t bytesPerPixel;
    std::uint16_t sourceStep;
    std::uint16_t pixelKind;
    std::uint16_t copyType;
    std::uint8_t _pad0[6];
    ZeltCopyFunc copy;
    std::uint16_t filled;
    std::uint8_t _pad1[6];
    tagPTRHDL* current;
};
static_assert(sizeof(tagImageBuffer) == 64);
static_assert(offsetof(tagImageBuffer, copy) == 40);

struct tagBlockFlatDetect {
    std::uint16_t enable;
    tagPTRHDL flags;
    std::uint16_t blockColumns;
    std::uint16_t blockRows;
    std::uint16_t blockWidth;
    std::uint16_t blockHeight;
    std::uint16_t columnRemainder;
    std::uint16_t rowRemainder;
    std::uint16_t firstBandEnd;
    std::uint16_t bottomBandStart;
    std::uint16_t lastFullColumnStart;
    std::uint16_t fullRows;
};

struct tagCNDParam {
    std::uint16_t yThreshold;
    std::uint16_t crThreshold;
    std::uint16_t cbThreshold;
};

struct tagNRParam {
    tagPTRHDL kernels;
    tagPTRHDL thresholds;
    std::uint16_t verticalState;
    std::uint16_t horizontalState;
    std::uint16_t verticalStride;
    std::uint16_t horizontalStride;
};

struct SELECT_WORK {
    std::uint16_t y[17];
    std::uint16_t cr[17];
    std::uint16_t cb[17];
};

struct HISO_WORK;
typedef void (*HisoGather)(HISO_WORK*, SELECT_WORK*);

struct HISO_WORK {
    SELECT_WORK samples;
    std::uint32_t components;
    std::uint32_t width;
    std::uint32_t height;
    // near Y h, near C h, near Y v, near C v, far Y h, far C h, far Y v, far C v
    std::uint32_t distance[8];
    std::uint32_t roomAbove;
    std::uint32_t roomBelow;
    std::uint32_t roomLeft;
    std::uint32_t roomRight;
    std::uint32_t column;
    std::uint32_t line;
    std::uint32_t rasterCount;
    std::uint32_t margin;
    std::uint32_t levelDistance[8];
    std::uint32_t fallback[4];
    HisoGather nearRing[2];
    HisoGather nearRingBorder[2];
    HisoGather farRing[2];
    HisoGather farRingBorder[2];
    std::uint16_t pattern;
    std::uint8_t* rasters[17];
};

typedef std::uint16_t (*VashreStep)(void* job, std::uint8_t* input, std::uint8_t* output);

struct VashreJob {
    tagPTRHDL buffer;
    tagPTRHDL detection;
    tagPTRHDL parameters;
    tagPTRHDL highIso;
    std::uint16_t linesIn;
    std::uint16_t linesOut;
    std::uint16_t status;
    VashreStep step;
    ZeltCopyFunc outputCopy;
    std::uint16_t mode;
    std::uint16_t seed;
};

// The noise-reduction driver of the correction object.
class __attribute__((visibility("default"))) CZeltDNR {
public:
    CZeltDNR();
    virtual ~CZeltDNR();
    // Source data type 1 Y,Cb,Cr; 2 B,G,R; 3 R,G,B. Noise mode 0 normal, 1 high-ISO.
    // 1 when the filter ran, 0 when it did not (pixels unchanged).
    int ExeNoiseReduction(std::uint8_t* pixels, int dataType, std::uint32_t width, std::uint32_t height,
                          int noiseMode, std::uint16_t parameter1, std::uint16_t parameter2);
};

extern "C" {

// Memory handles.
std::int16_t MyNewPH(std::int64_t length, tagPTRHDL* record);
void MyDisposePH(tagPTRHDL* record);
void* MyLockPH(tagPTRHDL* record);
void MyUnLockPH(tagPTRHDL* record);
std::int16_t MyNullPHCheck(const tagPTRHDL* record);
void* MyNewMasterWorkPtr(std::int64_t length);
void MyDisposeMasterWorkPtr(void* block);
void MyUnlockFreeResource2(KWRESINFO* info);
void* MyNewPtr(std::int64_t count);
void MyDisposePtr(void* block);
void* MyLockResource(void* handle);
void MyUnlockFreeResource(void* handle);
void MyMemCopy2(char* destination, const char* source);
void MyStrCat(char* destination, const char* source);
void Mymemcpy(void* destination, const void* source, std::int16_t count);
void SwapBinaryData(void* data, std::int64_t length, std::int16_t type);
std::int16_t SwapBinaryDataCheck(void);

// 3-D lookup-table interpolation.
long IPLAlloc(tagPTRHDL* control, const IPLSPEC* spec);
long IPLCorrectionTetra(tagPTRHDL* control, const void* table, const void* source, void* destination,
                        std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long IPLCorrectionCubic(tagPTRHDL* control, const void* table, const void* source, void* destination,
                        std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long IPLFree(tagPTRHDL* control);
long MakeUniformGridData(tagPTRHDL* record, std::uint64_t nodes, std::uint32_t maximum);
long MakeFLINormTable(tagPTRHDL* record, const std::uint64_t* positions, std::uint32_t maximum);
long MakeFLIGridTable(tagPTRHDL* record, const std::uint64_t* positions, std::uint64_t nodes,
                      std::uint32_t maximum);
void DeleteUniformGridData(tagPTRHDL* record);
void DeleteFLINormTable(tagPTRHDL* record);
void DeleteFLIGridTable(tagPTRHDL* record);
std::uint32_t GetMaxValueForElementBits(std::uint8_t bits);
long TetraInterpolationStandard(IPLCTRL* control, const void* source, void* destination, const void* table,
                                std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long TetraInterpolation8bitTo16bit(IPLCTRL* control, const void* source, void* destination, const void* table,
                                   std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long TetraInterpolation16bitTo8bit(IPLCTRL* control, const void* source, void* destination, const void* table,
                                   std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long TetraInterpolation16bitTo16bit(IPLCTRL* control, const void* source, void* destination, const void* table,
                                    std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long CubicInterpolationStandard(IPLCTRL* control, const void* table, const void* source, void* destination,
                                std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long CubicInterpolation8bitTo16bit(IPLCTRL* control, const void* table, const void* source, void* destination,
                                   std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long CubicInterpolation16bitTo8bit(IPLCTRL* control, const void* table, const void* source, void* destination,
                                   std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long CubicInterpolation16bitTo16bit(IPLCTRL* control, const void* table, const void* source, void* destination,
                                    std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);

// Raster ring buffer and YCrCb conversion: 0, 2 memory, 3 invalid.
std::uint16_t BufferingImageOpenJob(tagImageBuffer* buffer, std::uint16_t width, std::uint16_t height,
                                    std::uint16_t rasterCount, std::uint16_t bytesPerPixel,
                                    std::uint16_t sourceStep, std::uint16_t pixelKind, std::uint16_t copyType);
void BufferingImageCloseJob(tagImageBuffer* buffer);
std::uint16_t ExecBufferingImage(tagImageBuffer* buffer, std::uint8_t* line, std::uint16_t start,
                                 std::uint16_t count, std::uint16_t raster, std::uint16_t flags);
std::uint8_t* LockRasterBuffer(tagImageBuffer* buffer, std::uint16_t raster);
void UnLockRasterBuffer(tagImageBuffer* buffer);
std::uint16_t ShiftImageBuffer(tagImageBuffer* buffer, std::uint16_t first, std::uint16_t last, std::int16_t shift);
std::uint16_t ClearImageBuffer(tagImageBuffer* buffer, std::uint16_t first, std::uint16_t last,
                               std::uint16_t flags);
std::uint16_t SetFilledRasterNum(tagImageBuffer* buffer, std::uint16_t number, std::uint16_t flags);
std::uint16_t GetFilledRasterNum(tagImageBuffer* buffer);
std::uint16_t CopyBufferObject(tagImageBuffer* destination, std::uint16_t destinationIndex,
                               tagImageBuffer* source, std::uint16_t sourceIndex, std::uint16_t count);
void RGBtoYCrCb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* y, std::uint8_t* cr,
                std::uint8_t* cb);
void YCrCbtoRGB(std::uint8_t y, std::uint8_t cr, std::uint8_t cb, std::uint8_t* r, std::uint8_t* g,
                std::uint8_t* b);
void CopyPixelToPixel(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                      std::uint16_t);
void CopyPixelToLine(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                     std::uint16_t);
void CopyLineToPixel(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                     std::uint16_t);
void CopyLineToLine(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                    std::uint16_t);
void CopyRGBPixelToYCCLine(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                           std::uint16_t, std::uint16_t);
void CopyBGRPixelToYCCLine(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                           std::uint16_t, std::uint16_t);
void CopyYCCPixelToRGBPixel(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                            std::uint16_t, std::uint16_t);
void CopyYCCPixelToBGRPixel(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                            std::uint16_t, std::uint16_t);
void DummyCopyFunc(std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                   std::uint16_t);

// Block classification and random-select filter.
extern const std::uint8_t RandomNumRarge[64];
extern const std::uint8_t RandomNumMiddle[64];
extern const std::uint8_t RandomNumMiddleSmall[64];
extern const std::uint8_t RandomNumSmall[64];
std::uint16_t InitBlockFlatDetection(tagBlockFlatDetect* detection, std::uint16_t width, std::uint16_t height,
                                     std::uint16_t blockWidth, std::uint16_t blockHeight);
void EndBlockFlatDetection(tagBlockFlatDetect* detection);
std::uint16_t ExecBlockFlatDetection(tagBlockFlatDetect* detection, tagImageBuffer* buffer, tagNRParam* filter,
                                     std::uint16_t line);
std::uint16_t ExecBlockFlatDetectionTop(tagBlockFlatDetect* detection, tagNRParam* filter,
                                        tagImageBuffer* buffer, std::uint16_t rows);
std::uint16_t ExecBlockFlatDetectionMiddleBottom(tagBlockFlatDetect* detection, tagNRParam* filter,
                                                 tagImageBuffer* buffer, std::uint16_t rows);
void GetDnsDependParam(tagImageBuffer* buffer, std::uint16_t firstColumn, std::uint16_t endColumn,
                       std::uint16_t firstRaster, std::uint16_t endRaster, tagCNDParam* result,
                       tagNRParam* filter, std::uint16_t blockColumn);
void GetDnsDependParamFullBlock(tagImageBuffer* buffer, std::uint16_t firstColumn, std::uint16_t endColumn,
                                std::uint16_t firstRaster, std::uint16_t endRaster, tagCNDParam* result,
                                tagNRParam* filter, std::uint16_t blockColumn);
std::uint16_t JudgeDarkArea(const std::uint16_t* means, std::uint16_t unused1, std::uint16_t unused2);
std::uint16_t JudgeSkinArea(const std::uint16_t* means, std::uint16_t unused1, std::uint16_t unused2);
std::uint16_t JudgeBlueArea(const std::uint16_t* means, std::uint16_t unused1, std::uint16_t unused2);
std::uint16_t InitRSNoiseReduction(tagNRParam* filter, std::uint16_t blockColumns, std::uint16_t* seed);
void EndRSNoiseReduction(tagNRParam* filter, std::uint16_t* seed);
void ExecNoiseReduction(tagNRParam* filter, tagImageBuffer* buffer, tagBlockFlatDetect* detection,
                        std::uint8_t* output, std::uint16_t line);
// (filter, buffer, output, bytes per pixel, centre raster, pixel count, window base, kernel size,
//  vertical window, thresholds, first column)
void RSNoiseReductionLeft(tagNRParam*, tagImageBuffer*, std::uint8_t*, std::uint16_t, std::uint16_t,
                          std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, const tagCNDParam*,
                          std::uint16_t);
void RSNoiseReductionCenter(tagNRParam*, tagImageBuffer*, std::uint8_t*, std::uint16_t, std::uint16_t,
                            std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, const tagCNDParam*,
                            std::uint16_t);
void RSNoiseReductionRight(tagNRParam*, tagImageBuffer*, std::uint8_t*, std::uint16_t, std::uint16_t,
                           std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, const tagCNDParam*,
                           std::uint16_t);
void NotExecuteRSNR(tagNRParam*, tagImageBuffer*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                    std::uint16_t, std::uint16_t, std::uint16_t, const tagCNDParam*, std::uint16_t);
void SetRandomSelectGain(tagNRParam* filter, std::uint16_t verticalIncrement, std::uint16_t horizontalIncrement);
std::uint16_t GenerateRandomVrt(tagNRParam* filter, std::uint16_t size);
std::uint16_t GenerateRandomHrz(tagNRParam* filter, std::uint16_t size);

// High-ISO filter.
std::uint16_t Init_DNR_HighISO(HISO_WORK* work, std::uint32_t width, std::uint32_t height, std::uint16_t level,
                               std::uint32_t components);
void End_DNR_HighISO(HISO_WORK* work);
void Exec_DNR_HighISO(HISO_WORK* work, tagImageBuffer* buffer, std::uint8_t* output, std::uint32_t line);
void DnrHIsoMiddleCenter(HISO_WORK* work, std::uint8_t* output);
void DnrHIsoBorder(HISO_WORK* work, std::uint8_t* output);
void SetNearPixelsA(HISO_WORK* work, SELECT_WORK* samples);
void SetNearPixelsB(HISO_WORK* work, SELECT_WORK* samples);
void SetNearPixelsBorderA(HISO_WORK* work, SELECT_WORK* samples);
void SetNearPixelsBorderB(HISO_WORK* work, SELECT_WORK* samples);
void SetFarPixelsA(HISO_WORK* work, SELECT_WORK* samples);
void SetFarPixelsB(HISO_WORK* work, SELECT_WORK* samples);
void SetFarPixelsBorderA(HISO_WORK* work, SELECT_WORK* samples);
void SetFarPixelsBorderB(HISO_WORK* work, SELECT_WORK* samples);
std::uint16_t GetAverageFirst16(const std::uint16_t* samples);
std::uint16_t GetMedianValue(const std::uint16_t* samples);
std::uint16_t GetAverageMedian(const std::uint16_t* samples);

// Noise-reduction job: 0, 2 memory, 3 invalid, 4 pass-through; steps answer a status word.
std::uint16_t InitVashreJob(tagPTRHDL* job);
std::uint16_t InitVashrePart(tagPTRHDL* job, std::uint16_t width, std::uint16_t height, std::uint16_t parameter1,
                             std::uint16_t parameter2, std::uint16_t channels, std::uint16_t pixelKind,
                             std::uint16_t mode);
std::uint16_t ExecVashre(tagPTRHDL* job, std::uint8_t* input, std::uint8_t* output);
std::uint16_t CloseVashrePart(tagPTRHDL* job);
std::uint16_t CloseVashreJob(tagPTRHDL* job);
std::uint16_t GetVashreExecStatus(std::uint16_t width, std::uint16_t height, std::uint16_t parameter1,
                                  std::uint16_t parameter2, std::uint16_t pixelKind, std::uint16_t mode);
std::uint16_t ExecVashre_OFF(void* job, std::uint8_t* input, std::uint8_t* output);
std::uint16_t ExecVashre_ON(void* job, std::uint8_t* input, std::uint8_t* output);
std::uint16_t ExecVashre_HIso_ON(void* job, std::uint8_t* input, std::uint8_t* output);
void GetOutputPointer(void* destination, const tagPTRHDL* record);
void GetPTRHDL(tagPTRHDL* record, const void* source);

} // extern "C"
