// The launch words and the main menu's buttons: which button or tab a start
// word names, what a button does, and which one-click job a scanner-button
// event starts.

#include "AppDelegate.h"

#include <QString>
#include <QStringList>

namespace {

struct StartWord {
    const char* word;
    std::int32_t buttonId;
};

constexpr StartWord kStartWords[] = {
    {"SubScanAuto", 16},       {"SubScanPlaten", 11},      {"SubScanADF", 15},        {"SubScanFilm", 12},
    {"SubScanMemory", 13},     {"SubViewMyBox", 21},       {"SubViewFolder", 22},     {"SubViewSaved", 23},
    {"MainOneClickAuto", 45},  {"MainOneClickSave", 31},   {"MainOneClickPDF", 32},   {"MainOneClickMail", 33},
    {"MainOneClickOCR", 35},   {"MainOneClickCustom", 36}, {"MainOneClickFilm", 34},  {"MainOneClickCopy", 41},
    {"MainOneClickPrint", 44}, {"MainOneClickScan", 42},
};

struct TabWord {
    const char* word;
    std::int32_t tab;
};

constexpr TabWord kTabWords[] = {
    {"MainScan", kScanTab},
    {"MainView", kBrowseTab},
    {"MainOneClick", kOneClickTab},
};

struct ViewModeButton {
    std::int32_t buttonId;
    std::int32_t viewMode;
};

constexpr ViewModeButton kViewModeButtons[] = {
    {11, 0}, {12, 2}, {13, 4}, {15, 1}, {16, 3}, {21, 5}, {22, 6}, {23, 7},
};

constexpr std::int32_t kDriverScanButton = 14;
constexpr std::int32_t kUserButton = 37;

// Two separate id ranges count: 31 to 36 and 41 to 45. The gap between them holds kUserButton at
// 37, which buttonAction handles apart. 43 passes too, though no row of kStartWords names it.
bool isOneClickButton(std::int32_t buttonId)
{
    return (buttonId >= 31 && buttonId <= 36) || (buttonId >= 41 && buttonId <= 45);
}

} // namespace

// Gathers a word until a blank outside quotes ends it. Quote marks only switch the quoted state
// and are dropped, so a "b c" d gives a, b c and d. A quote that is never closed keeps the rest of
// the text, blanks included, in one word.
QStringList AppDelegate::componentsSeparatedBySpaceString(const QString& text)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(' ') && !quoted) {
            // A blank that ends no word stands for an empty word.
            words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    // The end of the text adds no empty word: one blank after a gives just a, while two blanks
    // between a and b give a, an empty word and b.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Words match whole and by case, so subscanauto finds no row and gives nullopt.
std::optional<std::int32_t> AppDelegate::buttonIdForStartWord(const QString& word)
{
    for (const StartWord& row : kStartWords) {
        if (word == QLatin1String(row.word))
            return row.buttonId;
    }
    return std::nullopt;
}

std::optional<std::int32_t> AppDelegate::tabForStartWord(const QString& word)
{
    for (const TabWord& row : kTabWords) {
        if (word == QLatin1String(row.word))
            return row.tab;
    }
    return std::nullopt;
}

// The id sets tested here do not overlap, so the order of the tests does not matter. Button 13
// gives ViewMode with 4, and an id in no set, such as 24, gives a default ButtonAction.
ButtonAction AppDelegate::buttonAction(std::int32_t buttonId)
{
    for (const ViewModeButton& row : kViewModeButtons) {
        if (row.buttonId == buttonId)
            return {ButtonAction::Kind::ViewMode, row.viewMode};
    }
    if (buttonId == kDriverScanButton)
        return {ButtonAction::Kind::DriverScan};
    if (isOneClickButton(buttonId))
        return {ButtonAction::Kind::OneClickDialog};
    if (buttonId == kUserButton)
        return {ButtonAction::Kind::ClearImmediateScan};
    return {};
}

std::int32_t AppDelegate::linkTypeForEvent(std::int32_t event)
{
    switch (event) {
    case 2:
    case 16:
        return 3;
    case 3:
        return 4;
    case 4:
    case 112:
        return 2;
    case 32:
    case 48:
    case 64:
    case 80:
    case 128:
        return 4;
    default:
        return 1;
    }
}

// buttonType counts from 1, so 3 reads kIds[2] and gives 41. A value outside 1 to 8 does not index
// the array and gives 31, the same as type 2.
std::int32_t AppDelegate::oneClickIdForButtonType(std::int32_t buttonType)
{
    static constexpr std::int32_t kIds[] = {45, 31, 41, 44, 33, 35, 42, 32};
    if (buttonType >= 1 && buttonType <= 8)
        return kIds[buttonType - 1];
    return 31;
}
