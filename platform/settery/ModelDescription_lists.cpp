// The queries of ModelDescription that answer from the current model.

#include "ModelDescription.h"

#include "ModelData_p.h"
#include "ModelPrinter_p.h"
#include "PrinterList_p.h"
#include "SetteryLog_p.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Copies as many codes as the buffer holds and answers how many were written.
template <typename T>
int writeCodes(const QList<T>& codes, std::span<T> buffer)
{
    // The count is the smaller of the list and the buffer, so the copy can overrun neither. A list
    // of 9 codes with a buffer of 6 writes the first 6 and answers 6; the caller sees no error,
    // only the log tells of the rest. An empty list answers 0, which callers can tell from the -1
    // of an option that does not exist.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(codes.size()), buffer.size());
    if (count < static_cast<std::size_t>(codes.size()))
        qCWarning(lcSettery) << "a caller's buffer of" << buffer.size() << "holds only part of a list of" << codes.size();
    std::copy_n(codes.cbegin(), count, buffer.begin());
    return static_cast<int>(count);
}

// Must be asked before the kind is used as an index into oneClick. It also turns away -1, the
// value other queries take as their default when no one-click job is involved.
bool validKind(std::int32_t kind)
{
    return kind >= 0 && kind < kOneClickKinds;
}

} // namespace

// Walks the rules of one list in their stored order and lets the first match decide, so a narrow
// rule only has an effect when it stands before a broader one that also matches. The option
// queries below all end here, directly or through answerOnOff.
int ModelDescription::answerList(ModelList list, const ModelQuery& query, std::span<std::int32_t> buffer,
                                 std::int32_t* defaultCode) const
{
    // Besides refusing a source the model lacks, this proves that current is set, which the loop
    // relies on.
    if (!queryAvaliableForScan(query.scanType))
        return -1;
    for (const ListRule& rule : current->model->lists[static_cast<int>(list)]) {
        if (!rule.match.matches(query))
            continue;
        // An absent rule ends the search instead of being skipped: it withdraws the option for
        // this query even if a later, broader rule would offer it.
        if (rule.absent)
            return -1;
        const int count = writeCodes(rule.codes, buffer);
        // A buffer of size 0 gives a count of 0, and the caller's default then keeps its old
        // value. Callers that do not want the default may pass null.
        if (count > 0 && defaultCode)
            *defaultCode = rule.defaultCode;
        return count;
    }
    // No matching rule gives the same answer as an absent one, so callers cannot tell the two
    // apart.
    return -1;
}

// Fetches the default through a 32-bit local because answerList writes a full std::int32_t, while
// the caller supplies room for a single byte.
int ModelDescription::answerOnOff(ModelList list, const ModelQuery& query, std::span<std::int32_t> buffer,
                                  std::uint8_t* defaultCode) const
{
    std::int32_t fallback = 0;
    const int count = answerList(list, query, buffer, &fallback);
    // Copied under the same condition as in answerList; otherwise the 0 that fallback starts with
    // would overwrite the caller's value when the option is missing.
    if (count > 0 && defaultCode)
        *defaultCode = static_cast<std::uint8_t>(fallback);
    return count;
}

int ModelDescription::getTypeList(std::int32_t scanType, FourCharCode scanInfoSig, std::span<std::int32_t> buffer,
                                  std::int32_t* defaultType, std::int32_t oneClickKind, bool highSpeedTransfer) const
{
    // The sheet type is what is being asked for, so its field holds -1, as does the push-scan
    // operation in last place.
    return answerList(ModelList::SheetTypes, {scanType, scanInfoSig, -1, oneClickKind, highSpeedTransfer, -1}, buffer,
                      defaultType);
}

int ModelDescription::getTypeListForADFPushScan(std::int32_t operationType, FourCharCode scanInfoSig,
                                                std::span<std::int32_t> buffer, std::int32_t* defaultType) const
{
    // The source is fixed at 1, and the operation goes into the last field, which the other
    // queries here leave at -1. One-click kind and high speed play no part.
    return answerList(ModelList::SheetTypes, {1, scanInfoSig, -1, -1, false, operationType}, buffer, defaultType);
}

