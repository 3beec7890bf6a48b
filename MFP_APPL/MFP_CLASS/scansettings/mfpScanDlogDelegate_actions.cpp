// The platen dialog's pop-up actions and its PICT rule.

#include "mfpScanDlogDelegate.h"

#include "ScanCodes.h"
#include "mfpScanUtil.h"

#include <QCheckBox>

void mfpScanDlogDelegate::mAct_TypePop(int item)
{
    // A pop-up without a selection reports -1, so the range is checked before the item is used as
    // a table index.
    if (item < 0 || item >= mScanSheetKindPop->count())
        return;
    const std::int64_t type = mKindPopIndex2ScanType[item];
    // Choosing the type already in use ends here, so the controls are not rebuilt for nothing.
    if (type == mScanPrefNew.sheetType)
        return;

    // The choices of the type being left stay in its block.
    ScanTypeInfo& leaving = currentBlock();
    if (mScanSizePop->count() > 0)
        leaving.sheetSize = selectedSize();
    leaving.nowMerge = mMergeCB->isChecked() ? 1 : 0;
    if (const int merge = mMergePop->currentIndex(); merge >= 0)
        leaving.sheetSize_Merge = mSizePopIndex2ScanSize_Merge[merge];
    if (const int rez = mScanRezPop->currentIndex(); rez >= 0)
        leaving.resolution = mRezPopIndex2ScanRez[rez];
    leaving.regCode = selectedRegionCode();
    leaving.preview = mPreviewScanCB->isChecked() ? 1 : 0;

    // With `update` false the new type comes up with the choices stored in its own block, not with
    // the model's defaults. -1 is passed when the dialog was not called for a one-click kind.
    mResetBySheetType(type, false, mCalledOneClick ? mOneClickKind : -1);
    finishTypeChange(type);
}

void mfpScanDlogDelegate::mAct_SizePop(int item)
{
    std::int32_t code = 0;
    if (!acceptSizeItem(item, &code))
        return;
    ScanTypeInfo& block = currentBlock();
    const std::int64_t previousSize = block.sheetSize;
    if (code != kCustomSizeCode) {
        const std::uint8_t previousMerge = block.nowMerge;
        block.sheetSize = code;
        block.nowMerge = isMergeSizeCode(code) ? 1 : 0;
        mMergeCB->setChecked(block.nowMerge != 0);
        checkDetailParams();
        // The new size is tried in the block first. On a refusal the size, the merge flag, the box
        // and the pop-up all go back, the pop-up to the last accepted item, and checkDetailParams
        // runs again because its first run saw the refused size.
        if (!mCheckScanImageSizeForCorrection(block.sheetSizeCustom)) {
            block.sheetSize = previousSize;
            block.nowMerge = previousMerge;
            mMergeCB->setChecked(previousMerge != 0);
            mScanSizePop->setCurrentIndex(mScanSizePopCurrent);
            checkDetailParams();
            return;
        }
        mScanSizePopCurrent = item;
        return;
    }

    block.sheetSize = kCustomSizeCode;
    // mScanSizePopCurrent moves on only after the sheet succeeds, so until then it still names the
    // item to return to.
    if (!runCustomSizeSheet(item)) {
        currentBlock().sheetSize = previousSize;
        mScanSizePop->setCurrentIndex(mScanSizePopCurrent);
        return;
    }
    mScanSizePopCurrent = item;
    checkDetailParams();
}

void mfpScanDlogDelegate::mAct_MergePop(int item)
{
    if (item < 0 || item >= mMergePop->count())
        return;
    const std::int32_t code = mSizePopIndex2ScanSize_Merge[item];
    // The merge pop-up has no sheet for a custom area, so this code leaves the block as it was.
    if (code == kCustomSizeCode)
        return;
    ScanTypeInfo& block = currentBlock();
    const std::int64_t previous = block.sheetSize_Merge;
    block.sheetSize_Merge = code;
    if (!mCheckScanImageSizeForCorrection(block.sheetSizeCustom)) {
        block.sheetSize_Merge = previous;
        mMergePop->setCurrentIndex(mScanSizePopCurrent_Merge);
        return;
    }
    mScanSizePopCurrent_Merge = item;
}

bool mfpScanDlogDelegate::pictAllows(std::int64_t sizeCode, std::int64_t dpi) const
{
    const ScanTypeInfo& block = currentBlock();
    // The custom code alone does not give the dimensions, so the block's own area and feeder
    // direction are passed instead.
    if (sizeCode == kCustomSizeCode)
        return mfp_Util_AvailableToSelectPictWithCustomSize(block.sheetSizeCustom, dpi, block.feederDirection);
    return mfp_Util_AvailableToSelectPictWithScan(sizeCode, dpi);
}
