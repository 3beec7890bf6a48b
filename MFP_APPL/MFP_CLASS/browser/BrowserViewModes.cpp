/*
 * Answers what each view mode stands for from one constant table indexed by the mode number.
 * Lookups by mode go through the range-checked mode(), while the lookup by thumbnail type scans
 * the rows. The only state that can change is an optional set of sources which, once set,
 * currentSources() returns in place of the printer's own.
 */
#include "BrowserViewModes.h"

#include "MFPGlobalRecord.h"
#include "MFPPCInfoNames.h"
#include "ModelDescription.h"

#include <array>

namespace BrowserViewModes {

namespace {

// Row order must follow the enum, since the mode number is the index. Thumbnail type is a
// different numbering: row 4 has type 5, and rows 5 to 7 share type 4.
constexpr std::array<Mode, 9> kModes{{
    {true, 0, -1, 1, 0, 0, nullptr},
    {true, 1, -1, 1, 1, 0, nullptr},
    {true, 2, -1, 2, 2, 0, nullptr},
    {true, 3, -1, 1, 3, 0, nullptr},
    {true, 5, -1, 3, 0, 1, nullptr},
    {false, 4, 0, 4, 0, 2, PCInfo::kViewUse_Mybox},
    {false, 4, 1, 4, 0, 2, PCInfo::kViewUse_SpecifyFolder},
    {false, 4, 2, 4, 0, 2, PCInfo::kViewUse_SavedImage},
    {false, -1, -1, -1, -1, 2, PCInfo::kViewUse_Search},
}};

std::optional<Sources>& sourcesForTest()
{
    static std::optional<Sources> sources;
    return sources;
}

} // namespace

std::optional<Mode> mode(std::int32_t viewMode)
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (viewMode < 0 || viewMode >= std::int32_t(kModes.size()))
        return std::nullopt;
    return kModes[std::size_t(viewMode)];
}

std::int32_t imageListIndex(std::int32_t viewMode)
{
    const auto row = mode(viewMode);
    return row ? row->imageList : -1;
}

std::int32_t availableViewMode(std::int32_t viewMode, const Sources& sources)
{
    switch (viewMode) {
    case kPlaten:
        return sources.platen ? viewMode : kAutoScan;
    case kFeeder:
        return sources.feeder ? viewMode : kAutoScan;
    case kFilm:
        return sources.film ? viewMode : kAutoScan;
    case kMemoryCard:
        return sources.memCards > 0 ? viewMode : kAutoScan;
    default:
        // Auto scan, the file-side modes and unknown numbers come back unchanged.
        return viewMode;
    }
}

Sources currentSources()
{
    if (sourcesForTest())
        return *sourcesForTest();
    Sources sources;
    if (const ModelDescription* model = gMFPGlobal.modelDescription) {
        sources.platen = model->queryAvaliableForScan(0);
        sources.feeder = model->queryAvaliableForScan(1);
        sources.film = model->queryAvaliableForScan(2);
    }
    sources.memCards = gMFPGlobal.numMemCards;
    return sources;
}

void setSourcesForTest(std::optional<Sources> sources)
{
    sourcesForTest() = sources;
}

std::optional<std::pair<std::int32_t, std::int32_t>> mediaModeForThumbnailType(std::int32_t type)
{
    // The first match wins. Type 4 stands in three rows, all giving {4, 0}; type -1 matches the
    // search row and gives {-1, -1}, not nullopt.
    for (const Mode& row : kModes) {
        if (row.thumbnailType == type)
            return std::pair{row.mediaMode, row.adfMode};
    }
    return std::nullopt;
}

} // namespace BrowserViewModes
