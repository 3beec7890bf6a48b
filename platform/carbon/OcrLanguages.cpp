/*
 * Maps region codes to recogniser languages through constant tables, and tells whether a
 * language's data file is on disk. rowForRegion does the lookup and languageForRegion adds a
 * default for codes it does not find; the resulting name suits both debianPackage and isInstalled.
 * Nothing is modified, so no order of calls is needed.
 */
#include "OcrLanguages.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Rows stand in pop-up order, not code order. English must stay first: languageForRegion falls
// back to row 0 and kOwnRegionList copies it.
const OcrLanguages::Row kLongList[] = {
    {0, "IDS_PDF1_MSG_5", "eng", {}},
    {1, "IDS_PDF1_MSG_6", "fra", {11, 18, 91, 98}},
    {4, "IDS_PDF1_MSG_7", "ita", {}},
    {3, "IDS_PDF1_MSG_8", "deu", {19}},
    {8, "IDS_PDF1_MSG_9", "spa", {73, 86}},
    {10, "IDS_PDF1_MSG_10", "por", {71}},
    {5, "IDS_PDF1_MSG_11", "nld", {26}},
    {88, "IDS_PDF1_MSG_110", "kor", {}},
    {49, "IDS_PDF1_MSG_111", "rus", {}},
    {52, "IDS_READ1_MSG_400", "chi_sim", {}},
};

const OcrLanguages::Row kOwnRegionList[] = {
    {OcrLanguages::kOwnListRegion, "IDS_PDF1_MSG_4", "jpn", {}},
    kLongList[0],
};

bool matches(const OcrLanguages::Row& row, std::int64_t regionCode)
{
    return row.regionCode == regionCode
        || std::find(row.alsoSelectedBy.begin(), row.alsoSelectedBy.end(), regionCode) != row.alsoSelectedBy.end();
}

} // namespace

namespace OcrLanguages {

std::span<const Row> longList()
{
    return kLongList;
}

std::span<const Row> ownRegionList()
{
    return kOwnRegionList;
}

const Row* rowForRegion(std::int64_t regionCode)
{
    // No row of the long list carries this code, so the loop below would miss it.
    if (regionCode == kOwnListRegion)
        return &kOwnRegionList[0];
    for (const Row& row : kLongList) {
        // Code 91, for example, is found among the alternatives of the second row and gives "fra".
        if (matches(row, regionCode))
            return &row;
    }
    return nullptr;
}

QString languageForRegion(std::int64_t regionCode)
{
    const Row* row = rowForRegion(regionCode);
    return QString::fromLatin1(row ? row->tesseractLanguage : kLongList[0].tesseractLanguage);
}

QString debianPackage(const QString& language)
{
    // Debian names the packages after the data files, with "_" as "-" and in
    // lower case (chi_sim -> tesseract-ocr-chi-sim).
    return QStringLiteral("tesseract-ocr-") + QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

QString dataDirectory()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    return prefix.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : prefix;
}

bool isInstalled(const QString& language)
{
    return QFileInfo(dataDirectory() + QLatin1Char('/') + language + QStringLiteral(".traineddata")).isFile();
}

} // namespace OcrLanguages
