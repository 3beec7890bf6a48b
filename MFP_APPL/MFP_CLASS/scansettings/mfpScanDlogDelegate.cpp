/*
 * Runs the scan-settings dialog on a working copy of the caller's record and carries the choices
 * from the controls to that copy, the scanner object and the caller. run() sets up the copy, fills
 * the type list and then the controls for the current type, and leaves the modal loop and the
 * write-back to the base class. ok() gathers the controls into the current type's block, pushes
 * the block to the scanner and closes. Push-scan runs can add a multi-crop check ahead of that.
 * Mode flags set before a run are members, so they must be cleared afterwards or they would leak
 * into the next run.
 */
#include "mfpScanDlogDelegate.h"

#include "CoreAccess.h"
#include "MFPAutoSaveCaution.h"
#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "SharedSlot.h"
#include "mfpMessageDlgDelegate.h"

#include "AlertService.h"
#include "CPlatenry.h"
#include "FixedRecord.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "Startwick.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpScanDlogDelegate> sharedMfpScanDlogDelegateSlot;

// The launcher's disc-label application, which the multi-crop question
// names as the place to trim the cut-out pictures further.
constexpr FourCharCode kLabelPrintCreator = fourcc("ZEDI");

// The name the launcher gives the application with `creator`; when the model
// has none, a general text, so the question never shows an empty name.
QString applicationName(FourCharCode creator)
{
    // Stays empty when there is no launcher or the creator maps to code 0. Trimming makes a name
    // of blanks count as empty too, so it also gets the general text.
    QString name;
    if (const Startwick* launcher = gMFPGlobal.coApplLauncher) {
        if (const std::int32_t code = launcher->getPurposeIDFromCreator(creator))
            name = launcher->getLaunchAppl_Code2InstallName(code).trimmed();
    }
    return name.isEmpty() ? LocalizedString(QStringLiteral("IDS_MULTICROP_OTHER_APP")) : name;
}

} // namespace

// Registration happens only when the slot is empty, in the same call that first fetches the
// object.
mfpScanDlogDelegate& mfpScanDlogDelegate::shared()
{
    if (!sharedMfpScanDlogDelegateSlot.peek())
        mfpScanDlogDelegate::registered() = &sharedMfpScanDlogDelegateSlot.get();
    return sharedMfpScanDlogDelegateSlot.get();
}

void mfpScanDlogDelegate::setSharedForTest(std::unique_ptr<mfpScanDlogDelegate> dialog)
{
    mfpScanDlogDelegate::registered() = sharedMfpScanDlogDelegateSlot.set(std::move(dialog));
}

void mfpScanDlogDelegate::releaseShared()
{
    sharedMfpScanDlogDelegateSlot.reset();
}

mfpScanDlogDelegate::mfpScanDlogDelegate(QWidget* parent)
    : ScanSettingsDialogBase(parent)
{
    setObjectName(QStringLiteral("mfpScanDlogDelegate"));
    makeCommonControls();
    mMergeCB = new QCheckBox(mUpperView);
    mMergeCB->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_11")));
    mMergePop = new QComboBox(mUpperView);
    mMergePop->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_2")));

    QGridLayout* grid = layOutUpperView(3);
    grid->addWidget(mMergeCB, 2, 0, Qt::AlignRight);
    grid->addWidget(mMergePop, 2, 1);
    // The cast is unchecked: it relies on layOutUpperView() having given mUpperView a QVBoxLayout,
    // so it has to come after that call.
    auto* upper = static_cast<QVBoxLayout*>(mUpperView->layout());
    for (QWidget* box : optionBoxes())
        upper->addWidget(box);

    auto* content = new QVBoxLayout(this);
    content->addWidget(mUpperView);
    content->addWidget(mMiddleView);
    content->addWidget(mLowerView);
    finishLayout(content);

    // activated and clicked fire on user action, not when code sets the index or check state, so
    // filling the controls does not trigger these handlers.
    connect(mMergePop, &QComboBox::activated, this, [this](int item) { mAct_MergePop(item); });
    connect(mMergeCB, &QCheckBox::clicked, this, [this] { mAct_Merge(); });
}

// Clears the registration only if it points at this object, so another registered dialog is left
// alone.
mfpScanDlogDelegate::~mfpScanDlogDelegate()
{
    if (mfpScanDlogDelegate::registered() == this)
        mfpScanDlogDelegate::registered() = nullptr;
}

int mfpScanDlogDelegate::mStart(
    std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage, std::int32_t oneClickKind)
{
    return run(scanType, scanPref, scanInfoSig, hasImage, oneClickKind);
}

int mfpScanDlogDelegate::mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage)
{
    return mStart(scanType, scanPref, scanInfoSig, hasImage, -1);
}

// The check flag holds for this one run. mHiSpeedNetwork is cleared here as well as in endRun(),
// because run() returns before endRun() when the record is null.
int mfpScanDlogDelegate::mStartForPushScan(
    std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool checkMultiCrop)
{
    mCheckMultiCrop = checkMultiCrop;
    const int result = mStart(scanType, scanPref, scanInfoSig, false, -1);
    mCheckMultiCrop = false;
    mHiSpeedNetwork = false;
    return result;
}

