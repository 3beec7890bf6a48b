/*
 * Builds the controls the scan-settings dialogs share and carries a run from the caller's record
 * to the write-back. beginRun copies the record into mScanPrefNew, and the handlers change that
 * copy, in the block of the current sheet type. runAndWriteBack hands it back only after an OK
 * that changed something. Pop-up positions are translated to codes through index tables, and the
 * last accepted position is remembered so that a refused choice can be undone. makeCommonControls
 * must come before the layout methods, and finishLayout before fitToContents can resize the panel.
 */
#include "ScanSettingsDialogBase.h"

#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "CoreAccess.h"
#include "mfpAlert.h"
#include "mfpScanUtil.h"
#include "mfpUtil.h"

#include "CPlatenry.h"
#include "DialogService.h"
#include "FixedRecord.h"
#include "LocalizedString.h"
#include "ModelDescription.h"
#include "RegionCode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The language items for a system of region 14, and for every other system.
constexpr const char* kTwoLanguageKeys[] = { "IDS_READ1_MSG_383", "IDS_READ1_MSG_384" };
// The position of an item is what gets converted to and from a region code, so entries cannot be
// reordered or inserted on their own.
constexpr const char* kLanguageKeys[] = {
    "IDS_READ1_MSG_384",
    "IDS_READ1_MSG_385",
    "IDS_READ1_MSG_386",
    "IDS_READ1_MSG_387",
    "IDS_READ1_MSG_388",
    "IDS_READ1_MSG_389",
    "IDS_READ1_MSG_390",
    "IDS_READ1_MSG_391",
    "IDS_READ1_MSG_392",
    "IDS_READ1_MSG_400",
};
constexpr std::int16_t kTwoLanguageRegion = 14;

// Above this estimate a scan with skew or text-direction correction asks first.
constexpr float kLargeScanBytes = 52428800.0F;

QCheckBox* optionBox(QWidget* parent, const char* titleKey, const char* toolTipKey)
{
    auto* box = new QCheckBox(titleKey ? LocalizedString(QLatin1String(titleKey)) : QString(), parent);
    box->setToolTip(LocalizedString(QLatin1String(toolTipKey)));
    return box;
}

} // namespace

ScanSettingsDialogBase::ScanSettingsDialogBase(QWidget* parent)
    : QDialog(parent)
{
}

ScanSettingsDialogBase::~ScanSettingsDialogBase() = default;

