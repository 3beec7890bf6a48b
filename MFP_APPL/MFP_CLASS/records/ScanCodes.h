#pragma once

// Codes the scan records and the scanning side share. The scan source
// (ScanType), the callback events (ScanCallbackEvent) and the option-byte
// helpers belong to the scanner-control interface and come from there.

#include "MacTypes.h"
#include "PlatenryTypes.h"

#include <cstdint>
#include <optional>

// Signatures: 'S800' marks a PrinterPref; the others select the option lists
// of the model database for a settings block.
inline constexpr FourCharCode kS800 = fourcc("S800");   // PrinterPref
inline constexpr FourCharCode kMSIT = fourcc("MSIT");   // the four main-panel blocks
inline constexpr FourCharCode kOSIT = fourcc("OSIT");   // one-click records
inline constexpr FourCharCode kPCIT = fourcc("PCIT");   // push-scan type 0
inline constexpr FourCharCode kPMIT = fourcc("PMIT");   // push-scan types 1 and 2
inline constexpr FourCharCode kPHIT = fourcc("PHIT");   // option lists of high-speed transfer

// The thirteen one-click jobs; also the index of ScanActionInfo in PrinterPref.
enum class OneClickKind : std::int32_t {
    Save = 0,
    Pdf = 1,
    Mail = 2,
    Ocr = 3,
    Film = 4,
    Custom = 5,
    Copy = 6,
    Photo1 = 7,
    Photo2 = 8,
    Print = 9,
    PdfMono = 10,
    PdfCustom = 11,
    FullAuto = 12,
};
// Values outside 0..12 (usually -1) belong to no one-click kind.
constexpr bool isOneClickKind(std::int64_t value)
{
    return value >= 0 && value <= 12;
}

// What a file is saved as. Records keep it as a number (curAutoSaveID_...)
// or as a four-character code (supportFileTypes).
enum class SaveFileKind : std::int32_t {
    KeepSource = -1,
    Jpeg = 0,
    Tiff = 1,
    Pdf = 2,            // one PDF per picture
    MultiPdf = 3,       // one multi-page PDF
    AddPdf = 4,         // pages added to an existing PDF
    Auto = 5,
    None = 6,
    Pict = 7,
};
// 'JPEG', 'TIFF', 'PDF ', 'PDFM', 'PDFA', 'AUTO', 'PICT'; nullopt for None and KeepSource.
std::optional<FourCharCode> saveFileKindCode(SaveFileKind kind);
std::optional<SaveFileKind> saveFileKindFromCode(FourCharCode code);
constexpr bool isSaveFileKind(std::int64_t value)
{
    return value >= -1 && value <= 7;
}

// Scan size codes (sheetSize, sheetSize_ADFAuto, sheetSize_Merge): 0..25, the
// table of sizes is resources/models/SizeCodes.plist.
inline constexpr std::int64_t kFirstSizeCode = 0;
inline constexpr std::int64_t kLastSizeCode = 25;
inline constexpr std::int64_t kCustomSizeCode = 24;
constexpr bool isSizeCode(std::int64_t code)
{
    return code >= kFirstSizeCode && code <= kLastSizeCode;
}
constexpr bool isMergeSizeCode(std::int64_t code)
{
    return code >= 20 && code <= 23;
}
// The part a two-part merge size is scanned in (20 with 12, 21 with 9, 22
// with 13, 23 with 19); -1 for other codes.
constexpr std::int64_t mergePartSizeCode(std::int64_t mergeCode)
{
    switch (mergeCode) {
    case 20: return 12;
    case 21: return 9;
    case 22: return 13;
    case 23: return 19;
    default: return -1;
    }
}

// Colour mode codes of the model database (ScanTypeInfo::color).
inline constexpr std::int64_t kColorModeColor = 0;
inline constexpr std::int64_t kColorModeGray = 1;
inline constexpr std::int64_t kColorModeLineart = 2;
