// The platen dialog's controls for a sheet type: every list and default
// from the model database, and the pop-up builders.

#include "mfpScanDlogDelegate.h"

#include "ScanCodes.h"
#include "ScanSettingsRules.h"
#include "mfpScanUtil.h"

#include "LocalizedString.h"
#include "ModelDescription.h"
#include "RegionCode.h"

#include <QCheckBox>
#include <QLabel>

namespace {

// A row pairs a code with the key of its title. The keys are string literals, so the pointers stay
// valid for the whole run.
struct KeyOfCode {
    std::int32_t code;
    const char* key;
};

// The platen's own types; the both-sides types above belong to the feeder.
constexpr std::int32_t kLastPlatenType = 5;

// The part sizes of a two-part merge, titled as the merged size.
constexpr KeyOfCode kMergePartTitles[] = {
    { 9, "IDS_READ1_MSG_271" },
    { 12, "IDS_READ1_MSG_272" },
    { 13, "IDS_READ1_MSG_274" },
    { 19, "IDS_READ1_MSG_273" },
};

constexpr std::int32_t kAutomaticSize = 25;

// Returns nullptr for a code without a row. mMakeSizePop_Merge uses that result as its test for
// whether a size is offered at all.
const char* keyOf(std::span<const KeyOfCode> table, std::int32_t code)
{
    for (const KeyOfCode& row : table) {
        if (row.code == code)
            return row.key;
    }
    return nullptr;
}

} // namespace

