#pragma once

// The rules of the one-click settings window as plain functions: what each
// dialog code opens, the PDF tabs, the brightness and merge tables, the name
// a started job is counted under, the file kinds a record offers and the
// mail attachment sizes. The window calls them and shows the result.

#include "ScanActionInfo.h"
#include "ScanCodes.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <QStringList>

// One row of the dialog codes the main menu's one-click buttons send.
struct OneClickDialogCode {
    std::int32_t code;
    OneClickKind kind;
    const char* title;          // window title key
    const char* header;         // header text key
    const char* picture;        // header picture name
    int topPage;                // page of the top pane
    int middlePage;             // page of the middle pane
    bool applicationArea;       // the application area is shown
};

// The row of `code`; nullopt for codes no one-click button sends (37, 40...).
std::optional<OneClickDialogCode> oneClickDialogCode(std::int32_t code);

// The dialog code that opens `kind` (the PDF kinds open with code 32).
std::int32_t dialogCodeForKind(OneClickKind kind);

bool isPdfKind(OneClickKind kind);
// The three PDF tabs of the seven-button layout: tab 0 the colour PDF
// (kind 1), 1 the mono PDF (kind 10), 2 the favourite (kind 11).
OneClickKind pdfKindForTab(int tab);
int pdfTabForKind(OneClickKind kind);

// What a scanner-button code chooses among the PDF tabs: the pushed button
// (0, 1, 2, or -1 for the finish button) and the tab, nullopt keeping it.
struct PdfButtonChoice {
    int pushedButton;
    std::optional<int> tab;
};
PdfButtonChoice pdfButtonChoice(std::int32_t scannerButtonCode);

// The brightness control's positions 0-6: the brightness of colour and grey
// scans, the threshold of black-and-white ones.
inline constexpr int kBrightnessPositions = 7;
inline constexpr int kDefaultBrightnessPosition = 3;
std::int64_t brightnessForPosition(int position);
std::int64_t thresholdForPosition(int position);
// The position nearest to a stored value (the default position when none fits).
int positionForBrightness(std::int64_t brightness);
int positionForThreshold(std::int64_t threshold);

// The part size of a two-part merge size (20-23); other sizes merge nothing.
struct MergeChoice {
    std::int64_t partSize;
    bool merge;
};
MergeChoice mergeForSize(std::int64_t sizeCode);

// The usage-count name of a job of `kind`, started with the Scan button
// (withSender) or without it (scanner button, immediate scan).
const char* usageCountName(OneClickKind kind, bool withSender, std::int32_t buttonLayout);

// The file kinds the kind's pop-up offers, in record order: each item's
// SaveFileKind and the supportFileTypes index it stands for. The automatic
// kind counts only for sheet type 8 without the driver's window; JPEG is
// left out of black-and-white scans without it.
struct FileKindItem {
    SaveFileKind kind;
    std::int16_t recordIndex;
};
struct FileKindItems {
    std::vector<FileKindItem> items;
    int selected = 0;           // the item of the record's curSpportFileID
    bool jpegRemoved = false;
};
FileKindItems fileKindItems(const ScanActionInfo& info, std::int64_t color, bool driverWindow);

// The mail attachment size pop-up: items 0-2 limit the size, item 3 sends
// the files as they are.
inline constexpr int kMailSizeItems = 4;
struct MailLimit {
    std::int16_t sendMailFileSize;
    bool changeSendFileSize;
};
MailLimit mailLimitForItem(int item);
int itemForMailLimit(const ScanActionInfo& info);

// The recent-names list after `name` was used: moved (or added) to the top,
// at most ten names.
inline constexpr int kMaxRecentNames = 10;
QStringList withRecentName(QStringList names, const QString& name);

// The sheet type a record scans with, kept inside the type table.
std::int64_t currentSheetType(const ScanPref& pref);

// Marks which detail options of `type` (a record's type `sheetType`) the
// chosen size, colour mode and transfer mode leave available: bit 1 of an
// option byte set means not available, bit 0 keeps the user's setting. An
// option the model offers (count above 1) becomes available again when the
// reason goes away. Answers whether a two-part size is chosen.
bool markDetailAvailability(ScanTypeInfo& type, std::int64_t sheetType, bool highSpeedTransfer);
