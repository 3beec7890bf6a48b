// The default settings of a new printer record, taken from the model
// database, and their adjustment to high-speed transfer.

#include "mfpAppDelegate.h"

#include "CurrentPrinterKeeper_p.h"
#include "MFPGlobalRecord.h"
#include "ScanCodes.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "NotificationCenter.h"
#include "ObjectTable.h"
#include "RegionCode.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace {

// Buffers the model database fills; its lists never hold more.
constexpr int kMaxSheetTypes = 12;
constexpr int kMaxSizes = 28;
constexpr int kMaxResolutions = 20;
constexpr int kMaxOnOff = 2;
constexpr int kMaxColorModes = 3;
constexpr int kMaxHighSpeedItems = 2;

constexpr std::int64_t kNoSizeChosen = 25;
constexpr std::int32_t kFilmSource = 2;
// The one-click kind that scans from source 2; it gets defaults only when the database offers that
// source, while the other kinds use source 0.
constexpr std::int32_t kFilmOneClickKind = 4;
constexpr std::int32_t kLastPushScanOperation = 12;

// What differs between the defaults of the actions. The region code fills
// the fields marked `region`; an unlisted field stays 0.
struct ActionDefaults {
    std::int16_t autoSavePict;
    std::int16_t autoSaveText;
    std::uint8_t changeSendFileSize;
    std::int16_t sendMailFileSize;
    bool searchable;            // pdfSearchable 1 and pdfRegCode the region
    bool searchableDevice;      // pdfSearchable_device 1 and pdfRegCode_device the region
    std::int16_t jpegQualityDevice;
};

// Push-scan operations 4g+k by k, the operation 12, and the one-click jobs.
constexpr ActionDefaults kPushDefaults[] = {
    {0, 2, 0, 0, true, true, 1},
    {0, 0, 0, 0, true, false, 0},
    {0, 2, 0, 1, true, true, 1},
    {0, 0, 0, 0, false, false, 0},
};
constexpr ActionDefaults kLastOperationDefaults {0, 0, 0, 0, true, false, 0};
constexpr ActionDefaults kOneClickDefaults {0, 2, 1, 1, true, false, 0};

// The field is cleared first and filled only when the encoded path leaves room for the closing
// zero byte. A path that is too long leaves the field empty instead of cut off, since a shortened
// path could name another folder.
void copyPath(char (&field)[kActionPathBytes], const QString& path)
{
    std::memset(field, 0, sizeof(field));
    const QByteArray native = QFile::encodeName(path);
    if (native.size() < qsizetype(sizeof(field)))
        std::memcpy(field, native.constData(), static_cast<std::size_t>(native.size()));
}

// Gives the first match, or -1. Callers that store the result raise -1 to 0, so a code the list
// lacks selects the first entry.
int indexOf(const FourCharCode (&codes)[kNumSupportFileTypes], int searched, FourCharCode code)
{
    for (int i = 0; i < searched; ++i) {
        if (codes[i] == code)
            return i;
    }
    return -1;
}

