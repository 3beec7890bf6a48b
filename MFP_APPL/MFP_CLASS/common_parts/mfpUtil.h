#pragma once

// The core's utility functions: the free-file-name rule that keeps a saved
// file from replacing another picture, temporary names, renaming, checks of
// destination folders and path lengths, free space, and the small
// process-information file by which two instances find each other.
// Main thread, except where a function says otherwise.

#include "MacTypes.h"

#include <QString>
#include <QUrl>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

class QWidget;

// ---- Free names --------------------------------------------------------
//
// A candidate counts as taken when the folder holds an entry (file, folder or
// link) named the candidate plus the wanted extension, or plus any of
// ".jpg", ".jpeg", ".tif", ".tiff", ".pct", ".bmp", ".pdf". The first
// candidate is the base itself, then base + "_" + counter from 1, numbered by
// FileOps::sequenceName.
// A folder that is missing or cannot be searched is an error (never "all free").
//
// A name found free may be taken by another writer before it is used; writers
// therefore move their finished file with mfp_Util_MoveToFreeName, which never
// replaces an existing file.

// The free name as text (base and extension, or base, "_", counter and
// extension); a null string when the folder cannot be searched.
QString mfp_Util_NSGetDocumentFileNameForPCSave(const QUrl& folder, const QString& base, const QString& extension);
// The same with length-prefixed base, extension (dot included) and result.
// kNoErr; an error status, and `name` unchanged, when the folder cannot be
// searched or the name would not fit 255 bytes.
StatusCode mfp_Util_GetSeqFileName(const QUrl& folder, const Str255& base, const Str255& extension, Str255* name);
// The free name in the folder at `folderPath`, extension included; null on error.
QString mfp_Util_GetSeqFileNameReal(const QString& folderPath, const Str255& base, const Str255& extension);
// The free name in `folderPath` for a copy of the card file `sourceFile`: its
// name up to the last "." (at most 64 UTF-16 units kept) is the base, the rest
// the extension; a name without "." has no extension. An empty name and an
// error when the source is missing, the folder cannot be searched or the name
// would exceed 255 UTF-16 units.
StatusCode mfp_Util_GetSeqFileNameForMemCard(const QString& folderPath, const QString& sourceFile, QString* name);
// A free name in today's save folder for the localised base "IMG".
StatusCode mfp_Util_GetDocumentFileNameForAESend(Str255* name, const Str255& extension);
// A free name in today's save folder for the base held in `name`, written back.
StatusCode mfp_Util_GetDocumentFileNameForAESend4(Str255* name, const Str255& extension);

// Which entries take a candidate name: the rule above (any picture or PDF
// extension, where every kind of saved file lives side by side), or only an
// entry with the wanted extension itself.
enum class NameTaken { ByAnyPicture, BySameExtension };

// Moves `file` into `folder` under the first free name for `base` and
// `extension`. The move never replaces an entry: when another writer takes the
// chosen name between the check and the move, the next counter is tried.
// Gives the new path; on failure the file keeps its old name.
StatusCode mfp_Util_MoveToFreeName(const QString& file, const QString& folder, const QString& base,
    const QString& extension, QString* newPath, NameTaken taken = NameTaken::ByAnyPicture);
// Test hook: called with each target path just before the move is tried.
void mfp_Util_SetBeforeMoveHookForTest(std::function<void(const QString& target)> hook);

// A temporary file name: the identity in lower-case hexadecimal, the seconds
// since 1970 and the tick count in decimal, then the extension. The name is
// only unique per writer; create the file exclusively.
StatusCode mfp_Util_MakeUniqueFileName(Str255* name, quint64 identity, const Str255& extension);

// Renames the file at `path` to the name of `wantedPath` inside the file's
// own folder, never replacing an existing entry. When the name is taken, one
// more try under the free name for the wanted name's base ("IMG_0003.jpg"
// gives base "IMG") in the wanted path's folder. The new path, or a null
// string when nothing was renamed (also when the name is unchanged).
QString mfp_Util_RenameFile(const QString& path, const QString& wantedPath);
// mfp_Util_RenameFile with the path as its own wanted path: renames only when
// the name changes on its way through a length-prefixed string.
QString mfp_Util_RenameFile2(const QString& path);

// ---- Paths and volumes -------------------------------------------------