void mfpScanDlogDelegate::mResetBySheetType(std::int64_t sheetType, bool update, std::int32_t oneClickKind)
{
    const std::int64_t type = validSheetType(sheetType);
    // The reset works on a copy, so while the controls are being filled mScanPrefNew still holds
    // the earlier type and its values. Helpers called before the copy is stored back must get the
    // new block as an argument or they see the old one.
    ScanPref local = mScanPrefNew;
    local.sheetType = type;
    ScanTypeInfo& t = local.typeInfo[type];

    setColorCorrectWording(type);

    // The sizes come first because this call settles t.nowMerge and t.sheetSize, and the
    // direction, tilt and shadow boxes below depend on them.
    resetSizeControls(t, type, update, oneClickKind);

    // In high-speed mode the resolution, sharpness and shadow lists are asked for under kPHIT. The
    // other lists keep the signature of the record.
    const FourCharCode listSignature = mHiSpeedNetwork ? kPHIT : mScanInfoSig;
    const bool highSpeed = highSpeedFlag();

    std::array<std::int32_t, 20> resolutions {};
    // The default starts as the stored resolution, so it holds a usable value even if the list
    // call does not set it.
    std::int32_t defaultResolution = static_cast<std::int32_t>(t.resolution);
    const int numResolutions = askList(&ModelDescription::getResolusionList, listSignature, type, resolutions,
        &defaultResolution, oneClickKind, highSpeed);
    t.numResolusions = numResolutions;
    if (update && numResolutions > 0)
        t.resolution = defaultResolution;
    // A negative count empties and disables the pop-up. A count of 1 fills it but disables it,
    // since there is nothing to choose; with 4 entries it is filled and enabled.
    if (numResolutions >= 0) {
        mMakeRezPop(firstOf(resolutions, numResolutions), t.resolution, defaultResolution);
        mScanRezPop->setEnabled(numResolutions != 1);
    } else {
        mScanRezPop->clear();
        mScanRezPop->setEnabled(false);
    }

    // The on/off options: the list's count, with `update` the model's default.
    const int numMoires = askOption(&ModelDescription::getMoireList, mScanInfoSig, type, oneClickKind, update,
        &t.numMoires, &t.moire, &mScanMoireStd);
    showOptionBox(mMoareCB, numMoires >= 0, numMoires == 1, isOptionOn(t.moire));
    const int numSharpness = askOption(&ModelDescription::getOutlineList, listSignature, type, oneClickKind, update,
        &t.numSharpness, &t.sharpness, &mScanSharpnessStd);
    // With a single choice the box shows the model's own value, not the stored one: a stored "on"
    // still appears off when mScanSharpnessStd is 0.
    showOptionBox(mSharpnessCB, numSharpness >= 0, numSharpness == 1,
        numSharpness == 1 ? mScanSharpnessStd == 1 : isOptionOn(t.sharpness));

    const int numPreviews = askOption(&ModelDescription::getPreviewList, mScanInfoSig, type, oneClickKind, update,
        &t.numPreviews, &t.preview, &mScanPreviewStd);
    // The preview needs a count above 0, while moire and sharpness pass their test with 0 too.
    // Without it the box is hidden as well as switched off.
    if (numPreviews <= 0) {
        mHideObject(mPreviewScanCB);
        showOptionBox(mPreviewScanCB, false, false, false);
    } else {
        mShowObject(mPreviewScanCB);
        showOptionBox(mPreviewScanCB, true, numPreviews == 1, t.preview != 0);
    }

    const int numDirections = askOption(&ModelDescription::getDirectionDetectionList, mScanInfoSig, type, oneClickKind,
        update, &t.numDirectionDetections, &t.directionDetection, &mScanDirectionDetectionStd);
    // A merged scan rules out direction detection, and tilt correction below, whatever the model
    // lists.
    showOptionBox(
        mDirectionDetectCB, numDirections >= 0 && !t.nowMerge, numDirections == 1, isOptionOn(t.directionDetection));
    mAct_DirectionDetect(Sender::Dialog);
    mShowDirectionDetectionView(numDirections > 0);
    const int numTilts = askOption(&ModelDescription::getTiltCorrectionList, mScanInfoSig, type, oneClickKind, update,
        &t.numTiltCorrections, &t.tiltCorrection, &mScanTiltCorrectionStd);
    showOptionBox(mTiltCorrectCB, numTilts >= 0 && !t.nowMerge, numTilts == 1, isOptionOn(t.tiltCorrection));

    // High-speed transfer offers no gutter-shadow correction of its own.
    int numShadows = 1;
    if (highSpeed) {
        // A count of 1 with the standard 0 makes the shadow a fixed "off": the box gets a single
        // choice and appears unchecked, even if t.shadow still holds an earlier "on".
        t.numShadows = 1;
        mScanShadowStd = 0;
        if (update)
            t.shadow = 0;
    } else {
        numShadows = askOption(&ModelDescription::getShadowList, listSignature, type, oneClickKind, update,
            &t.numShadows, &t.shadow, &mScanShadowStd);
    }
    // A merged scan and the size codes 0 and 1 rule out the shadow correction even when the model
    // lists it.
    const bool shadowPossible = numShadows > 0 && !t.nowMerge && t.sheetSize != 0 && t.sheetSize != 1;
    showOptionBox(
        mRemoveShadowCB, shadowPossible, numShadows == 1, numShadows == 1 ? mScanShadowStd == 1 : isOptionOn(t.shadow));

    const int numPrevents = askOption(&ModelDescription::getPreventShowThroughList, mScanInfoSig, type, oneClickKind,
        update, &t.numPrevents, &t.prevent, &mScanPreventShowStd);
    showOptionBox(mPreventShowThroughCB, numPrevents > 0, numPrevents == 1, isOptionOn(t.prevent));
    const int numColors = askOption(&ModelDescription::getAutoColorCorrectList, mScanInfoSig, type, oneClickKind,
        update, &t.numAutoColorCorrect, &t.autoColorCorrect, &mAutoColorCorrectStd);
    if (numColors <= 0) {
        showOptionBox(mAutoColorCorrectCB, false, false, false);
        mHideObject(mAutoColorCorrectCB);
    } else {
        showOptionBox(mAutoColorCorrectCB, true, numColors == 1, isOptionOn(t.autoColorCorrect));
        mShowObject(mAutoColorCorrectCB);
    }

    // The model has no list for the language; its default is the current region. Without `update`
    // the language stored in the block is kept.
    if (update)
        t.regCode = RegionCode::current();
    fillLanguagePop(t.regCode);

    // The working copy takes the local one first: the auto mode reads its counts.
    mScanPrefNew = local;
    // The flag is false for push-scan type 7 and for the Auto mode, and true otherwise. Push-scan
    // type 1 in another mode gives !(false || false), so its pop-ups stay open to choice.
    setAutoMode(!((isPushScanMode() && type == 7) || mMode == static_cast<std::int32_t>(ScanType::Auto)));
    checkDetailParams();
}

