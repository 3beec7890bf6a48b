#pragma once

// The rules of the preferences dialog's push-scan tab that need no window:
// which operations a printer offers and in what order, which formats a
// record offers for a sheet type, what a save name may be, which size codes
// have a title, and how an option byte follows the model's list. Main
// thread only; the model database is asked only by the functions that take it.

#include "MacTypes.h"
#include "PushScanPref.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class ModelDescription;

namespace PushScanTabRules {

// Operation ids in the order the pop-up lists them.
inline constexpr std::array<int, 13> kOperationOrder {8, 4, 0, 9, 5, 1, 10, 6, 2, 11, 7, 3, 12};
inline constexpr int kNumOperations = 13;
inline constexpr int kFilmOperation = 12;
inline constexpr FourCharCode kOwnCreator = fourcc("mfpA");
inline constexpr FourCharCode kOcrCreator = fourcc("TEXT");
inline constexpr FourCharCode kJpegOnlyCreator = fourcc("VRNQ");
inline constexpr int kMaxSaveNameUnits = 64;

// The enabled operations of push-scan type `type`, in pop-up order.
std::vector<int> listedOperations(const PushScanPref& pref, int type);

// One item of the format pop-up: its kind and the index of the code in
// supportFileTypes that made it.
struct FormatItem {
    int kind;
    int codeIndex;
};
struct Formats {
    std::vector<FormatItem> items;
    int current = -1;   // item of the record's format; -1 when none
};
// The formats a record offers for `sheetType` under `operationID`
// (multi-page: the model's multi-page push scan). Where the record's format
// is 'AUTO' on a sheet type other than 7, its 'JPEG' code becomes the
// record's format.
Formats supportFiles(ScanActionInfo& record, int operationID, std::int64_t sheetType, bool multipage);
// The field holding the format of `sheetType` (curSpportFileID_ADF for 5, 6).
std::int16_t& formatIndexField(ScanActionInfo& record, std::int64_t sheetType);
// The four-character code the record's format stands for; 0 when none.
FourCharCode currentFormatCode(const ScanActionInfo& record, std::int64_t sheetType);

// Why a save name is refused; nullopt when it is taken. The length is
// counted in UTF-16 units.
enum class NameFault { Empty, TooLong, NotPlain };
std::optional<NameFault> checkSaveName(const QString& name);

// The message key of a size code on the pop-up; empty for a code without
// a title (they get no item).
QString sizeTitleKey(std::int64_t code);

// An option byte against the model's list of `count` values with default
// `standard`: with `takeDefault` the default first; then none offered
// clears it, one offered fixes it (bit 1), more keep bit 0 only.
std::uint8_t settleOption(std::uint8_t value, int count, std::uint8_t standard, bool takeDefault);

// At opening: the sheet type of operation 0 becomes the model's default
// for 'PCIT' and that of operations 1 to 12 becomes 0, when the model
// lists any sheet type.
void resetSheetTypes(PushScanPref& pref, const ModelDescription& model);

// Brings the options of every enabled type-0 record in line with the
// model's lists for `sheetType` and `signature`.
void settleRecords(PushScanPref& pref, const ModelDescription& model, std::int64_t sheetType, FourCharCode signature,
                   bool takeDefaults);
// settleRecords for every sheet type of the model, `sheetType` last, so
// every enabled record ends on it.
void settleForHighSpeed(PushScanPref& pref, const ModelDescription& model, std::int64_t sheetType,
                        FourCharCode signature);

} // namespace PushScanTabRules