// Creates the controls and their connections, but lays out only the middle and lower views; the
// upper view is left to layOutUpperView and its caller. Each control belongs to its Qt parent, so
// nothing here is deleted by hand.
void ScanSettingsDialogBase::makeCommonControls()
{
    setWindowTitle(LocalizedString(QStringLiteral("IDS_READ1_MSG_1")));
    mUpperView = new QWidget(this);
    mMiddleView = new QWidget(this);
    mLowerView = new QWidget(this);
    mTitleImageView = new QLabel(mUpperView);
    // The panels have no title picture of their own; the view keeps its place in the order.
    mTitleImageView->hide();
    mHeadInfo = new QLabel(LocalizedString(QStringLiteral("IDS_READ1_MSG_43")), mUpperView);
    mHeadInfo->setWordWrap(true);

    auto pop = [this](QComboBox** control, QLabel** title, const char* titleKey, const char* toolTipKey) {
        *title = new QLabel(LocalizedString(QLatin1String(titleKey)), mUpperView);
        *control = new QComboBox(mUpperView);
        // The items change with every run and sheet type; the longest must show whole.
        (*control)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        (*control)->setToolTip(LocalizedString(QLatin1String(toolTipKey)));
    };
    pop(&mScanSheetKindPop, &mScanSheetKindPop_Title, "IDS_READ1_MSG_2", "IDS_READ2_MSG_1");
    pop(&mScanSizePop, &mScanSizePop_Title, "IDS_READ1_MSG_8", "IDS_READ2_MSG_2");
    pop(&mScanRezPop, &mScanRezPop_Title, "IDS_READ1_MSG_28", "IDS_READ2_MSG_3");

    mMoareCB = optionBox(mUpperView, "IDS_READ1_MSG_37", "IDS_READ2_MSG_4");
    mSharpnessCB = optionBox(mUpperView, "IDS_READ1_MSG_38", "IDS_READ2_MSG_5");
    mPreviewScanCB = optionBox(mUpperView, "IDS_SCAN_SETTING_MSG_3", "IDS_READ2_MSG_6");
    mTiltCorrectCB = optionBox(mUpperView, "IDS_READ1_MSG_380", "IDS_READ2_MSG_110");
    mPreventShowThroughCB = optionBox(mUpperView, "IDS_SCAN_SETTING_MSG_1", "IDS_TESRX_MSG_52");
    mRemoveShadowCB = optionBox(mUpperView, "IDS_SCAN_SETTING_MSG_2", "IDS_TESRX_MSG_53");
    mAutoColorCorrectCB = optionBox(mUpperView, "IDS_ONECLICK_MSG_67", "IDS_ONECLICK_MSG_68");

    mDirectionDetectCB = optionBox(mMiddleView, "IDS_READ1_MSG_381", "IDS_READ2_MSG_111");
    mDetectLauguage_Title = new QLabel(LocalizedString(QStringLiteral("IDS_READ1_MSG_382")), mMiddleView);
    mDetectLauguage_Pop = new QComboBox(mMiddleView);
    mDetectLauguage_Pop->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_12")));
    auto* middle = new QHBoxLayout(mMiddleView);
    middle->addWidget(mDirectionDetectCB);
    middle->addStretch();
    middle->addWidget(mDetectLauguage_Title);
    middle->addWidget(mDetectLauguage_Pop);
    // The fixed vertical policy holds the view at its size hint, the height finishLayout records
    // in mShrinkOffset.
    mMiddleView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    mReverseSetting = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_40")), mLowerView);
    mReverseSetting->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_7")));
    mCancel = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_42")), mLowerView);
    mOK = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_41")), mLowerView);
    mOK->setDefault(true);
    auto* lower = new QHBoxLayout(mLowerView);
    lower->addWidget(mReverseSetting);
    lower->addStretch();
    lower->addWidget(mCancel);
    lower->addWidget(mOK);

    // clicked and activated come from the user's action, not from setChecked or setCurrentIndex.
    // The handlers can therefore correct a control without calling themselves again. The preview
    // box gets no handler here.
    for (QCheckBox* box : { mMoareCB, mSharpnessCB, mRemoveShadowCB, mPreventShowThroughCB, mAutoColorCorrectCB })
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxAct(box); });
    connect(mTiltCorrectCB, &QCheckBox::clicked, this, [this] { mAct_TiltCorrect(Sender::Control); });
    connect(mDirectionDetectCB, &QCheckBox::clicked, this, [this] { mAct_DirectionDetect(Sender::Control); });
    connect(mScanRezPop, &QComboBox::activated, this, [this](int item) { mAct_ResPop(item); });
    connect(mOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(mCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(mReverseSetting, &QPushButton::clicked, this, [this] { mAct_ResetSetting(); });
    connect(mScanSheetKindPop, &QComboBox::activated, this, [this](int item) { mAct_TypePop(item); });
    connect(mScanSizePop, &QComboBox::activated, this, [this](int item) { mAct_SizePop(item); });
}

// Rows 0 and 1 are taken by sheet type and size, so resolutionRow must be 2 or more; 3 leaves row
// 2 free. The returned grid lets the caller add its own rows, and the option boxes are not placed
// here.
QGridLayout* ScanSettingsDialogBase::layOutUpperView(int resolutionRow)
{
    auto* upper = new QVBoxLayout(mUpperView);
    upper->addWidget(mTitleImageView);
    upper->addWidget(mHeadInfo);
    auto* grid = new QGridLayout;
    grid->addWidget(mScanSheetKindPop_Title, 0, 0);
    grid->addWidget(mScanSheetKindPop, 0, 1);
    grid->addWidget(mScanSizePop_Title, 1, 0);
    grid->addWidget(mScanSizePop, 1, 1);
    grid->addWidget(mScanRezPop_Title, resolutionRow, 0);
    grid->addWidget(mScanRezPop, resolutionRow, 1);
    upper->addLayout(grid);
    return grid;
}

// The direction box is absent because it sits in the middle view, which is shown and hidden as a
// whole.
std::array<QWidget*, 7> ScanSettingsDialogBase::optionBoxes() const
{
    return { mMoareCB, mSharpnessCB, mPreviewScanCB, mTiltCorrectCB, mPreventShowThroughCB, mRemoveShadowCB,
        mAutoColorCorrectCB };
}

void ScanSettingsDialogBase::finishLayout(QVBoxLayout* content)
{
    // No spacing between the parts: showing or hiding one changes the
    // panel's height by exactly the part's height.
    mContent = content;
    content->setSpacing(0);
    // Ties the window to the layout's size hint, so activating the layout is enough to resize the
    // panel. This works only when the layout is the dialog's own top-level one.
    content->setSizeConstraint(QLayout::SetFixedSize);
    content->activate();
    mShrinkOffset = static_cast<float>(mMiddleView->sizeHint().height());
}

// An out-of-range sheet type in the record selects block 0 without being corrected in the record.
// The reference follows the type at the time of the call, so it must be fetched again after a type
// change.
ScanTypeInfo& ScanSettingsDialogBase::currentBlock()
{
    return mScanPrefNew.typeInfo[validSheetType(mScanPrefNew.sheetType)];
}

const ScanTypeInfo& ScanSettingsDialogBase::currentBlock() const
{
    return mScanPrefNew.typeInfo[validSheetType(mScanPrefNew.sheetType)];
}

void ScanSettingsDialogBase::beginRun(std::int32_t scanType, const ScanPref& scanPref, FourCharCode scanInfoSig,
                                      bool hasImage, std::int32_t oneClickKind)
{
    // A kind that isOneClickKind rejects is stored as -1, so mOneClickKind and mCalledOneClick
    // always agree.
    mCalledOneClick = isOneClickKind(oneClickKind);
    mOneClickKind = mCalledOneClick ? oneClickKind : -1;
    mMode = scanType;
    mHasImage = hasImage;
    mScanInfoSig = scanInfoSig;
    mScanPrefNew = scanPref;
    mScanPrefOld = scanPref;
}

// Applies `settle` to the working copy without showing the dialog. The result goes back to the
// caller unconditionally, and unlike runAndWriteBack nothing is stored for the current printer.
void ScanSettingsDialogBase::settleWithoutRun(std::int32_t scanType, ScanPref& scanPref, FourCharCode scanInfoSig,
                                              const std::function<void(std::int64_t sheetType)>& settle)
{
    beginRun(scanType, scanPref, scanInfoSig, false, -1);
    settle(mScanPrefNew.sheetType);
    scanPref = mScanPrefNew;
}

std::int64_t ScanSettingsDialogBase::validSheetType(std::int64_t sheetType)
{
    return sheetType >= 0 && sheetType < kNumSheetTypes ? sheetType : 0;
}

void ScanSettingsDialogBase::mGetCustomScanSize(Rect* rect) const
{
    if (rect)
        *rect = currentBlock().sheetSizeCustom;
}

std::int64_t ScanSettingsDialogBase::currentSizeCode() const
{
    return currentBlock().sheetSize;
}

ModelDescription* ScanSettingsDialogBase::model() const
{
    return gMFPGlobal.modelDescription;
}

CPlatenry* ScanSettingsDialogBase::scanner() const
{
    return gMFPGlobal.scanner;
}

// Calls the given ModelDescription query through a member pointer, filling in the run's scan type.
// Without a model it returns -1 and leaves the buffer and the default untouched.
int ScanSettingsDialogBase::askList(IntList list, FourCharCode signature, std::int64_t sheetType,
    std::span<std::int32_t> buffer, std::int32_t* defaultValue, std::int32_t oneClickKind, bool highSpeed) const
{
    ModelDescription* database = model();
    if (!database)
        return -1;
    return (database->*list)(
        mMode, signature, static_cast<std::int32_t>(sheetType), buffer, defaultValue, oneClickKind, highSpeed);
}

int ScanSettingsDialogBase::askOnOff(OnOffList list, FourCharCode signature, std::int64_t sheetType,
    std::uint8_t* defaultValue, std::int32_t oneClickKind, bool highSpeed) const
{
    ModelDescription* database = model();
    if (!database)
        return -1;
    // The query needs room for its codes, but they are dropped: callers get only the count and the
    // default.
    std::array<std::int32_t, 2> codes {};
    return (database->*list)(
        mMode, signature, static_cast<std::int32_t>(sheetType), codes, defaultValue, oneClickKind, highSpeed);
}

// Makes a query's return value usable as a length: with a buffer of 16, a count of -1 gives an
// empty span and 20 gives all 16 entries.
std::span<const std::int32_t> ScanSettingsDialogBase::firstOf(std::span<const std::int32_t> buffer, int count)
{
    return buffer.first(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(buffer.size()))));
}