// A sheet type's size lists and their defaults: plain or automatic feeder
// sizes, the custom area and its limits from the driver, merge sizes and
// automatic duplex sizes.
void fillDefaultSizes(const ModelDescription& database, CPlatenry& probe, ScanTypeInfo& info, std::int32_t sheetType,
    std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t oneClickKind)
{
    // The size lists depend on the colour mode the entry already holds, so the caller must not
    // change it before this call.
    const std::int32_t color = static_cast<std::int32_t>(info.color);
    std::int32_t sizes[kMaxSizes] {};
    std::int32_t defaultSize = 0;
    // Only sheet types 6 to 8 may take their plain size list from the automatic feeder sizes;
    // without that feature they fall back to the ordinary list like the others.
    const bool feederAutoSizes = sheetType >= 6 && sheetType <= 8 && database.isADFAutoAvailable(scanType, scanInfoSig);
    info.numSizes = feederAutoSizes
        ? database.getSizeList_ADFAuto(scanType, scanInfoSig, color, sizes, &defaultSize, oneClickKind)
        : database.getSizeList(scanType, scanInfoSig, color, sizes, &defaultSize, oneClickKind);
    if (info.numSizes >= 1) {
        info.sheetSize = defaultSize;
        float left = 0, top = 0, right = 0, bottom = 0;
        std::uint8_t unit = 0;
        if (database.getCustomSize(&left, &top, &right, &bottom, &unit)) {
            // The custom area is kept in tenths of the database's unit, and the cast drops the
            // rest: 8.5 becomes 85 and 11.69 becomes 116. The unit itself is stored beside it, as
            // the numbers mean nothing without it.
            info.sheetSizeCustom.left = static_cast<std::int16_t>(left * 10);
            info.sheetSizeCustom.top = static_cast<std::int16_t>(top * 10);
            info.sheetSizeCustom.right = static_cast<std::int16_t>(right * 10);
            info.sheetSizeCustom.bottom = static_cast<std::int16_t>(bottom * 10);
            info.customScanSize_filler = unit;
        }
        // The limits come from the driver and not from the database, so the probe must be given
        // this source's driver name before it is asked.
        Str255 dsName;
        database.getTwainDSName(scanType, &dsName);
        probe.SetDriverName(dsName);
        probe.GetCustomMaxMinimum(scanType, &info.customScanSize_MiniWidth, &info.customScanSize_MiniHeight,
                                  &info.customScanSize_MaxWidth, &info.customScanSize_MaxHeight);
    }
    if (database.isMergeAvailable(scanType, scanInfoSig)) {
        std::int32_t defaultMerge = 0;
        // The buffer is shared by the three size queries because only the count and the default
        // are kept from each; the lists themselves are dropped.
        info.numSizes_Merge = database.getSizeList_Merge(scanType, scanInfoSig, color, sizes, &defaultMerge, oneClickKind);
        if (info.numSizes_Merge > 0)
            info.sheetSize_Merge = defaultMerge;
    }
    if (database.isADFAutoAvailable(scanType, scanInfoSig, oneClickKind)) {
        std::int32_t defaultAuto = 0;
        info.numSizes_ADFAuto = database.getSizeList_ADFAuto(scanType, scanInfoSig, color, sizes, &defaultAuto, oneClickKind);
        if (info.numSizes_ADFAuto > 0) {
            info.sheetSize_ADFAuto = defaultAuto;
            // A default of 25 means that no automatic size is chosen. The count and the default
            // are still stored, but automatic sizing stays off.
            if (defaultAuto != kNoSizeChosen)
                info.nowADFAuto = 1;
        }
    }
}

} // namespace

