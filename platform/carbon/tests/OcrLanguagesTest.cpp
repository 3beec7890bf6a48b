#include "OcrLanguages.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every language the pop-ups offer must reach the recogniser as itself: a
// code that falls through to English would save an English text layer under
// a Korean or Russian page without a word of warning.
TEST(OcrLanguageTable, EveryOfferedLanguageReachesTheRecogniserAsItself)
{
    QSet<QString> seen;
    for (const auto list : {OcrLanguages::longList(), OcrLanguages::ownRegionList()}) {
        for (const OcrLanguages::Row& row : list) {
            const QString language = OcrLanguages::languageForRegion(row.regionCode);
            EXPECT_EQ(language, QString::fromLatin1(row.tesseractLanguage)) << row.textKey;
            for (const std::int16_t alias : row.alsoSelectedBy)
                EXPECT_EQ(OcrLanguages::languageForRegion(alias), language) << "alias " << alias;
            seen.insert(language);
        }
    }
    EXPECT_EQ(seen.size(), 11); // ten of the long list plus the own region's
}

TEST(OcrLanguageTable, DebianPackagesAreNamedAfterTheDataFiles)
{
    const struct {
        const char* language;
        const char* package;
    } rows[] = {{"eng", "tesseract-ocr-eng"}, {"deu", "tesseract-ocr-deu"}, {"chi_sim", "tesseract-ocr-chi-sim"}};
    for (const auto& row : rows)
        EXPECT_EQ(OcrLanguages::debianPackage(QString::fromLatin1(row.language)), QString::fromLatin1(row.package));
}

} // namespace