bool ScanSettingsDialogBase::listed(std::int64_t value, std::span<const std::int32_t> list)
{
    return mfp_Util_IsContainsItemInBuffer(value, list.data(), static_cast<std::int64_t>(list.size()));
}

// The count and the standard value are written on every call, with -1 and 0 when there is no
// model. The setting itself changes only when `update` is set and the list has entries, so
// otherwise an earlier choice survives.
int ScanSettingsDialogBase::askOption(OnOffList list, FourCharCode signature, std::int64_t sheetType,
    std::int32_t oneClickKind, bool update, std::int64_t* count, std::uint8_t* byte, std::uint8_t* standard) const
{
    std::uint8_t value = 0;
    const int n = askOnOff(list, signature, sheetType, &value, oneClickKind);
    *count = n;
    *standard = value;
    if (update && n > 0)
        *byte = value;
    return n;
}

// Without a model, or when it gives no size, the block keeps its previous area and unit.
void ScanSettingsDialogBase::resetCustomArea(ScanTypeInfo& block) const
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    std::uint8_t unit = 0;
    if (!model() || !model()->getCustomSize(&left, &top, &right, &bottom, &unit))
        return;
    // The fraction below a tenth is cut off, not rounded: 210.25 mm becomes 2102. The model
    // reports left before top, while Rect is filled top first.
    const auto tenths = [](float millimetres) { return static_cast<std::int16_t>(millimetres * 10); };
    block.sheetSizeCustom = Rect { tenths(top), tenths(left), tenths(bottom), tenths(right) };
    block.customScanSize_filler = unit;
}

