#pragma once

// The rules the scan-settings dialogs apply, as plain functions over a
// record: which image options a sheet type, size, speed mode and model allow,
// which feeder types are scanned on both sides, and which items the size and
// resolution pop-ups offer. The dialogs call them and show the result.

#include "ScanTypeInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The image options, in the order the dialogs check them.
enum class DetailOption { ColorCorrect, Moire, Sharpness, Prevent, Shadow, Tilt, Direction };
inline constexpr std::array<DetailOption, 7> kDetailOptions = {
    DetailOption::ColorCorrect,
    DetailOption::Moire,
    DetailOption::Sharpness,
    DetailOption::Prevent,
    DetailOption::Shadow,
    DetailOption::Tilt,
    DetailOption::Direction,
};

// Values a check takes instead of the record's: an option's byte, and the
// size code the gutter-shadow, skew and text-direction checks read.
struct DetailOverrides {
    std::array<std::optional<std::uint8_t>, kDetailOptions.size()> option;
    std::optional<std::int64_t> size;

    std::optional<std::uint8_t> of(DetailOption which) const { return option[static_cast<std::size_t>(which)]; }
};

struct DetailContext {
    std::int64_t sheetType = 0;
    bool highSpeed = false; // high-speed transfer is on
    bool highSpeedExempt = false; // this type keeps colour correction under high-speed transfer
};

// What a check decided for its check box.
struct DetailBox {
    bool enabled = false;
    std::optional<bool> checked; // nullopt: the box keeps its state
};

std::uint8_t& detailByte(ScanTypeInfo& block, DetailOption which);

// True when the option is forced off for the block.
bool isDetailOptionForbidden(
    DetailOption which, const ScanTypeInfo& block, const DetailContext& context, const DetailOverrides& overrides = {});

// Applies one check to the block: a forbidden option gets bit 1 (its box is
// cleared and disabled); an allowed one whose value has bit 0 becomes exactly
// 1 (its box is checked); an allowed one without bit 0 keeps its byte.
DetailBox checkDetailOption(
    DetailOption which, ScanTypeInfo& block, const DetailContext& context, const DetailOverrides& overrides = {});

// Every check in order, on the record alone; the boxes in kDetailOptions order.
std::array<DetailBox, kDetailOptions.size()> checkDetailParams(ScanTypeInfo& block, const DetailContext& context);

// Whether a feeder sheet type is scanned on both sides: types 6, 7 and 8
// for the panel's settings; for a push-scan setting type 6, and type 7 while
// its duplex-when-detected choice is on.
bool isDoubleSidedFeederType(bool pushScanSetting, std::int64_t sheetType, std::uint8_t duprexAutoScanOfType7);

// The message key that names a sheet type wherever the types of a scan from
// the platen are offered: the platen dialog, the one-click window and the
// feeder dialog opened from it. Types 6 to 8 are the both-sides types; other
// codes have none (nullptr).
const char* platenSheetTypeTitleKey(std::int64_t sheetType);

// The items of a pop-up and the item of the current, the default and (for
// resolutions) the 150-dpi value; -1 where there is none.
struct PopItems {
    std::vector<std::int32_t> values;
    int current = -1;
    int standard = -1;
    int large = -1;
};

// One item per listed resolution, leaving out 100, 200 and 400 dpi under
// high-speed transfer.
PopItems makeResolutionItems(
    std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard, bool highSpeed);
// One item per listed size code that `offered` accepts, in list order.
PopItems makeSizeItems(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard,
    const std::function<bool(std::int32_t)>& offered);
