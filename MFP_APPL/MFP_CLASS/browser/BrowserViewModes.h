#pragma once

// The browser's view modes and what each one shows: the source panel, the
// media mode and scan type handed to the core, the selected-image list and
// the usage counter. A scan source the printer lacks falls back to the auto
// scan. Any thread.

#include <cstdint>
#include <optional>
#include <utility>

namespace BrowserViewModes {

enum : std::int32_t {
    kPlaten = 0,
    kFeeder = 1,
    kFilm = 2,
    kAutoScan = 3,
    kMemoryCard = 4,
    kMyBox = 5,
    kChosenFolder = 6,
    kHistory = 7,
    kSearch = 8,
};

// What a printer can scan from.
struct Sources {
    bool platen = false;
    bool feeder = false;
    bool film = false;
    std::int32_t memCards = 0;
};

struct Mode {
    bool scanSide = false;
    // The thumbnail area's type; -1 leaves it as it is (search).
    std::int32_t thumbnailType = -1;
    // The file tab (0 My Box, 1 folder, 2 history); -1 on the scan side.
    std::int32_t fileTab = -1;
    // Media mode and scan type handed to the core; -1 for unchanged.
    std::int32_t mediaMode = -1;
    std::int32_t adfMode = -1;
    // Selected-image list: 0 scanner, 1 memory card, 2 computer.
    std::int32_t imageList = -1;
    // The usage counter of a switch to the mode; nullptr for none.
    const char* usageKey = nullptr;
};

// The mode's row; nullopt outside 0-8.
std::optional<Mode> mode(std::int32_t viewMode);
// The selected-image list of a view mode; -1 outside 0-8.
std::int32_t imageListIndex(std::int32_t viewMode);
// `viewMode`, or the auto scan when its source is missing.
std::int32_t availableViewMode(std::int32_t viewMode, const Sources& sources);
// The current printer's sources, from the model description and the card
// reader count of the global record.
Sources currentSources();
// Replaces the current printer's sources (tests); nullopt goes back.
void setSourcesForTest(std::optional<Sources> sources);
// The thumbnail-area type to media mode and scan type; nullopt for none.
std::optional<std::pair<std::int32_t, std::int32_t>> mediaModeForThumbnailType(std::int32_t type);

} // namespace BrowserViewModes
