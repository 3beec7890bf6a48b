/*
 * Declares the records and C entry points through which image data is analysed, corrected,
 * interpolated and filtered for noise. Work state sits in handle blocks: an allocating call fills
 * a tagPTRHDL, later calls take that record, and a matching free call ends it. Histogram results
 * feed the analysis records, which feed PZCONTENTS and then a conversion table; noise reduction
 * passes lines through a ring of rasters. Record layouts are part of the interface, so several
 * sizes and offsets are checked at compile time. Result codes differ between families and must be
 * read with their own set.
 */
#pragma once

// The image correction library's C interface: the photo-correction calls and
// their entries, analysis and conversion, memory handles, 3-D lookup-table
// interpolation, the raster ring buffer and the noise-reduction job. Every
// block lives in a relocatable handle (`tagPTRHDL`) locked for one operation.

#include "ZeltRecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Locked pointer, memory handle, kind (2 for a block of MyNewPH, 0 for none).
// Packed: arrays of records have no gaps, so no member may be reached
// through a pointer of its own type.
struct tagPTRHDL {
    // The block can move while unlocked, so this address holds for the time of one lock; take it
    // again from MyLockPH rather than keeping a copy across MyUnLockPH.
    void* ptr;
    void* handle;
    std::int16_t kind;
};
#pragma pack(pop)
// Packing gives 8 + 8 + 2 = 18 bytes where natural alignment would give 24. In an array the second
// record starts at byte 18, so its ptr is not 8-byte aligned; copy a member by value instead of
// binding a reference to it.
static_assert(sizeof(tagPTRHDL) == 18);
static_assert(offsetof(tagPTRHDL, handle) == 8);
static_assert(offsetof(tagPTRHDL, kind) == 16);

// Result codes, one set for each family of calls. The values are the
// library's interface and never change.
// The photo-correction calls (PZ...) and the colour and histogram helpers
// below them.
enum : long {
    kPZNoErr = 0,
    kPZBadArgument = -1, // also a wrong tag or state, and "not Adobe RGB"
    kPZNoMemory = -2,
    kPZOutOfOrder = -3,
};
// The 3-D interpolation (IPL...) and its grid and table builders.
enum : long {
    kIPLNoErr = 0,
    kIPLInvalid = -1,
    kIPLNoMemory = -2,
};
// The C entry dmGetCMOnPrintImage and the CZeltImageCorrect steps.
enum : int {
    // Failures are positive here, unlike the kPZ and kIPL sets, so a test for a negative result
    // would miss them.
    kZeltEntryNoErr = 0,
    kZeltEntryFailed = 1,
    kZeltEntryNoMemory = 2,
};
// The noise-reduction job, its block detection and the raster ring buffer.
enum : std::uint16_t {
    kVashreNoErr = 0,
    kVashreNoMemory = 2,
    kVashreInvalid = 3,
    kVashrePassThrough = 4, // the filter does not run; lines pass unchanged
};
// The auto tone correction (ATC_...); a result of 0 or more is a count.
enum : int {
    // Success is not 0 alone: test a result for being below 0, since a positive value is a count.
    kATCBadArgument = -1, // bad index, no counts or a damaged table
    kATCNoMemory = -2,
    kATCNoClass = -7,     // no class for the highlight, or exponent 100
};
// MyNewPH; its callers turn a failure into their own out-of-memory code.
enum : std::int16_t {
    kMyNewPHNoErr = 0,
    kMyNewPHFailed = -1,
};

// The fields end at 80 + 8 + 18 = 106 bytes, and the six pad bytes spell out the rise to 112, a
// multiple of the 8-byte alignment that size needs.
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

