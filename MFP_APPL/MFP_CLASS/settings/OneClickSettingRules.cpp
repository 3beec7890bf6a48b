/*
 * Holds the fixed rules behind the one-click settings as tables and functions without state: which
 * dialog, tab or count name belongs to a kind, how slider positions map to values, and which file
 * kinds and options can be offered. The functions work on what they are given and return a result;
 * markDetailAvailability is the one that changes its argument. Several come in pairs that undo
 * each other, such as position and value, tab and PDF kind, or mail item and limit, so both halves
 * must change together.
 */
#include "OneClickSettingRules.h"

#include <QStringList>

#include <array>
#include <cstdlib>

namespace {

// Both lookups take the first matching row, so codes and kinds must stay unique. PdfMono and
// PdfCustom have no row; dialogCodeForKind() handles them beforehand.
constexpr std::array<OneClickDialogCode, 11> kDialogCodes {{
    {31, OneClickKind::Save, "IDS_ONECLICK_MSG_52", "IDS_ONECLICK_DLG_MSG_4", "SaveDlogIcon1", 1, 0, true},
    {32, OneClickKind::Pdf, "IDS_ONECLICK_MSG_55", "IDS_ONECLICK_DLG_MSG_5", "Backgrownd_PDF", 1, 0, true},
    {33, OneClickKind::Mail, "IDS_ONECLICK_MSG_56", "IDS_ONECLICK_DLG_MSG_6", "MailDlogIcon", 1, 4, true},
    {34, OneClickKind::Film, "IDS_ONECLICK_MSG_57", "IDS_ONECLICK_DLG_MSG_7", "Backgrownd_Film", 1, 0, true},
    {35, OneClickKind::Ocr, "IDS_ONECLICK_MSG_58", "IDS_ONECLICK_DLG_MSG_9", "Backgrownd_OCR", 1, 5, true},
    {36, OneClickKind::Custom, "IDS_ONECLICK_MSG_59", "IDS_ONECLICK_DLG_MSG_8", "Backgrownd_Custom", 1, 0, true},
    {41, OneClickKind::Copy, "IDS_ONECLICK_MSG_53", "IDS_ONECLICK_DLG_MSG_10", "Backgrownd_Copy", 3, 3, false},
    {42, OneClickKind::Photo1, "IDS_ONECLICK_MSG_60", "IDS_ONECLICK_DLG_MSG_8", "Backgrownd_Photo", 1, 0, true},
    {43, OneClickKind::Photo2, "IDS_ONECLICK_MSG_61", "IDS_ONECLICK_DLG_MSG_8", "Backgrownd_Photo", 1, 0, true},
    {44, OneClickKind::Print, "IDS_ONECLICK_MSG_54", "IDS_ONECLICK_DLG_MSG_11", "Backgrownd_Print", 2, 2, false},
    {45, OneClickKind::FullAuto, "IDS_ONECLICK_MSG_66", "IDS_MAINTAB3_MSG_16", "OmakaseDlogIcon1", 0, 5, false},
}};

// Both tables are indexed by the same slider position: position 3 is brightness 0 or threshold 72.
constexpr std::array<std::int64_t, kBrightnessPositions> kBrightness {-400, -200, -100, 0, 100, 200, 400};
constexpr std::array<std::int64_t, kBrightnessPositions> kThreshold {40, 50, 60, 72, 100, 140, 180};

int clampPosition(int position)
{
    return position < 0 ? 0 : (position >= kBrightnessPositions ? kBrightnessPositions - 1 : position);
}

// Looks for an exact entry first, then for the smallest distance. On a tie the lower position
// wins, because only a strictly smaller distance replaces the best: brightness 150 lies 50 from
// both 100 and 200 and gives position 4.
int nearestPosition(const std::array<std::int64_t, kBrightnessPositions>& table, std::int64_t value)
{
    for (int p = 0; p < kBrightnessPositions; ++p) {
        if (table[std::size_t(p)] == value)
            return p;
    }
    int best = kDefaultBrightnessPosition;
    // A negative distance means none is known yet, so the first entry is taken whatever its
    // distance.
    std::int64_t bestDistance = -1;
    for (int p = 0; p < kBrightnessPositions; ++p) {
        const std::int64_t distance = std::llabs(table[std::size_t(p)] - value);
        if (bestDistance < 0 || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

struct CountNames {
    const char* withSender;
    const char* without;
};

} // namespace

std::optional<OneClickDialogCode> oneClickDialogCode(std::int32_t code)
{
    for (const OneClickDialogCode& row : kDialogCodes) {
        if (row.code == code)
            return row;
    }
    return std::nullopt;
}

std::int32_t dialogCodeForKind(OneClickKind kind)
{
    // All three PDF kinds share one dialog; without this test PdfMono and PdfCustom would fall
    // through to 0.
    if (isPdfKind(kind))
        return 32;
    for (const OneClickDialogCode& row : kDialogCodes) {
        if (row.kind == kind)
            return row.code;
    }
    return 0;
}

bool isPdfKind(OneClickKind kind)
{
    return kind == OneClickKind::Pdf || kind == OneClickKind::PdfMono || kind == OneClickKind::PdfCustom;
}

OneClickKind pdfKindForTab(int tab)
{
    switch (tab) {
    case 1:
        return OneClickKind::PdfMono;
    case 2:
        return OneClickKind::PdfCustom;
    // An unknown tab, a negative one included, counts as the plain PDF tab.
    default:
        return OneClickKind::Pdf;
    }
}

int pdfTabForKind(OneClickKind kind)
{
    return kind == OneClickKind::PdfMono ? 1 : (kind == OneClickKind::PdfCustom ? 2 : 0);
}

// Code 80 gives an empty second value, so callers must test it before use. Unlisted codes get
// zeros.
PdfButtonChoice pdfButtonChoice(std::int32_t scannerButtonCode)
{
    switch (scannerButtonCode) {
    case 48:
        return {1, 1};
    case 64:
        return {2, 2};
    case 80:
        return {-1, std::nullopt};
    default:
        return {0, 0};
    }
}

std::int64_t brightnessForPosition(int position)
{
    // Positions outside the table are moved to its nearest end, so -2 gives -400.
    return kBrightness[std::size_t(clampPosition(position))];
}

std::int64_t thresholdForPosition(int position)
{
    return kThreshold[std::size_t(clampPosition(position))];
}

int positionForBrightness(std::int64_t brightness)
{
    // Values between entries are accepted: -250 is 50 from -200 and 150 from -400, so it gives
    // position 1.
    return nearestPosition(kBrightness, brightness);
}

int positionForThreshold(std::int64_t threshold)
{
    return nearestPosition(kThreshold, threshold);
}

// The codes 20 to 23 are the same range that markDetailAvailability() treats as two-part, so a new
// merging size has to be added in both places.
MergeChoice mergeForSize(std::int64_t sizeCode)
{
    switch (sizeCode) {
    case 20:
        return {12, true};
    case 21:
        return {9, true};
    case 22:
        return {13, true};
    case 23:
        return {19, true};
    default:
        return {0, false};
    }
}

const char* usageCountName(OneClickKind kind, bool withSender, std::int32_t buttonLayout)
{
    const bool sevenButtons = buttonLayout == 7;
    // These names stay for the photo kinds, which set none of their own.
    CountNames names {"OneClickScan", "PushScanScan"};
    switch (kind) {
    case OneClickKind::Save:
        names = {"OneClickSave", "PushScanSave"};
        break;
    case OneClickKind::Pdf:
        // The button layout matters for this kind alone: layout 7 without a sender gives
        // PushScanPDFCol, another layout PushScanPDF.
        names = sevenButtons ? CountNames {"OneClickPDFColor", "PushScanPDFCol"} : CountNames {"OneClickPDF", "PushScanPDF"};
        break;
    case OneClickKind::Mail:
        names = {"OneClickMail", "PushScanMail"};
        break;
    case OneClickKind::Ocr:
        names = {"OneClickOCR", "PushScanOCR"};
        break;
    case OneClickKind::Film:
        names = {"OneClickFilm", "PushScanMFPFilm"};
        break;
    case OneClickKind::Custom:
        names = {"OneClickCustom", "OneClickCustom"};
        break;
    case OneClickKind::Copy:
        names = {"OneClickCopy", "PushScanCopy"};
        break;
    case OneClickKind::Photo1:
    case OneClickKind::Photo2:
        break;
    case OneClickKind::Print:
        names = {"OneClickPrint", "PushScanPrint"};
        break;
    case OneClickKind::PdfMono:
        names = {"OneClickPDFMono", "PushScanPDFMono"};
        break;
    case OneClickKind::PdfCustom:
        names = {"OneClickPDFCustom", "PushScanPDFCustom"};
        break;
    case OneClickKind::FullAuto:
        names = {"OneClickAutoScan", "PushScanAutoScan"};
        break;
    }
    return withSender ? names.withSender : names.without;
}

// Builds the list of file kinds to offer and finds the current one in it. Each item keeps its
// index in supportFileTypes, because skipped kinds make list positions differ: if entries 0 and 1
// are dropped, entry 2 becomes item 0 but still carries index 2.
FileKindItems fileKindItems(const ScanActionInfo& info, std::int64_t color, bool driverWindow)
{
    FileKindItems result;
    const bool automaticCounts = currentSheetType(info.scanInfo) == 8 && !driverWindow;
    const bool dropJpeg = color == 2 && !driverWindow;
    std::optional<SaveFileKind> current;
    // An index out of range leaves the current kind empty, and then no item is matched.
    if (info.curSpportFileID >= 0 && info.curSpportFileID < kNumSupportFileTypes)
        current = saveFileKindFromCode(info.supportFileTypes[info.curSpportFileID]);
    // Automatic cannot be selected where it is not offered, so JPEG is looked for instead.
    if (current == SaveFileKind::Auto && !automaticCounts)
        current = SaveFileKind::Jpeg;
    bool found = false;
    for (int i = 0; i < kNumSupportFileTypes; ++i) {
        const std::optional<SaveFileKind> kind = saveFileKindFromCode(info.supportFileTypes[i]);
        if (!kind)
            continue;
        if (*kind == SaveFileKind::Auto && !automaticCounts)
            continue;
        if (*kind == SaveFileKind::Jpeg && dropJpeg) {
            result.jpegRemoved = true;
            continue;
        }
        if (!found && current && *kind == *current) {
            // The position in the shortened list, taken before the push, so it is the index this
            // item is about to get.
            result.selected = int(result.items.size());
            found = true;
        }
        result.items.push_back({*kind, std::int16_t(i)});
    }
    return result;
}

MailLimit mailLimitForItem(int item)
{
    const int clamped = item < 0 ? 0 : (item >= kMailSizeItems ? kMailSizeItems - 1 : item);
    // The last item stands for no limit, so its flag is false.
    return {std::int16_t(clamped), clamped != kMailSizeItems - 1};
}

int itemForMailLimit(const ScanActionInfo& info)
{
    if (!info.changeSendFileSize)
        return kMailSizeItems - 1;
    // A stored size outside the limited items, such as -1, falls back to item 1.
    return info.sendMailFileSize >= 0 && info.sendMailFileSize < kMailSizeItems - 1 ? info.sendMailFileSize : 1;
}

QStringList withRecentName(QStringList names, const QString& name)
{
    // Removed before it is put in front, so a known name moves up instead of appearing twice: A,
    // B, C with C becomes C, A, B. Trimming then drops names from the far end.
    names.removeAll(name);
    names.prepend(name);
    while (names.size() > kMaxRecentNames)
        names.removeLast();
    return names;
}

std::int64_t currentSheetType(const ScanPref& pref)
{
    // An out-of-range sheet type counts as 0.
    return pref.sheetType >= 0 && pref.sheetType < kNumSheetTypes ? pref.sheetType : 0;
}

namespace {

void markUnavailable(std::uint8_t& option)
{
    // Bit 1 marks the option unavailable while bit 0 keeps the user's setting: 1 becomes 3, and
    // markAvailable() turns it back into 1.
    option |= 2;
}

// Back to the user's setting when the model offers the option at all.
void markAvailable(std::uint8_t& option, std::int64_t count)
{
    // With a count of 1 or less the option is left as it is, mark included.
    if (count > 1)
        option &= 1;
}

} // namespace

// Updates the availability marks for the current size, sheet type and colour, and returns whether
// the size is two-part. Later steps override earlier ones, so their order matters.
bool markDetailAvailability(ScanTypeInfo& type, std::int64_t sheetType, bool highSpeedTransfer)
{
    const std::int64_t size = type.nowADFAuto ? type.sheetSize_ADFAuto : type.sheetSize;
    const bool twoPart = size >= 20 && size <= 23;
    if (twoPart) {
        markUnavailable(type.shadow);
        markUnavailable(type.tiltCorrection);
        markUnavailable(type.directionDetection);
    } else if (size == 0 || size == 1) {
        markUnavailable(type.shadow);
    } else {
        markAvailable(type.shadow, type.numShadows);
        markAvailable(type.tiltCorrection, type.numTiltCorrections);
        markAvailable(type.directionDetection, type.numDirectionDetections);
    }
    // For sheet type 8 the colour-dependent options are not touched here.
    if (sheetType != 8) {
        if (type.color == 2) {
            markUnavailable(type.autoColorCorrect);
            markUnavailable(type.moire);
            markUnavailable(type.sharpness);
            markUnavailable(type.prevent);
        } else if (type.color == 0 || type.color == 1) {
            // Colour 1 keeps automatic colour correction only on these sheet types: with sheet
            // type 3 it is marked unavailable, while colour 0 keeps it.
            const bool paper = sheetType == 0 || (sheetType >= 5 && sheetType <= 7);
            if (type.color == 1 && !paper)
                markUnavailable(type.autoColorCorrect);
            else
                markAvailable(type.autoColorCorrect, type.numAutoColorCorrect);
            // Has to follow the choice above, which may just have cleared the mark.
            if (twoPart)
                markUnavailable(type.autoColorCorrect);
            markAvailable(type.prevent, type.numPrevents);
            markAvailable(type.moire, type.numMoires);
            markAvailable(type.sharpness, type.numSharpness);
        }
    }
    // Comes last so that high-speed transfer wins over whatever the colour and sheet type allowed.
    if (highSpeedTransfer)
        markUnavailable(type.autoColorCorrect);
    return twoPart;
}
