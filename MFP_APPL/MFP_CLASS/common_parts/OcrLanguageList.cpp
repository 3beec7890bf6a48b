/*
 * Turns region codes into positions in the language list and back. Each call picks its table anew
 * from the system's region, the short list for region 14 and the long one otherwise, so a position
 * is meaningful only while that region stays the same.
 */
#include "OcrLanguageList.h"

#include "mfpUtil.h"

#include "OcrLanguages.h"
#include "RegionCode.h"

#include <span>

namespace {

bool ownRegion()
{
    return OcrLanguageList::systemRegionCode() == OcrLanguages::kOwnListRegion;
}

std::span<const OcrLanguages::Row> rows()
{
    return ownRegion() ? OcrLanguages::ownRegionList() : OcrLanguages::longList();
}

} // namespace

namespace OcrLanguageList {

std::int16_t systemRegionCode()
{
    return RegionCode::current();
}

QStringList itemKeys()
{
    QStringList keys;
    for (const OcrLanguages::Row& row : rows())
        keys.append(QString::fromLatin1(row.textKey));
    return keys;
}

std::int32_t positionOfRegionCode(std::int64_t regionCode)
{
    // Any code but the system's own, even an unknown one, takes position 1.
    if (ownRegion())
        return regionCode == OcrLanguages::kOwnListRegion ? 0 : 1;
    const std::span<const OcrLanguages::Row> list = rows();
    const OcrLanguages::Row* row = OcrLanguages::rowForRegion(regionCode);
    for (std::size_t position = 0; position < list.size(); ++position) {
        // Rows match by address; a code without a row in this list falls through to position 0.
        if (&list[position] == row)
            return static_cast<std::int32_t>(position);
    }
    return 0;
}

std::int32_t regionCodeAtPosition(std::int32_t position, std::int32_t unchanged)
{
    const std::span<const OcrLanguages::Row> list = rows();
    // With the two-item list, position 2 gives back `unchanged`; with the long list, position -1
    // gives 0.
    if (position < 0 || position >= static_cast<std::int32_t>(list.size()))
        return ownRegion() ? unchanged : 0;
    return list[static_cast<std::size_t>(position)].regionCode;
}

} // namespace OcrLanguageList

std::int32_t mfp_Util_GetRegCodeIndexFromRegionCode(std::int64_t regionCode)
{
    return OcrLanguageList::positionOfRegionCode(regionCode);
}

std::int32_t mfp_Util_GetRegionCodeFromRegCodeIndex(std::int32_t position)
{
    // The core's own mapping answers 0 where the pop-ups keep the code.
    return OcrLanguageList::regionCodeAtPosition(position, 0);
}
