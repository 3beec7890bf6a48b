/*
 * Decides, without a window, what the push-scan tab may offer and keeps the preference records
 * consistent with that. A record holds two format indexes into one code table, and the sheet type
 * picks which of them is read or written; supportFiles builds the pop-up from that table and may
 * correct the index as it goes. The model-driven functions ask the model database for its lists
 * and write counts and option bytes into the type-0 records, one set per sheet type. There is no
 * state here: the results are return values or changes to the record or preferences passed in.
 */
#include "PushScanTabRules.h"

#include "ScanCodes.h"

#include "ModelDescription.h"

#include <span>

namespace PushScanTabRules {

namespace {

constexpr FourCharCode kAuto = fourcc("AUTO");
constexpr FourCharCode kFirm = fourcc("FIRM");
constexpr FourCharCode kJpeg = fourcc("JPEG");
// The trailing space belongs to the code, which needs four characters.
constexpr FourCharCode kPdf = fourcc("PDF ");
constexpr FourCharCode kPdfMulti = fourcc("PDFM");
constexpr FourCharCode kPict = fourcc("PICT");
constexpr FourCharCode kTiff = fourcc("TIFF");

// Sheet types 5 and 6 keep their format in curSpportFileID_ADF and are offered both PDF kinds
// under every operation.
bool isFeederPair(std::int64_t sheetType)
{
    return sheetType == 5 || sheetType == 6;
}

// The kind a code gives on this operation and sheet type; -1 for none.
int kindOf(FourCharCode code, int operationID, std::int64_t sheetType, bool multipage)
{
    // Single-page and multi-page PDF normally exclude each other. Operation 1 on a multi-page
    // model with sheet type 0 gets only 'PDFM' (3), operation 0 with sheet type 0 gets only 'PDF '
    // (2), and sheet type 5 gets both.
    const bool multiOperation = operationID == 1 && multipage;
    switch (code) {
    case kAuto:
        return sheetType == 7 ? 5 : -1;
    case kFirm:
        return 6;
    case kJpeg:
        return 0;
    case kPdf:
        return multiOperation && !isFeederPair(sheetType) ? -1 : 2;
    case kPdfMulti:
        return multiOperation || isFeederPair(sheetType) ? 3 : -1;
    case kPict:
        return 7;
    case kTiff:
        return 1;
    default:
        return -1;
    }
}

} // namespace

// Walks kOperationOrder instead of the array, so the ids come out in pop-up order: with 0, 4 and 8
// enabled the result is 8, 4, 0. A type out of range gives an empty list.
std::vector<int> listedOperations(const PushScanPref& pref, int type)
{
    std::vector<int> ids;
    if (type < 0 || type >= kNumPushScanTypes)
        return ids;
    for (const int id : kOperationOrder) {
        if (pref.pushScanInfo[type][id].enable == 1)
            ids.push_back(id);
    }
    return ids;
}

// The reference points into the record, so assigning to it changes the stored format.
std::int16_t& formatIndexField(ScanActionInfo& record, std::int64_t sheetType)
{
    return isFeederPair(sheetType) ? record.curSpportFileID_ADF : record.curSpportFileID;
}

FourCharCode currentFormatCode(const ScanActionInfo& record, std::int64_t sheetType)
{
    const std::int16_t index = isFeederPair(sheetType) ? record.curSpportFileID_ADF : record.curSpportFileID;
    // The index comes from stored data, so it is checked before it is used on the table.
    return index >= 0 && index < kNumSupportFileTypes ? record.supportFileTypes[index] : 0;
}

// Rewrites the record's index first and builds the list after, so that current matches what is
// stored. With codes AUTO, JPEG, 'PDF ', index 0, operation 0 and sheet type 0, the index becomes
// 1, the items are {0,1} and {2,2}, and current is 0.
Formats supportFiles(ScanActionInfo& record, int operationID, std::int64_t sheetType, bool multipage)
{
    Formats formats;
    std::int16_t& field = formatIndexField(record, sheetType);
    int currentCode = field >= 0 && field < kNumSupportFileTypes ? field : -1;
    // Automatic is offered on type 7 only: elsewhere the record saves JPEG.
    if (currentCode >= 0 && record.supportFileTypes[currentCode] == kAuto && sheetType != 7) {
        // The first 'JPEG' code wins. Without one the index stays on 'AUTO', which has no kind
        // here, so current remains -1.
        for (int i = 0; i < kNumSupportFileTypes; ++i) {
            if (record.supportFileTypes[i] == kJpeg) {
                field = std::int16_t(i);
                currentCode = i;
                break;
            }
        }
    }
    for (int i = 0; i < kNumSupportFileTypes; ++i) {
        const int kind = kindOf(record.supportFileTypes[i], operationID, sheetType, multipage);
        if (kind < 0)
            continue;
        // current is a position in items, not in supportFileTypes; the two differ as soon as a
        // code has been skipped. It must be taken before the push, while size() is still the new
        // item's position.
        if (i == currentCode)
            formats.current = int(formats.items.size());
        formats.items.push_back({kind, i});
    }
    return formats;
}

// The first fault found is the one reported, so a name of 65 units with a slash in it is TooLong.
// Exactly 64 units pass, and a character outside the basic plane counts as two.
std::optional<NameFault> checkSaveName(const QString& name)
{
    if (name.isEmpty())
        return NameFault::Empty;
    if (name.size() > kMaxSaveNameUnits)
        return NameFault::TooLong;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.'))
        || name.contains(QChar(0)))
        return NameFault::NotPlain;
    return std::nullopt;
}

