// The feeder dialog's control actions and its PICT rule.

#include "mfpScanDlog_ADFDelegate.h"

#include "ScanCodes.h"
#include "MFPRejectionSetting.h"
#include "mfpAlert.h"
#include "mfpScanADFDirectionDlogDelegate.h"
#include "mfpScanUtil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// Reads the resolution, region and duplex-detection controls into the block of `sheetType`. Size,
// automatic duplex and the directions are stored by their own actions, so they are not read here.
void mfpScanDlog_ADFDelegate::mSaveCurrentSettingToPref(std::int64_t sheetType)
{
    ScanTypeInfo& block = mScanPrefNew.typeInfo[validSheetType(sheetType)];
    // An empty pop-up reports index -1; the stored resolution then stays as it is.
    if (const int item = mScanRezPop->currentIndex(); item >= 0)
        block.resolution = mRezPopIndex2ScanRez[item];
    block.regCode = selectedRegionCode();
    block.duprexAutoScan = mDuprexWhenAutoDetectCB->isChecked() ? 1 : 0;
}

void mfpScanDlog_ADFDelegate::mAct_TypePop(int item)
{
    if (item < 0 || item >= mScanSheetKindPop->count())
        return;
    const std::int64_t type = mKindPopIndex2ScanType[item];
    if (type == mScanPrefNew.sheetType)
        return;
    // The controls still show the old type at this point, so they are saved first.
    // mResetBySheetType then makes the new type current and refills them, after which the old
    // choices could no longer be read.
    mSaveCurrentSettingToPref(mScanPrefNew.sheetType);
    mResetBySheetType(type, false);
    finishTypeChange(type);
}

void mfpScanDlog_ADFDelegate::mAct_SizePop(int item)
{
    std::int32_t code = 0;
    if (!acceptSizeItem(item, &code))
        return;
    ScanTypeInfo& block = currentBlock();
    if (code != kCustomSizeCode) {
        // One pop-up edits two fields: sheetSize_ADFAuto while automatic duplex is on, sheetSize
        // otherwise. Holding a reference makes the rollback below reach the same field.
        std::int64_t& size = block.nowADFAuto ? block.sheetSize_ADFAuto : block.sheetSize;
        const std::int64_t previous = size;
        // The new code is in the record before the check runs, as the check is handed just the
        // custom size. On refusal the field and the pop-up both go back, and mScanSizePopCurrent
        // advances only after success, so it names the last accepted row.
        size = code;
        if (!mCheckScanImageSizeForCorrection(block.sheetSizeCustom)) {
            size = previous;
            mScanSizePop->setCurrentIndex(mScanSizePopCurrent);
            return;
        }
        mScanSizePopCurrent = item;
        return;
    }

    const std::int64_t previous = block.sheetSize;
    // The custom code is set before the sheet opens; if the sheet is not accepted, the earlier
    // code and row come back.
    block.sheetSize = kCustomSizeCode;
    if (!runCustomSizeSheet(item)) {
        currentBlock().sheetSize = previous;
        mScanSizePop->setCurrentIndex(mScanSizePopCurrent);
        return;
    }
    mScanSizePopCurrent = item;
}

void mfpScanDlog_ADFDelegate::mAct_AutoDuplex()
{
    ScanTypeInfo& block = currentBlock();
    // A push-scan setting of a duplex type cannot leave automatic duplex.
    if (mIsADFPushScanSetting && block.nowADFAuto) {
        // The click has already toggled the box, so it is ticked again to match nowADFAuto, which
        // stays set.
        mAutoDuplexCB->setChecked(true);
        mfp_Alert_StdOkAlert_ResStr(1, QStringLiteral("IDS_ERROR21_MSG_1"), QString(), this, nullptr);
        return;
    }
    block.nowADFAuto = mAutoDuplexCB->isChecked() ? 1 : 0;
    // rebuildSizePop chooses its list by nowADFAuto, so the flag has to be stored before this
    // call.
    rebuildSizePop(mScanPrefNew.sheetType);
    mRejectionSettingButton->setEnabled(block.nowADFAuto != 0);
}

