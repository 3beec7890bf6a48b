/*
 * Extends the feeder dialog with two use boxes, one for feeder scans and one for platen scans, and
 * keeps them consistent with the skew and direction boxes. The base class runs the dialog, and
 * this class steps in through overridden methods. A reset fills the use boxes from the current
 * sheet type's block, and clicks then pass through checkInBox. That method writes the correction
 * flags to the block at once, while the use flags wait for ok(), which stores them before the base
 * finishes.
 */
#include "mfpScanDlog_PushScanADFDelegate.h"

#include "MFPGlobalRecord.h"
#include "SharedSlot.h"

#include "LocalizedString.h"
#include "ModelDescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpScanDlog_PushScanADFDelegate> sharedPushScanADFSlot;

QString pushAdfText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

} // namespace

mfpScanDlog_PushScanADFDelegate& mfpScanDlog_PushScanADFDelegate::getCurrentObject()
{
    return sharedPushScanADFSlot.get();
}

void mfpScanDlog_PushScanADFDelegate::setSharedForTest(std::unique_ptr<mfpScanDlog_PushScanADFDelegate> dialog)
{
    sharedPushScanADFSlot.set(std::move(dialog));
}

void mfpScanDlog_PushScanADFDelegate::releaseShared()
{
    sharedPushScanADFSlot.reset();
}

mfpScanDlog_PushScanADFDelegate::mfpScanDlog_PushScanADFDelegate(QWidget* parent)
    : mfpScanDlog_ADFDelegate(parent)
{
    setObjectName(QStringLiteral("mfpScanDlog_PushScanADFDelegate"));
    setWindowTitle(pushAdfText("IDS_READ1_MSG_1"));
    mUseGroup = new QGroupBox(pushAdfText("IDS_READ1_MSG_58"), this);
    auto* use = new QVBoxLayout(mUseGroup);
    use->addWidget(new QLabel(pushAdfText("IDS_READ1_MSG_59"), mUseGroup));
    mUseADFChk = new QCheckBox(pushAdfText("IDS_READ1_MSG_60"), mUseGroup);
    mUseADFChk->setToolTip(pushAdfText("IDS_READ1_MSG_61"));
    mUsePlatenChk = new QCheckBox(pushAdfText("IDS_READ1_MSG_62"), mUseGroup);
    mUsePlatenChk->setToolTip(pushAdfText("IDS_READ1_MSG_63"));
    use->addWidget(mUseADFChk);
    use->addWidget(mUsePlatenChk);
    if (mContent) {
        // indexOf gives -1 when mMiddleView is not directly in this layout; the group then goes to
        // the end.
        const int at = mContent->indexOf(mMiddleView);
        mContent->insertWidget(at >= 0 ? at : mContent->count(), mUseGroup);
    }
    // Unlike toggled, clicked is not emitted by setChecked, so checkInBox can change the boxes
    // without being called again.
    connect(mUseADFChk, &QCheckBox::clicked, this, [this] { mUseADF(); });
    connect(mUsePlatenChk, &QCheckBox::clicked, this, [this] { mUsePlaten(); });
}

mfpScanDlog_PushScanADFDelegate::~mfpScanDlog_PushScanADFDelegate() = default;

int mfpScanDlog_PushScanADFDelegate::mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig,
                                            bool hasImage, std::int32_t operationID)
{
    // The feeder box serves sheet type 0 only; the base's reset enables it
    // again for that type.
    mUseADFChk->setEnabled(false);
    return mfpScanDlog_ADFDelegate::mStart(scanType, scanPref, scanInfoSig, hasImage, operationID);
}