// Selects the record's printer in the model database, then fills the source blocks, the push-scan
// operations and the one-click jobs from it, all through mSetScanInfo. The selection must come
// first, because the later queries name no printer. Nothing here puts the previous selection back,
// so a caller that needs it has to keep it. On an unknown printer the method returns early with
// inUse as it came.
void mfpAppDelegate::mInitializeScanInfo(PrinterPref* record)
{
    if (!record || !mModelDescription)
        return;
    ModelDescription& database = *mModelDescription;
    record->signature = kS800;
    if (database.setDatabaseByPrinterName(record->printerName, record->dbFileName) != kNoErr
        || database.getModelName(&record->modelName) != kNoErr)
        return;
    database.getTwainDSName(0, &record->dsName);

    // One probe per record: it keeps the custom-area limits of each source.
    std::unique_ptr<CPlatenry> probe = std::make_unique<CPlatenry>();
    // Lends the probe to the mSetScanInfo calls below, which would otherwise make one each. The
    // member is a plain pointer, so it has to be cleared before the probe goes at the end of this
    // method.
    mLimitsProbe = probe.get();
    for (std::int32_t source = 0; source < kNumScanSources; ++source)
        mSetScanInfo(&record->scanPref[source], kMSIT, source, -1);

    // When the automatic-save folder cannot be provided, an empty URL is used; the actions are
    // still filled, with empty folder paths.
    const QUrl folder = mCheckAutoSaveDir(false) == kNoErr ? gMFPGlobal.autoSaveDir.url : QUrl();
    const std::int16_t region = RegionCode::current();

    std::int32_t highSpeed[kMaxHighSpeedItems] {};
    std::uint8_t defaultHighSpeed = 0;
    const int numHighSpeed = database.getHighSpeedScan(highSpeed, &defaultHighSpeed);
    // The count is stored even when it is 0 or less, but curItem is touched only when there is a
    // choice to make.
    record->numItems = numHighSpeed;
    if (numHighSpeed > 0)
        record->curItem = defaultHighSpeed;

    // The fields every action shares, then those of its row.
    const auto action = [&](ScanActionInfo& info, const ActionDefaults& row) {
        info.enable = 1;
        info.autoSave = 1;
        info.makeTodayDir = 1;
        // Both folder fields start at the same place and share one table slot; the same path is
        // also written as bytes into the two path fields.
        const ObjectSlot folderSlot = ObjectTable::shared().intern(folder);
        info.folderURL = folderSlot;
        info.addSrcFileURL = folderSlot;
        copyPath(info.folderCStr, folder.toLocalFile());
        copyPath(info.addSrcFileCStr, folder.toLocalFile());
        info.fileName.assign(LocalizedString(QStringLiteral("IMG")));
        info.curAutoSaveID_Pict = row.autoSavePict;
        info.curAutoSaveID_Text = row.autoSaveText;
        info.changeSendFileSize = row.changeSendFileSize;
        info.sendMailFileSize = row.sendMailFileSize;
        // The region code goes with the searchable flag: when the flag is 0 the code is 0 too,
        // here and in the device pair below.
        info.pdfSearchable = row.searchable ? 1 : 0;
        info.pdfRegCode = row.searchable ? region : 0;
        info.jpegQuality = 1;
        info.pdfSearchable_device = row.searchableDevice ? 1 : 0;
        info.pdfRegCode_device = row.searchableDevice ? region : 0;
        info.jpegQuality_device = row.jpegQualityDevice;
    };

    PushScanPref& push = record->pushScanPref;
    for (std::int32_t type = 0; type < kNumPushScanTypes; ++type) {
        // A type the printer does not offer is only marked 0; its operations are left as they
        // came.
        push.pushScanEnable[type] = database.queryAvailablePushScan(type) ? 1 : 0;
        if (!push.pushScanEnable[type])
            continue;
        const FourCharCode signature = type == 0 ? kPCIT : kPMIT;
        for (std::int32_t group = 0; group < 3; ++group) {
            for (std::int32_t k = 0; k < 4; ++k) {
                // Runs through operations 0 to 11 as three groups of four; operation 12 does not
                // fit the pattern and is handled after the loops. Operations the database does not
                // offer are skipped, so their enable flag is not set.
                const std::int32_t operation = 4 * group + k;
                if (!database.queryAvailablePushScanOperation(type, operation))
                    continue;
                ScanActionInfo& info = push.pushScanInfo[type][operation];
                action(info, kPushDefaults[k]);
                database.getPushScanSupportedFiles(info.supportFileTypes, type, operation);
                if (k == 0) {
                    // Without an AUTO entry the search gives -1, which becomes 0, so both indexes
                    // then point at the first file type.
                    const int autoIndex = indexOf(info.supportFileTypes, kNumSupportFileTypes, fourcc("AUTO"));
                    info.curSpportFileID = static_cast<std::int16_t>(std::max(autoIndex, 0));
                    info.curSpportFileID_ADF = info.curSpportFileID;
                } else if (k == 1) {
                    // In the first group every 'PDFM' among the first three
                    // entries sets both (the last one wins); in the others the
                    // first one sets the plain index only.
                    for (int i = 0; i < 3; ++i) {
                        // With PDFM at positions 0 and 2, the first group ends with 2 in both
                        // indexes, while the other groups stop at 0 and leave the feeder index
                        // alone.
                        if (info.supportFileTypes[i] != fourcc("PDFM"))
                            continue;
                        info.curSpportFileID = static_cast<std::int16_t>(i);
                        if (group != 0)
                            break;
                        info.curSpportFileID_ADF = static_cast<std::int16_t>(i);
                    }
                }
                if (k >= 2)
                    database.getPushScanLaunchApps(info.applicationList, type, operation);
                // The first group scans from source 0 and the others from source 1. The operation
                // number is passed on because mSetScanInfo picks the feeder type list for 4 to 11
                // and treats operation 0 specially.
                mSetScanInfo(&info.scanInfo, signature, group == 0 ? 0 : 1, operation);
            }
        }
        if (database.queryAvailablePushScanOperation(type, kLastPushScanOperation)) {
            ScanActionInfo& info = push.pushScanInfo[type][kLastPushScanOperation];
            action(info, kLastOperationDefaults);
            database.getPushScanSupportedFiles(info.supportFileTypes, type, kLastPushScanOperation);
            mSetScanInfo(&info.scanInfo, signature, kFilmSource, -1);
        }
    }

    for (std::int32_t kind = 0; kind < kNumOneClickKinds; ++kind) {
        ScanActionInfo& info = record->oneClickPref[kind];
        const bool offered = kind != kFilmOneClickKind || database.queryAvaliableForScan(kFilmSource);
        if (!offered)
            continue;
        action(info, kOneClickDefaults);
        FourCharCode defaultItem = 0;
        database.getOneClickSupportedFiles(info.supportFileTypes, &defaultItem, kind);
        // The default item stays 0 when the database names none, and the index is then left alone.
        // A named item that is not in the list selects entry 0.
        if (defaultItem != 0) {
            const int found = indexOf(info.supportFileTypes, kNumSupportFileTypes, defaultItem);
            info.curSpportFileID = static_cast<std::int16_t>(std::max(found, 0));
        }
        database.getOneClickLaunchApps(info.applicationList, kind);
        // The kind is passed along so that the lists are those of this job; it also makes
        // mSetScanInfo choose a default colour mode, which it does not do for other blocks.
        mSetScanInfo(&info.scanInfo, kOSIT, kind == kFilmOneClickKind ? kFilmSource : 0, -1, kind);
    }
    mLimitsProbe = nullptr;
    // Set last, so that a record counts as in use only after all its parts were filled.
    record->inUse = 1;
}

