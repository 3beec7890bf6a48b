/*
 * Runs the modal settings dialog for film scans. A run edits the working record mScanPrefNew, and
 * mStart copies it to the caller's record only when the dialog ends with 1. The type pop-up is
 * built first; mResetBySheetType then asks the model what the type offers and fills the other
 * controls, and it is run again after a type change or a reset. OK reads the controls back, hands
 * the settings to the scanner object and closes. The dialog is a shared instance, so the flags
 * that mark a push-scan or one-click run have to be cleared when a run ends.
 */
#include "mfpScanDlog_FILMDelegate.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "SharedSlot.h"
#include "mfpAlert.h"

#include "CPlatenry.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "ModelDescription.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Holds the one shared dialog. With constinit the compiler rejects a slot that would need start-up
// code, so it is ready before any dynamic initialisation runs.
constinit SharedSlot<mfpScanDlog_FILMDelegate> sharedMfpScanDlog_FILMDelegateSlot;

// While the PICT limit is on, resolutions from this value up are refused: 4800 is turned down,
// 4799 would pass.
constexpr std::int32_t kPictLimitDpi = 4800;
// Stored in the record when a type change lands on a refused resolution.
constexpr std::int32_t kPictLimitFallbackDpi = 1200;

// The film types a push-scan record offers, in the order of its filmType.
constexpr std::array<std::pair<std::int32_t, const char*>, 3> kPushScanTypes {{
    {2, "IDS_ONECLICK_DLG_MSG_20"},
    {3, "IDS_ONECLICK_DLG_MSG_18"},
    {4, "IDS_ONECLICK_DLG_MSG_19"},
}};

// Titles for one-click runs. A type outside 2 to 4 gives an empty string, which makes mMakeTypePop
// leave it out.
QString oneClickTitle(std::int32_t type)
{
    switch (type) {
    case 2: return QStringLiteral("IDS_ONECLICK_DLG_MSG_18");
    case 3: return QStringLiteral("IDS_ONECLICK_DLG_MSG_19");
    case 4: return QStringLiteral("IDS_ONECLICK_DLG_MSG_20");
    default: return {};
    }
}

// Titles for ordinary runs, covering types 0 to 4; an empty result again means the type gets no
// row.
QString filmTitle(std::int32_t type)
{
    switch (type) {
    case 0: return QStringLiteral("IDS_FILM1_MSG_4");
    case 1: return QStringLiteral("IDS_FILM1_MSG_5");
    case 2: return QStringLiteral("IDS_FILM1_MSG_51");
    case 3: return QStringLiteral("IDS_FILM1_MSG_50");
    case 4: return QStringLiteral("IDS_FILM1_MSG_52");
    default: return {};
    }
}

} // namespace

mfpScanDlog_FILMDelegate& mfpScanDlog_FILMDelegate::shared()
{
    return sharedMfpScanDlog_FILMDelegateSlot.get();
}

// Takes ownership of `dialog` and puts it in the slot that shared() reads.
void mfpScanDlog_FILMDelegate::setSharedForTest(std::unique_ptr<mfpScanDlog_FILMDelegate> dialog)
{
    sharedMfpScanDlog_FILMDelegateSlot.set(std::move(dialog));
}

void mfpScanDlog_FILMDelegate::releaseShared()
{
    sharedMfpScanDlog_FILMDelegateSlot.reset();
}