// Every option list takes the same arguments; only the list, the default's
// type and the answering helper differ.
#define TSR_OPTION_LIST(function, list, DefaultType, answer)                                                       \
    int ModelDescription::function(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,       \
                                   std::span<std::int32_t> buffer, DefaultType* defaultCode,                      \
                                   std::int32_t oneClickKind, bool highSpeedTransfer) const                       \
    {                                                                                                              \
        return answer(list, {scanType, scanInfoSig, colorType, oneClickKind, highSpeedTransfer, -1}, buffer,      \
                      defaultCode);                                                                                \
    }

// Each line defines one public member, so its name and default type must agree with the header.
// The default type and the helper go together: std::int32_t with answerList, std::uint8_t with
// answerOnOff, since the pointer is handed on unchanged.
TSR_OPTION_LIST(getSizeList, ModelList::Sizes, std::int32_t, answerList)
TSR_OPTION_LIST(getSizeList_ADFAuto, ModelList::SizesADFAuto, std::int32_t, answerList)
TSR_OPTION_LIST(getSizeList_Merge, ModelList::SizesMerge, std::int32_t, answerList)
TSR_OPTION_LIST(getResolusionList, ModelList::Resolutions, std::int32_t, answerList)
TSR_OPTION_LIST(getColorModeList, ModelList::ColorModes, std::int32_t, answerList)
TSR_OPTION_LIST(getRejectionList, ModelList::Rejection, std::int32_t, answerList)
TSR_OPTION_LIST(getMoireList, ModelList::Moire, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getOutlineList, ModelList::Outline, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getPreviewList, ModelList::Preview, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getDirectionDetectionList, ModelList::DirectionDetection, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getTiltCorrectionList, ModelList::TiltCorrection, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getShadowList, ModelList::Shadow, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getPreventShowThroughList, ModelList::PreventShowThrough, std::uint8_t, answerOnOff)
TSR_OPTION_LIST(getAutoColorCorrectList, ModelList::AutoColorCorrect, std::uint8_t, answerOnOff)

#undef TSR_OPTION_LIST

bool ModelDescription::queryAvaliableForScan(std::int32_t scanType) const
{
    // The order matters: current may be null, and the range must be tested before the cast, which
    // would turn a negative source into a huge index. An empty data-source name marks a source the
    // model does not have.
    return current && scanType >= 0 && scanType < kScanTypes
        && !current->model->dataSources[static_cast<std::size_t>(scanType)].isEmpty();
}

// Follows the same first-match order as answerList, but a rule carries its answer itself: one with
// available false stops the search and hides later rules. With no match the feature counts as
// unavailable.
bool ModelDescription::answerFlag(ModelFlag flag, const ModelQuery& query) const
{
    if (!queryAvaliableForScan(query.scanType))
        return false;
    for (const FlagRule& rule : current->model->flags[static_cast<int>(flag)]) {
        if (rule.match.matches(query))
            return rule.available;
    }
    return false;
}

bool ModelDescription::isADFAutoAvailable(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t oneClickKind) const
{
    return answerFlag(ModelFlag::AutoDuplex, {scanType, scanInfoSig, -1, oneClickKind, false, -1});
}

bool ModelDescription::isMergeAvailable(std::int32_t scanType, FourCharCode scanInfoSig) const
{
    // This query has no one-click parameter, so rules are always matched with a kind of -1.
    return answerFlag(ModelFlag::Merge, {scanType, scanInfoSig, -1, -1, false, -1});
}

bool ModelDescription::isFilmAdapterUnit() const
{
    return current && current->model->filmAdapterUnit;
}

bool ModelDescription::isNetworkDriveAvailable() const
{
    return current && current->model->networkDrive;
}

QString ModelDescription::getNetworkDriveURL() const
{
    // The index may equal the number of URLs once the retries are used up, so this test is what
    // turns that state into an empty answer.
    if (!isNetworkDriveAvailable() || networkDriveIndex >= current->model->networkDriveURLs.size())
        return {};
    return current->model->networkDriveURLs[networkDriveIndex];
}

