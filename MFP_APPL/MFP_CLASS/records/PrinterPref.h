#pragma once

// The preference record of one printer: names, the scan settings of the four
// sources, the push-scan settings, the thirteen one-click actions and a few
// switches. Stored format (see ScanTypeInfo.h); written and read only through
// PrinterPrefCodec. The record is large (596,616 bytes): keep it on the heap.

#include "MacTypes.h"
#include "ObjectTable.h"
#include "PushScanPref.h"
#include "ScanActionInfo.h"
#include "ScanPref.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

inline constexpr int kNumScanSources = 4;      // indexed by ScanType
inline constexpr int kNumOneClickKinds = 13;   // indexed by OneClickKind

// Copies of a printer's thirteen one-click records, by OneClickKind.
using OneClickRecords = std::array<ScanActionInfo, kNumOneClickKinds>;

struct PrinterPref {
    FourCharCode signature;                 // 'S800'
    std::uint8_t inUse;                     // 1 once filled completely
    Str255 printerName;
    Str255 modelName;
    Str255 dbFileName;
    std::uint8_t _pad773[3];
    ScanPref scanPref[kNumScanSources];     // 'MSIT' blocks; enable 0 means absent
    Str255 dsName;                          // data-source name: the SANE device name
    PushScanPref pushScanPref;
    std::uint8_t _unused470360[32];
    std::uint8_t _unused470392;             // 0 in stored records
    Str255 macAddress;                      // twelve hexadecimal digits; empty for a local printer
    std::uint8_t _pad470649[7];
    ScanActionInfo oneClickPref[kNumOneClickKinds];   // 'OSIT' records by OneClickKind
    ObjectSlot launchAppURL;                // the application the one-click jobs open (QUrl)
    std::uint8_t _unused594528[2048];
    std::int16_t curRegion;                 // region code of the simple OCR
    std::uint8_t isCombine;                 // combine the OCR output
    std::uint8_t curItem;                   // high-speed transfer on
    std::uint8_t _pad596580[4];
    std::int64_t numItems;                  // high-speed choices the model offers
    std::uint8_t _unused596592[4];
    std::int32_t linkButtonCopy;
    std::int32_t linkButtonMail;
    std::int32_t linkButtonPhoto;
    std::int32_t linkButtonPdf;
    std::uint8_t _pad596612[4];
};

static_assert(sizeof(PrinterPref) == 596616);
static_assert(std::is_trivially_copyable_v<PrinterPref>);
static_assert(offsetof(PrinterPref, signature) == 0);
static_assert(offsetof(PrinterPref, inUse) == 4);
static_assert(offsetof(PrinterPref, printerName) == 5);
static_assert(offsetof(PrinterPref, modelName) == 261);
static_assert(offsetof(PrinterPref, dbFileName) == 517);
static_assert(offsetof(PrinterPref, scanPref) == 776);
static_assert(offsetof(PrinterPref, dsName) == 12744);
static_assert(offsetof(PrinterPref, pushScanPref) == 13000);
static_assert(offsetof(PrinterPref, _unused470360) == 470360);
static_assert(offsetof(PrinterPref, _unused470392) == 470392);
static_assert(offsetof(PrinterPref, macAddress) == 470393);
static_assert(offsetof(PrinterPref, oneClickPref) == 470656);
static_assert(offsetof(PrinterPref, launchAppURL) == 594520);
static_assert(offsetof(PrinterPref, _unused594528) == 594528);
static_assert(offsetof(PrinterPref, curRegion) == 596576);
static_assert(offsetof(PrinterPref, isCombine) == 596578);
static_assert(offsetof(PrinterPref, curItem) == 596579);
static_assert(offsetof(PrinterPref, numItems) == 596584);
static_assert(offsetof(PrinterPref, linkButtonCopy) == 596596);
static_assert(offsetof(PrinterPref, linkButtonMail) == 596600);
static_assert(offsetof(PrinterPref, linkButtonPhoto) == 596604);
static_assert(offsetof(PrinterPref, linkButtonPdf) == 596608);