void ScanSettingsDialogBase::fitToContents()
{
    // The pop-ups were filled after the last layout pass, and the request
    // they posted is not handled before the panel first shows.
    const std::array<QWidget*, 3> parts { mUpperView, mMiddleView, mLowerView };
    // The inner layouts drop their cached sizes first, because the outer layout takes its size
    // from them.
    for (QWidget* part : parts) {
        if (part && part->layout())
            part->layout()->invalidate();
    }
    if (!mContent)
        return;
    mContent->invalidate();
    mContent->activate();
    // Done after the outer layout has given the parts their new geometry, so that the controls are
    // arranged within it.
    for (QWidget* part : parts) {
        if (part && part->layout())
            part->layout()->activate();
    }
}

// Returns 1 only when the dialog ended with OK and the record differs from the caller's. An OK
// without changes returns 0, just like a cancel, and leaves the caller's record as it was.
int ScanSettingsDialogBase::runAndWriteBack(ScanPref* scanPref)
{
    int result = 0;
    setResult(0);
    fitToContents();
    if (DialogService::shared().runModal(*this) == 1 && !sameRecord(mScanPrefNew, *scanPref)) {
        *scanPref = mScanPrefNew;
        // Only a run with this signature also stores the record for the current printer; any other
        // changes just the caller's copy.
        if (mScanInfoSig == kMSIT)
            CoreAccess::current().mSetCurrentScanPref(mMode, mScanPrefNew);
        result = 1;
    }
    hide();
    return result;
}