mfpScanDlog_FILMDelegate::mfpScanDlog_FILMDelegate(QWidget* parent)
    : ScanSettingsDialogBase(parent)
{
    setObjectName(QStringLiteral("mfpScanDlog_FILMDelegate"));
    makeCommonControls();
    mScanSheetKindPop_Title->setText(LocalizedString(QStringLiteral("IDS_FILM1_MSG_3")));
    mScanSheetKindPop->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_8")));
    mAutoColorCorrectCB->setText(LocalizedString(QStringLiteral("IDS_READ1_MSG_51")));
    mAutoColorCorrectCB->setToolTip(LocalizedString(QStringLiteral("IDS_READ1_MSG_53")));
    // The size is fixed: the film holder's frame.
    mScanSizePop->clear();
    // This is the pop-up's one item, and mResetBySheetType asks for no size list, so nothing here
    // replaces it.
    mScanSizePop->addItem(LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_36")));

    layOutUpperView(2);
    // The unchecked cast relies on layOutUpperView having given the view a QVBoxLayout; another
    // layout class there would make the calls below undefined.
    auto* upper = static_cast<QVBoxLayout*>(mUpperView->layout());
    for (QCheckBox* box : {mSharpnessCB, mPreviewScanCB, mAutoColorCorrectCB})
        upper->addWidget(box);
    // The base class creates these boxes for its dialogs. They are not placed in this layout, so
    // they are hidden.
    for (QWidget* unused : {static_cast<QWidget*>(mMoareCB), static_cast<QWidget*>(mTiltCorrectCB),
             static_cast<QWidget*>(mPreventShowThroughCB), static_cast<QWidget*>(mRemoveShadowCB)})
        unused->hide();
    mMiddleView->hide();

    auto* content = new QVBoxLayout(this);
    content->addWidget(mUpperView);
    content->addWidget(mLowerView);
    finishLayout(content);
}

mfpScanDlog_FILMDelegate::~mfpScanDlog_FILMDelegate() = default;

// Runs the dialog and returns 1 if the settings were accepted, 0 if it was cancelled or `scanPref`
// is null. On 0 this method does not copy the working record back.
int mfpScanDlog_FILMDelegate::mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig,
                                     bool hasImage, std::int32_t oneClickKind)
{
    if (!scanPref)
        return 0;
    beginRun(scanType, *scanPref, scanInfoSig, hasImage, oneClickKind);
    // Applies to runs that are not one-click and whose kind lies outside 0 to 12. With kind -1,
    // scanType 0 gives IDS_READ1_MSG_2 and any other scanType IDS_FILM1_MSG_3.
    if (!mCalledOneClick && (oneClickKind < 0 || oneClickKind > 12))
        mScanSheetKindPop_Title->setText(
            LocalizedString(scanType != 0 ? QStringLiteral("IDS_FILM1_MSG_3") : QStringLiteral("IDS_READ1_MSG_2")));
    mMakeTypePop(mOneClickKind);
    // Passing false for `update` opens the dialog with the stored settings instead of the model's
    // defaults.
    mResetBySheetType(mScanPrefNew.sheetType, false, mOneClickKind);

    // The dialog object is reused, so the result of the previous run is cleared before it is shown
    // again.
    setResult(0);
    const int answer = DialogService::shared().runModal(*this);
    hide();
    int result = 0;
    if (answer == 1) {
        // OK writes back even an unchanged record; only the main panel's
        // own settings are the printer's to store, a one-click record is
        // stored by its window.
        *scanPref = mScanPrefNew;
        if (mScanInfoSig == kMSIT)
            CoreAccess::current().mSetCurrentScanPref(mMode, mScanPrefNew);
        result = 1;
    }
    endRun();
    return result;
}

int mfpScanDlog_FILMDelegate::mStart(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig,
                                     bool hasImage)
{
    return mStart(scanType, scanPref, scanInfoSig, hasImage, -1);
}

// Clears the run flags so that they do not carry over to the next use of the shared dialog.
// mFromPushScan is not among them; ok() and cancel() clear that one.
void mfpScanDlog_FILMDelegate::endRun()
{
    mCalledOneClick = false;
    mPictLimit = false;
}

// Settles a record without showing the dialog, using the same reset as a run, with stored values
// kept and no one-click kind. A null record is ignored.
void mfpScanDlog_FILMDelegate::updateParam(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig)
{
    if (!scanPref)
        return;
    settleWithoutRun(scanType, *scanPref, scanInfoSig,
                     [this](std::int64_t sheetType) { mResetBySheetType(sheetType, false, -1); });
    endRun();
}