// The spec holds pointers, not copies, so positions and axis must stay readable while IPLAlloc
// uses them. Two size bytes and six pad bytes put nodes at offset 8 without a hidden gap.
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
    // The cell table of an axis sits three records after its weight table: axis 1 uses tables[1]
    // and tables[4]. AxisTables holds the same pairs as locked pointers during a run.
    tagPTRHDL tables[6]; // weights of axes 0, 1, 2, then cells of axes 0, 1, 2
    std::uint8_t axis1Share;
    std::uint8_t axis2Share;
    std::uint8_t channels;
    std::uint8_t secondCount;
    std::uint8_t wideInput;
    std::uint8_t outputSize;
    std::uint8_t axisFlag;
    std::uint8_t _pad0[5];
    // Six packed records take 108 bytes and the twelve single bytes after them reach 120, which is
    // 8-byte aligned for the strides.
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
    // A 16-bit byte count ends at 65535, which is 21845 packed 3-byte pixels; a longer row cannot
    // be described here.
    std::uint16_t rasterBytes;
    std::uint16_t rasterCount;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t bytesPerPixel;
    std::uint16_t sourceStep;
    std::uint16_t pixelKind;
    std::uint16_t copyType;
    std::uint8_t _pad0[6];
    // Neither pointer of a ZeltCopyFunc is const, so the type does not tell which way the pixels
    // move.
    ZeltCopyFunc copy;
    std::uint16_t filled;
    std::uint8_t _pad1[6];
    tagPTRHDL* current;
};
static_assert(sizeof(tagImageBuffer) == 64);
static_assert(offsetof(tagImageBuffer, copy) == 40);

struct tagBlockFlatDetect {
    std::uint16_t enable;
    // This packed record starts at offset 2, directly after enable, so its pointers are unaligned
    // even when the struct itself is 8-byte aligned.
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

// Cr comes before Cb, as in SELECT_WORK and the YCrCb converters; the YCC8 layout calls take Cb
// first.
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

// Declared ahead because HisoGather names this type, which in turn stores HisoGather pointers.
struct HISO_WORK;
typedef void (*HisoGather)(HISO_WORK*, SELECT_WORK*);

// The index into distance is the sum of three choices: 4 for far, 2 for vertical and 1 for chroma,
// so far chroma vertical is 4 + 2 + 1 = 7. Reordering the entries would break that arithmetic.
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
    // The four pairs match the eight SetNear and SetFar functions declared below: an A and a B
    // variant for each of near, near border, far and far border. They share the HisoGather
    // signature, so a variant can be called through its slot.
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
    // Input and output lines are counted apart, which lets output trail input while a filter waits
    // for rows below its current one.
    std::uint16_t linesIn;
    std::uint16_t linesOut;
    std::uint16_t status;
    // ExecVashre_OFF, ExecVashre_ON and ExecVashre_HIso_ON fit this type. The job parameter is
    // void*, so the compiler accepts a pointer to any object there, a tagPTRHDL included.
    VashreStep step;
    ZeltCopyFunc outputCopy;
    std::uint16_t mode;
    std::uint16_t seed;
};

// The noise-reduction driver of the correction object.
class __attribute__((visibility("default"))) CZeltDNR {
public:
    CZeltDNR();
    // The virtual destructor gives the object a vtable pointer, and CZeltImageCorrect embeds a
    // CZeltDNR by value. A data member added here would also grow that class and the exported
    // zeltIC.
    virtual ~CZeltDNR();
    // Source data type 1 Y,Cb,Cr; 2 B,G,R; 3 R,G,B. Noise mode 0 normal, 1 high-ISO.
    // 1 when the filter ran, 0 when it did not (pixels unchanged).
    int ExeNoiseReduction(std::uint8_t* pixels, int dataType, std::uint32_t width, std::uint32_t height,
                          int noiseMode, std::uint16_t parameter1, std::uint16_t parameter2);
};