void mfpScanDlog_ADFDelegate::mAct_DuprexWhenAuto()
{
    currentBlock().duprexAutoScan = mDuprexWhenAutoDetectCB->isChecked() ? 1 : 0;
    mRejectionSettingButton->setEnabled(mDuprexWhenAutoDetectCB->isChecked());
}

void mfpScanDlog_ADFDelegate::mAct_DirectionSetting()
{
    ScanTypeInfo& block = currentBlock();
    const std::int64_t type = mScanPrefNew.sheetType;
    // For a push-scan setting, type 6 counts as two-sided outright and type 7 only while the
    // detection box is ticked.
    const bool duplex = mIsADFPushScanSetting ? type == 6 || (type == 7 && mDuprexWhenAutoDetectCB->isChecked())
                                              : isDoubleSided(type);
    mfpScanADFDirectionDlogDelegate& sheet = mfpScanADFDirectionDlogDelegate::shared();
    // An answer other than 1 leaves both stored directions unchanged.
    if (sheet.mStartDlogR(this, duplex, static_cast<std::int32_t>(block.feederDirection),
            static_cast<std::int32_t>(block.bindDirection))
        != 1)
        return;
    ScanTypeInfo& shown = currentBlock();
    shown.feederDirection = sheet.mGetFeederDirection();
    shown.bindDirection = sheet.mGetBindDirection();
    showDirectionPicture();
    // The feeder direction is an input of the PICT rule, so a resolution that was allowed before
    // may now be refused.
    checkPictAfterDirectionChange(shown.directionDetection);
}

void mfpScanDlog_ADFDelegate::mAct_RejectionSetting()
{
    MFPRejectionSetting::sharedDialog().dialogOpen(&currentBlock().paperRejection, this);
}

void mfpScanDlog_ADFDelegate::afterDirectionClick()
{
    // Passes the state of the box instead of the record's directionDetection, so the rule judges
    // the click just made.
    checkPictAfterDirectionChange(mDirectionDetectCB->isChecked() ? 1 : 0);
}

// Works only while mPictLimit is set. If the current size, resolution and feeder direction do not
// go with the given detection state, it warns and falls back to the default resolution.
void mfpScanDlog_ADFDelegate::checkPictAfterDirectionChange(std::uint8_t directionDetection)
{
    if (!mPictLimit)
        return;
    const ScanTypeInfo& block = currentBlock();
    if (mfp_Util_AvailableToSelectPictWithFeederAndDetect(
            currentSizeCode(), block.resolution, block.feederDirection, directionDetection))
        return;
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), this, nullptr);
    MFP_PictCheck::resetDefaultResolution(*this);
}

void mfpScanDlog_ADFDelegate::showDirectionPicture()
{
    // Direction 0 shows the upper-edge picture, any other value the left-edge one. The object name
    // changes with it, so the picture on show can be told from the widget.
    const bool left = currentBlock().feederDirection != 0;
    mDirectionImageView->setPixmap(QPixmap::fromImage(left ? mFeeder_LeftImage : mFeeder_UpperImage));
    mDirectionImageView->setObjectName(
        left ? QStringLiteral("ADF_FEEDER_LEFT.tif") : QStringLiteral("ADF_FEEDER_UPPER.tif"));
}

// Tests a candidate size and resolution against the directions already stored, whereas
// checkPictAfterDirectionChange tests the stored resolution against a detection state.
bool mfpScanDlog_ADFDelegate::pictAllows(std::int64_t sizeCode, std::int64_t dpi) const
{
    const ScanTypeInfo& block = currentBlock();
    return mfp_Util_AvailableToSelectPictWithFeederAndDetect(
        sizeCode, dpi, block.feederDirection, block.directionDetection);
}