// The position is kept in networkDriveIndex and shared with getNetworkDriveURL. With two URLs and
// the index at 0, the first retry gives the second URL, the next moves the index to 2 and gives an
// empty string, and further retries stay there. Nothing here moves it back.
QString ModelDescription::retryMakeNetworkDriveURL(bool retry)
{
    if (retry && isNetworkDriveAvailable() && networkDriveIndex < current->model->networkDriveURLs.size())
        ++networkDriveIndex;
    return getNetworkDriveURL();
}

bool ModelDescription::isPushScanSimply() const
{
    return current && current->model->pushScanSimply;
}

std::int32_t ModelDescription::isMultipagePushScanEnable() const
{
    return current ? current->model->multipagePushScan : 0;
}

std::int32_t ModelDescription::isSFS() const
{
    // Without a current printer the answer is 2, the code for no button layout, rather than 0.
    return current ? current->model->sfsLayout : 2;
}

std::array<std::int32_t, 4> ModelDescription::defaultScannerButtonLinks() const
{
    return current ? current->model->scannerButtonLinks : kScannerButtonLinks;
}

// Works on the named printer, not the current one, so it can be asked before any printer is made
// current. The empty database name lets the lookup accept any database; an unknown printer answers
// 0.
std::int32_t ModelDescription::isOriginTypeLeftBack(const Str255& printerName) const
{
    const auto printer = findPrinter(printerName.toString(), QString());
    return printer ? printer->model->originType : 0;
}

bool ModelDescription::getCustomSize(float* mmLeft, float* mmTop, float* mmRight, float* mmBottom,
                                     std::uint8_t* unitType) const
{
    // On false none of the five outputs is touched. On true all are written without a null test,
    // so callers must pass every pointer.
    if (!current)
        return false;
    const ModelData& model = *current->model;
    *mmLeft = model.customLeft;
    *mmTop = model.customTop;
    *mmRight = model.customRight;
    *mmBottom = model.customBottom;
    *unitType = model.customUnit;
    return true;
}

// The model's path is joined to the parent of the database folder: share/Tessaro/models with
// help/a.html gives share/Tessaro/help/a.html. This needs a folder without a trailing slash,
// because QFileInfo would then answer the models folder itself as the parent.
bool ModelDescription::getHelpFilePath(QUrl* helpFile, QString* bookName) const
{
    if (!current || current->model->helpFile.isEmpty())
        return false;
    // Help files live beside the model folder (share/Tessaro/help/...).
    const QFileInfo file(QFileInfo(folder).absolutePath() + QLatin1Char('/') + current->model->helpFile);
    // A missing file or a directory answers false and leaves both outputs as they were.
    if (!file.isFile())
        return false;
    *helpFile = QUrl::fromLocalFile(file.absoluteFilePath());
    *bookName = current->model->helpBook;
    return true;
}

std::int32_t ModelDescription::getMemCardProductIDList(std::array<std::int32_t, 2>* productIDs) const
{
    // Cleared first, so slots beyond the returned count read 0, also when no printer is current.
    productIDs->fill(0);
    if (!current)
        return 0;
    const QList<std::int32_t>& ids = current->model->cardReaderIDs;
    // The copy has no bound of its own: it rests on the model holding at most two IDs, the size of
    // the caller's array.
    std::copy(ids.cbegin(), ids.cend(), productIDs->begin());
    return static_cast<std::int32_t>(ids.size());
}

QString ModelDescription::getScannerSelectorPath() const
{
    return current ? current->model->scannerSelectorPath : QString();
}

StatusCode ModelDescription::getPDFLWApplicationInfo(ModelApplication* application) const
{
    // No current printer and a model without such an application give the same status, and the
    // output stays unwritten.
    if (!current || !current->model->pageLayoutApplication)
        return kFnfErr;
    *application = *current->model->pageLayoutApplication;
    return kNoErr;
}

QList<ModelApplication> ModelDescription::getMailApplicationList() const
{
    return current ? current->model->mailApplications : QList<ModelApplication>();
}