// Fills the type pop-up and the table from row to type code. A push-scan run uses the fixed list
// above, other runs ask the model.
void mfpScanDlog_FILMDelegate::mMakeTypePop(std::int32_t oneClickKind)
{
    // Holds back the pop-up's signals while rows and table are being rebuilt, so no slot sees one
    // without the other.
    const QSignalBlocker quiet(mScanSheetKindPop);
    mScanSheetKindPop->clear();
    mKindPopIndex2ScanType.fill(0);
    const auto addItem = [this](std::int32_t type, const QString& key) {
        // The count before adding is the row the new item will get: with two rows present, the
        // type goes into slot 2 and the item becomes row 2. The table entry must therefore be
        // written first.
        mKindPopIndex2ScanType[static_cast<std::size_t>(mScanSheetKindPop->count())] = type;
        mScanSheetKindPop->addItem(LocalizedString(key));
    };
    if (mFromPushScan) {
        for (const auto& [type, key] : kPushScanTypes)
            addItem(type, QLatin1String(key));
        // filmType is a row and not a type code: 1 selects the second entry, whose type is 3. A
        // value outside 0 to 2 selects the first row.
        const std::int64_t position = mScanPrefNew.filmType;
        mScanSheetKindPop->setCurrentIndex(position >= 0 && position < 3 ? int(position) : 0);
        mScanTypeStd = 0;
        mScanSheetKindPop->setEnabled(true);
        return;
    }
    std::array<std::int32_t, 12> types {};
    std::int32_t defaultType = 0;
    ModelDescription* database = model();
    const int count = database ? database->getTypeList(mMode, mScanInfoSig, types, &defaultType, oneClickKind, false)
                               : -1;
    for (const std::int32_t type : firstOf(types, count)) {
        const QString key = mCalledOneClick ? oneClickTitle(type) : filmTitle(type);
        // Skipped types make rows differ from list positions. In a one-click run the list 0, 2, 3
        // gives type 2 at row 0 and type 3 at row 1, which is why lookups go through the table.
        if (key.isEmpty())
            continue;
        // Taken before the item is added, so the count is the default's own row; the selection
        // below comes after adding and so needs count minus 1.
        if (type == defaultType)
            mScanTypeStd = mScanSheetKindPop->count();
        addItem(type, key);
        if (type == mScanPrefNew.sheetType)
            mScanSheetKindPop->setCurrentIndex(mScanSheetKindPop->count() - 1);
    }
    // The rows are counted as well as the list, because skipped types can leave a single row even
    // when the model returned several.
    mScanSheetKindPop->setEnabled(count > 0 && mScanSheetKindPop->count() != 1);
}

std::int64_t mfpScanDlog_FILMDelegate::selectedType() const
{
    // With nothing selected the index is -1, and the type in the record is used instead.
    const int item = mScanSheetKindPop->currentIndex();
    if (item < 0 || item >= int(mKindPopIndex2ScanType.size()))
        return mScanPrefNew.sheetType;
    return mKindPopIndex2ScanType[static_cast<std::size_t>(item)];
}

// Makes `sheetType` current and fills the resolutions and options for it. `update` takes the
// model's defaults, otherwise stored values are kept. The edits are made in a local copy and reach
// mScanPrefNew near the end.
void mfpScanDlog_FILMDelegate::mResetBySheetType(std::int64_t sheetType, bool update, std::int32_t oneClickKind)
{
    const std::int64_t type = validSheetType(sheetType);
    ScanPref local = mScanPrefNew;
    local.sheetType = type;
    ScanTypeInfo& t = local.typeInfo[type];

    std::array<std::int32_t, 20> resolutions {};
    std::int32_t defaultResolution = static_cast<std::int32_t>(t.resolution);
    const int numResolutions = askList(&ModelDescription::getResolusionList, mScanInfoSig, type, resolutions,
                                       &defaultResolution, oneClickKind, false);
    t.numResolusions = numResolutions;
    if (update && numResolutions > 0)
        t.resolution = defaultResolution;
    // Just a negative count clears the pop-up. A count of 0 still goes through the builder, with
    // an empty list and the stored resolution.
    if (numResolutions >= 0) {
        fillResolutionPop(makeResolutionItems(firstOf(resolutions, numResolutions), t.resolution, defaultResolution,
                                              false));
        // The starting point for mAct_ResPop, which goes back to this row when a choice is
        // refused.
        mCurrentRes = mScanRezPop->currentIndex();
        mScanRezPop->setEnabled(numResolutions != 1);
    } else {
        mScanRezPop->clear();
        mScanRezPop->setEnabled(false);
    }

    std::int64_t numSharpness = 0;
    askOption(&ModelDescription::getOutlineList, mScanInfoSig, type, oneClickKind, update, &numSharpness,
              &t.sharpness, &mScanSharpnessStd);
    t.numSharpness = numSharpness;
    // Sharpness and preview count as offered from a count of 0 up, colour correction only above 0.
    showOptionBox(mSharpnessCB, numSharpness >= 0, numSharpness == 1, t.sharpness != 0);

    std::int64_t numColors = 0;
    askOption(&ModelDescription::getAutoColorCorrectList, mScanInfoSig, type, oneClickKind, update, &numColors,
              &t.autoColorCorrect, &mAutoColorCorrectStd);
    t.numAutoColorCorrect = numColors;
    // Ticked only if bit 0 is set and bit 1 is clear: 1 shows as on, 3 as off. checkDetailParams
    // sets bit 1 to suspend the option while bit 0 still remembers the choice.
    showOptionBox(mAutoColorCorrectCB, numColors > 0, numColors == 1, (t.autoColorCorrect & 3) == 1);
    mAutoColorCorrectCB->setVisible(numColors > 0);

    std::int64_t numPreviews = 0;
    askOption(&ModelDescription::getPreviewList, mScanInfoSig, type, oneClickKind, update, &numPreviews, &t.preview,
              &mScanPreviewStd);
    t.numPreviews = numPreviews;
    showOptionBox(mPreviewScanCB, numPreviews >= 0, numPreviews == 1, t.preview != 0);

    // Has to come before checkDetailParams, which corrects the current block of mScanPrefNew;
    // assigning afterwards would overwrite those corrections.
    mScanPrefNew = local;
    checkDetailParams();
}

