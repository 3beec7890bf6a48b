/*
 * Turns scan sizes and resolutions into titles, maps region codes to list indexes and back, and
 * decides which size and resolution pairs can be chosen. Fixed tables and the arguments drive the
 * rules; the titles also depend on the localized texts, and the region mapping on the system's
 * region. Three limits work together in the selection rules: photo sheets stay below 300 dpi, a
 * table restricts sizes from 600 dpi, and a scan line may not exceed a fixed pixel count.
 */
#include "mfpUtilRules.h"

#include "LocalizedString.h"
#include "RegionCode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::int32_t kMaxLinePixels = 4096;

const char* scanSizeTitleKey(std::int32_t sizeCode)
{
    static constexpr std::array<const char*, 24> kKeys{"IDS_READ1_MSG_26", "IDS_READ1_MSG_25", "IDS_READ1_MSG_9",
        "IDS_READ1_MSG_10", "IDS_READ1_MSG_11", "IDS_READ1_MSG_14", "IDS_READ1_MSG_15", "IDS_READ1_MSG_12",
        "IDS_READ1_MSG_13", "IDS_READ1_MSG_16", "IDS_READ1_MSG_17", "IDS_READ1_MSG_18", "IDS_READ1_MSG_19",
        "IDS_READ1_MSG_20", "IDS_READ1_MSG_21", "IDS_READ1_MSG_22", "IDS_READ1_MSG_23", nullptr, nullptr,
        "IDS_READ1_MSG_24", "IDS_READ1_MSG_272", "IDS_READ1_MSG_271", "IDS_READ1_MSG_274", "IDS_READ1_MSG_273"};
    // The null entries are codes 17 and 18; they and codes outside the table lead to a null title.
    return sizeCode >= 0 && sizeCode < std::int32_t(kKeys.size()) ? kKeys[std::size_t(sizeCode)] : nullptr;
}

// Sizes 0-19 at 600 dpi and more.
bool allowedAt600(std::int32_t sizeCode)
{
    static constexpr std::array<bool, 20> kAllowed{false, false, true, true, true, true, false, true, true, false,
        true, false, false, false, true, true, false, true, true, false};
    // Codes outside the table are allowed, so the photo sheets 20 to 23 pass here and need their
    // own check in the callers.
    return sizeCode < 0 || sizeCode >= 20 || kAllowed[std::size_t(sizeCode)];
}

// The inches of the side scanned as one line with feeder direction 1.
std::optional<double> lineInches(std::int32_t sizeCode)
{
    // Sizes not listed have no line length, which the callers take as "no line limit".
    switch (sizeCode) {
    case 9:
        return 11.65;
    case 10:
        return 8.26;
    case 12:
        return 10.12;
    case 13:
        return 11.0;
    case 16:
        return 14.0;
    default:
        return std::nullopt;
    }
}

bool isPhotoSheet(std::int32_t sizeCode)
{
    return sizeCode >= 20 && sizeCode <= 23;
}

} // namespace

std::int32_t mFToI(double value)
{
    // lround rounds halves away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives
    // -3.
    return std::int32_t(std::lround(value));
}

