/*
 * Turns scan settings into display text and decides which size and resolution pairs fit the line
 * limit. Titles come from a table lookup, except that a custom area is converted to inches or
 * millimetres and formatted digit by digit. The language functions map regions to list positions
 * and back, and both depend on the current system region, so a position is only meaningful under
 * the region it was made for. The size checks build on each other: the detection check first asks
 * the feeder check and only reconsiders what that one refused.
 */
#include "mfpScanUtil.h"

#include "LocalizedString.h"
#include "RegionCode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct SizeTitle {
    std::int64_t code;
    const char* key;
};

// Codes 17 and 18 have no row, so their title is a null string although the 600 dpi list accepts
// them.
constexpr SizeTitle kSizeTitles[] = {
    { 0, "IDS_READ1_MSG_26" },
    { 1, "IDS_READ1_MSG_25" },
    { 2, "IDS_READ1_MSG_9" },
    { 3, "IDS_READ1_MSG_10" },
    { 4, "IDS_READ1_MSG_11" },
    { 5, "IDS_READ1_MSG_14" },
    { 6, "IDS_READ1_MSG_15" },
    { 7, "IDS_READ1_MSG_12" },
    { 8, "IDS_READ1_MSG_13" },
    { 9, "IDS_READ1_MSG_16" },
    { 10, "IDS_READ1_MSG_17" },
    { 11, "IDS_READ1_MSG_18" },
    { 12, "IDS_READ1_MSG_19" },
    { 13, "IDS_READ1_MSG_20" },
    { 14, "IDS_READ1_MSG_21" },
    { 15, "IDS_READ1_MSG_22" },
    { 16, "IDS_READ1_MSG_23" },
    { 19, "IDS_READ1_MSG_24" },
    { 20, "IDS_READ1_MSG_272" },
    { 21, "IDS_READ1_MSG_271" },
    { 22, "IDS_READ1_MSG_274" },
    { 23, "IDS_READ1_MSG_273" },
};

constexpr std::int64_t kCustomSize = 24;
constexpr std::int32_t kInches = 1;

// Region of each language position, and the regions that share a position.
constexpr std::array<std::int16_t, 10> kRegionOfIndex = { 0, 1, 4, 3, 8, 10, 5, 88, 49, 52 };

struct RegionIndex {
    std::int64_t region;
    std::int32_t index;
};

// The first row of each position holds the region that kRegionOfIndex gives back, so the two
// tables must change together. A related region does not survive the round trip: 73 gives position
// 4, which gives 8.
constexpr RegionIndex kIndexOfRegion[] = {
    { 1, 1 },
    { 11, 1 },
    { 18, 1 },
    { 91, 1 },
    { 98, 1 },
    { 4, 2 },
    { 3, 3 },
    { 19, 3 },
    { 8, 4 },
    { 73, 4 },
    { 86, 4 },
    { 10, 5 },
    { 71, 5 },
    { 5, 6 },
    { 26, 6 },
    { 88, 7 },
    { 49, 8 },
    { 52, 9 },
};

// The region whose language list has only two entries.
constexpr std::int16_t kTwoLanguageRegion = 14;

constexpr int kMaxLinePixels = 4096;

// The sizes a PICT line holds at 600 dpi and more: at most 173 mm wide.
constexpr std::int64_t kAllowedFrom600[] = { 2, 3, 4, 5, 7, 8, 10, 14, 15, 17, 18 };

// Length in inches of the side scanned as the line with feeder direction 1.
struct LineLength {
    std::int64_t code;
    double inches;
};

// The length times the resolution is the line in pixels: at 300 dpi size 13 needs 3300 and passes,
// while size 16 needs 4200 and is refused.
constexpr LineLength kFeederLineLengths[] = { { 9, 11.65 }, { 10, 8.26 }, { 12, 10.12 }, { 13, 11.0 }, { 16, 14.0 } };

// The sizes the 600-dpi table refuses; text-direction detection cannot save them.
constexpr std::int64_t kRefusedFrom600[] = { 0, 1, 6, 9, 11, 12, 13, 16, 19 };

// These bounds match the last four rows of kSizeTitles.
bool isMerge(std::int64_t code)
{
    return code >= 20 && code <= 23;
}

bool allowedAt600(std::int64_t code)
{
    return std::find(std::begin(kAllowedFrom600), std::end(kAllowedFrom600), code) != std::end(kAllowedFrom600);
}

} // namespace