int ModelDescription::getHighSpeedScan(std::span<std::int32_t> buffer, std::uint8_t* defaultHighSpeedScan) const
{
    // A choice that is not present answers -1, while one that is present but has no codes answers
    // 0. Unlike the option lists, this depends on the model alone, not on source or sheet type.
    if (!current || !current->model->highSpeedScan.present)
        return -1;
    const CodeChoice& choice = current->model->highSpeedScan;
    const int count = writeCodes(choice.codes, buffer);
    if (count > 0 && defaultHighSpeedScan)
        *defaultHighSpeedScan = static_cast<std::uint8_t>(choice.defaultCode);
    return count;
}

bool ModelDescription::hasItemInResolutionListForJHST(std::int32_t resolution) const
{
    if (!current)
        return false;
    const auto& allowed = current->model->highSpeedResolutions;
    // No list at all means no restriction, so every resolution passes; a list that exists but is
    // empty lets none pass.
    return !allowed || allowed->contains(resolution);
}

int ModelDescription::getEzButtonList(std::span<std::int32_t> buffer, std::uint8_t* defaultEzButton,
                                      std::int32_t oneClickKind) const
{
    // The tests build on each other: the kind is checked before it indexes, and the job must exist
    // before its scannerButtons are read. A job without a button choice answers like a missing
    // job.
    if (!current || !validKind(oneClickKind) || !current->model->oneClick[oneClickKind]
        || !current->model->oneClick[oneClickKind]->scannerButtons.present)
        return -1;
    const CodeChoice& choice = current->model->oneClick[oneClickKind]->scannerButtons;
    const int count = writeCodes(choice.codes, buffer);
    if (count > 0 && defaultEzButton)
        *defaultEzButton = static_cast<std::uint8_t>(choice.defaultCode);
    return count;
}

int ModelDescription::getOneClickSupportedFiles(std::span<FourCharCode> buffer, FourCharCode* defaultItem,
                                                std::int32_t oneClickKind) const
{
    if (!current || !validKind(oneClickKind) || !current->model->oneClick[oneClickKind])
        return -1;
    const JobChoices& job = *current->model->oneClick[oneClickKind];
    const int count = writeCodes(job.supportedFiles, buffer);
    // The default follows the number of codes written, so an empty buffer leaves defaultItem
    // alone.
    if (count > 0 && defaultItem)
        *defaultItem = job.defaultFile;
    return count;
}

int ModelDescription::getOneClickLaunchApps(std::span<FourCharCode> buffer, std::int32_t oneClickKind) const
{
    if (!current || !validKind(oneClickKind) || !current->model->oneClick[oneClickKind])
        return -1;
    return writeCodes(current->model->oneClick[oneClickKind]->applications, buffer);
}

bool ModelDescription::queryAvailablePushScan(std::int32_t pushScanType) const
{
    return current && pushScanType >= 0 && pushScanType < kPushScanTypes
        && current->model->pushScan[static_cast<std::size_t>(pushScanType)].has_value();
}

bool ModelDescription::queryAvailablePushScanOperation(std::int32_t pushScanType, std::int32_t operationType) const
{
    // queryAvailablePushScan must come first, since it proves that the entry for this type holds a
    // value before it is dereferenced and indexed by operation.
    return queryAvailablePushScan(pushScanType) && operationType >= 0 && operationType < kPushScanOperations
        && (*current->model->pushScan[static_cast<std::size_t>(pushScanType)])[static_cast<std::size_t>(operationType)]
               .has_value();
}

int ModelDescription::getPushScanSupportedFiles(std::span<FourCharCode> buffer, std::int32_t pushScanType,
                                                std::int32_t operationType) const
{
    // This one test covers both ranges and both optional levels, which is why the lines below can
    // dereference without checks of their own.
    if (!queryAvailablePushScanOperation(pushScanType, operationType))
        return -1;
    const auto& job = (*current->model->pushScan[static_cast<std::size_t>(pushScanType)])[static_cast<std::size_t>(operationType)];
    return writeCodes(job->supportedFiles, buffer);
}

int ModelDescription::getPushScanLaunchApps(std::span<FourCharCode> buffer, std::int32_t pushScanType,
                                            std::int32_t operationType) const
{
    if (!queryAvailablePushScanOperation(pushScanType, operationType))
        return -1;
    const auto& job = (*current->model->pushScan[static_cast<std::size_t>(pushScanType)])[static_cast<std::size_t>(operationType)];
    return writeCodes(job->applications, buffer);
}