// The size, custom-area and merge controls of the platen's sheet type
// `type`, from the model's lists; `t` is the type's block being reset.
void mfpScanDlogDelegate::resetSizeControls(ScanTypeInfo& t, std::int64_t type, bool update, std::int32_t oneClickKind)
{
    std::array<std::int32_t, 28> sizes {};
    std::int32_t defaultSize = static_cast<std::int32_t>(t.sheetSize);
    // The array has room for 28 codes; the count returned says how many belong to the answer, and
    // firstOf narrows the view to those.
    const int numSizes
        = askList(&ModelDescription::getSizeList, mScanInfoSig, type, sizes, &defaultSize, oneClickKind, false);
    t.numSizes = numSizes;
    const auto sizeList = firstOf(sizes, numSizes);
    // A stored size that the model does not list is replaced even without `update`. With 9 stored,
    // a list of 2 and 3 and the default 2, the block ends up with 2.
    if (update || !listed(t.sheetSize, sizeList))
        t.sheetSize = defaultSize;
    if (update)
        resetCustomArea(t);
    if (numSizes >= 0) {
        mMakeSizePop(sizeList, t.sheetSize, defaultSize);
        mScanSizePop->setEnabled(true);
    } else {
        mScanSizePop->clear();
        mScanSizePop->setEnabled(false);
    }
    // The titles of the custom item come from the block being shown.
    for (int item = 0; item < mScanSizePop->count(); ++item) {
        // mMakeSizePop took the custom area from mScanPrefNew, which at this point still describes
        // the earlier type, so the title is made again from `t`. In the Auto mode the one
        // automatic item must keep its own title.
        if (mSizePopIndex2ScanSize[item] == kCustomSizeCode && mMode != static_cast<std::int32_t>(ScanType::Auto))
            mScanSizePop->setItemText(
                item, mfp_Util_MakeCustomScanSizeTitle(t.sheetSizeCustom, t.customScanSize_filler));
    }

    std::array<std::int32_t, 28> merges {};
    std::int32_t defaultMerge = static_cast<std::int32_t>(t.sheetSize_Merge);
    const int numMerges
        = askList(&ModelDescription::getSizeList_Merge, mScanInfoSig, type, merges, &defaultMerge, oneClickKind, false);
    t.numSizes_Merge = numMerges;
    const auto mergeList = firstOf(merges, numMerges);
    if (update || !listed(t.sheetSize_Merge, mergeList))
        t.sheetSize_Merge = defaultMerge;
    if (numMerges >= 0) {
        mMakeSizePop_Merge(mergeList, t.sheetSize_Merge, defaultMerge);
    } else {
        mMergePop->clear();
    }
    // This follows the items and not the count: mMakeSizePop_Merge offers just the sizes that have
    // a title, so a list with entries can still leave the pop-up empty.
    mMergePop->setEnabled(mMergePop->count() > 0);

    // The merge flag is derived from the size now selected, so the size pop-up must be filled
    // before this. When it is empty the stored flag stands.
    if (mScanSizePop->count() > 0)
        t.nowMerge = isMergeSizeCode(selectedSize()) ? 1 : 0;
    mMergeCB->setChecked(t.nowMerge != 0);
    // The box follows the merge pop-up: without a part size to choose, a merge cannot be switched
    // on.
    mMergeCB->setEnabled(mMergePop->isEnabled());
}

void mfpScanDlogDelegate::setColorCorrectWording(std::int64_t sheetType)
{
    QString title;
    QString toolTip;
    const bool autoScan = mMode == static_cast<std::int32_t>(ScanType::Auto);
    // Two cases share this wording: type 7 of a push-scan setting, and type 0 in the Auto mode
    // outside push-scan.
    if ((isPushScanMode() && sheetType == 7) || (!isPushScanMode() && autoScan && sheetType == 0)) {
        title = QStringLiteral("IDS_ONECLICK_MSG_72");
        toolTip = QStringLiteral("IDS_TESRX_MSG_123");
    } else if (!isPushScanMode() && !autoScan) {
        // Outside push-scan and Auto, types 1 and 3 take the photo wording and the others the
        // general one. Type 3 gives MSG_51 with tool tip MSG_53, type 0 gives MSG_50 with MSG_52.
        const bool photo = sheetType == 1 || sheetType == 3;
        title = photo ? QStringLiteral("IDS_READ1_MSG_51") : QStringLiteral("IDS_READ1_MSG_50");
        toolTip = photo ? QStringLiteral("IDS_READ1_MSG_53") : QStringLiteral("IDS_READ1_MSG_52");
    }
    // The remaining cases, such as push-scan type 1, leave the text and the tool tip as they were.
    if (title.isEmpty())
        return;
    mAutoColorCorrectCB->setText(LocalizedString(title));
    mAutoColorCorrectCB->setToolTip(LocalizedString(toolTip));
}