// Resets each listed type except the default, then the default last, even if it is not in the
// list. Whatever `reset` leaves selected or shown thus belongs to the default type. Moving the
// pop-up here does not trigger mAct_TypePop.
void ScanSettingsDialogBase::resetListedTypes(
    std::span<const std::int32_t> types, std::int32_t defaultType, const std::function<void(std::int64_t)>& reset)
{
    for (const std::int32_t type : types) {
        if (type != defaultType)
            reset(type);
    }
    for (int item = 0; item < mScanSheetKindPop->count(); ++item) {
        if (mKindPopIndex2ScanType[item] == defaultType)
            mScanSheetKindPop->setCurrentIndex(item);
    }
    reset(defaultType);
}

void ScanSettingsDialogBase::finishTypeChange(std::int64_t sheetType)
{
    // A false answer means the user declined the large scan, so the new type falls back to the
    // standard resolution before the device is told about it.
    if (!mCheckScanImageSizeForCorrection(currentBlock().sheetSizeCustom))
        selectNewResolution(false);
    pushSourceAndType(sheetType);
}

// Checks a picked size without storing it. `code` may be written even when the answer is false, so
// it counts only after true. A size refused by the picture limit puts the pop-up back on the last
// accepted item.
bool ScanSettingsDialogBase::acceptSizeItem(int item, std::int32_t* code)
{
    if (item < 0 || item >= mScanSizePop->count() || item >= static_cast<int>(mSizePopIndex2ScanSize.size()))
        return false;
    *code = mSizePopIndex2ScanSize[item];
    if (mPictLimit && !pictAllows(*code, currentBlock().resolution)) {
        pictAlert();
        mScanSizePop->setCurrentIndex(mScanSizePopCurrent);
        return false;
    }
    return true;
}

// A negative count, such as the -1 askOption reports without a model, means the setting is not
// sent and the device keeps its value. A count of 0 still sends it.
void ScanSettingsDialogBase::pushResolutionAndImageOptions(const ScanTypeInfo& block)
{
    CPlatenry* device = scanner();
    if (!device)
        return;
    if (block.numResolusions >= 0)
        device->SetResolution(static_cast<int>(block.resolution));
    if (block.numMoires >= 0)
        device->SetMoire(block.moire);
    if (block.numSharpness >= 0)
        device->SetOutline(block.sharpness);
    if (block.numPreviews >= 0)
        device->SetPreview(block.preview);
}

void ScanSettingsDialogBase::pushSourceAndType(std::int64_t sheetType)
{
    CPlatenry* device = scanner();
    if (!device)
        return;
    Str255 dataSource;
    if (model() && model()->getTwainDSName(mMode, &dataSource) == kNoErr)
        device->SetDriverName(dataSource);
    device->SetScanType(mMode);
    device->SetManuscriptType(static_cast<int>(sheetType));
}

// checkOption uses the result without a null test, so each option in kDetailOptions needs a case
// here.
QCheckBox* ScanSettingsDialogBase::boxOf(DetailOption which) const
{
    switch (which) {
    case DetailOption::ColorCorrect:
        return mAutoColorCorrectCB;
    case DetailOption::Moire:
        return mMoareCB;
    case DetailOption::Sharpness:
        return mSharpnessCB;
    case DetailOption::Prevent:
        return mPreventShowThroughCB;
    case DetailOption::Shadow:
        return mRemoveShadowCB;
    case DetailOption::Tilt:
        return mTiltCorrectCB;
    case DetailOption::Direction:
        return mDirectionDetectCB;
    }
    return nullptr;
}