// With update, the flags start afresh: feeder 1 for sheet type 0 and 0 for other types, platen 0.
// Without it, the block's stored flags are shown as they are.
void mfpScanDlog_PushScanADFDelegate::resetPushScanParamWithUpdate(bool update)
{
    ScanTypeInfo& block = currentBlock();
    if (update) {
        block.useForADF = mScanPrefNew.sheetType == 0 ? 1 : 0;
        block.useForPlaten = 0;
    }
    mUseADFChk->setEnabled(mIsADFPushScanSetting && mScanPrefNew.sheetType == 0);
    mUseADFChk->setChecked(block.useForADF != 0);
    mUsePlatenChk->setChecked(block.useForPlaten != 0);
    mAutoDuplexCB->setEnabled(false);
    mDuprexWhenAutoDetectCB->setEnabled(false);
    const ModelDescription* database = model();
    // Having no model record counts as a model without simple push scan: the button is off and the
    // picture blank.
    if (database && database->isPushScanSimply()) {
        mDirectionSettingButton->setEnabled(true);
        mDirectionImageView->setPixmap(QPixmap::fromImage(block.feederDirection != 0 ? mFeeder_LeftImage
                                                                                     : mFeeder_UpperImage));
    } else {
        mDirectionSettingButton->setEnabled(false);
        mDirectionImageView->clear();
    }
}

void mfpScanDlog_PushScanADFDelegate::mAct_TiltCorrect(Sender sender)
{
    mfpScanDlog_ADFDelegate::mAct_TiltCorrect(sender);
    // Only a click on the control may change the use boxes; a call with another sender leaves them
    // alone.
    if (sender == Sender::Control)
        checkInBox(1);
}

void mfpScanDlog_PushScanADFDelegate::mAct_DirectionDetect(Sender sender)
{
    mfpScanDlog_ADFDelegate::mAct_DirectionDetect(sender);
    if (sender == Sender::Control)
        checkInBox(1);
}

void mfpScanDlog_PushScanADFDelegate::mUseADF()
{
    checkInBox(2);
}

void mfpScanDlog_PushScanADFDelegate::mUsePlaten()
{
    checkInBox(2);
}

void mfpScanDlog_PushScanADFDelegate::checkInBox(int kind)
{
    const bool anyUse = mUseADFChk->isChecked() || mUsePlatenChk->isChecked();
    // Clearing the last use box also locks both use boxes, so the way back is to switch a
    // correction on, which arrives here as kind 1.
    if (kind == 2 && !anyUse) {
        mTiltCorrectCB->setChecked(false);
        mDirectionDetectCB->setChecked(false);
        mUseADFChk->setEnabled(false);
        mUsePlatenChk->setEnabled(false);
        mDetectLauguage_Pop->setEnabled(false);
        if (mDetectLauguage_Title)
            mDetectLauguage_Title->setEnabled(false);
    } else if (kind == 1) {
        const bool anyCorrection = mTiltCorrectCB->isChecked() || mDirectionDetectCB->isChecked();
        if (anyCorrection) {
            // A use already chosen stays: with only the platen box checked, a new correction does
            // not add the feeder.
            if (!anyUse)
                mUseADFChk->setChecked(true);
            mUseADFChk->setEnabled(true);
            mUsePlatenChk->setEnabled(true);
        } else {
            mUseADFChk->setChecked(false);
            mUsePlatenChk->setChecked(false);
            mUseADFChk->setEnabled(false);
            mUsePlatenChk->setEnabled(false);
        }
    }
    ScanTypeInfo& block = currentBlock();
    // Bit 0 follows the box and bit 1 keeps its stored value: 3 becomes 2 when the box is cleared,
    // and 2 becomes 3 when it is checked.
    block.tiltCorrection = std::uint8_t((block.tiltCorrection & 2) | (mTiltCorrectCB->isChecked() ? 1 : 0));
    block.directionDetection
        = std::uint8_t((block.directionDetection & 2) | (mDirectionDetectCB->isChecked() ? 1 : 0));
}

void mfpScanDlog_PushScanADFDelegate::ok()
{
    // The use flags must be in mScanPrefNew before the base's ok() runs. The type goes through
    // validSheetType because it indexes typeInfo.
    ScanTypeInfo& block = mScanPrefNew.typeInfo[validSheetType(selectedType())];
    block.useForADF = mUseADFChk->isChecked() ? 1 : 0;
    block.useForPlaten = mUsePlatenChk->isChecked() ? 1 : 0;
    mfpScanDlog_ADFDelegate::ok();
}