void mfpScanDlogDelegate::mMakeTypePop(std::int32_t oneClickKind)
{
    mScanSheetKindPop->clear();
    mKindPopIndex2ScanType.fill(0);
    ModelDescription* database = model();
    std::array<std::int32_t, 12> types {};
    std::int32_t defaultType = 0;
    // Without a database the count is -1 and the method returns below, so the later use of
    // `database` cannot meet a null pointer.
    const int count = database
        ? database->getTypeList(mMode, mScanInfoSig, types, &defaultType, oneClickKind, highSpeedFlag())
        : -1;
    if (count <= 0) {
        mScanSheetKindPop->setEnabled(false);
        return;
    }
    auto addItem = [this](std::int32_t type, const QString& key) {
        // The type is entered before the item is added, while count() is still the index the new
        // item will get. In the other order each type would land one place too far.
        mKindPopIndex2ScanType[mScanSheetKindPop->count()] = type;
        mScanSheetKindPop->addItem(LocalizedString(key));
    };
    const std::int64_t current = mScanPrefNew.sheetType;
    // A push-scan setting shows its own type as the one item, and the listed types are not used. A
    // type other than 7, 1 or 0 adds nothing, and selectedType then falls back to the record.
    if (isPushScanMode()) {
        const bool feeder = database->queryAvaliableForScan(static_cast<std::int32_t>(ScanType::Feeder));
        if (current == 7)
            addItem(7, QStringLiteral("IDS_ONECLICK_MSG_69"));
        else if (current == 1)
            addItem(1, feeder ? QStringLiteral("IDS_PREFERNCE_MSG_17") : QStringLiteral("IDS_ONECLICK_DLG_MSG_13"));
        else if (current == 0)
            addItem(0, feeder ? QStringLiteral("IDS_PREFERNCE_MSG_22") : QStringLiteral("IDS_ONECLICK_DLG_MSG_15"));
        mScanSheetKindPop->setCurrentIndex(0);
        mScanTypeStd = 0;
        mScanSheetKindPop->setEnabled(true);
        return;
    }
    // -1 remains when the default type is not among the items added.
    mScanTypeStd = -1;
    for (int i = 0; i < count; ++i) {
        const std::int32_t type = types[i];
        const char* key = nullptr;
        // The Auto mode takes type 0 alone; the other modes take types up to kLastPlatenType that
        // have a title. A skipped type uses up no item: if 0 and 1 have titles, the list 0, 6, 1
        // gives item 0 for type 0 and item 1 for type 1.
        if (mMode == static_cast<std::int32_t>(ScanType::Auto))
            key = type == 0 ? "IDS_ONECLICK_DLG_MSG_12" : nullptr;
        else
            key = type <= kLastPlatenType ? platenSheetTypeTitleKey(type) : nullptr;
        if (!key)
            continue;
        if (type == defaultType)
            mScanTypeStd = mScanSheetKindPop->count();
        addItem(type, QLatin1String(key));
        if (type == current)
            mScanSheetKindPop->setCurrentIndex(mScanSheetKindPop->count() - 1);
    }
    mScanSheetKindPop->setEnabled(true);
}

