/*
 * Narrows the list of save file kinds to those usable for an action, rewriting the caller's array,
 * count and current kind in place. For OCR the list is first replaced by what the first valid
 * target application supports. JPEG is then dropped for one sheet type, and last the current kind
 * is moved onto a kind that is left.
 */
#include "mfpUtil.h"

#include "MFPGlobalRecord.h"
#include "ScanActionInfo.h"
#include "ScanCodes.h"
#include "Startwick.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::int32_t kOperationOcr = 3;
constexpr std::int64_t kSheetTypeNoJpeg = 5;

// A type outside the table gives nullopt, so the caller skips it; case does not matter.
std::optional<std::int32_t> kindOfFileType(const QString& type)
{
    struct Pair {
        const char* type;
        SaveFileKind kind;
    };
    static const Pair pairs[] = {
        {"image/jpeg", SaveFileKind::Jpeg},
        {"image/tiff", SaveFileKind::Tiff},
        {"image/x-pict", SaveFileKind::Pict},
        {"application/pdf", SaveFileKind::Pdf},
    };
    for (const Pair& pair : pairs) {
        if (type.compare(QLatin1String(pair.type), Qt::CaseInsensitive) == 0)
            return std::int32_t(pair.kind);
    }
    return std::nullopt;
}

} // namespace

bool mfp_Util_GetCheckedSupportFiles(ScanActionInfo* action, std::int32_t operation, std::int32_t* kinds,
    std::int32_t* count, std::int32_t* currentKind, bool* jpegDropped)
{
    if (!action || !kinds || !count || !currentKind || !jpegDropped)
        return false;
    *jpegDropped = false;
    // The count is clamped, so a negative one reads nothing and a large one stays inside the
    // array.
    std::vector<std::int32_t> remaining(kinds, kinds + std::clamp(*count, 0, kNumCheckedSupportFiles));

    // OCR saves what the first usable target application opens.
    const Startwick* launcher = gMFPGlobal.coApplLauncher;
    if (operation == kOperationOcr && launcher) {
        for (int i = 0; i < kNumActionApplications; ++i) {
            Startwick::ApplInformation information;
            if (!launcher->getApplInfoByCreator(action->applicationList[i], &information) || !information.valid)
                continue;
            // The search ends at this application even if none of its types is in the table, which
            // leaves the list empty.
            action->curApplicationID = std::int16_t(i);
            remaining.clear();
            for (const QString& type : information.supportedFileTypes) {
                const std::optional<std::int32_t> kind = kindOfFileType(type);
                if (kind && remaining.size() < std::size_t(kNumCheckedSupportFiles))
                    remaining.push_back(*kind);
            }
            break;
        }
    }

    if (action->scanInfo.sheetType == kSheetTypeNoJpeg) {
        const auto jpeg = std::remove(remaining.begin(), remaining.end(), std::int32_t(SaveFileKind::Jpeg));
        if (jpeg != remaining.end()) {
            remaining.erase(jpeg, remaining.end());
            *jpegDropped = true;
        }
    }

    // With kinds {2, 4} left and 1 current, 2 becomes current; with none left it is 0.
    if (std::find(remaining.begin(), remaining.end(), *currentKind) == remaining.end())
        *currentKind = remaining.empty() ? 0 : remaining.front();
    // All kNumCheckedSupportFiles slots are written, so the caller's array must have that many
    // whatever count says.
    std::fill(kinds, kinds + kNumCheckedSupportFiles, 0);
    std::copy(remaining.begin(), remaining.end(), kinds);
    *count = std::int32_t(remaining.size());
    return true;
}
