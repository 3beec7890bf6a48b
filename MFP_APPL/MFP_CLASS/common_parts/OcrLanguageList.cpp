#include "OcrLanguageList.h"

#include "mfpUtil.h"

#include "RegionCode.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace {

constexpr std::int16_t kOwnListRegion = 14;

struct LanguageRow {
    std::int16_t regionCode;        // what choosing the item stores
    const char* textKey;
    std::initializer_list<std::int16_t> alsoPreselectedBy;
};

// Position 0 is also what every code not listed preselects.
const LanguageRow kLanguages[] = {
    {0, "IDS_PDF1_MSG_5", {}},
    {1, "IDS_PDF1_MSG_6", {11, 18, 91, 98}},
    {4, "IDS_PDF1_MSG_7", {}},
    {3, "IDS_PDF1_MSG_8", {19}},
    {8, "IDS_PDF1_MSG_9", {73, 86}},
    {10, "IDS_PDF1_MSG_10", {71}},
    {5, "IDS_PDF1_MSG_11", {26}},
    {88, "IDS_PDF1_MSG_110", {}},
    {49, "IDS_PDF1_MSG_111", {}},
    {52, "IDS_READ1_MSG_400", {}},
};

// The two items of a system of region 14: its own language first.
const LanguageRow kOwnRegionLanguages[] = {
    {kOwnListRegion, "IDS_PDF1_MSG_4", {}},
    {0, "IDS_PDF1_MSG_5", {}},
};

bool ownRegion()
{
    return OcrLanguageList::systemRegionCode() == kOwnListRegion;
}

std::span<const LanguageRow> rows()
{
    return ownRegion() ? std::span<const LanguageRow>(kOwnRegionLanguages) : std::span<const LanguageRow>(kLanguages);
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
    for (const LanguageRow& row : rows())
        keys.append(QString::fromLatin1(row.textKey));
    return keys;
}

std::int32_t positionOfRegionCode(std::int64_t regionCode)
{
    if (ownRegion())
        return regionCode == kOwnListRegion ? 0 : 1;
    const std::span<const LanguageRow> list = rows();
    for (std::size_t position = 0; position < list.size(); ++position) {
        const LanguageRow& row = list[position];
        if (row.regionCode == regionCode
            || std::find(row.alsoPreselectedBy.begin(), row.alsoPreselectedBy.end(), regionCode)
                   != row.alsoPreselectedBy.end())
            return static_cast<std::int32_t>(position);
    }
    return 0;
}

std::int32_t regionCodeAtPosition(std::int32_t position, std::int32_t unchanged)
{
    const std::span<const LanguageRow> list = rows();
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
