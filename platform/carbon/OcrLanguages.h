#pragma once

// The OCR languages, carried everywhere as classic region codes. One table
// serves the language pop-ups (list position, item text), the recogniser
// (tesseract language) and the alert for a missing language pack (the
// Debian package that installs it). Any thread.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>

namespace OcrLanguages {

struct Row {
    std::int16_t regionCode;        // what choosing the item stores
    const char* textKey;            // the item's text
    const char* tesseractLanguage;  // the recogniser's data file name
    std::initializer_list<std::int16_t> alsoSelectedBy; // codes that mean the same language
};

// The list a system of any region but 14 offers, in pop-up order. Position 0
// is also what an unlisted code preselects.
std::span<const Row> longList();
// The two items of a system of region 14: its own language, then the first
// of the long list.
std::span<const Row> ownRegionList();
inline constexpr std::int16_t kOwnListRegion = 14;

// The row whose code, or one of whose alternative codes, is `regionCode`;
// nullptr for an unlisted code.
const Row* rowForRegion(std::int64_t regionCode);
// The recogniser's language for a region code; unlisted codes read as
// English, as the pop-ups preselect English for them.
QString languageForRegion(std::int64_t regionCode);
// The Debian package that installs the recogniser's data for `language`.
QString debianPackage(const QString& language);

// TESSDATA_PREFIX when set, else the Debian data folder.
QString dataDirectory();
bool isInstalled(const QString& language);

} // namespace OcrLanguages