// Fills one block for the printer the model database is currently set to. For each sheet type the
// source offers, it asks for the available values and stores their count and default. Other
// entries in typeInfo are not touched. A source that cannot scan leaves the block with numTypes -1
// and its enable flag as it was.
void mfpAppDelegate::mSetScanInfo(ScanPref* scanPref, FourCharCode scanInfoSig, std::int32_t scanType,
                                  std::int32_t operationType, std::int32_t oneClickKind)
{
    if (!scanPref || !mModelDescription)
        return;
    const ModelDescription& database = *mModelDescription;
    scanPref->numTypes = -1;
    if (!database.queryAvaliableForScan(scanType))
        return;

    std::int32_t types[kMaxSheetTypes] {};
    std::int32_t defaultType = 0;
    // Operations 4 to 11 are the second and third push-scan groups, which scan from the feeder and
    // have their own type list. Everything else, -1 included, uses the list of the scan source.
    const int numTypes = operationType >= 4 && operationType <= 11
        ? database.getTypeListForADFPushScan(operationType, scanInfoSig, types, &defaultType)
        : database.getTypeList(scanType, scanInfoSig, types, &defaultType, oneClickKind);
    scanPref->numTypes = numTypes;
    // Type 7 stays the default only for the first push-scan operation.
    scanPref->sheetType = defaultType == 7 && operationType != 0 ? 0 : defaultType;
    scanPref->copyZoomCustom = 100;

    std::unique_ptr<CPlatenry> ownProbe;
    // When mInitializeScanInfo has lent no probe, one is made for this call alone. ownProbe then
    // also records that the member must be cleared again at the end.
    if (!mLimitsProbe) {
        ownProbe = std::make_unique<CPlatenry>();
        mLimitsProbe = ownProbe.get();
    }
    const bool highSpeed = mGetCurrentJHST();
    const std::int16_t region = RegionCode::current();
    // The count is clamped to the buffer, so a negative count runs no round and a large one cannot
    // read past the twelve entries.
    for (int i = 0; i < std::clamp(numTypes, 0, kMaxSheetTypes); ++i) {
        // The type is used as an index into typeInfo, so a value outside the table is skipped.
        const std::int32_t sheetType = types[i];
        if (sheetType < 0 || sheetType >= kNumSheetTypes)
            continue;
        ScanTypeInfo& info = scanPref->typeInfo[sheetType];
        info.enable = 1;
        // A count stays -1 when its list is never asked for, as with merge sizes on a source
        // without merging. This differs from 0, a list that was asked for and came back empty.
        for (std::int64_t* count : {&info.numSizes, &info.numResolusions, &info.numMoires, &info.numSharpness,
                                     &info.numPreviews, &info.numSizes_ADFAuto, &info.numRejections,
                                     &info.numSizes_Merge, &info.numDirectionDetections, &info.numTiltCorrections,
                                     &info.numPrevents, &info.numShadows, &info.numAutoColorCorrect})
            *count = -1;
        // Must be reset before fillDefaultSizes, which turns it on when the database has a default
        // automatic size.
        info.nowADFAuto = 0;
        info.nowMerge = 0;
        info.brightness = 0;
        info.threshold = 72;
        info.copyZoom = 4;
        info.uiscan = 0;
        info.regCode = region;
        info.feederDirection = 0;
        info.bindDirection = 0;
        info.useForPlaten = 0;
        // Only sheet type 0 of a push-scan block gets 1: one-click blocks have a kind, and the
        // plain source blocks carry kMSIT.
        info.useForADF = sheetType == 0 && oneClickKind == -1 && scanInfoSig != kMSIT ? 1 : 0;
        // Read before a one-click job may replace the colour further down, so the lists below are
        // asked for the colour the entry came with.
        const std::int32_t color = static_cast<std::int32_t>(info.color);

        fillDefaultSizes(database, *mLimitsProbe, info, sheetType, scanType, scanInfoSig, oneClickKind);

        std::int32_t values[kMaxResolutions] {};
        std::int32_t defaultValue = 0;
        std::uint8_t defaultByte = 0;
        // Asks for one two-value list through a pointer to the database method. The default is
        // reset on every call, so one list's answer cannot leak into the next, and the setting is
        // written only when the list has entries.
        const auto onOff = [&](int (ModelDescription::*list)(std::int32_t, FourCharCode, std::int32_t, std::span<std::int32_t>,
                                                             std::uint8_t*, std::int32_t, bool) const,
                               std::int64_t* count, std::uint8_t* value) {
            defaultByte = 0;
            *count = (database.*list)(scanType, scanInfoSig, color, std::span(values, kMaxOnOff), &defaultByte,
                                      oneClickKind, false);
            if (*count > 0)
                *value = defaultByte;
        };
        info.numResolusions = database.getResolusionList(scanType, scanInfoSig, color, values, &defaultValue,
                                                         oneClickKind, highSpeed);
        if (info.numResolusions > 0)
            info.resolution = defaultValue;
        // High-speed transfer leaves no choice for these two settings: each is given a single
        // value, 0, and the database is not asked.
        if (highSpeed) {
            info.numMoires = 1;
            info.moire = 0;
            info.numShadows = 1;
            info.shadow = 0;
        } else {
            onOff(&ModelDescription::getMoireList, &info.numMoires, &info.moire);
            onOff(&ModelDescription::getShadowList, &info.numShadows, &info.shadow);
        }
        onOff(&ModelDescription::getOutlineList, &info.numSharpness, &info.sharpness);
        onOff(&ModelDescription::getPreviewList, &info.numPreviews, &info.preview);
        onOff(&ModelDescription::getDirectionDetectionList, &info.numDirectionDetections, &info.directionDetection);
        onOff(&ModelDescription::getTiltCorrectionList, &info.numTiltCorrections, &info.tiltCorrection);
        onOff(&ModelDescription::getPreventShowThroughList, &info.numPrevents, &info.prevent);
        onOff(&ModelDescription::getAutoColorCorrectList, &info.numAutoColorCorrect, &info.autoColorCorrect);
        // This list reports its default as a 32-bit number and not a byte, so it cannot go through
        // onOff.
        std::int32_t defaultRejection = 0;
        info.numRejections = database.getRejectionList(scanType, scanInfoSig, color, std::span(values, kMaxOnOff),
                                                       &defaultRejection, oneClickKind);
        if (info.numRejections > 0)
            info.paperRejection = defaultRejection;
        if (oneClickKind >= 0) {
            std::int32_t defaultColor = 0;
            info.numColors = database.getColorModeList(scanType, scanInfoSig, color, std::span(values, kMaxColorModes),
                                                       &defaultColor, oneClickKind);
            if (info.numColors > 0)
                info.color = defaultColor;
            // uiscan keeps the 0 set above unless the database offers a choice for this job.
            std::uint8_t defaultEzButton = 0;
            if (database.getEzButtonList(std::span(values, kMaxOnOff), &defaultEzButton, oneClickKind) > 0)
                info.uiscan = defaultEzButton;
        }
    }
    // Clears the member only when the probe was made here; a lent one is still needed by the calls
    // that follow.
    if (ownProbe)
        mLimitsProbe = nullptr;
    scanPref->enable = 1;
}

