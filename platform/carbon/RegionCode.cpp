/*
 * Turns a locale into a number by scanning a fixed table from the top. current() hands forLocale
 * the locale a test installed, or else the system's, asked for anew on each call.
 */
#include "RegionCode.h"

namespace RegionCode {

namespace {

struct Row {
    QLocale::Language language;
    QLocale::Territory territory;   // AnyTerritory matches every country
    std::int16_t code;
};

// The first row that matches wins: country rows before the language's own row.
constexpr Row kRows[] = {
    {QLocale::French, QLocale::Canada, 11},
    {QLocale::French, QLocale::Switzerland, 18},
    {QLocale::French, QLocale::Belgium, 98},
    {QLocale::French, QLocale::AnyTerritory, 1},
    {QLocale::German, QLocale::Switzerland, 19},
    {QLocale::German, QLocale::AnyTerritory, 3},
    {QLocale::Italian, QLocale::AnyTerritory, 4},
    {QLocale::Dutch, QLocale::AnyTerritory, 5},
    {QLocale::Catalan, QLocale::AnyTerritory, 73},
    {QLocale::Spanish, QLocale::Spain, 8},
    {QLocale::Spanish, QLocale::AnyTerritory, 86},
    {QLocale::Portuguese, QLocale::Brazil, 71},
    {QLocale::Portuguese, QLocale::AnyTerritory, 10},
    {QLocale::Japanese, QLocale::AnyTerritory, 14},
    {QLocale::Russian, QLocale::AnyTerritory, 49},
    {QLocale::Chinese, QLocale::AnyTerritory, 52},
};

std::optional<QLocale>& testLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}

} // namespace

std::int16_t forLocale(const QLocale& locale)
{
    // French in Canada stops at the first row with 11. French in Luxembourg passes the three
    // country rows and takes 1 from the AnyTerritory row. A language without a row, such as
    // English, falls through to 0, so an AnyTerritory row must stay below the country rows of its
    // language.
    for (const Row& row : kRows) {
        if (row.language == locale.language()
            && (row.territory == QLocale::AnyTerritory || row.territory == locale.territory()))
            return row.code;
    }
    return 0;
}

std::int16_t current()
{
    return forLocale(testLocale().value_or(QLocale::system()));
}

void setLocaleForTest(std::optional<QLocale> locale)
{
    testLocale() = std::move(locale);
}

} // namespace RegionCode
