#pragma once

// Values that cross the scanner-control interface: the scan callback and its
// event codes, the scan source, the per-page document record and the option
// bytes of the scan settings. Plain data, no library types.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The callback a scan reports through: page index (from 0 within one scan),
// event (ScanCallbackEvent), a parameter that depends on the event, and the
// context given to Scan (always null in this application). Called on the main
// thread only; only the document panels read the result.
using ScanCallbackProc = int (*)(int pageIndex, int event, void* param, void* context);

// Second argument of the callback.
enum ScanCallbackEvent : int {
    kScanEventPageWritten = 3,   // param: const QUrl* of a complete, closed page file
    kScanEventFinished = 4,
    kScanEventCancelled = 5,
    kScanEventError = 6,         // param: const int* detail (4, 7, 8, 16, 17, or a write's status), or null
    kScanEventNoPaper = 7,       // always followed by kScanEventFinished
};

// An event that ends a scan: finished, cancelled, failed or out of paper.
constexpr bool isScanEndEvent(int event)
{
    return event == kScanEventFinished || event == kScanEventCancelled || event == kScanEventError
        || event == kScanEventNoPaper;
}

// Error details of kScanEventError.
enum ScanErrorDetail : int {
    kScanDetailPageLimit = 4,    // the scan reached its page limit; treat as finished
    kScanDetailCoverOpen = 7,
    kScanDetailHighSpeed = 8,
    kScanDetailJammed = 16,
    kScanDetailDevice = 17,
};

// A page that could not be written ends the scan with kScanEventError and the
// write's status code as its detail (always below -1): -34 for a full disk,
// shown by the file-error alert, never as a scanner fault.
constexpr bool isScanWriteStatus(int detail)
{
    return detail < -1;
}

// The scan source: the index of a ScanPref in the per-printer record and the
// argument of SetScanType.
enum class ScanType : std::int32_t {
    Platen = 0,
    Feeder = 1,
    Film = 2,
    Auto = 3,
};

// What the framework fills for the page just delivered (valid during event 3).
struct TSR_DOCUMENT_INFO {
    std::int32_t SourceType = 0;
    std::int32_t CustomRendered = 0;
    std::int32_t FaceDetectedCount = 0;
};
static_assert(sizeof(TSR_DOCUMENT_INFO) == 12);
static_assert(offsetof(TSR_DOCUMENT_INFO, SourceType) == 0);
static_assert(offsetof(TSR_DOCUMENT_INFO, CustomRendered) == 4);
static_assert(offsetof(TSR_DOCUMENT_INFO, FaceDetectedCount) == 8);
static_assert(std::is_trivially_copyable_v<TSR_DOCUMENT_INFO>);

// Option bytes of the scan settings (descreening, sharpening, text direction,
// skew, show-through, gutter shadow, colour correction): bit 0 is the user's
// choice, bit 1 is set while the current type, size, speed mode or model
// forces the option off, bit 2 marks an option the model does not offer.
// The option is in effect only when the two low bits read exactly 1.
inline constexpr std::uint8_t kOptionChoiceBit = 0x01;
inline constexpr std::uint8_t kOptionForcedOffBit = 0x02;
inline constexpr std::uint8_t kOptionNotOfferedBit = 0x04;
inline constexpr std::uint8_t kOptionByteMask = 0x07;

constexpr bool isOptionOn(std::uint8_t value)
{
    return (value & (kOptionChoiceBit | kOptionForcedOffBit)) == kOptionChoiceBit;
}

// A check box writes its state into bit 0 and keeps the other bits.
constexpr std::uint8_t optionWithChoice(std::uint8_t value, bool chosen)
{
    return static_cast<std::uint8_t>((value & ~kOptionChoiceBit) | (chosen ? kOptionChoiceBit : 0));
}

constexpr std::uint8_t optionForcedOff(std::uint8_t value, bool forced)
{
    return static_cast<std::uint8_t>((value & ~kOptionForcedOffBit) | (forced ? kOptionForcedOffBit : 0));
}

constexpr bool isOptionNotOffered(std::uint8_t value)
{
    return (value & kOptionNotOfferedBit) != 0;
}
