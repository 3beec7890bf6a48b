/*
 * Works out, on plain records and lists, which image options a scan may use and which items the
 * size and resolution pop-ups hold. The checks also write: checkDetailParams passes each option to
 * checkDetailOption, which asks isDetailOptionForbidden, rewrites the option's byte in the block
 * and returns what its box should show. Their order matters, because sharpening and show-through
 * prevention read the colour-correction byte that an earlier step has settled. The item builders
 * leave the record alone and return positions within the filtered list.
 */
#include "ScanSettingsRules.h"

#include "PlatenryTypes.h"

namespace {

// Sheet types whose automatic colour correction already sharpens and lifts
// the background, so sharpening and show-through prevention give way to it.
bool correctionTakesOver(std::int64_t sheetType)
{
    return sheetType == 0 || sheetType == 2 || sheetType == 4 || sheetType == 6 || sheetType == 7;
}

bool isMergeSize(std::int64_t size)
{
    return size >= 20 && size <= 23;
}

std::int64_t countOf(DetailOption which, const ScanTypeInfo& block)
{
    switch (which) {
    case DetailOption::ColorCorrect:
        return block.numAutoColorCorrect;
    case DetailOption::Moire:
        return block.numMoires;
    case DetailOption::Sharpness:
        return block.numSharpness;
    case DetailOption::Prevent:
        return block.numPrevents;
    case DetailOption::Shadow:
        return block.numShadows;
    case DetailOption::Tilt:
        return block.numTiltCorrections;
    case DetailOption::Direction:
        return block.numDirectionDetections;
    }
    // A value outside the enum counts as -1, which isDetailOptionForbidden treats like an option
    // without a choice.
    return -1;
}

} // namespace

// The reference points into the block, so a write through it changes the record itself.
std::uint8_t& detailByte(ScanTypeInfo& block, DetailOption which)
{
    switch (which) {
    case DetailOption::ColorCorrect:
        return block.autoColorCorrect;
    case DetailOption::Moire:
        return block.moire;
    case DetailOption::Sharpness:
        return block.sharpness;
    case DetailOption::Prevent:
        return block.prevent;
    case DetailOption::Shadow:
        return block.shadow;
    case DetailOption::Tilt:
        return block.tiltCorrection;
    case DetailOption::Direction:
        return block.directionDetection;
    }
    return block.moire;
}

bool isDetailOptionForbidden(
    DetailOption which, const ScanTypeInfo& block, const DetailContext& context, const DetailOverrides& overrides)
{
    // One value or none is no choice.
    if (countOf(which, block) < 2)
        return true;
    // Only the shadow, tilt and direction cases below use this size; an override lets a size be
    // tried before the block holds it.
    const std::int64_t size = overrides.size.value_or(block.sheetSize);
    switch (which) {
    case DetailOption::ColorCorrect:
        return block.nowMerge != 0 || (context.highSpeed && !context.highSpeedExempt);
    case DetailOption::Moire:
        return false;
    case DetailOption::Sharpness:
    case DetailOption::Prevent:
        // Reads the block's byte and not an override, and wants exactly 1, so colour correction
        // has to be settled before these two are checked.
        return correctionTakesOver(context.sheetType) && block.autoColorCorrect == 1;
    case DetailOption::Shadow:
        return size == 0 || size == 1 || isMergeSize(size);
    case DetailOption::Tilt:
    case DetailOption::Direction:
        return isMergeSize(size);
    }
    return false;
}

DetailBox checkDetailOption(
    DetailOption which, ScanTypeInfo& block, const DetailContext& context, const DetailOverrides& overrides)
{
    std::uint8_t& byte = detailByte(block, which);
    if (isDetailOptionForbidden(which, block, context, overrides)) {
        byte = optionForcedOff(byte, true);
        return { false, false };
    }
    // An override decides the outcome but is stored only if its choice bit is set. Byte 0 with
    // override 1 becomes 1; byte 1 with override 0 stays 1 and the box keeps its state.
    const std::uint8_t value = overrides.of(which).value_or(byte);
    if (value & kOptionChoiceBit) {
        byte = kOptionChoiceBit;
        return { true, true };
    }
    return { true, std::nullopt };
}

std::array<DetailBox, kDetailOptions.size()> checkDetailParams(ScanTypeInfo& block, const DetailContext& context)
{
    std::array<DetailBox, kDetailOptions.size()> boxes;
    for (std::size_t i = 0; i < kDetailOptions.size(); ++i)
        boxes[i] = checkDetailOption(kDetailOptions[i], block, context);
    return boxes;
}

const char* platenSheetTypeTitleKey(std::int64_t sheetType)
{
    static constexpr const char* kKeys[] = {"IDS_READ1_MSG_5",  "IDS_READ1_MSG_3",  "IDS_READ1_MSG_6",
                                            "IDS_READ1_MSG_4",  "IDS_READ1_MSG_70", "IDS_READ1_MSG_7",
                                            "IDS_READ1_MSG_72", "IDS_READ1_MSG_74", "IDS_READ1_MSG_76"};
    return sheetType >= 0 && sheetType < std::int64_t(std::size(kKeys)) ? kKeys[sheetType] : nullptr;
}

bool isDoubleSidedFeederType(bool pushScanSetting, std::int64_t sheetType, std::uint8_t duprexAutoScanOfType7)
{
    if (!pushScanSetting)
        return sheetType == 6 || sheetType == 7 || sheetType == 8;
    return sheetType == 6 || (sheetType == 7 && duprexAutoScanOfType7 == 1);
}

// Positions count the kept items, not the list entries. With 100, 150, 200 and 300 under high
// speed the items are 150 and 300, so 150 is item 0 and 300 is item 1, while a current value of
// 200 leaves `current` at -1.
PopItems makeResolutionItems(
    std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard, bool highSpeed)
{
    PopItems items;
    for (const std::int32_t dpi : list) {
        if (highSpeed && (dpi == 100 || dpi == 200 || dpi == 400))
            continue;
        const int item = static_cast<int>(items.values.size());
        items.values.push_back(dpi);
        if (dpi == current)
            items.current = item;
        if (dpi == standard)
            items.standard = item;
        if (dpi == 150)
            items.large = item;
    }
    return items;
}

PopItems makeSizeItems(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard,
    const std::function<bool(std::int32_t)>& offered)
{
    PopItems items;
    for (const std::int32_t code : list) {
        if (!offered(code))
            continue;
        const int item = static_cast<int>(items.values.size());
        items.values.push_back(code);
        // If a code is listed twice, the later item wins, here and for the default.
        if (code == current)
            items.current = item;
        if (code == standard)
            items.standard = item;
    }
    return items;
}
