// The feeder dialog's controls for a sheet type: the duplex row, the sizes
// of single-sided and automatic duplex scans, the resolutions and options.

#include "mfpScanDlog_ADFDelegate.h"

#include "ScanCodes.h"
#include "mfpScanUtil.h"

#include "LocalizedString.h"
#include "ModelDescription.h"
#include "RegionCode.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

} // namespace

// Makes `sheetType` current and refills the controls for it. With `update` the model's defaults
// replace the stored values; without it the stored values stay, except a size the model no longer
// lists. The first half edits a local copy, which is then assigned to mScanPrefNew, and the second
// half edits mScanPrefNew directly.
void mfpScanDlog_ADFDelegate::mResetBySheetType(std::int64_t sheetType, bool update)
{
    const std::int64_t type = validSheetType(sheetType);
    ScanPref local = mScanPrefNew;
    local.sheetType = type;
    ScanTypeInfo& t = local.typeInfo[type];
    const bool autoDuplex = autoDuplexOffered();

    // Cleared before the two-sided test below, which reads the same flag of type 7. Resetting type
    // 7 therefore sees 0 there and not the value left from before.
    if (update)
        t.duprexAutoScan = 0;
    const bool doubleSided = isDoubleSidedFeederType(mIsADFPushScanSetting, type, local.typeInfo[7].duprexAutoScan);
    // Automatic duplex is the default wherever the type is two-sided and the model offers it;
    // otherwise the flag becomes 0.
    if (update)
        t.nowADFAuto = doubleSided && autoDuplex ? 1 : 0;

    // Wording of colour correction.
    const bool pushType7 = mIsADFPushScanSetting && type == 7;
    const bool photo = type == 1 || type == 3;
    mAutoColorCorrectCB->setText(
        LocalizedString(pushType7 ? QStringLiteral("IDS_ONECLICK_MSG_72")
                                  : (photo ? QStringLiteral("IDS_READ1_MSG_51") : QStringLiteral("IDS_READ1_MSG_50"))));
    mAutoColorCorrectCB->setToolTip(
        LocalizedString(pushType7 ? QStringLiteral("IDS_TESRX_MSG_123")
                                  : (photo ? QStringLiteral("IDS_READ1_MSG_53") : QStringLiteral("IDS_READ1_MSG_52"))));

    // The duplex row.
    mDuprexWhenAutoDetectCB->setChecked(autoDuplex && t.duprexAutoScan != 0);
    mDuprexWhenAutoDetectCB->setEnabled(autoDuplex && doubleSided);
    mAutoDuplexCB->setChecked(t.nowADFAuto != 0);
    const bool rowEnabled = autoDuplex && doubleSided;
    mAutoDuplexCB->setEnabled(rowEnabled);
    // Rejection needs the duplex row enabled and a duplex mode in force. For example, type 7 with
    // nowADFAuto 0 and duprexAutoScan 1 enables the button, while another type with the same two
    // values does not.
    mRejectionSettingButton->setEnabled(rowEnabled && (t.nowADFAuto == 1 || (type == 7 && t.duprexAutoScan == 1)));
    mSetAutoDuplexMode(autoDuplex);

    if (update) {
        t.feederDirection = 0;
        t.bindDirection = 0;
        std::array<std::int32_t, 2> rejections {};
        std::int32_t defaultRejection = 0;
        const int numRejections = askList(
            &ModelDescription::getRejectionList, mScanInfoSig, type, rejections, &defaultRejection, -1, false);
        // Without a list the previous rejection value and standard stay, but the count is still
        // recorded below.
        if (numRejections > 0) {
            mScanRejectionStd = defaultRejection;
            t.paperRejection = defaultRejection;
        }
        t.numRejections = numRejections;
    }

    // Sizes of automatic duplex and of single-sided scans, and the custom area.
    if (autoDuplex) {
        std::array<std::int32_t, 28> sizes {};
        // Starts as the stored size, so a query that writes no default leaves that size in place.
        std::int32_t defaultSize = static_cast<std::int32_t>(t.sheetSize_ADFAuto);
        const int count
            = askList(&ModelDescription::getSizeList_ADFAuto, mScanInfoSig, type, sizes, &defaultSize, -1, false);
        t.numSizes_ADFAuto = count;
        // A stored size survives a plain type change only if the model lists it for this type;
        // otherwise the default replaces it. The single-sided size below follows the same rule
        // with its own list.
        if (update || !listed(t.sheetSize_ADFAuto, firstOf(sizes, count)))
            t.sheetSize_ADFAuto = defaultSize;
    }
    std::array<std::int32_t, 28> sizes {};
    std::int32_t defaultSize = static_cast<std::int32_t>(t.sheetSize);
    const int numSizes = askList(&ModelDescription::getSizeList, mScanInfoSig, type, sizes, &defaultSize, -1, false);
    t.numSizes = numSizes;
    if (update || !listed(t.sheetSize, firstOf(sizes, numSizes)))
        t.sheetSize = defaultSize;
    // The custom area is reset with the defaults only; a plain type change keeps what the user
    // entered.
    if (update)
        resetCustomArea(t);

    // The pop-up builders and the option checks read the working copy.
    mScanPrefNew = local;
    showDirectionPicture();
    rebuildSizePop(type);

    // A push-scan setting on a high-speed network asks under kPHIT. The same signature goes on to
    // the sharpness and shadow lists, while the other options use mScanInfoSig.
    const FourCharCode listSignature = mHiSpeedNetwork && mIsADFPushScanSetting ? kPHIT : mScanInfoSig;
    // From here on changes must go through `w`, which refers to the working copy. `t` belongs to
    // the local copy that has already been assigned, so a later write to it would be lost.
    ScanTypeInfo& w = currentBlock();
    std::array<std::int32_t, 20> resolutions {};
    std::int32_t defaultResolution = static_cast<std::int32_t>(w.resolution);
    const int numResolutions = askList(&ModelDescription::getResolusionList, listSignature, type, resolutions,
        &defaultResolution, -1, mHiSpeedNetwork);
    w.numResolusions = numResolutions;
    if (update && numResolutions > 0)
        w.resolution = defaultResolution;
    if (numResolutions > 0) {
        mMakeRezPop(firstOf(resolutions, numResolutions), w.resolution, defaultResolution);
        // A single resolution leaves nothing to choose, and type 7 of a push scan shows an
        // automatic item, so both disable the pop-up.
        mScanRezPop->setEnabled(numResolutions != 1 && !pushType7);
    } else {
        mScanRezPop->clear();
        mScanRezPop->setEnabled(false);
    }

    resetOptionBoxes(w, type, listSignature, update);

    if (update)
        w.regCode = RegionCode::current();
    fillLanguagePop(w.regCode);

    resetPushScanParamWithUpdate(update);
    setAutoMode(!pushType7);
    checkDetailParams();
}