extern "C" {

// Memory handles.
std::int16_t MyNewPH(std::int64_t length, tagPTRHDL* record);
// Ends a block made by MyNewPH; a pointer obtained from an earlier lock must not be used after
// this call.
void MyDisposePH(tagPTRHDL* record);
void* MyLockPH(tagPTRHDL* record);
void MyUnLockPH(tagPTRHDL* record);
std::int16_t MyNullPHCheck(const tagPTRHDL* record);
// Blocks from this call go back through MyDisposeMasterWorkPtr and those of MyNewPtr through
// MyDisposePtr; the void* type will not catch a mixed pair.
void* MyNewMasterWorkPtr(std::int64_t length);
void MyDisposeMasterWorkPtr(void* block);
void MyUnlockFreeResource2(KWRESINFO* info);
void* MyNewPtr(std::int64_t count);
void MyDisposePtr(void* block);
void* MyLockResource(void* handle);
void MyUnlockFreeResource(void* handle);
// Neither this call nor MyStrCat is told the size of the destination, so the caller has to provide
// enough room.
void MyMemCopy2(char* destination, const char* source);
void MyStrCat(char* destination, const char* source);
// count is a signed 16-bit value, so one call covers at most 32767; a length of 40000 would narrow
// to -25536. Longer copies have to be split or made another way.
void Mymemcpy(void* destination, const void* source, std::int16_t count);
void SwapBinaryData(void* data, std::int64_t length, std::int16_t type);
std::int16_t SwapBinaryDataCheck(void);

// 3-D lookup-table interpolation.
long IPLAlloc(tagPTRHDL* control, const IPLSPEC* spec);
// Needs a control set up by IPLAlloc. The table comes before the source here and in the cubic
// calls, but after the destination in the TetraInterpolation functions. Both are const void*, so a
// swapped pair compiles.
long IPLCorrectionTetra(tagPTRHDL* control, const void* table, const void* source, void* destination,
                        std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long IPLCorrectionCubic(tagPTRHDL* control, const void* table, const void* source, void* destination,
                        std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
long IPLFree(tagPTRHDL* control);
long MakeUniformGridData(tagPTRHDL* record, std::uint64_t nodes, std::uint32_t maximum);
// Gets no node count, unlike MakeFLIGridTable, so the positions have to agree with maximum for the
// builder to know where they end.
long MakeFLINormTable(tagPTRHDL* record, const std::uint64_t* positions, std::uint32_t maximum);
long MakeFLIGridTable(tagPTRHDL* record, const std::uint64_t* positions, std::uint64_t nodes,
                      std::uint32_t maximum);
// Each Delete call belongs to the Make call of the same name. All take the same record type, so
// the compiler cannot check the pairing.
void DeleteUniformGridData(tagPTRHDL* record);
void DeleteFLINormTable(tagPTRHDL* record);
void DeleteFLIGridTable(tagPTRHDL* record);
std::uint32_t GetMaxValueForElementBits(std::uint8_t bits);
// Works on the locked IPLCTRL, not on the handle record that IPLCorrectionTetra takes.
long TetraInterpolationStandard(IPLCTRL* control, const void* source, void* destination, const void* table,
                                std::uint64_t count, std::int16_t sourceStep, std::int16_t destinationStep);
// The table holds samples of the destination's width, not the source's: tetraVector8to16 reads
// 8-bit pixels through a 16-bit table. The void pointers here hide a wrong choice, so the function
// must be picked to suit both buffers and the table.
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

// Raster ring buffer and YCrCb conversion: kVashre... results.
std::uint16_t BufferingImageOpenJob(tagImageBuffer* buffer, std::uint16_t width, std::uint16_t height,
                                    std::uint16_t rasterCount, std::uint16_t bytesPerPixel,
                                    std::uint16_t sourceStep, std::uint16_t pixelKind, std::uint16_t copyType);
void BufferingImageCloseJob(tagImageBuffer* buffer);
std::uint16_t ExecBufferingImage(tagImageBuffer* buffer, std::uint8_t* line, std::uint16_t start,
                                 std::uint16_t count, std::uint16_t raster, std::uint16_t flags);
// UnLockRasterBuffer is given no raster number, so what it releases has to come from the buffer's
// own state. Pair each lock with an unlock on the same buffer.
std::uint8_t* LockRasterBuffer(tagImageBuffer* buffer, std::uint16_t raster);
void UnLockRasterBuffer(tagImageBuffer* buffer);
std::uint16_t ShiftImageBuffer(tagImageBuffer* buffer, std::uint16_t first, std::uint16_t last, std::int16_t shift);
std::uint16_t ClearImageBuffer(tagImageBuffer* buffer, std::uint16_t first, std::uint16_t last,
                               std::uint16_t flags);
std::uint16_t SetFilledRasterNum(tagImageBuffer* buffer, std::uint16_t number, std::uint16_t flags);
std::uint16_t GetFilledRasterNum(tagImageBuffer* buffer);
std::uint16_t CopyBufferObject(tagImageBuffer* destination, std::uint16_t destinationIndex,
                               tagImageBuffer* source, std::uint16_t sourceIndex, std::uint16_t count);
// The order is Y, Cr, Cb. TransformYCC8toRGB8 reads Cb at index 1 and Cr at index 2, so pixels of
// one kind need those two exchanged before they go to the other.
void RGBtoYCrCb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t* y, std::uint8_t* cr,
                std::uint8_t* cb);
void YCrCbtoRGB(std::uint8_t y, std::uint8_t cr, std::uint8_t cb, std::uint8_t* r, std::uint8_t* g,
                std::uint8_t* b);
// The copy functions from here to DummyCopyFunc share the ZeltCopyFunc parameter list, so any of
// them can be stored in tagImageBuffer::copy or VashreJob::outputCopy. A change of parameters has
// to be made to all of them and to the typedef.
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
// All four random tables have 64 entries, so an index masked with 63 stays inside whichever one is
// used.
extern const std::uint8_t RandomNumMiddle[64];
extern const std::uint8_t RandomNumMiddleSmall[64];
extern const std::uint8_t RandomNumSmall[64];
std::uint16_t InitBlockFlatDetection(tagBlockFlatDetect* detection, std::uint16_t width, std::uint16_t height,
                                     std::uint16_t blockWidth, std::uint16_t blockHeight);
void EndBlockFlatDetection(tagBlockFlatDetect* detection);
// Buffer comes before filter here, but filter before buffer in the Top and MiddleBottom calls; the
// distinct pointer types make the compiler reject a mix-up.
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
// Takes the seed by pointer, as InitRSNoiseReduction does, so a value can be carried from the end
// of one run into the next.
void EndRSNoiseReduction(tagNRParam* filter, std::uint16_t* seed);
void ExecNoiseReduction(tagNRParam* filter, tagImageBuffer* buffer, tagBlockFlatDetect* detection,
                        std::uint8_t* output, std::uint16_t line);
// (filter, buffer, output, bytes per pixel, centre raster, pixel count, window base, kernel size,
//  vertical window, thresholds, first column)
void RSNoiseReductionLeft(tagNRParam*, tagImageBuffer*, std::uint8_t*, std::uint16_t, std::uint16_t,
                          std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, const tagCNDParam*,
                          std::uint16_t);
// The Left, Center, Right and NotExecuteRSNR variants have one parameter list, so they can be
// called through a single function pointer type. Six 16-bit arguments stand side by side, and
// exchanging two of them compiles.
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

// Noise-reduction job: kVashre... results; steps answer a status word.
std::uint16_t InitVashreJob(tagPTRHDL* job);
// Width and height are 16 bits here, while ExeNoiseReduction takes 32 bits. Sizes above 65535 have
// to be turned away before this call, since 65536 would narrow to 0.
std::uint16_t InitVashrePart(tagPTRHDL* job, std::uint16_t width, std::uint16_t height, std::uint16_t parameter1,
                             std::uint16_t parameter2, std::uint16_t channels, std::uint16_t pixelKind,
                             std::uint16_t mode);
// Belongs between InitVashrePart and CloseVashrePart, which in turn sit between InitVashreJob and
// CloseVashreJob.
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

// Photo-correction calls: kPZ... results.
long PZAlloc(tagPTRHDL* work);
// The calls run in the order declared, from PZAlloc to PZFree, and pass their state along in the
// work record; kPZOutOfOrder is the code for a call that breaks the order.
long PZHistogram(tagPTRHDL* work, const PZSPEC* spec, const void* pixels);
long PZCalculate(tagPTRHDL* work);
long PZInitImageConversion(tagPTRHDL* work, const PZSPEC* spec, const PZDSTPROFILE* profile);
// No PZSPEC is passed, so the source layout has to be known from work, as given to
// PZInitImageConversion.
long PZCorrection(tagPTRHDL* work, const void* source, void* destination, std::uint64_t unused,
                  const PZDSTPROFILE* profile);
long PZTerminateImageConversion(tagPTRHDL* work);
long PZFree(tagPTRHDL* work);

// C entry: kZeltEntry... results. Packed 3-byte pixels, rows of 3 x width bytes.
int dmGetCMOnPrintImage(const std::uint8_t* source, int sourceType, std::uint32_t width, std::uint32_t height,
                        std::uint64_t unused, int noiseReduction, std::uint32_t noiseMode, const ZeltInfo* info,
                        int autoCorrection, std::uint8_t* destination, std::uint16_t noise1, std::uint16_t noise2);

// Exif switches and colour information (work is the locked PZWORK).
struct PZWORK;
long SetExifPrintFlag(PZWORK* work, const ZeltInfo* info, std::uint64_t toneSet);
// "Not Adobe RGB" is answered with -1, the same code as a bad argument, and 0 means a match. Used
// directly as a condition, the result reads backwards.
long CheckExifColorSpaceAsAdobeRGB(const ZeltInfo* info);
long GetColorInformation(PZWORK* work, const PZSPEC* spec);
long CopyPixelFormat(const PZPXLFORM* source, PZPXLFORM* destination);
long CopyColorInformation(const PZCPINFO* source, PZCPINFO* destination);

// Histograms. Triples are (Y, U, V) as three int64 each.
struct PZHSTCOLORDIFF {
    std::uint64_t shortRuns;
    std::uint64_t pixels;
    // V comes before U here and in PZPARAMETERS, while the triples run Y, U, V; copying by
    // position would exchange the two.
    std::int64_t sumV;
    std::int64_t sumU;
};
static_assert(sizeof(PZHSTCOLORDIFF) == 32);
struct PZHSTHUECHROMA {
    std::uint64_t chromatic;
    std::uint64_t chromaSum;
    std::uint64_t samples;
    std::uint64_t _reserved[3];
};
static_assert(sizeof(PZHSTHUECHROMA) == 48);
// Filled when the library loads; read only after that.
extern std::uint16_t Gamma22TBL[256];
// Valid indices end at 459. The table is written at load and so is not const: the compiler will
// not stop a later write, and static initialisers in other files cannot count on finding it
// filled.
extern std::int64_t GammaInv_sRGB8[460];
long Transform_sRGB8toPZYCC(const PZPXLFORM* form, const void* pixels, std::int64_t* triples, std::uint64_t count,
                            std::uint64_t wanted, std::uint8_t subsample);
// One triple is three int64 values, 24 bytes, so room for 1000 triples is 24000 bytes.
long Transform_AdobeRGB8toPZYCC(const PZPXLFORM* form, const void* pixels, std::int64_t* triples,
                                std::uint64_t count, std::uint64_t wanted, std::uint8_t subsample,
                                std::uint8_t matrix);
long GetPZHistogram(const std::int64_t* triples, std::uint64_t count, std::uint64_t hueStep,
                    std::uint64_t levelLimit, PZHSTCOLORDIFF* colourBins, PZHSTHUECHROMA* hueBins);
// y comes first, as in atan2; both are int64, so exchanged arguments compile and describe another
// angle.
std::int16_t GetHue(std::int64_t y, std::int64_t x);

// Analysis and judgement.
struct PZPARAMETERS {
    std::uint16_t highlightLevel;
    std::uint16_t shadowLevel;
    std::uint16_t highlightReference;
    std::uint16_t shadowReference;
    std::int64_t highlightV, highlightU;
    std::int64_t shadowV, shadowU;
    std::uint64_t meanChroma;
    std::uint64_t binHueVariance;
    std::uint64_t chromaticHueVariance;
    std::uint64_t shortRunTotal;
    std::uint64_t emptyBins;
    std::uint16_t switches;
};
struct PZHUEPARAMS {
    std::int16_t difference; // -100 for none
    std::int16_t highlight;
    std::int16_t shadow;
};
struct PZCOLORCTRL {
    std::uint16_t sourceHighlight;
    std::int64_t highlightCb, highlightCr;
    std::uint16_t sourceShadow;
    std::int64_t shadowCb, shadowCr;
    std::uint16_t targetHighlight;
    std::int64_t targetHighlightCb, targetHighlightCr;
    std::uint16_t targetShadow;
    std::int64_t targetShadowCb, targetShadowCr;
    // The same factor has two units: 1.5 is 150 here and 1536 in PZCONTENTS::saturation.
    std::int16_t saturation; // percent
};
struct PZCONTENTS {
    // An 8-bit level reaches exactly these 256 entries, so a uint8_t index needs no bound check.
    std::uint8_t tone[256];
    // Fixed point with 1024 for 1.0, so an identity matrix has 1024 at indices 0, 4 and 8. A level
    // of 200 times an entry of 512 gives 102400, and dividing by 1024 gives 100.
    std::int64_t matrix[9]; // 1/1024, rows Y, Cb, Cr
    std::int64_t saturation; // 1/1024
    std::uint16_t sourceLevel;
    std::int64_t sourceCb, sourceCr;
    std::uint16_t targetLevel;
    std::int64_t targetCb, targetCr;
    std::int16_t hues[3]; // difference, highlight, shadow
};
// Takes the bins that GetPZHistogram writes as const input and fills result, which ZeltJudgement
// then takes by non-const pointer and may change.
long GetImageCharacteristics(std::uint8_t darkPhoto, std::uint64_t bins, const PZHSTCOLORDIFF* colourBins,
                             const PZHSTHUECHROMA* hueBins, PZPARAMETERS* result);
// Its two outputs part ways: control is const input to GetConversionMatrix, and hues is const
// input to ZeltJudgement.
long HistogramAnalysis(PZWORK* work, PZCOLORCTRL* control, PZHUEPARAMS* hues);
long ZeltJudgement(PZPARAMETERS* parameters, const PZHUEPARAMS* hues);
std::uint8_t Get_dstHL(std::uint8_t level);
long GetConversionMatrix(const PZCOLORCTRL* control, std::int64_t* matrix, std::uint8_t direction);

// Conversion table and pixel conversion.
extern const std::uint8_t GainHL[360];
// Valid indices are 0 to 359, so an angle of 360 has to be wrapped to 0, and -10 raised to 350,
// before a lookup.
extern const std::uint8_t GainSD[360];
extern const std::uint8_t GainHalfTone[360];
long LFPZControlImageConversion(PZWORK* work, const PZSPEC* spec, const PZDSTPROFILE* profile);
long SetUniformGridData(std::uint8_t bits, std::uint64_t count, std::uint64_t* positions);
// Writes the points that TransformXRGBtoDstColor then reads as const input. Both see them as
// void*, so the two functions have to agree on the element type.
long SetSrcGridData(std::uint8_t bits, std::uint64_t total, void* points, const PZGRID* grid);
long TransformXRGBtoDstColor(const void* points, void* table, const PZCPINFO* gridSource,
                             const PZCPINFO* gridOutput, const PZEXTINFO* extended, const PZCONTENTS* contents,
                             std::uint64_t vividMode);
long ExecuteImageCorrection(const PZCONTENTS* contents, const PZPXLFORM* form, const void* pixels,
                            std::int64_t* triples, std::uint64_t count);
// This and the 16-bit variant differ in source width but take the same void pointers, so a call
// with the wrong variant compiles.
long LFPZCorrection8bitTo8bit(PZWORK* work, const void* source, void* destination, const PZDSTPROFILE* profile);
long LFPZCorrection16bitTo8bit(PZWORK* work, const void* source, void* destination, const PZDSTPROFILE* profile);
long LFPZPixelOperation(const void* source, void* destination, const PZCPINFO* sourceInfo,
                        const PZCPINFO* destinationInfo);

// Colour spaces: 0x1 sRGB, 0x2 sYCC, 0x10 Adobe RGB, 0x20 wide gamut, 0x400 Lab D50,
// 0x800 Lab D65, 0x4000 XYZ D50, 0x8000 XYZ D65.
int TransformColorSpace(const double* source, double* destination, int from, int to);

// Vivid Lab adjustment; tables is three pointers (hue, chroma, lightness), each null for the standard one.
int LabtoLabforVIVID(void* unused, int fade, double* L, double* a, double* b, const void* const* tables);
// The hue table is signed, while the chroma and lightness tables are unsigned. LabtoLabforVIVID
// receives all three as const void*, so their order there decides how each is read.
double HueExchange(std::uint8_t fade, double hue, double chroma, const std::int16_t* table);
double SatuExchange(std::uint8_t fade, double L, double chroma, double hue, const std::uint16_t* table);
// After L this takes hue and then chroma, while SatuExchange takes chroma and then hue. All are
// double, so the wrong order compiles.
double LumiExchange(std::uint8_t fade, double L, double hue, double chroma, const std::uint16_t* table);

// Pixel layouts: (source, destination, count, source step, destination step).
void TransformYCC8toRGB8(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::int16_t, std::int16_t);
void TransformYCC8toBGR8(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::int16_t, std::int16_t);
void TransformRGB8toBGR8(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::int16_t, std::int16_t);
void TransformCMY8toRGB8(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::int16_t, std::int16_t);
// Steps count samples of each pointer's own type, so a destination step of 3 is 6 bytes here and 3
// bytes in the 8-bit calls.
void TransformYCC8toEXTsRGB(const std::uint8_t*, std::uint16_t*, std::uint64_t, std::int16_t, std::int16_t);
void TransformRGB8toEXTsRGB(const std::uint8_t*, std::uint16_t*, std::uint64_t, std::int16_t, std::int16_t);
void TransformBGR8toEXTsRGB(const std::uint8_t*, std::uint16_t*, std::uint64_t, std::int16_t, std::int16_t);
void TransformCMY8toEXTsRGB(const std::uint8_t*, std::uint16_t*, std::uint64_t, std::int16_t, std::int16_t);
// Scaling copies: (source, destination, invert, swap, count, source maximum, destination maximum, steps).
void TransformSrc8toDst8(const std::uint8_t*, std::uint8_t*, std::uint8_t, std::uint8_t, std::uint64_t,
                         std::uint8_t, std::uint8_t, std::int16_t, std::int16_t);
// A source maximum of 0 makes the scaling copies do nothing.
void TransformSrc16toDst16(const std::uint16_t*, std::uint16_t*, std::uint8_t, std::uint8_t, std::uint64_t,
                           std::uint16_t, std::uint16_t, std::int16_t, std::int16_t);
void TransformSrc8toDst16(const std::uint8_t*, std::uint16_t*, std::uint8_t, std::uint8_t, std::uint64_t,
                          std::uint8_t, std::uint16_t, std::int16_t, std::int16_t);
void TransformSrc16toDst8(const std::uint16_t*, std::uint8_t*, std::uint8_t, std::uint8_t, std::uint64_t,
                          std::uint16_t, std::uint8_t, std::int16_t, std::int16_t);

// Auto tone correction: an 8-bit tone curve from a 256-level histogram.
struct ATCSTR {
    const std::uint64_t* histogram;
    // One-based, so 0 is not a valid choice and an array lookup has to subtract 1.
    std::int16_t tableIndex; // 1 .. 16
    std::uint8_t extend;     // stretch lowLevel .. highLevel over the full range first
    std::uint8_t highLevel;
    std::uint8_t lowLevel;
    std::uint8_t* table; // 256 output levels
};
struct EXP_DATA {
    // One value has several forms: 2.5 is 25 with power -1 or 250 with power -2. Mantissas can be
    // added or compared only once the powers are equal.
    std::int64_t mantissa;
    std::int16_t power; // of ten
};
struct ATCPARA {
    std::uint16_t exponent;
    std::uint16_t knee;
    std::uint16_t highlight;
    std::int16_t shadowEnd;
    std::uint16_t midEnd;
    std::int16_t weightA;
    std::uint16_t shadowShare;
    std::int16_t midShare;
    std::uint16_t weightedShare;
    EXP_DATA c[6];
    std::uint8_t* table;
};
// Filled when the library loads; read only after that.
extern std::uint16_t Power_Table[256];
// Lengths differ between scenes, from 243 to 564 bytes, but the WD and CP tables of one scene are
// equally long. A pointer to a table loses its length, so a walk has to carry the right one.
extern const std::uint8_t atcTBL_StandardWD[509], atcTBL_StandardCP[509];
extern const std::uint8_t atcTBL_FlashStandardWD[564], atcTBL_FlashStandardCP[564];
extern const std::uint8_t atcTBL_LandscapeWD[509], atcTBL_LandscapeCP[509];
extern const std::uint8_t atcTBL_FlashLandscapeWD[509], atcTBL_FlashLandscapeCP[509];
extern const std::uint8_t atcTBL_PortraitWD[462], atcTBL_PortraitCP[462];
extern const std::uint8_t atcTBL_FlashPortraitWD[462], atcTBL_FlashPortraitCP[462];
extern const std::uint8_t atcTBL_NightsceneWD[243], atcTBL_NightsceneCP[243];
extern const std::uint8_t atcTBL_FlashNightsceneWD[272], atcTBL_FlashNightsceneCP[272];
// kATC... results, or else the number of curve entries passed.
int ATC_Process(ATCSTR* atc);
// This and Extend_Histgram write to a separate histogram, which Peak_Cut2 then takes non-const;
// ATCSTR::histogram is const and stays as the caller gave it.
void Set_Histogram(ATCSTR* atc, unsigned long* out);
void Extend_Histgram(ATCSTR* atc, unsigned long* out);
int Peak_Cut2(ATCSTR* atc, unsigned long* histogram);
void Highlight_Shadow_Culc(ATCSTR* atc, unsigned long* histogram, ATCPARA* para);
int Generate_Int_Table(ATCSTR* atc, ATCPARA* para, unsigned short* power);
void Generate_Of_Curb1(ATCPARA* para, unsigned short* power);
void Generate_Of_Curb2(ATCPARA* para, unsigned short* power);
void Generate_Of_Curb3(ATCPARA* para);
void fExp_Multi(EXP_DATA* a, EXP_DATA* b);
void fExp_Add(EXP_DATA* a, EXP_DATA* b);
// Plain char is signed on some platforms, where level 200 reads as -56, so a sample must be
// converted to unsigned char before it indexes the curve.
long ATC_Correction(ATCSTR* atc, char* source, char* destination, unsigned short width, unsigned short height);

// Printer table.
int s_IsPrinterSupport(std::uint32_t model, char* name);
// No buffer length is passed here or to s_GetInstallPath, so the caller has to provide room for
// the longest path.
int s_GetExtTablePath(std::uint32_t model, char* path);
int s_GetInstallPath(char* path);

} // extern "C"

// The driver object of the C entry; its destination-profile slots stay empty.
class __attribute__((visibility("default"))) CZeltImageCorrect {
public:
    CZeltImageCorrect();
    ~CZeltImageCorrect();
    int dmSetSrcDataType(std::uint32_t type);
    std::uint32_t dmGetSrcDataType();
    int dmSetTgtDataType(std::uint32_t type);
    std::uint32_t dmGetTgtDataType();
    // Supplies the source for dmImageCorrect, which has no source parameter, so it has to come
    // first. The object holds a pointer to the pixels, and the buffer must stay alive until the
    // correction ends.
    int dmSetInputData(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
    // noiseMode comes before noiseReduction here, the reverse of dmGetCMOnPrintImage; both are
    // integers, so a swap compiles.
    int dmImageCorrect(std::uint8_t* destination, std::uint32_t width, std::uint32_t height, std::uint32_t kind,
                       const ZeltInfo* info, int autoCorrection, std::uint32_t profileSlot, std::uint32_t noiseMode,
                       int noiseReduction, std::uint16_t noise1, std::uint16_t noise2);

private:
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t rowBytes;
    const std::uint8_t* input;
    std::uint8_t profileKinds[3];
    // Together with profileKinds this fills 512 bytes; growing one means shrinking the other to
    // keep the later offsets.
    std::uint8_t reserved[509];
    std::uint32_t reserved2;
    std::uint32_t sourceType;
    std::uint32_t targetType;
    // Three slots, so a profileSlot used as an index has to be 0, 1 or 2.
    const void* profiles[3];
    CZeltDNR noise;
};

// One object serves the whole process: input, size and types set by one caller are seen by the
// next. Threads sharing it must hold one lock from setting the input to the end of the correction.
extern "C" __attribute__((visibility("default"))) CZeltImageCorrect zeltIC;

// A plain bitmap: 8-bit samples, 3 (R, G, B) or 4 with alpha first or last.
struct ZeltBitmap {
    std::uint32_t width;  // pixels
    std::uint32_t height; // pixels
    // Row y starts at y * rowBytes, which can be more than width * samples: 5 pixels of 3 samples
    // need 15 bytes but may be padded to 16.
    std::uint64_t rowBytes;
    std::uint32_t samples;
    // Matters for 4 samples, where it moves the colours from offsets 0..2 to 1..3.
    std::uint32_t alphaFirst;
    std::uint8_t* pixels;
};

class __attribute__((visibility("default"))) ZeltManagerWrapper {
public:
    // A new 3-sample bitmap converted for printing, released through
    // releaseImage, or null for every failure.
    static ZeltBitmap* convertAdobeToSRGBImage(const ZeltBitmap* image, ZeltInfo info);
    // The bitmap is made inside the library, so it goes back through this call and not through the
    // caller's own delete or free.
    static void releaseImage(ZeltBitmap* image);
};