int mfpScanDlogDelegate::run(
    std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage, std::int32_t oneClickKind)
{
    if (!scanPref)
        return 0;
    beginRun(scanType, *scanPref, scanInfoSig, hasImage, oneClickKind);
    // The type list is built before the controls for the type are filled, and both use the member
    // mOneClickKind that beginRun() has prepared, not the raw argument.
    mMakeTypePop(mOneClickKind);
    mResetBySheetType(mScanPrefNew.sheetType, false, mOneClickKind);
    mScanResPopCurrent = mScanRezPop->currentIndex();

    const int result = runAndWriteBack(scanPref);
    endRun();
    return result;
}

// Returns the per-run flags to neutral. mPushscanMode is not touched here; ok() and cancel() set
// it back to -1.
void mfpScanDlogDelegate::endRun()
{
    mCalledOneClick = false;
    mPictLimit = false;
    mNotPhotoType = false;
    mHiSpeedNetwork = false;
}

void mfpScanDlogDelegate::updateParam(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig)
{
    if (!scanPref)
        return;
    // The callback fills the controls with update false, so the type's settings are not first
    // reset to defaults, and with -1 for no one-click kind.
    settleWithoutRun(scanType, *scanPref, scanInfoSig,
                     [this](std::int64_t sheetType) { mResetBySheetType(sheetType, false, -1); });
    if (mScanInfoSig == kMSIT)
        CoreAccess::current().mSetCurrentScanPref(mMode, *scanPref);
    endRun();
}

void mfpScanDlogDelegate::ok()
{
    // With nothing changed, the dialog closes with 0, as for Cancel. If the user declines the
    // question, the old values go back into the working copy and to the scanner, and the dialog
    // stays open for another choice.
    if (mCheckMultiCrop) {
        if (multiCropUnchanged()) {
            done(0);
            return;
        }
        if (!confirmMultiCrop()) {
            restoreOldChoices();
            ModifyScanObjData();
            return;
        }
    }
    mScanPrefNew.sheetType = selectedType();
    ScanTypeInfo& block = currentBlock();
    // An empty list has no selection to read, so the size already in the block is kept. The
    // resolution and merge lists below do the same when their index is -1.
    if (mScanSizePop->count() > 0)
        block.sheetSize = selectedSize();
    if (const int item = mScanRezPop->currentIndex(); item >= 0 && item < static_cast<int>(mRezPopIndex2ScanRez.size()))
        block.resolution = mRezPopIndex2ScanRez[item];
    if (const int item = mMergePop->currentIndex(); item >= 0)
        block.sheetSize_Merge = mSizePopIndex2ScanSize_Merge[item];
    block.preview = mPreviewScanCB->isChecked() ? 1 : 0;
    mAct_DirectionDetect(Sender::Dialog);
    block.regCode = selectedRegionCode();
    // Pushed only once the block is complete, since the scanner is given the block's values and
    // not the controls.
    ModifyScanObjData();
    mPushscanMode = -1;
    done(1);
}

void mfpScanDlogDelegate::cancel()
{
    mPushscanMode = -1;
    done(0);
}

// Compares the controls with the old record, falling back to the working block where a list has no
// selection. The custom area counts only when the working size is the custom code; for another
// size, a differing custom area is ignored.
bool mfpScanDlogDelegate::multiCropUnchanged() const
{
    const ScanTypeInfo& old = mScanPrefOld.typeInfo[validSheetType(mScanPrefOld.sheetType)];
    const ScanTypeInfo& now = currentBlock();
    const int mergeItem = mMergePop->currentIndex();
    const std::int64_t merge = mergeItem >= 0 ? mSizePopIndex2ScanSize_Merge[mergeItem] : now.sheetSize_Merge;
    const int rezItem = mScanRezPop->currentIndex();
    const std::int64_t resolution = rezItem >= 0 ? mRezPopIndex2ScanRez[rezItem] : now.resolution;
    const bool sameCustom = now.sheetSize != kCustomSizeCode || sameRecord(now.sheetSizeCustom, old.sheetSizeCustom);
    return selectedType() == mScanPrefOld.sheetType && selectedSize() == old.sheetSize && resolution == old.resolution
        && merge == old.sheetSize_Merge && sameCustom && (mMoareCB->isChecked() ? 1 : 0) == old.moire
        && (mSharpnessCB->isChecked() ? 1 : 0) == old.sharpness && selectedRegionCode() == old.regCode;
}