// Applies the rules between options after the controls are filled, changing box and record
// together. Ordinary runs settle colour correction, push-scan runs sharpness.
void mfpScanDlog_FILMDelegate::checkDetailParams()
{
    ScanTypeInfo& block = currentBlock();
    if (!mFromPushScan) {
        const bool allowed = block.numAutoColorCorrect > 1 && !CoreAccess::current().mGetCurrentJHST();
        mAutoColorCorrectCB->setEnabled(allowed);
        if (allowed) {
            // Brings back a suspended choice: a stored 1 became 3 while the option was not
            // allowed, bit 0 is still set, and so the value returns to 1 and the box is ticked.
            if ((block.autoColorCorrect & 1) != 0) {
                mAutoColorCorrectCB->setChecked(true);
                block.autoColorCorrect = 1;
            }
        } else {
            mAutoColorCorrectCB->setChecked(false);
            block.autoColorCorrect |= 2;
        }
    } else {
        // A push-scan film record never sharpens.
        mSharpnessCB->setEnabled(false);
        mSharpnessCB->setChecked(false);
        // Bit 1 is added without clearing bit 0. When the settings are saved the unticked box
        // replaces the whole value with 0.
        block.sharpness |= 2;
    }
}

// Reads resolution, sharpness and preview from the controls into the block of `sheetType`. Without
// a selected row the stored resolution stays.
void mfpScanDlog_FILMDelegate::mSaveCurrentSettingToPref(std::int64_t sheetType)
{
    ScanTypeInfo& block = mScanPrefNew.typeInfo[validSheetType(sheetType)];
    if (const int item = mScanRezPop->currentIndex(); item >= 0 && item < int(mRezPopIndex2ScanRez.size()))
        block.resolution = mRezPopIndex2ScanRez[static_cast<std::size_t>(item)];
    block.sharpness = mSharpnessCB->isChecked() ? 1 : 0;
    block.preview = mPreviewScanCB->isChecked() ? 1 : 0;
}

// Returns true after warning the user if the PICT limit forbids `dpi`. It changes neither the
// pop-up nor the record, so putting them back is up to the caller.
bool mfpScanDlog_FILMDelegate::refuseResolution(std::int32_t dpi)
{
    if (!mPictLimit || dpi < kPictLimitDpi)
        return false;
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), {}, this, nullptr);
    return true;
}

void mfpScanDlog_FILMDelegate::mAct_TypePop(int item)
{
    if (item < 0 || item >= mScanSheetKindPop->count())
        return;
    const std::int64_t type = mKindPopIndex2ScanType[static_cast<std::size_t>(item)];
    // A push-scan run goes on even if the type is the same, because filmType still has to take the
    // chosen row.
    if (type == mScanPrefNew.sheetType && !mFromPushScan)
        return;
    // Must run before sheetType changes, while the controls still hold the old type's choices.
    mSaveCurrentSettingToPref(mScanPrefNew.sheetType);
    if (mFromPushScan)
        mScanPrefNew.filmType = item;
    mScanPrefNew.sheetType = type;
    mResetBySheetType(type, false, mCalledOneClick ? mOneClickKind : -1);
    ScanTypeInfo& block = currentBlock();
    // The new type brings its own stored resolution, which was not tested against the PICT limit
    // when it was loaded, so it is tested here.
    if (refuseResolution(static_cast<std::int32_t>(block.resolution))) {
        mScanRezPop->setCurrentIndex(mScanRezStd);
        block.resolution = kPictLimitFallbackDpi;
        mCurrentRes = mScanRezStd;
    }
    pushSourceAndType(type);
}