void ScanSettingsDialogBase::checkOption(DetailOption which, const DetailOverrides& overrides)
{
    const DetailBox box = checkDetailOption(which, currentBlock(), detailContext(), overrides);
    QCheckBox* control = boxOf(which);
    control->setEnabled(box.enabled);
    // An empty `checked` leaves the tick as it is. Setting it here does not run the click handler,
    // so the record is not changed.
    if (box.checked)
        control->setChecked(*box.checked);
}

void ScanSettingsDialogBase::checkDetailParams()
{
    for (const DetailOption which : kDetailOptions)
        checkOption(which, {});
    // With Sender::Dialog this only enables or disables the language controls to match the
    // direction box; nothing is stored.
    mAct_DirectionDetect(Sender::Dialog);
}

// This and the six checks below refresh a single option, with overrides in place of the empty ones
// checkDetailParams passes.
void ScanSettingsDialogBase::checkColorCorrectEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::ColorCorrect, overrides);
}

void ScanSettingsDialogBase::checkMoareEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::Moire, overrides);
}

void ScanSettingsDialogBase::checkSharpnessEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::Sharpness, overrides);
}

void ScanSettingsDialogBase::checkPriventEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::Prevent, overrides);
}

void ScanSettingsDialogBase::checkShadowEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::Shadow, overrides);
}

void ScanSettingsDialogBase::checkTiltEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::Tilt, overrides);
}

void ScanSettingsDialogBase::checkDirectionEnable(const DetailOverrides& overrides)
{
    checkOption(DetailOption::Direction, overrides);
}

// Returns true when the scan may go ahead: neither correction is on, there is no device, the
// estimate fails, or it is at most 50 x 1024 x 1024 bytes. Above that the user decides. The
// estimate reads type, size and resolution from the working record, so a new value must be stored
// before the call.
bool ScanSettingsDialogBase::mCheckScanImageSizeForCorrection(const Rect& customRect)
{
    if (!mTiltCorrectCB->isChecked() && !mDirectionDetectCB->isChecked())
        return true;
    CPlatenry* device = scanner();
    if (!device)
        return true;
    const ScanTypeInfo& block = currentBlock();
    float bytes = 0;
    const int status = device->GetScanImageFileSize(static_cast<int>(mScanPrefNew.sheetType),
        static_cast<int>(currentSizeCode()), static_cast<int>(block.resolution), &customRect, &bytes, -1);
    if (status != 0 || bytes <= kLargeScanBytes)
        return true;
    return mfp_Alert_StdOkCancelAlert_ResStr(2, QStringLiteral("IDS_ERROR20_MSG_1"), QString(), this);
}

void ScanSettingsDialogBase::checkBoxAct(QCheckBox* box)
{
    for (const DetailOption which : kDetailOptions) {
        if (boxOf(which) == box) {
            std::uint8_t& byte = detailByte(currentBlock(), which);
            // Replaces the on/off part but keeps the forced-off bit, which a click must not clear.
            byte = static_cast<std::uint8_t>((byte & kOptionForcedOffBit) | (box->isChecked() ? 1 : 0));
            break;
        }
    }
    // Runs after the byte is stored, because the checks read the block and one option's state can
    // affect another's box.
    checkDetailParams();
}

void ScanSettingsDialogBase::mAct_TiltCorrect(Sender sender)
{
    if (sender != Sender::Control)
        return;
    ScanTypeInfo& block = currentBlock();
    const bool on = mTiltCorrectCB->isChecked();
    // The question is asked only when this is the first of the two corrections to go on. If
    // declined, the tick is removed and the stored byte stays as it was.
    if (on && !mDirectionDetectCB->isChecked() && !mCheckScanImageSizeForCorrection(block.sheetSizeCustom)) {
        mTiltCorrectCB->setChecked(false);
        return;
    }
    block.tiltCorrection = static_cast<std::uint8_t>((block.tiltCorrection & kOptionForcedOffBit) | (on ? 1 : 0));
}