QString mfp_Util_FloatValue2StringForScanSize(std::int32_t kind, double value)
{
    const auto whole = std::int64_t(std::trunc(value));
    const double fraction = value - double(whole);
    if (kind == 1) {
        // Cuts off instead of rounding, and pads to two digits so that 8.051 gives "8.05" and not
        // "8.5".
        const auto hundredths = std::int64_t(std::trunc(fraction * 100));
        return QStringLiteral("%1.%2").arg(whole).arg(hundredths, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1.%2").arg(whole).arg(std::int64_t(std::trunc(fraction * 10)));
}

QString mfp_Util_MakeCustomScanSizeTitle(const Rect& custom, bool inches)
{
    // The small addend keeps truncation from losing the last decimal.
    const auto side = [inches](std::int16_t tenths) {
        // Inches are rounded to hundredths first: 2100 tenths of a millimetre give 826.77, then
        // 827, then 8.271, shown as "8.27". In millimetres the same side is 210.01, shown as
        // "210.0".
        return inches ? mFToI(tenths / 2.54) / 100.0 + 0.001 : tenths / 10.0 + 0.01;
    };
    const std::int32_t kind = inches ? 1 : 0;
    const QString unit = LocalizedString(QLatin1String(inches ? "IDS_SIZE1_MSG_6" : "IDS_SIZE1_MSG_5"));
    return LocalizedString(QStringLiteral("IDS_READ1_MSG_27"))
        + LocalizedString(QStringLiteral("IDS_READ1_MSG_44"))
              .arg(mfp_Util_FloatValue2StringForScanSize(kind, side(custom.right)),
                  mfp_Util_FloatValue2StringForScanSize(kind, side(custom.bottom)), unit);
}

QString mfp_Util_MakeScanSizeTitle(std::int32_t sizeCode, const Rect& custom, bool inches)
{
    if (sizeCode == kCustomScanSize)
        return mfp_Util_MakeCustomScanSizeTitle(custom, inches);
    const char* key = scanSizeTitleKey(sizeCode);
    return key ? LocalizedString(QLatin1String(key)) : QString();
}

QString mfp_Util_MakeResolutionTitle(std::int32_t resolution)
{
    return LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(resolution);
}

std::int32_t mfp_Util_GetRegCodeIndexFromRegionCode(std::int32_t region)
{
    // Other systems use the ten-entry list below, where region 14 has no entry of its own and
    // falls to index 0.
    if (RegionCode::current() == 14)
        return region == 14 ? 0 : 1;
    switch (region) {
    case 1:
    case 11:
    case 18:
    case 91:
    case 98:
        return 1;
    case 4:
        return 2;
    case 3:
    case 19:
        return 3;
    case 8:
    case 73:
    case 86:
        return 4;
    case 10:
    case 71:
        return 5;
    case 5:
    case 26:
        return 6;
    case 88:
        return 7;
    case 49:
        return 8;
    case 52:
        return 9;
    default:
        return 0;
    }
}

std::int32_t mfp_Util_GetRegionCodeFromRegCodeIndex(std::int32_t index)
{
    if (RegionCode::current() == 14)
        return index == 0 ? 14 : 0;
    // Holds one region per index, so the way back is not exact: region 91 maps to index 1, which
    // returns region 1. An index outside the list gives 0.
    static constexpr std::array<std::int32_t, 10> kRegions{0, 1, 4, 3, 8, 10, 5, 88, 49, 52};
    return index >= 0 && index < std::int32_t(kRegions.size()) ? kRegions[std::size_t(index)] : 0;
}

bool mfp_Util_IsContainsItemInBuffer(std::int32_t value, const std::int32_t* buffer, std::int32_t count)
{
    // A null buffer, or a count of zero or less, contains nothing.
    if (!buffer)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (buffer[i] == value)
            return true;
    }
    return false;
}

bool mfp_Util_AvailableToSelectPictWithScan(std::int32_t sizeCode, std::int32_t resolution)
{
    if (isPhotoSheet(sizeCode) && resolution >= 300)
        return false;
    return resolution < 600 || allowedAt600(sizeCode);
}

bool mfp_Util_AvailableToSelectPictWithSize(std::int32_t sizeCode, std::int32_t resolution, std::int32_t feederDirection)
{
    if (isPhotoSheet(sizeCode) && resolution >= 300)
        return false;
    // Here the line length decides and the 600 dpi table is not used. Size 9 is 11.65 inches,
    // which makes 3495 pixels at 300 dpi and fits, but 4660 at 400 dpi, over the 4096 limit.
    if (feederDirection == 1) {
        const auto inches = lineInches(sizeCode);
        return !inches || resolution * *inches <= kMaxLinePixels;
    }
    return resolution < 600 || allowedAt600(sizeCode);
}

bool mfp_Util_AvailableToSelectPictWithFeederAndDetect(std::int32_t sizeCode, std::int32_t resolution,
    std::int32_t feederDirection, std::uint8_t detectOption)
{
    if (mfp_Util_AvailableToSelectPictWithSize(sizeCode, resolution, feederDirection))
        return true;
    // The first call does not say why it refused, so the two limits that detection cannot lift are
    // tested again. What remains is the line limit: size 10 at 600 dpi needs 4956 pixels and is
    // allowed only with detection on.
    if (isPhotoSheet(sizeCode) && resolution >= 300)
        return false;
    if (resolution >= 600 && !allowedAt600(sizeCode))
        return false;
    // Direction detection lifts the line limit.
    return (detectOption & 0x3) == 1;
}

bool mfp_Util_AvailableToSelectPictWithCustomSize(Rect custom, std::int32_t resolution, std::int32_t feederDirection)
{
    // The feeder direction decides which side of the sheet lies along the scan line: the height
    // with direction 1, otherwise the width.
    const std::int32_t line = feederDirection == 1 ? custom.bottom : custom.right;
    // Whole inches rounded up, in integers: 2540 tenths are exactly 10.
    const std::int32_t inches = (std::max(line, 0) + 253) / 254;
    // 2540 tenths are 10 inches, or 4000 pixels at 400 dpi, which fits; 2541 round up to 11 inches
    // and 4400 pixels, which does not. The 64-bit product cannot overflow.
    return std::int64_t(resolution) * inches <= kMaxLinePixels;
}