void mfpScanDlogDelegate::mMakeSizePop(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard)
{
    if (mMode == static_cast<std::int32_t>(ScanType::Auto)) {
        mSizePopIndex2ScanSize.fill(0);
        // The single item still needs a real code behind it, because selectedSize reads the table
        // and not the title. The first listed size serves, or the stored one when the list is
        // empty.
        mSizePopIndex2ScanSize[0] = list.empty() ? static_cast<std::int32_t>(current) : list.front();
        fillAutomaticItem(mScanSizePop);
        mScanSizePopCurrent = 0;
        mScanSizeStd = 0;
        return;
    }
    const Rect custom = mScanPrefNew.typeInfo[validSheetType(mScanPrefNew.sheetType)].sheetSizeCustom;
    auto title = [&](std::int32_t code) {
        return code == kAutomaticSize ? LocalizedString(QStringLiteral("IDS_KEEP6_MSG_1"))
                                      : mfp_Util_MakeScanSizeTitle(code, custom, 0);
    };
    auto offered = [&](std::int32_t code) {
        // Code 0 is left out when mPushscanMode is 1, before its title is even asked for.
        if (code == 0 && mPushscanMode == 1)
            return false;
        // A null title means that the size cannot be shown, so it is not offered.
        return !title(code).isNull();
    };
    const PopItems items = makeSizeItems(list, current, standard, offered);
    fillPop(mScanSizePop, items, mSizePopIndex2ScanSize, title);
    // mAct_SizePop returns to this item when a new size is refused, so it must be taken after the
    // pop-up is filled.
    mScanSizePopCurrent = mScanSizePop->currentIndex();
    mScanSizeStd = items.standard;
}

void mfpScanDlogDelegate::mMakeSizePop_Merge(
    std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard)
{
    // The title function below does not check for nullptr; it relies on this test to keep out
    // codes that have no row.
    auto offered = [](std::int32_t code) { return keyOf(kMergePartTitles, code) != nullptr; };
    const PopItems items = makeSizeItems(list, current, standard, offered);
    fillPop(mMergePop, items, mSizePopIndex2ScanSize_Merge,
        [](std::int32_t code) { return LocalizedString(QLatin1String(keyOf(kMergePartTitles, code))); });
    // mAct_MergePop goes back to this item when a choice is refused.
    mScanSizePopCurrent_Merge = mMergePop->currentIndex();
    mScanSizeStd_Merge = items.standard;
}

void mfpScanDlogDelegate::mMakeRezPop(std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard)
{
    // Cleared before the branch, so that the Auto mode does not keep the value of an earlier list.
    mScanRezStd_Large = -1;
    if (mMode == static_cast<std::int32_t>(ScanType::Auto)) {
        mRezPopIndex2ScanRez.fill(0);
        // As with the sizes, item 0 keeps a real resolution behind the automatic title, for code
        // that reads the table.
        mRezPopIndex2ScanRez[0] = list.empty() ? static_cast<std::int32_t>(current) : list.front();
        fillAutomaticItem(mScanRezPop);
        mScanResPopCurrent = 0;
        mScanRezStd = 0;
        return;
    }
    fillResolutionPop(makeResolutionItems(list, current, standard, mHiSpeedNetwork));
}

void mfpScanDlogDelegate::setAutoMode(bool flag)
{
    // With the flag false both pop-ups are refilled to show the automatic item. With the flag true
    // they keep the lists built earlier.
    if (!flag) {
        fillAutomaticItem(mScanSizePop);
        fillAutomaticItem(mScanRezPop);
    }
    mScanSizePop_Title->setEnabled(flag);
    mScanRezPop_Title->setEnabled(flag);
    const ScanTypeInfo& t = mScanPrefNew.typeInfo[validSheetType(mScanPrefNew.sheetType)];
    const std::pair<QComboBox*, QLabel*> pops[]
        = { { mScanSizePop, mScanSizePop_Title }, { mScanRezPop, mScanRezPop_Title } };
    // The counts come from mScanPrefNew, so mResetBySheetType must store its working copy before
    // it calls this method.
    const std::int64_t counts[] = { t.numSizes, t.numResolusions };
    for (int i = 0; i < 2; ++i) {
        auto [pop, title] = pops[i];
        // A single entry disables the pop-up and its title even when the flag is true. With the
        // flag true and a count of 3, the pop-up is enabled as long as it has items.
        if (counts[i] == 1) {
            pop->setEnabled(false);
            title->setEnabled(false);
        } else {
            pop->setEnabled(flag && pop->count() > 0);
        }
    }
}

std::int64_t mfpScanDlogDelegate::selectedType() const
{
    const int item = mScanSheetKindPop->currentIndex();
    // With nothing selected the type in the record is returned, so the table is not read at -1.
    return item >= 0 ? mKindPopIndex2ScanType[item] : mScanPrefNew.sheetType;
}

std::int64_t mfpScanDlogDelegate::selectedSize() const
{
    const int item = mScanSizePop->currentIndex();
    // An empty pop-up gives the size stored in the current block.
    return item >= 0 ? mSizePopIndex2ScanSize[item] : currentBlock().sheetSize;
}