void ScanSettingsDialogBase::mAct_DirectionDetect(Sender sender)
{
    if (sender == Sender::Control) {
        ScanTypeInfo& block = currentBlock();
        const bool on = mDirectionDetectCB->isChecked();
        if (on && !mTiltCorrectCB->isChecked() && !mCheckScanImageSizeForCorrection(block.sheetSizeCustom)) {
            mDirectionDetectCB->setChecked(false);
        } else {
            block.directionDetection
                = static_cast<std::uint8_t>((block.directionDetection & kOptionForcedOffBit) | (on ? 1 : 0));
            afterDirectionClick();
        }
    }
    // Read again because the box may have been cleared above; a declined scan must also leave the
    // language controls disabled.
    const bool on = mDirectionDetectCB->isChecked();
    mDetectLauguage_Pop->setEnabled(on);
    mDetectLauguage_Title->setEnabled(on);
}

void ScanSettingsDialogBase::mAct_ResPop(int item)
{
    if (item < 0 || item >= mScanRezPop->count() || item >= static_cast<int>(mRezPopIndex2ScanRez.size()))
        return;
    const std::int32_t dpi = mRezPopIndex2ScanRez[item];
    // This test takes the new value as an argument, so it can refuse before the record is touched.
    if (mPictLimit && !pictAllows(currentSizeCode(), dpi)) {
        pictAlert();
        mScanRezPop->setCurrentIndex(mScanResPopCurrent);
        return;
    }
    ScanTypeInfo& block = currentBlock();
    const std::int64_t previous = block.resolution;
    // Stored ahead of the question, since the estimate reads the block's resolution. If the user
    // declines, both the old value and the old pop-up item return.
    block.resolution = dpi;
    if (!mCheckScanImageSizeForCorrection(block.sheetSizeCustom)) {
        block.resolution = previous;
        mScanRezPop->setCurrentIndex(mScanResPopCurrent);
        return;
    }
    mScanResPopCurrent = item;
}

std::int32_t ScanSettingsDialogBase::getSheetTypeForResetRes()
{
    return static_cast<std::int32_t>(mScanPrefNew.sheetType);
}

// Prefers the item the pop-up shows over the stored size. With nothing selected, or no table entry
// for the item, the stored code is used.
std::int32_t ScanSettingsDialogBase::getSheetSizeForResetRes()
{
    const int item = mScanSizePop->currentIndex();
    if (item < 0 || item >= static_cast<int>(mSizePopIndex2ScanSize.size()))
        return static_cast<std::int32_t>(currentSizeCode());
    return mSizePopIndex2ScanSize[item];
}

std::int32_t ScanSettingsDialogBase::getFeederTypeForResetRes()
{
    return static_cast<std::int32_t>(currentBlock().feederDirection);
}

std::int32_t ScanSettingsDialogBase::getDetectFlagForResetRes()
{
    return mDirectionDetectCB->isChecked() ? 1 : 0;
}

// Moves the pop-up, the record and the remembered position together, so a later refusal returns to
// this item. With a standard position of 2, preferLarge picks 1 if the large position is 1, but 2
// if it is -1. A position outside the pop-up changes nothing.
void ScanSettingsDialogBase::selectNewResolution(bool preferLarge)
{
    const int item = preferLarge && mScanRezStd_Large >= 0 ? mScanRezStd_Large : mScanRezStd;
    if (item < 0 || item >= mScanRezPop->count())
        return;
    mScanRezPop->setCurrentIndex(item);
    currentBlock().resolution = mRezPopIndex2ScanRez[item];
    mScanResPopCurrent = item;
}

// Without a list the box is off and disabled whatever `on` says. A fixed option still shows its
// value but cannot be clicked.
void ScanSettingsDialogBase::showOptionBox(QCheckBox* box, bool hasList, bool fixed, bool on)
{
    if (!hasList) {
        box->setChecked(false);
        box->setEnabled(false);
        return;
    }
    box->setChecked(on);
    box->setEnabled(!fixed);
}

