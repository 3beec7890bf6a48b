#pragma once

// One one-click or push-scan action with its own scan settings. Stored format
// (see ScanTypeInfo.h). The three URL slots are ObjectTable ids of QUrl
// values; the path strings beside them are what a later run relies on.

#include "MacTypes.h"
#include "ObjectTable.h"
#include "ScanPref.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int kActionPathBytes = 2048;
inline constexpr int kNumSupportFileTypes = 7;
inline constexpr int kNumActionApplications = 10;

struct ScanActionInfo {
    std::uint8_t enable;                            // action offered
    std::uint8_t autoSave;                          // save without the save dialog
    std::uint8_t makeTodayDir;                      // save into today's sub-folder
    std::uint8_t _pad3[5];
    ObjectSlot folderURL;                           // destination folder
    ObjectSlot addSrcFileURL;                       // PDF that pages are added to ('PDFA')
    ObjectSlot launchAppURL;                        // application that opens the result
    char folderCStr[kActionPathBytes];              // NUL-terminated paths
    char addSrcFileCStr[kActionPathBytes];
    char launchAppCStr[kActionPathBytes];
    FourCharCode supportFileTypes[kNumSupportFileTypes];   // SaveFileKind codes, zero-filled
    std::int16_t curSpportFileID;                   // index into supportFileTypes
    std::int16_t curSpportFileID_ADF;
    std::int16_t curAutoSaveID_Pict;                // SaveFileKind for photographs under 'AUTO'
    std::int16_t curAutoSaveID_Text;                // SaveFileKind for documents under 'AUTO'
    Str255 fileName;                                // base file name, length-prefixed
    FourCharCode applicationList[kNumActionApplications];
    std::int16_t curApplicationID;
    std::uint8_t changeSendFileSize;
    std::uint8_t _pad6511[1];
    std::int16_t sendMailFileSize;
    std::int16_t pdfRegCode;
    std::uint8_t pdfSearchable;
    std::uint8_t _pad6517[1];
    std::int16_t pdfQuality;
    std::int16_t pdfCorrection;
    std::int16_t jpegQuality;
    std::int16_t pdfRegCode_device;
    std::uint8_t pdfSearchable_device;
    std::uint8_t _pad6527[1];
    std::int16_t pdfQuality_device;
    std::int16_t pdfCorrection_device;
    std::int16_t jpegQuality_device;
    std::uint8_t _pad6534[2];
    ScanPref scanInfo;
};

static_assert(sizeof(ScanActionInfo) == 9528);
static_assert(std::is_trivially_copyable_v<ScanActionInfo>);
static_assert(offsetof(ScanActionInfo, enable) == 0);
static_assert(offsetof(ScanActionInfo, autoSave) == 1);
static_assert(offsetof(ScanActionInfo, makeTodayDir) == 2);
static_assert(offsetof(ScanActionInfo, folderURL) == 8);
static_assert(offsetof(ScanActionInfo, addSrcFileURL) == 16);
static_assert(offsetof(ScanActionInfo, launchAppURL) == 24);
static_assert(offsetof(ScanActionInfo, folderCStr) == 32);
static_assert(offsetof(ScanActionInfo, addSrcFileCStr) == 2080);
static_assert(offsetof(ScanActionInfo, launchAppCStr) == 4128);
static_assert(offsetof(ScanActionInfo, supportFileTypes) == 6176);
static_assert(offsetof(ScanActionInfo, curSpportFileID) == 6204);
static_assert(offsetof(ScanActionInfo, curSpportFileID_ADF) == 6206);
static_assert(offsetof(ScanActionInfo, curAutoSaveID_Pict) == 6208);
static_assert(offsetof(ScanActionInfo, curAutoSaveID_Text) == 6210);
static_assert(offsetof(ScanActionInfo, fileName) == 6212);
static_assert(offsetof(ScanActionInfo, applicationList) == 6468);
static_assert(offsetof(ScanActionInfo, curApplicationID) == 6508);
static_assert(offsetof(ScanActionInfo, changeSendFileSize) == 6510);
static_assert(offsetof(ScanActionInfo, sendMailFileSize) == 6512);
static_assert(offsetof(ScanActionInfo, pdfRegCode) == 6514);
static_assert(offsetof(ScanActionInfo, pdfSearchable) == 6516);
static_assert(offsetof(ScanActionInfo, pdfQuality) == 6518);
static_assert(offsetof(ScanActionInfo, pdfCorrection) == 6520);
static_assert(offsetof(ScanActionInfo, jpegQuality) == 6522);
static_assert(offsetof(ScanActionInfo, pdfRegCode_device) == 6524);
static_assert(offsetof(ScanActionInfo, pdfSearchable_device) == 6526);
static_assert(offsetof(ScanActionInfo, pdfQuality_device) == 6528);
static_assert(offsetof(ScanActionInfo, pdfCorrection_device) == 6530);
static_assert(offsetof(ScanActionInfo, jpegQuality_device) == 6532);
static_assert(offsetof(ScanActionInfo, scanInfo) == 6536);