void mfpScanDlog_FILMDelegate::mAct_ResPop(int item)
{
    if (item >= 0 && item < int(mRezPopIndex2ScanRez.size())
        && refuseResolution(mRezPopIndex2ScanRez[static_cast<std::size_t>(item)]))
        mScanRezPop->setCurrentIndex(mCurrentRes);
    // Reading the pop-up again covers both outcomes: the new row if it was accepted, the restored
    // row if it was refused.
    mCurrentRes = mScanRezPop->currentIndex();
}

// Closes with 1, which makes mStart copy the record back. The selected type is stored first
// because the save and ModifyScanObjData work on the block of that type, and mFromPushScan is
// cleared only after filmType has been taken.
void mfpScanDlog_FILMDelegate::ok()
{
    if (mFromPushScan)
        mScanPrefNew.filmType = mScanSheetKindPop->currentIndex();
    mScanPrefNew.sheetType = selectedType();
    mSaveCurrentSettingToPref(mScanPrefNew.sheetType);
    ModifyScanObjData();
    mFromPushScan = false;
    done(1);
}

// Closes with 0, so mStart leaves out the copy and the edits stay in the working record.
void mfpScanDlog_FILMDelegate::cancel()
{
    mFromPushScan = false;
    done(0);
}

// Hands the accepted settings to the scanner object; without one it does nothing, and the record
// is still returned to the caller.
void mfpScanDlog_FILMDelegate::ModifyScanObjData()
{
    CPlatenry* device = scanner();
    if (!device)
        return;
    // Every signature is pushed: the film source has one scanner set-up.
    const ScanTypeInfo& block = currentBlock();
    pushSourceAndType(mScanPrefNew.sheetType);
    pushResolutionAndImageOptions(block);
    // mResetBySheetType does not fill numPrevents or numShadows for film, so the counts already in
    // the record decide whether these calls are made; a negative count skips them.
    if (block.numPrevents >= 0) {
        device->SetCustomGamma(0);
        device->SetPLUV(block.prevent != 0 ? 2 : 3);
    }
    if (block.numShadows >= 0)
        device->SetCUBS(0);
}

// Restores the model's defaults for the types on offer and not just the one on show.
void mfpScanDlog_FILMDelegate::mAct_ResetSetting()
{
    const std::int32_t kind = mCalledOneClick ? mOneClickKind : -1;
    if (mFromPushScan) {
        // The first entry is reset last because each reset also makes its type current and refills
        // the controls. The sequence 3, 4, 2 leaves type 2 on show, matching row 0 and filmType 0.
        mResetBySheetType(kPushScanTypes[1].first, true, kind);
        mResetBySheetType(kPushScanTypes[2].first, true, kind);
        mScanSheetKindPop->setCurrentIndex(0);
        mScanPrefNew.sheetType = kPushScanTypes[0].first;
        mScanPrefNew.filmType = 0;
        mResetBySheetType(kPushScanTypes[0].first, true, kind);
        return;
    }
    ModelDescription* database = model();
    if (!database)
        return;
    std::array<std::int32_t, 12> types {};
    std::int32_t defaultType = 0;
    const int count = database->getTypeList(mMode, mScanInfoSig, types, &defaultType, kind, false);
    // Without a model or a type list the present settings stay untouched.
    if (count <= 0)
        return;
    resetListedTypes(firstOf(types, count), defaultType, [this, kind](std::int64_t type) {
        mScanPrefNew.sheetType = type;
        mResetBySheetType(type, true, kind);
    });
}

DetailContext mfpScanDlog_FILMDelegate::detailContext() const
{
    return {mScanPrefNew.sheetType, false, false};
}

// Uses the same bound as refuseResolution, and the size plays no part because the film frame is
// fixed.
bool mfpScanDlog_FILMDelegate::pictAllows(std::int64_t, std::int64_t dpi) const
{
    return dpi < kPictLimitDpi;
}