void ScanSettingsDialogBase::fillResolutionPop(const PopItems& items)
{
    fillPop(mScanRezPop, items, mRezPopIndex2ScanRez, [](std::int32_t dpi) {
        return dpi == -1 ? LocalizedString(QStringLiteral("IDS_KEEP6_MSG_1")) : mfp_Util_MakeResolutionTitle(dpi);
    });
    // Taken after the fill, so that the first refused choice has a valid item to return to.
    mScanResPopCurrent = mScanRezPop->currentIndex();
    mScanRezStd = items.standard;
    mScanRezStd_Large = items.large;
}

// Changes only the pop-up; the index table that goes with it must be kept in step by the caller.
void ScanSettingsDialogBase::fillAutomaticItem(QComboBox* pop)
{
    pop->clear();
    pop->addItem(LocalizedString(QStringLiteral("IDS_KEEP1_MSG_23")));
    pop->setCurrentIndex(0);
}

void ScanSettingsDialogBase::fillLanguagePop(std::int64_t regionCode)
{
    mDetectLauguage_Pop->clear();
    if (RegionCode::current() == kTwoLanguageRegion) {
        for (const char* key : kTwoLanguageKeys)
            mDetectLauguage_Pop->addItem(LocalizedString(QLatin1String(key)));
    } else {
        for (const char* key : kLanguageKeys)
            mDetectLauguage_Pop->addItem(LocalizedString(QLatin1String(key)));
    }
    const int item = mfp_Util_GetRegCodeIndexFromRegionCode(regionCode);
    // A saved region may lie beyond the two-item list: index 5 falls back to the first item there,
    // but stays 5 in the list of ten.
    mDetectLauguage_Pop->setCurrentIndex(item < mDetectLauguage_Pop->count() ? item : 0);
}

std::int64_t ScanSettingsDialogBase::selectedRegionCode() const
{
    // An empty selection is -1 in Qt and is read as the first item.
    return mfp_Util_GetRegionCodeFromRegCodeIndex(std::max(mDetectLauguage_Pop->currentIndex(), 0));
}

// Returns true only after the sheet ended with 1 and its area, unit and item title were taken
// over; otherwise the block is unchanged. Selecting the custom size code itself is left to the
// caller.
bool ScanSettingsDialogBase::runCustomSizeSheet(int item)
{
    mfpScanSizeDlogDelegate& sheet = mfpScanSizeDlogDelegate::shared();
    sheet.setParentView(this);
    const ScanTypeInfo& block = currentBlock();
    const Rect area = block.sheetSizeCustom;
    if (sheet.mStartDlogR(this, block.customScanSize_filler, &area, block.customScanSize_MaxWidth,
            block.customScanSize_MaxHeight, block.customScanSize_MiniWidth, block.customScanSize_MiniHeight)
        != 1)
        return false;
    // Looked up again once the sheet has ended, so the values go to the block of the type current
    // at that point.
    ScanTypeInfo& shown = currentBlock();
    sheet.mGetScanSize(&shown.sheetSizeCustom);
    shown.customScanSize_filler = sheet.mGetScanSizeIsInch() ? 1 : 0;
    mScanSizePop->setItemText(
        item, mfp_Util_MakeCustomScanSizeTitle(shown.sheetSizeCustom, shown.customScanSize_filler));
    return true;
}

// The hidden control keeps its space, so its neighbours do not move. mShowDirectionDetectionView
// does the opposite and lets the panel shrink.
void ScanSettingsDialogBase::mHideObject(QWidget* control)
{
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
    control->hide();
}

void ScanSettingsDialogBase::mShowObject(QWidget* control)
{
    control->show();
}

void ScanSettingsDialogBase::mShowDirectionDetectionView(bool show)
{
    // Tests isHidden because isVisible is also false for a view whose dialog is not on screen yet,
    // which would make an early call misjudge the state.
    if (show == !mMiddleView->isHidden())
        return;
    mMiddleView->setVisible(show);
    // Applies the new height at once instead of waiting for the posted layout request.
    if (mContent)
        mContent->activate();
}

void ScanSettingsDialogBase::pictAlert()
{
    // Modal: the preferences dialog a push-scan setting was opened from
    // takes no click meanwhile either.
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), this, nullptr);
}