bool mfpScanDlogDelegate::confirmMultiCrop()
{
    const ScanTypeInfo& old = mScanPrefOld.typeInfo[validSheetType(mScanPrefOld.sheetType)];
    std::int64_t chosen = selectedSize();
    // For a merged record the size that matters is in the merge list, otherwise in the normal one.
    // Code 0 is the whole area and needs the question; any other code passes at once. For example,
    // a merge item that maps to 0 asks, even if the normal size is not 0.
    if (old.nowMerge) {
        const int mergeItem = mMergePop->currentIndex();
        chosen = mergeItem >= 0 ? mSizePopIndex2ScanSize_Merge[mergeItem] : currentBlock().sheetSize_Merge;
    }
    if (chosen != 0)
        return true;
    AlertService::shared().beep();
    const QString name = applicationName(kLabelPrintCreator);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the name is
    // not taken for a placeholder.
    const QString message = LocalizedString(QStringLiteral("IDS_ERROR12_MSG_8")).arg(name, name);
    return mfpMessageDlgDelegate::sharedMessageDlg().mStart(nullptr, message, QStringLiteral("IDS_READ1_MSG_41"),
               QStringLiteral("IDS_READ1_MSG_42"), nullptr, nullptr)
        != 0;
}

void mfpScanDlogDelegate::restoreOldChoices()
{
    mScanPrefNew.sheetType = mScanPrefOld.sheetType;
    const ScanTypeInfo& old = mScanPrefOld.typeInfo[validSheetType(mScanPrefOld.sheetType)];
    ScanTypeInfo& block = currentBlock();
    block.sheetSize = old.sheetSize;
    block.resolution = old.resolution;
    block.sheetSize_Merge = old.sheetSize_Merge;
    block.moire = old.moire;
    block.sharpness = old.sharpness;
    block.preview = old.preview;
    block.directionDetection = old.directionDetection;
    block.tiltCorrection = old.tiltCorrection;
    block.prevent = old.prevent;
    block.shadow = old.shadow;
    block.autoColorCorrect = old.autoColorCorrect;
    block.regCode = selectedRegionCode();
}

// Does nothing for signatures other than kMSIT or without a scanner. Source and type go first,
// then size, resolution and image options. A negative numSizes or numShadows means that setting is
// not sent, while zero still sends it. The custom area is passed only with the custom size code,
// otherwise a null pointer.
void mfpScanDlogDelegate::ModifyScanObjData()
{
    CPlatenry* device = scanner();
    if (mScanInfoSig != kMSIT || !device)
        return;
    const ScanTypeInfo& block = currentBlock();
    pushSourceAndType(mScanPrefNew.sheetType);
    if (block.numSizes >= 0)
        device->SetSize(
            static_cast<int>(block.sheetSize), block.sheetSize == kCustomSizeCode ? &block.sheetSizeCustom : nullptr);
    pushResolutionAndImageOptions(block);
    if (block.numShadows >= 0)
        device->SetCUBS(block.shadow);
    device->SetRemoveBackGround(isOptionOn(block.prevent) ? 1 : 0);
}

void mfpScanDlogDelegate::mAct_ResetSetting()
{
    const bool highSpeed = highSpeedFlag();
    if (!isPushScanMode() && mMode == static_cast<std::int32_t>(ScanType::Auto))
        MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(8);
    ModelDescription* database = model();
    if (!database)
        return;
    // Room for twelve type codes; firstOf() below limits the reset to the count that getTypeList()
    // returned.
    std::array<std::int32_t, 12> types {};
    std::int32_t defaultType = 0;
    const int count = database->getTypeList(mMode, mScanInfoSig, types, &defaultType, mOneClickKind, highSpeed);
    if (count <= 0)
        return;
    // A push-scan record has just its current type reset, while the normal path hands the whole
    // list to resetListedTypes(). Both pass update as true, so the model's defaults replace the
    // settings.
    if (isPushScanMode()) {
        // isHidden() reports whether the box itself was hidden, whether or not its parent is on
        // screen.
        if (!mAutoColorCorrectCB->isHidden())
            MFPAutoSaveCaution::sharedController().resetDialogOpenFlag(3);
        mResetBySheetType(mScanPrefNew.sheetType, true, mOneClickKind);
        return;
    }
    resetListedTypes(firstOf(types, count), defaultType,
        [this](std::int64_t type) { mResetBySheetType(type, true, mOneClickKind); });
}

// Type 0 is exempt only in auto scan and type 7 only in push-scan mode. So type 7 in a normal run
// gives false, and type 0 in a push scan is exempt only if mMode is also auto.
DetailContext mfpScanDlogDelegate::detailContext() const
{
    const std::int64_t type = mScanPrefNew.sheetType;
    const bool exempt
        = (mMode == static_cast<std::int32_t>(ScanType::Auto) && type == 0) || (isPushScanMode() && type == 7);
    return { type, highSpeedFlag(), exempt };
}

bool mfpScanDlogDelegate::highSpeedFlag() const
{
    return isPushScanMode() ? mHiSpeedNetwork : CoreAccess::current().mGetCurrentJHST();
}

// Returns the static pointer by reference, so that shared(), setSharedForTest() and the destructor
// can assign through it.
mfpScanDlogDelegate*& mfpScanDlogDelegate::registered()
{
    static mfpScanDlogDelegate* slot = nullptr;
    return slot;
}