QString sizeTitleKey(std::int64_t code)
{
    // The position in the table is the size code, so the two null entries must stay to keep codes
    // 17 and 18 untitled and 19 on its own title.
    static const std::array<const char*, 20> plain {
        "IDS_READ1_MSG_26", "IDS_READ1_MSG_25", "IDS_READ1_MSG_9",  "IDS_READ1_MSG_10", "IDS_READ1_MSG_11",
        "IDS_READ1_MSG_14", "IDS_READ1_MSG_15", "IDS_READ1_MSG_12", "IDS_READ1_MSG_13", "IDS_READ1_MSG_16",
        "IDS_READ1_MSG_17", "IDS_READ1_MSG_18", "IDS_READ1_MSG_19", "IDS_READ1_MSG_20", "IDS_READ1_MSG_21",
        "IDS_READ1_MSG_22", "IDS_READ1_MSG_23", nullptr,            nullptr,            "IDS_READ1_MSG_24"};
    if (code >= 0 && code < std::int64_t(plain.size()) && plain[std::size_t(code)])
        return QLatin1String(plain[std::size_t(code)]);
    if (code == 25)
        return QStringLiteral("IDS_KEEP6_MSG_1");
    return {};
}

// With two or more choices a value of 3 becomes 1, which drops a bit 1 left from a model with a
// single choice. With one choice 0 becomes 2 and 1 becomes 3, so bit 0 survives.
std::uint8_t settleOption(std::uint8_t value, int count, std::uint8_t standard, bool takeDefault)
{
    if (takeDefault)
        value = standard;
    if (count <= 0)
        return 0;
    if (count == 1)
        return std::uint8_t((value & 1) | 2);
    return std::uint8_t(value & 1);
}

// Disabled records are reset too. The value written is the default the model reports, not the
// first type in its list.
void resetSheetTypes(PushScanPref& pref, const ModelDescription& model)
{
    std::array<std::int32_t, 16> buffer {};
    std::int32_t standard = 0;
    for (int id = 0; id < kNumOperations; ++id) {
        if (model.getTypeList(0, kPCIT, buffer, &standard) <= 0)
            continue;
        pref.pushScanInfo[0][id].scanInfo.sheetType = id == 0 ? standard : 0;
    }
}

void settleRecords(PushScanPref& pref, const ModelDescription& model, std::int64_t sheetType, FourCharCode signature,
                   bool takeDefaults)
{
    // sheetType indexes typeInfo below, so a value out of range returns before any record is
    // touched.
    if (sheetType < 0 || sheetType >= kNumSheetTypes)
        return;
    using OnOff = int (ModelDescription::*)(std::int32_t, FourCharCode, std::int32_t, std::span<std::int32_t>,
                                            std::uint8_t*, std::int32_t, bool) const;
    for (int id = 0; id < kNumOperations; ++id) {
        ScanActionInfo& record = pref.pushScanInfo[0][id];
        if (!record.enable)
            continue;
        // When defaults are taken the record keeps its own sheet type; only the options stored
        // under sheetType change.
        if (!takeDefaults)
            record.scanInfo.sheetType = sheetType;
        ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
        // One routine serves the five options, with the model's list function passed as a member
        // pointer. Only the number of values and the default are used; the values in buffer are
        // not read. A negative result is stored as a count of 0.
        const auto settle = [&](OnOff list, std::int64_t& count, std::uint8_t& value) {
            std::array<std::int32_t, 8> buffer {};
            std::uint8_t standard = 0;
            const int n = (model.*list)(0, signature, std::int32_t(sheetType), buffer, &standard, -1, false);
            count = n > 0 ? n : 0;
            value = settleOption(value, n, standard, takeDefaults);
        };
        settle(&ModelDescription::getMoireList, info.numMoires, info.moire);
        settle(&ModelDescription::getOutlineList, info.numSharpness, info.sharpness);
        settle(&ModelDescription::getShadowList, info.numShadows, info.shadow);
        settle(&ModelDescription::getPreventShowThroughList, info.numPrevents, info.prevent);
        settle(&ModelDescription::getAutoColorCorrectList, info.numAutoColorCorrect, info.autoColorCorrect);
    }
}

// Each pass writes its sheet type into the enabled records, so the order decides what they end on.
// If the model lists 0, 5 and 7 and sheetType is 5, the passes are 0, 7, 5.
void settleForHighSpeed(PushScanPref& pref, const ModelDescription& model, std::int64_t sheetType,
                        FourCharCode signature)
{
    std::array<std::int32_t, 16> buffer {};
    std::int32_t standard = 0;
    const int count = model.getTypeList(0, kPCIT, buffer, &standard);
    // The count is also held to the buffer's 16 entries, so a longer list is not read past the
    // end.
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        if (buffer[std::size_t(i)] != sheetType)
            settleRecords(pref, model, buffer[std::size_t(i)], signature, false);
    }
    settleRecords(pref, model, sheetType, signature, false);
}

} // namespace PushScanTabRules