// The on/off options of the feeder's sheet type `type`, each from the
// model's list (`update` takes its default) into `w` and its check box.
void mfpScanDlog_ADFDelegate::resetOptionBoxes(
    ScanTypeInfo& w, std::int64_t type, FourCharCode listSignature, bool update)
{
    // The pattern for the options below: askOption is given the places for the count, the value
    // and the model's standard, and the box is then set from them. A count above 0 means the
    // option is offered; a count of exactly 1 is passed on separately, since there is no
    // alternative to choose.
    const int numMoires = askOption(
        &ModelDescription::getMoireList, mScanInfoSig, type, -1, update, &w.numMoires, &w.moire, &mScanMoireStd);
    showOptionBox(mMoareCB, numMoires > 0, numMoires == 1, isOptionOn(w.moire));
    const int numSharpness = askOption(&ModelDescription::getOutlineList, listSignature, type, -1, update,
        &w.numSharpness, &w.sharpness, &mScanSharpnessStd);
    // With a single entry the box shows the model's standard and not the stored value: if that
    // standard is 1, the box is ticked even when w.sharpness is off. The shadow option does the
    // same.
    showOptionBox(mSharpnessCB, numSharpness > 0, numSharpness == 1,
        numSharpness == 1 ? mScanSharpnessStd == 1 : isOptionOn(w.sharpness));
    const int numPreviews = askOption(&ModelDescription::getPreviewList, mScanInfoSig, type, -1, update, &w.numPreviews,
        &w.preview, &mScanPreviewStd);
    showOptionBox(mPreviewScanCB, numPreviews > 0, numPreviews == 1, isOptionOn(w.preview));
    numPreviews > 0 ? mShowObject(mPreviewScanCB) : mHideObject(mPreviewScanCB);

    const int numDirections = askOption(&ModelDescription::getDirectionDetectionList, mScanInfoSig, type, -1, update,
        &w.numDirectionDetections, &w.directionDetection, &mScanDirectionDetectionStd);
    showOptionBox(mDirectionDetectCB, numDirections > 0, numDirections == 1, isOptionOn(w.directionDetection));
    mAct_DirectionDetect(Sender::Dialog);
    mShowDirectionDetectionView(numDirections > 0);
    const int numTilts = askOption(&ModelDescription::getTiltCorrectionList, mScanInfoSig, type, -1, update,
        &w.numTiltCorrections, &w.tiltCorrection, &mScanTiltCorrectionStd);
    showOptionBox(mTiltCorrectCB, numTilts > 0, numTilts == 1, isOptionOn(w.tiltCorrection));

    // Gutter shadow is asked only for a size that has a gutter.
    if (w.sheetSize > 1) {
        const int numShadows = askOption(&ModelDescription::getShadowList, listSignature, type, -1, update,
            &w.numShadows, &w.shadow, &mScanShadowStd);
        showOptionBox(mRemoveShadowCB, numShadows > 0, numShadows == 1,
            numShadows == 1 ? mScanShadowStd == 1 : isOptionOn(w.shadow));
        numShadows > 0 ? mShowObject(mRemoveShadowCB) : mHideObject(mRemoveShadowCB);
    } else {
        // For size codes 0 and 1 just the box changes; numShadows and shadow keep their earlier
        // values in the record.
        showOptionBox(mRemoveShadowCB, false, false, false);
    }

    const int numPrevents = askOption(&ModelDescription::getPreventShowThroughList, mScanInfoSig, type, -1, update,
        &w.numPrevents, &w.prevent, &mScanPreventShowStd);
    showOptionBox(mPreventShowThroughCB, numPrevents > 0, numPrevents == 1, isOptionOn(w.prevent));
    const int numColors = askOption(&ModelDescription::getAutoColorCorrectList, mScanInfoSig, type, -1, update,
        &w.numAutoColorCorrect, &w.autoColorCorrect, &mAutoColorCorrectStd);
    showOptionBox(mAutoColorCorrectCB, numColors > 0, numColors == 1, isOptionOn(w.autoColorCorrect));
    numColors > 0 ? mShowObject(mAutoColorCorrectCB) : mHideObject(mAutoColorCorrectCB);
}