std::int32_t mFToI(double value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

QString mfp_Util_FloatValue2StringForScanSize(std::int32_t kind, double value)
{
    // The cast cuts towards zero: 8.051 splits into 8 and 0.051, which for inches gives 5
    // hundredths, padded to "8.05".
    const auto whole = static_cast<std::int64_t>(value);
    const double fraction = value - static_cast<double>(whole);
    const QString integerPart = QString::number(whole) + QLatin1Char('.');
    if (kind == kInches)
        return integerPart
            + QStringLiteral("%1").arg(static_cast<std::int64_t>(fraction * 100), 2, 10, QLatin1Char('0'));
    return integerPart + QString::number(static_cast<std::int64_t>(fraction * 10));
}

QString mfp_Util_MakeScanSizeTitle(std::int64_t sizeCode, const Rect& customRect, std::int32_t unit)
{
    // The custom code has no table row; customRect and unit matter only here.
    if (sizeCode == kCustomSize)
        return mfp_Util_MakeCustomScanSizeTitle(customRect, unit);
    for (const SizeTitle& row : kSizeTitles) {
        if (row.code == sizeCode)
            return LocalizedString(QLatin1String(row.key));
    }
    return {};
}

QString mfp_Util_MakeCustomScanSizeTitle(const Rect& customRect, std::int32_t unit)
{
    const bool inches = unit == kInches;
    // Inches keep two decimals, millimetres one; the addend keeps the cut digits.
    const auto text = [inches](std::int16_t tenths) {
        // Tenths of a millimetre divided by 2.54 are hundredths of an inch: 2100 gives 826.77,
        // rounded to 827, then 8.271 and the text "8.27". Without the addend, the binary fraction
        // of 8.27 falls just short and would be cut to "8.26". In millimetres, 2100 gives 210.01
        // and "210.0".
        const double value = inches ? mFToI(tenths / 2.54) / 100.0 + 0.001 : tenths / 10.0 + 0.01;
        return mfp_Util_FloatValue2StringForScanSize(inches ? kInches : 0, value);
    };
    const QString unitText
        = LocalizedString(inches ? QStringLiteral("IDS_SIZE1_MSG_6") : QStringLiteral("IDS_SIZE1_MSG_5"));
    return LocalizedString(QStringLiteral("IDS_READ1_MSG_27"))
        + LocalizedString(QStringLiteral("IDS_READ1_MSG_44"))
              .arg(text(customRect.right), text(customRect.bottom), unitText);
}

QString mfp_Util_MakeResolutionTitle(std::int64_t dpi)
{
    return LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(dpi);
}

std::int32_t mfp_Util_GetRegCodeIndexFromRegionCode(std::int64_t regionCode)
{
    if (RegionCode::current() == kTwoLanguageRegion)
        return regionCode == kTwoLanguageRegion ? 0 : 1;
    for (const RegionIndex& row : kIndexOfRegion) {
        if (row.region == regionCode)
            return row.index;
    }
    // Region 0 and regions without a row share the first position.
    return 0;
}

std::int32_t mfp_Util_GetRegionCodeFromRegCodeIndex(std::int32_t index)
{
    if (RegionCode::current() == kTwoLanguageRegion)
        return index == 0 ? kTwoLanguageRegion : 0;
    // The array's operator[] does not check its index, so positions outside the list are answered
    // here.
    if (index < 0 || index >= static_cast<std::int32_t>(kRegionOfIndex.size()))
        return 0;
    return kRegionOfIndex[index];
}

bool mfp_Util_IsContainsItemInBuffer(std::int64_t value, const std::int32_t* buffer, std::int64_t count)
{
    if (!buffer)
        return false;
    // The caller vouches for count readable entries; a count of zero or less finds nothing.
    for (std::int64_t i = 0; i < count; ++i) {
        if (buffer[i] == value)
            return true;
    }
    return false;
}

bool mfp_Util_AvailableToSelectPictWithScan(std::int64_t sizeCode, std::int64_t dpi)
{
    // Must come before the next test, which lets codes above 19 through.
    if (dpi >= 300 && isMerge(sizeCode))
        return false;
    if (dpi < 600 || sizeCode > 19)
        return true;
    return allowedAt600(sizeCode);
}

bool mfp_Util_AvailableToSelectPictWithSize(std::int64_t sizeCode, std::int64_t dpi, std::int64_t feederDirection)
{
    if (dpi >= 300 && isMerge(sizeCode))
        return false;
    // The measured length replaces the 600 dpi table here; a size without a row passes at this
    // point.
    if (feederDirection == 1) {
        for (const LineLength& row : kFeederLineLengths) {
            if (row.code == sizeCode)
                return static_cast<double>(dpi) * row.inches <= kMaxLinePixels;
        }
        return true;
    }
    if (dpi < 600 || sizeCode > 19)
        return true;
    return allowedAt600(sizeCode);
}

bool mfp_Util_AvailableToSelectPictWithFeederAndDetect(
    std::int64_t sizeCode, std::int64_t dpi, std::int64_t feederDirection, std::uint8_t directionDetection)
{
    if (mfp_Util_AvailableToSelectPictWithSize(sizeCode, dpi, feederDirection))
        return true;
    // The line limit refused the size; a merge size was refused by its resolution.
    if (isMerge(sizeCode))
        return false;
    // Size 10 is the one feeder-length size that is not refused here: at 600 dpi its line of 4956
    // pixels is too long, but detection can still admit it.
    if (dpi >= 600) {
        for (const std::int64_t refused : kRefusedFrom600) {
            if (refused == sizeCode)
                return false;
        }
    }
    // Only the two low bits count and they must be exactly 1: 5 passes, 3 does not.
    return (directionDetection & 3) == 1;
}

bool mfp_Util_AvailableToSelectPictWithCustomSize(Rect customRect, std::int64_t dpi, std::int64_t feederDirection)
{
    const double tenths = feederDirection == 1 ? customRect.bottom : customRect.right;
    // A side of 2970 is 297 mm or 11.69 inches, counted as 12: 300 dpi gives 3600 pixels and
    // passes, 400 dpi gives 4800 and is refused.
    const double inches = std::ceil(tenths / 10.0 / 25.4);
    return static_cast<double>(dpi) * inches <= kMaxLinePixels;
}
