/*
 * Turns scan settings, sheet types and picture counts into codes, scanner calls and panel states.
 * The functions keep no state of their own; results go back as values, into the caller's structs
 * or to the scanner object. A full push of the settings and a push after a change of sheet type
 * both name the driver first, then the scan type and the sheet type, and share the helpers for
 * custom size and feeder sides. The duplex rule serves both the scanner's own rear-page rotation
 * and the turns worked out for high-speed pages, so the two must be changed together.
 */
#include "BookScanRules.h"

#include "CPlatenry.h"
#include "MacTypes.h"
#include "OutputLimits.h"
#include "ScanSettingsRules.h"

namespace BookScanRules {

namespace {

bool isPhotoSheet(std::int64_t sheetType)
{
    return sheetType == 1 || sheetType == 3;
}

// Guards the index into `typeInfo`: a sheet type outside 0 to `kNumSheetTypes` - 1 gives null, and
// the caller must check for it.
const ScanTypeInfo* currentType(const ScanPref& pref)
{
    if (pref.sheetType < 0 || pref.sheetType >= kNumSheetTypes)
        return nullptr;
    return &pref.typeInfo[pref.sheetType];
}

// The stored edges are in tenths of the unit the scanner takes, so 2159 is sent as 215.9. The
// chosen size is not looked at: the rectangle goes out even if another size is selected.
void pushSizeAlways(CPlatenry& scanner, const ScanTypeInfo& t)
{
    scanner.SetCustomRect(t.sheetSizeCustom.left / 10.0F, t.sheetSizeCustom.top / 10.0F,
                          t.sheetSizeCustom.right / 10.0F, t.sheetSizeCustom.bottom / 10.0F);
}

void pushFeederSides(CPlatenry& scanner, const ScanTypeInfo& t, std::int64_t sheetType)
{
    const bool duplex = feederDuplex(t, sheetType);
    scanner.SetDuplex(duplex ? 1 : 0);
    scanner.SetOrientation(t.feederDirection != 0 ? 3 : 0);
    // Half a turn for rear pages, needed just for duplex with `bindDirection` 0. The values 3 and
    // 2 here match the quarter turns in `highSpeedQuarterTurns`.
    scanner.SetRotateRearImage(duplex && t.bindDirection == 0 ? 2 : 0);
}

} // namespace

std::int32_t imageTypeCode(bool uiScan, std::int32_t mode, std::int64_t sheetType, const TSR_DOCUMENT_INFO& info)
{
    if (uiScan)
        return 0;
    // The order of the steps matters. The base code is 0 for mode 3, 2 for photo sheets and 1
    // otherwise; source type 3 replaces it with 5; the face count may then replace that again. A
    // photo sheet with source type 2, `CustomRendered` 1 and one face goes from 2 to 31. With
    // source type 3 the code is 5 by then, so the same sheet ends as 21. Face counts other than 0
    // and 1 leave the code alone.
    std::int32_t code = mode == 3 ? 0 : (isPhotoSheet(sheetType) ? 2 : 1);
    if (info.SourceType == 3)
        code = 5;
    if (info.SourceType != 1 && info.CustomRendered != 0) {
        if (info.FaceDetectedCount == 1)
            code = code == 2 ? 31 : 21;
        else if (info.FaceDetectedCount == 0)
            code = code == 2 ? 33 : 23;
    }
    return code;
}

std::int32_t fileSource(std::int32_t lightPath)
{
    return lightPath == 0 ? 2 : 1;
}

std::int32_t correctionOption(const ScanTypeInfo& type, bool uiScan)
{
    if (uiScan)
        return 0;
    // Two independent bits: 4 for direction detection and 2 for tilt correction, so both together
    // give 6.
    return (isOptionOn(type.directionDetection) ? 4 : 0) | (isOptionOn(type.tiltCorrection) ? 2 : 0);
}

bool feederDuplex(const ScanTypeInfo& type, std::int64_t sheetType)
{
    // New records have automatic duplex on for every type the model lists,
    // single-sided ones included; only a two-sided type may feed both sides.
    return type.nowADFAuto != 0 && isDoubleSidedFeederType(false, sheetType, 0);
}

std::int32_t highSpeedQuarterTurns(const ScanTypeInfo& type, std::int64_t sheetType, std::int32_t pageID)
{
    // An odd page ID is a back side. With duplex, `bindDirection` 0 and a feeder direction set,
    // page 1 gets (2 + 3) % 4 = 1 quarter turn and page 2 gets 3. The remainder keeps the result
    // within 0 to 3.
    const int back = feederDuplex(type, sheetType) && type.bindDirection == 0 && pageID % 2 == 1 ? 2 : 0;
    const int fed = type.feederDirection != 0 ? 3 : 0;
    return (back + fed) % 4;
}

std::int32_t documentType(std::int32_t mode, std::int64_t sheetType)
{
    if (mode == 3)
        return 0;
    switch (sheetType) {
    case 0: case 2: case 5: case 6: case 7: case 8:
        return 1;
    case 1: case 3:
        return 2;
    case 4:
        return 3;
    default:
        // Tells `pushSettings` to leave the document type unsent for a sheet type it does not
        // know.
        return -1;
    }
}

bool asksForDiskSpace(qint64 freeBytes)
{
    // Free space exactly at the limit already asks.
    return freeBytes <= kLowDiskSpace;
}

QString diskSpacePath(const QString& pageFolder)
{
    return OutputLimits::existingFolder(pageFolder);
}

void pushListedImageOptions(CPlatenry& scanner, const ScanTypeInfo& t)
{
    // A negative count means the option is not sent and the scanner keeps what it has. Zero still
    // counts as listed, so these tests must not become `> 0`.
    if (t.numResolusions >= 0)
        scanner.SetResolution(static_cast<int>(t.resolution));
    if (t.numMoires >= 0)
        scanner.SetMoire(t.moire);
    if (t.numSharpness >= 0)
        scanner.SetOutline(t.sharpness);
    if (t.numPreviews >= 0)
        scanner.SetPreview(t.preview);
}

void pushSettings(CPlatenry& scanner, std::int32_t mode, const ScanPref& pref, bool highSpeed,
                  const Str255& dataSourceName)
{
    scanner.SetDriverName(dataSourceName);
    scanner.SetScanType(mode);
    if (mode == 3)
        scanner.SetColorMode(0);
    else
        scanner.SetManuscriptType(static_cast<int>(pref.sheetType));
    // With an unknown sheet type the push ends here: the scanner has the driver name, the scan
    // type and the colour mode or sheet type, but nothing from a settings record.
    const ScanTypeInfo* type = currentType(pref);
    if (!type)
        return;
    const ScanTypeInfo& t = *type;

    // With the automatic feeder size in use, the custom rectangle is not sent and `sheetSize` is
    // ignored.
    if ((mode == 1 || mode == 3) && t.nowADFAuto) {
        if (t.numSizes_ADFAuto >= 0)
            scanner.SetSize(static_cast<int>(t.sheetSize_ADFAuto), nullptr);
    } else if (t.numSizes >= 0) {
        scanner.SetSize(static_cast<int>(t.sheetSize), nullptr);
        pushSizeAlways(scanner, t);
    }
    if (mode == 1)
        pushFeederSides(scanner, t, pref.sheetType);
    pushListedImageOptions(scanner, t);
    // Unlike the options above, this is sent in every case: -1 stands for a model that lists no
    // rejection choices.
    scanner.SetADF_Rejection(t.numRejections >= 1 ? static_cast<int>(t.paperRejection) : -1);
    if (const std::int32_t document = documentType(mode, pref.sheetType); document >= 0)
        scanner.SetDocumentType(document);
    scanner.SetRemoveBackGround(isOptionOn(t.prevent) ? 1 : 0);
    if (highSpeed)
        scanner.SetJpegQuality(1);
    if (t.numShadows >= 0)
        scanner.SetCUBS(t.shadow);
    scanner.SetBrightness(0);
    scanner.SetThreshold(72);
    scanner.SetCalibration(0);
    scanner.SetAutoImageProcess(t.autoColorCorrect);
}

// Sends its options without checking whether the model lists them, unlike `pushSettings`. The
// record is not const, because choosing certain sizes sets its merge flag.
void pushSheetTypeChange(CPlatenry& scanner, std::int32_t mode, std::int64_t sheetType, ScanTypeInfo& t,
                         const Str255& dataSourceName)
{
    scanner.SetDriverName(dataSourceName);
    scanner.SetScanType(mode);
    scanner.SetManuscriptType(static_cast<int>(sheetType));
    if ((mode == 1 || mode == 3) && t.nowADFAuto) {
        scanner.SetSize(static_cast<int>(t.sheetSize_ADFAuto), nullptr);
    } else if (mode == 0 && t.nowMerge) {
        scanner.SetSize(static_cast<int>(t.sheetSize_Merge), nullptr);
    } else {
        // Sizes 20 to 23 set the merge flag in the caller's record. This call still sends
        // `sheetSize` itself; the next one in mode 0 finds the flag and sends `sheetSize_Merge`
        // instead.
        if (t.sheetSize >= 20 && t.sheetSize <= 23)
            t.nowMerge = 1;
        scanner.SetSize(static_cast<int>(t.sheetSize), nullptr);
    }
    pushSizeAlways(scanner, t);
    if (mode == 1)
        pushFeederSides(scanner, t, sheetType);
    scanner.SetResolution(static_cast<int>(t.resolution));
    scanner.SetMoire(t.moire);
    scanner.SetOutline(t.sharpness);
    scanner.SetPreview(t.preview);
    scanner.SetCUBS(t.shadow);
    if (isOptionOn(t.prevent)) {
        scanner.SetCustomGamma(1);
        scanner.SetPLUV(2);
    } else {
        scanner.SetCustomGamma(t.sheetSize > 1 ? 1 : 0);
        // Photo sheets get 3 and the other known types 1. A type outside 0 to 8 sends nothing, so
        // the scanner keeps its earlier value.
        if (isPhotoSheet(sheetType))
            scanner.SetPLUV(3);
        else if (sheetType >= 0 && sheetType <= 8)
            scanner.SetPLUV(1);
    }
}

void checkButtonStates(const ToolCounts& counts, ToolStates* states)
{
    const qint64 invalid = counts.items - counts.valid;
    // Offered while some valid item is still unchecked. With 5 items of which 3 are valid, 1
    // checked enables it and 3 checked disables it. The last condition rules out a list with no
    // valid item.
    states->checkAll = counts.items > 0 && counts.valid != counts.checked && invalid != counts.items;
    states->uncheckAll = counts.items > 0 && counts.checked > 0;
}

std::optional<ToolStates> toolStates(bool continueScan, const ToolCounts& counts)
{
    // No value means that there are no new states to apply, which differs from states that are all
    // off.
    if (continueScan)
        return std::nullopt;
    ToolStates states;
    qint64 selected = counts.selectedValid;
    bool fromList = false;
    if (selected == 0) {
        states.releaseColorCorrect = true;
        // With no valid picture selected, a highlighted list row stands in as a selection of one.
        // `fromList` then limits it to zoom: colour correction, trimming and rotation need a real
        // selection. Two or more selected pictures can just be rotated.
        if (counts.listHighlighted) {
            selected = 1;
            fromList = true;
        }
    }
    if (counts.hasImage)
        checkButtonStates(counts, &states);
    if (selected == 1) {
        states.zoom = true;
        if (!fromList) {
            states.colorCorrect = counts.colorCorrectable;
            states.trimming = true;
            states.rotate = true;
        }
    } else if (selected >= 2) {
        states.rotate = true;
    }
    return states;
}

Guidance guidance(std::int32_t mode, bool modelScansFilm, bool modelHasFeeder, bool useDriver)
{
    Guidance g;
    if (mode == 0) {
        g.titleKey = QStringLiteral("IDS_SCAN1_MSG_2");
        g.messages[0] = QStringLiteral("IDS_SCAN1_MSG_9");
        g.messages[1] = QStringLiteral("IDS_SCAN1_MSG_10");
        g.messages[2] = QStringLiteral("IDS_SCAN1_MSG_11");
        g.labels[0] = QStringLiteral("IDS_SCAN1_MSG_12");
        g.labels[1] = QStringLiteral("IDS_SCAN1_MSG_13");
        g.labels[2] = QStringLiteral("IDS_SCAN1_MSG_14");
        g.image = QStringLiteral("ScanImageBOOK");
    } else if (mode == 3) {
        g.feederView = true;
        g.titleKey = QStringLiteral("IDS_AUTOSCAN1_MSG2");
        g.messages[0] = QStringLiteral("IDS_AUTOSCAN1_MSG1");
        g.messages[1] = QStringLiteral("IDS_ADF1_MSG_15");
        g.labels[0] = QStringLiteral("IDS_ADF1_MSG_17");
        g.labels[1] = QStringLiteral("IDS_ADF1_MSG_19");
        g.image3 = false;
        // Film comes before the feeder: a model with both shows the film picture and the extra
        // fourth message.
        if (modelScansFilm) {
            g.image = QStringLiteral("scanner_auto_film");
            g.messages[3] = QStringLiteral("IDS_FILM1_MSG_13");
        } else {
            g.image = QLatin1String(modelHasFeeder ? "scanner_auto_adf" : "scanner_auto");
        }
    } else {
        g.feederView = true;
        g.titleKey = QStringLiteral("IDS_ADF1_MSG_2");
        g.image = QStringLiteral("ScanImageADF");
        g.messages[0] = QStringLiteral("IDS_ADF1_MSG_13");
        g.messages[1] = QStringLiteral("IDS_ADF1_MSG_14");
        g.messages[2] = QStringLiteral("IDS_ADF1_MSG_15");
        g.labels[0] = QStringLiteral("IDS_ADF1_MSG_17");
        g.labels[1] = QStringLiteral("IDS_ADF1_MSG_18");
        g.labels[2] = QStringLiteral("IDS_ADF1_MSG_19");
    }
    // With the scanner's own window the settings are made there: the second
    // line says so and the third goes.
    if (useDriver) {
        g.messages[1] = QStringLiteral("IDS_SUB_MSG_7");
        g.labels[1] = QStringLiteral("IDS_SUB_MSG_43");
        g.thirdLine = false;
    } else if (mode == 3) {
        g.labels[2].clear();
    }
    return g;
}

SliderStates sliderStates(bool enabled, int value, int minimum, int maximum)
{
    if (!enabled)
        return {};
    // At an end of the range the step beyond it is off: for 0 to 10, value 10 gives true, false,
    // true. A disabled slider returns the default states without looking at the value.
    return {true, value < maximum, value > minimum};
}

} // namespace BookScanRules