// Refills the one size pop-up from either of two lists. While nowADFAuto is set, the list, the
// count and the selected size all come from the ADFAuto side, otherwise from the single-sided
// side, so the three must be switched together.
void mfpScanDlog_ADFDelegate::rebuildSizePop(std::int64_t sheetType)
{
    ScanTypeInfo& block = mScanPrefNew.typeInfo[validSheetType(sheetType)];
    const bool both = block.nowADFAuto != 0;
    std::array<std::int32_t, 28> sizes {};
    std::int32_t defaultSize = static_cast<std::int32_t>(both ? block.sheetSize_ADFAuto : block.sheetSize);
    const int count = both
        ? askList(&ModelDescription::getSizeList_ADFAuto, mScanInfoSig, sheetType, sizes, &defaultSize, -1, false)
        : askList(&ModelDescription::getSizeList, mScanInfoSig, sheetType, sizes, &defaultSize, -1, false);
    (both ? block.numSizes_ADFAuto : block.numSizes) = count;
    if (count > 0) {
        mMakeSizePop(firstOf(sizes, count), both ? block.sheetSize_ADFAuto : block.sheetSize, defaultSize);
        // mMakeSizePop has already disabled the pop-up for type 7 of a push scan. The condition is
        // repeated here because this call would otherwise enable it again.
        mScanSizePop->setEnabled(count != 1 && !(mIsADFPushScanSetting && sheetType == 7));
    } else {
        mScanSizePop->clear();
        mScanSizePop->setEnabled(false);
    }
}

// Fills the pop-up and the table that turns a row into a size code, which must stay in step
// because the size is looked up by row.
void mfpScanDlog_ADFDelegate::mMakeSizePop(
    std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard)
{
    const ScanTypeInfo& block = currentBlock();
    if (mIsADFPushScanSetting && selectedType() == 7) {
        // The single automatic row maps to the stored size. Looking up row 0 therefore gives back
        // the present value and not a new choice.
        mSizePopIndex2ScanSize.fill(0);
        mSizePopIndex2ScanSize[0] = static_cast<std::int32_t>(current);
        fillAutomaticItem(mScanSizePop);
        mScanSizePop->setEnabled(false);
        mScanSizePop_Title->setEnabled(false);
        mScanSizePopCurrent = 0;
        return;
    }
    // The feeder offers no two-part merge sizes.
    auto title = [&](std::int32_t code) {
        // A null title doubles as the mark for a code to leave out: the filter below drops such
        // codes, so they get neither a row nor a table entry.
        return checkMerge(code) ? QString()
                                : mfp_Util_MakeScanSizeTitle(code, block.sheetSizeCustom, block.customScanSize_filler);
    };
    const PopItems items
        = makeSizeItems(list, current, standard, [&](std::int32_t code) { return !title(code).isNull(); });
    fillPop(mScanSizePop, items, mSizePopIndex2ScanSize, title);
    // Remembered as the row mAct_SizePop returns to when a new size is refused or the custom sheet
    // is not accepted.
    mScanSizePopCurrent = mScanSizePop->currentIndex();
    mScanSizeStd = items.standard;
}

// Fills the resolution pop-up and its row table. mScanRezStd_Large is cleared first, so no value
// from an earlier list remains when the automatic branch returns early.
void mfpScanDlog_ADFDelegate::mMakeRezPop(
    std::span<const std::int32_t> list, std::int64_t current, std::int32_t standard)
{
    mScanRezStd_Large = -1;
    if (mIsADFPushScanSetting && selectedType() == 7) {
        mRezPopIndex2ScanRez.fill(0);
        // Row 0 keeps the stored resolution, so mSaveCurrentSettingToPref writes the same value
        // back while the automatic item is selected.
        mRezPopIndex2ScanRez[0] = static_cast<std::int32_t>(current);
        fillAutomaticItem(mScanRezPop);
        mScanRezPop->setEnabled(false);
        mScanResPopCurrent = 0;
        return;
    }
    fillResolutionPop(makeResolutionItems(list, current, standard, mHiSpeedNetwork));
}