// Changes only what high-speed transfer cannot use: the settings of sources 0 and 1 and of the
// enabled one-click jobs. The block of source 2 and the push-scan settings are left alone.
void mfpAppDelegate::mValidateScanSettingsForJHST(PrinterPref* record)
{
    if (!record || !mModelDescription)
        return;
    ModelDescription& database = *mModelDescription;
    // The lists are those of the record's printer, whichever printer is in use.
    const CurrentPrinterKeeper keeper(&database);
    database.setDatabaseByPrinterName(record->printerName, record->dbFileName);

    std::int32_t values[kMaxResolutions] {};
    const auto adjust = [&](ScanTypeInfo& info, std::int32_t scanType, FourCharCode signature, std::int32_t kind) {
        // A resolution that high-speed transfer supports is the user's choice and stays. Otherwise
        // the default of the high-speed list replaces it, or nothing changes when that list is
        // empty.
        if (!database.hasItemInResolutionListForJHST(static_cast<std::int32_t>(info.resolution))) {
            std::int32_t defaultResolution = 0;
            if (database.getResolusionList(scanType, signature, static_cast<std::int32_t>(info.color), values,
                                           &defaultResolution, kind, true)
                > 0)
                info.resolution = defaultResolution;
        }
        info.numShadows = 1;
        info.shadow = 0;
    };

    for (std::int32_t source = 0; source <= 1; ++source) {
        ScanPref& block = record->scanPref[source];
        if (!block.enable)
            continue;
        std::int32_t types[kMaxSheetTypes] {};
        // Starts from the block's own type, so the type stays as it is if the database reports no
        // default.
        std::int32_t defaultType = static_cast<std::int32_t>(block.sheetType);
        database.getTypeList(source, kMSIT, types, &defaultType, -1, true);
        // Only sheet types 5 and 8 are exchanged for the high-speed default; another selected type
        // is kept.
        if (block.sheetType == 8 || block.sheetType == 5)
            block.sheetType = defaultType;
        for (ScanTypeInfo& info : block.typeInfo) {
            if (info.enable)
                adjust(info, source, kMSIT, -1);
        }
    }
    for (std::int32_t kind = 0; kind < kNumOneClickKinds; ++kind) {
        ScanActionInfo& action = record->oneClickPref[kind];
        if (!action.enable || !action.scanInfo.enable)
            continue;
        const std::int32_t source = kind == kFilmOneClickKind ? kFilmSource : 0;
        for (std::int32_t sheetType = 0; sheetType < kNumSheetTypes; ++sheetType) {
            ScanTypeInfo& info = action.scanInfo.typeInfo[sheetType];
            // Sheet types 2, 3, 4 and 8 of a one-click job keep their settings even when enabled.
            if (!info.enable || sheetType == 2 || sheetType == 3 || sheetType == 4 || sheetType == 8)
                continue;
            // Line art is replaced before adjust runs, because adjust asks for the resolutions of
            // the colour mode it finds in the entry.
            if (info.color == kColorModeLineart) {
                std::int32_t defaultColor = 0;
                if (database.getColorModeList(0, kOSIT, static_cast<std::int32_t>(info.color),
                                              std::span(values, kMaxColorModes), &defaultColor, kind)
                    > 0)
                    info.color = defaultColor;
            }
            adjust(info, source, kOSIT, kind);
        }
    }
    // Only a change to the current printer's record is announced; adjusting another printer's
    // record stays silent.
    if (record->printerName.toString() == gMFPGlobal.printerName)
        NotificationCenter::defaultCenter().post(QLatin1String(kMFPScanInfoChangedNotification));
}