// True when `path` may be used as a destination folder: it exists (or need
// not, when `mustExist` is false), is a folder, and we may write into it. On
// NO a warning alert has been shown (attached to nothing, blocking `window`).
bool mfp_Util_CheckFilePath(const QString& path, bool mustExist, QWidget* window);
// True when `path` is `folder` or lies inside it, compared after resolving
// links and "." and ".." (the parts that do not exist yet are taken as written).
bool mfp_Util_IsChildFolder(const QString& path, const QString& folder);
// True when `path` is null or its file-system form is shorter than 824 bytes.
bool mfp_Util_ValidateFilePathLen(const QString& path);
// True when the volume of `folder` has the free space the start wants
// (OutputLimits); false when the figure cannot be read. Without a folder: the
// work folder's volume.
bool mfp_Util_validateFreeBytesForMFP();
bool mfp_Util_validateFreeBytesForMFP(const QString& folder);
// Free bytes of the volume that holds `path`; 0 when unknown.
qint64 mfp_Util_GetDiskFreeBytes(const QString& path);
// The length of `text` in UTF-16 units.
qsizetype mfp_Util_GetNumBytesOfNSString(const QString& text);
// Opens the file or folder in its application (a folder in the file
// manager). kNoErr, or kFnfErr when it does not exist or cannot be opened.
StatusCode mfp_Util_OpenSelectionByFinder_FSRef(const QString& path);
// Shows the folder in the file manager; when none takes it, the user is told
// what is missing (possibly later, when the desktop helper ends). False when
// nothing could be started.
bool mfp_Util_ShowFolder(const QString& folder);
// The display name of the application that opens files with `extension`
// ("pdf" or ".pdf") by default: the desktop entry xdg-mime names for the
// extension's type. Null when there is none. Waits for xdg-mime.
QString mfp_Util_GetAppNameByExtention(const QString& extension);
// Test hook: answers in place of xdg-mime while set (an empty function
// restores it).
void mfp_Util_SetAppNameByExtentionForTest(std::function<QString(const QString& extension)> answer);

// ---- OCR languages --------------------------------------------------------

// The position of a region code in the OCR language list, and the region
// code of a position (0 outside the list); OcrLanguageList holds the table.
std::int32_t mfp_Util_GetRegCodeIndexFromRegionCode(std::int64_t regionCode);
std::int32_t mfp_Util_GetRegionCodeFromRegCodeIndex(std::int32_t position);

// ---- Dates ---------------------------------------------------------------

// A date label in the user's locale made of the parts given (decimal texts;
// a null string for an absent part): year, month and day; year and month;
// month and day; or the year alone. Empty for any other combination or
// parts that do not make a date.
QString mfp_Util_MakeDateString(const QString& year, const QString& month, const QString& day);

// ---- Process-information file ------------------------------------------
//
// "process info" in the runtime folder: two process ids in machine byte
// order, 0 for none. Every change is a read-modify-write under an flock and
// replaces the file atomically, so two instances starting or quitting
// together never lose each other's entry. Any thread.

struct PID_INFO {
    std::int32_t normalPid = 0; // slot 0: the instance of launch mode 0 or 2
    std::int32_t pushScanPid = 0; // slot 1: the push-scan instance
};
static_assert(sizeof(PID_INFO) == 8);
static_assert(offsetof(PID_INFO, pushScanPid) == 4);
static_assert(std::is_trivially_copyable_v<PID_INFO>);
static_assert(std::endian::native == std::endian::little);

enum class ProcessInfoSlot { Normal = 0, PushScan = 1 };

// The folder of the file, shared by every reader and writer; empty when the
// runtime folder is unusable.
QString mfp_Util_ProcessInfoFolder();
QString mfp_Util_ProcessInfoPath();
// kNoErr, or kFnfErr (and a zero record) when the file is missing, unreadable
// or shorter than 8 bytes.
StatusCode mfp_Util_ReadPID_INFO(PID_INFO* info);
// Writes `pid` into this instance's slot (by gMFPGlobal's launch mode) and
// returns how many slots are non-zero afterwards. A failed write is logged
// and otherwise ignored.
int mfp_Util_OverwritePID_INFO(qint64 pid);
int mfp_Util_OverwritePID_INFO(ProcessInfoSlot slot, qint64 pid);

// ---- File kinds of a target application ----------------------------------

struct ScanActionInfo;

// The file kinds (SaveFileKind values) a one-click or push-scan job may
// save, in an array of this many.
inline constexpr std::int32_t kNumCheckedSupportFiles = 3;
// Narrows `kinds` (with `count` of them) to what the action's target takes:
// for OCR (operation 3), the types of the first known and usable application
// of the action's list, whose place goes to curApplicationID; JPEG is
// dropped (and `jpegDropped` set) for sheet type 5. A `currentKind` no
// longer among them becomes the first (0 when none is left); the array is
// rewritten with the kinds left, then zeros. False only for a null argument.
bool mfp_Util_GetCheckedSupportFiles(ScanActionInfo* action, std::int32_t operation, std::int32_t* kinds,
    std::int32_t* count, std::int32_t* currentKind, bool* jpegDropped);
