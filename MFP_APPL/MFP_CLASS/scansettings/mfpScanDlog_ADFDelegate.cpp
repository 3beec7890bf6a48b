/*
 * Runs the document feeder's scan settings on a copy of the caller's record and, once accepted,
 * sends the choices to the scanner. mStart fills the type pop-up, has mResetBySheetType set the
 * other controls and hands over to runAndWriteBack; ok reads the controls into the chosen type's
 * block, pushes it and closes. Pop-ups are read by index through tables, so an item and its table
 * entry must be written together. The shared dialog is used again for later runs, so mStart and
 * updateParam set mode, signature and both record copies before filling any control.
 */
#include "mfpScanDlog_ADFDelegate.h"

#include "CoreAccess.h"
#include "ImageNamed.h"
#include "MFPGlobalRecord.h"
#include "ScanCodes.h"
#include "ScanSettingsRules.h"
#include "SharedSlot.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "ModelDescription.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// constinit makes the compiler set the slot up before any code runs, so it does not depend on the
// order in which static objects are made.
constinit SharedSlot<mfpScanDlog_ADFDelegate> sharedMfpScanDlog_ADFDelegateSlot;

// The height of the duplex row: showing or hiding it changes the panel by this much.
constexpr int kDuplexRowHeight = 47;

struct TypeTitle {
    std::int32_t sheetType;
    const char* normal;
    const char* pushScan; // nullptr: not offered for push-scan settings
};

// `normal` serves the feeder's own and the one-click settings, `pushScan` the push-scan settings.
// A sheet type without a row gets no title and is left out of the pop-up.
constexpr TypeTitle kTypeTitles[] = {
    { 0, "IDS_READ1_MSG_71", "IDS_PREFERNCE_MSG_22" },
    { 1, "IDS_READ1_MSG_3", "IDS_PREFERNCE_MSG_17" },
    { 2, "IDS_READ1_MSG_73", nullptr },
    { 3, "IDS_READ1_MSG_4", nullptr },
    { 4, "IDS_READ1_MSG_70", nullptr },
    { 5, "IDS_READ1_MSG_75", "IDS_PREFERNCE_MSG_19" },
    { 6, "IDS_READ1_MSG_72", "IDS_PREFERNCE_MSG_20" },
    { 7, "IDS_READ1_MSG_74", "IDS_ONECLICK_MSG_69" },
    { 8, "IDS_READ1_MSG_76", nullptr },
};

} // namespace

mfpScanDlog_ADFDelegate& mfpScanDlog_ADFDelegate::shared()
{
    // registered() is written only when the slot is still empty, so a dialog put in by
    // setSharedForTest stays registered.
    if (!sharedMfpScanDlog_ADFDelegateSlot.peek())
        mfpScanDlog_ADFDelegate::registered() = &sharedMfpScanDlog_ADFDelegateSlot.get();
    return sharedMfpScanDlog_ADFDelegateSlot.get();
}

void mfpScanDlog_ADFDelegate::setSharedForTest(std::unique_ptr<mfpScanDlog_ADFDelegate> dialog)
{
    // The pointer is assigned after set() has returned. If the earlier dialog is destroyed during
    // that call, its destructor cannot clear the new entry.
    mfpScanDlog_ADFDelegate::registered() = sharedMfpScanDlog_ADFDelegateSlot.set(std::move(dialog));
}

void mfpScanDlog_ADFDelegate::releaseShared()
{
    sharedMfpScanDlog_ADFDelegateSlot.reset();
}

mfpScanDlog_ADFDelegate::mfpScanDlog_ADFDelegate(QWidget* parent)
    : ScanSettingsDialogBase(parent)
{
    setObjectName(QStringLiteral("mfpScanDlog_ADFDelegate"));
    makeCommonControls();
    mFeeder_LeftImage = imageNamed(QStringLiteral("ADF_FEEDER_LEFT.tif"));
    mFeeder_UpperImage = imageNamed(QStringLiteral("ADF_FEEDER_UPPER.tif"));

    layOutUpperView(2);

    mWhiteBackView = new QWidget(this);
    // Without this Qt does not paint the widget's background from the palette, and the white set
    // below would not show.
    mWhiteBackView->setAutoFillBackground(true);
    QPalette white = mWhiteBackView->palette();
    white.setColor(QPalette::Window, Qt::white);
    mWhiteBackView->setPalette(white);
    auto* options = new QVBoxLayout(mWhiteBackView);
    for (QWidget* box : optionBoxes()) {
        box->setParent(mWhiteBackView);
        options->addWidget(box);
    }
    auto* direction = new QHBoxLayout;
    mDirectionSettingButton = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_280")), mWhiteBackView);
    mDirectionSettingButton->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_10")));
    mDirectionImageView = new QLabel(mWhiteBackView);
    direction->addWidget(mDirectionSettingButton);
    direction->addWidget(mDirectionImageView);
    direction->addStretch();
    options->addLayout(direction);

    mDuplexRow = new QWidget(this);
    mDuplexRow->setFixedHeight(kDuplexRowHeight);
    mAutoDuplexCB = new QCheckBox(LocalizedString(QStringLiteral("IDS_READ1_MSG_77")), mDuplexRow);
    mAutoDuplexCB->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_9")));
    mDuprexWhenAutoDetectCB = new QCheckBox(LocalizedString(QStringLiteral("IDS_READ1_MSG_500")), mDuplexRow);
    mDuprexWhenAutoDetectCB->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_18")));
    mRejectionSettingButton = new QPushButton(LocalizedString(QStringLiteral("IDS_REJECTION_MSG_1")), mDuplexRow);
    mRejectionSettingButton->setToolTip(LocalizedString(QStringLiteral("IDS_REJECTION_MSG_8")));
    auto* row = new QHBoxLayout(mDuplexRow);
    row->addWidget(mAutoDuplexCB);
    row->addWidget(mDuprexWhenAutoDetectCB);
    row->addStretch();
    row->addWidget(mRejectionSettingButton);
    // The two duplex boxes take turns in the same row. This one starts hidden, and setAutoMode
    // swaps them.
    mDuprexWhenAutoDetectCB->hide();

    auto* content = new QVBoxLayout(this);
    content->addWidget(mUpperView);
    content->addWidget(mWhiteBackView);
    content->addWidget(mDuplexRow);
    content->addWidget(mMiddleView);
    content->addWidget(mLowerView);
    finishLayout(content);
    // The gutter-shadow box shows only when a sheet type offers it.
    mHideObject(mRemoveShadowCB);

    // Qt emits clicked for a user's click but not for setChecked, so setting the boxes from a
    // record does not start these actions.
    connect(mAutoDuplexCB, &QCheckBox::clicked, this, [this] { mAct_AutoDuplex(); });
    connect(mDuprexWhenAutoDetectCB, &QCheckBox::clicked, this, [this] { mAct_DuprexWhenAuto(); });
    connect(mDirectionSettingButton, &QPushButton::clicked, this, [this] { mAct_DirectionSetting(); });
    connect(mRejectionSettingButton, &QPushButton::clicked, this, [this] { mAct_RejectionSetting(); });
}

mfpScanDlog_ADFDelegate::~mfpScanDlog_ADFDelegate()
{
    // The entry is cleared only if it names this object; another dialog, made for a test for
    // example, may have taken its place.
    if (mfpScanDlog_ADFDelegate::registered() == this)
        mfpScanDlog_ADFDelegate::registered() = nullptr;
}

int mfpScanDlog_ADFDelegate::mStart(
    std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig, bool hasImage, std::int32_t operationID)
{
    // A null record ends the call before any state is changed.
    if (!scanPref)
        return 0;
    mMode = scanType;
    mHasImage = hasImage;
    mScanInfoSig = scanInfoSig;
    mOperationID = operationID;
    mScanPrefNew = *scanPref;
    mScanPrefOld = *scanPref;
    // One-click records come with their kind as the operation: they are no
    // push-scan setting, and their types are listed as the one-click window
    // lists them, with the kind.
    const bool oneClick = scanInfoSig == kOSIT;
    // Operation 3 with kOSIT is a one-click record of kind 3; operation 3 with another signature
    // is a push-scan setting; -1 is neither.
    mIsADFPushScanSetting = operationID >= 0 && !oneClick;
    // A push-scan setting does not ask for the network state. It works with the value already
    // held, which the end of each run sets to false.
    if (!mIsADFPushScanSetting)
        mHiSpeedNetwork = CoreAccess::current().mGetCurrentJHST();

    std::array<std::int32_t, 12> types {};
    std::int32_t defaultType = 0;
    // Without a model the count is -1, which is handled below like a failed list. The kind is
    // passed for one-click records alone.
    const int count
        = model() ? model()->getTypeList(mMode, mScanInfoSig, types, &defaultType, oneClick ? operationID : -1,
                                         mHiSpeedNetwork)
                  : -1;
    mScanSheetKindPop->clear();
    mKindPopIndex2ScanType.fill(0);
    if (count <= 0)
        mScanSheetKindPop->setEnabled(false);
    const std::int64_t current = validSheetType(mScanPrefNew.sheetType);
    if (mIsADFPushScanSetting) {
        const QString title = typeTitle(static_cast<std::int32_t>(current));
        // If the type has no push-scan title the pop-up stays empty, and selectedType returns the
        // record's type instead.
        if (!title.isNull()) {
            mKindPopIndex2ScanType[0] = static_cast<std::int32_t>(current);
            mScanSheetKindPop->addItem(title);
            mScanSheetKindPop->setCurrentIndex(0);
        }
    } else if (count > 0) {
        mScanTypeStd = -1;
        for (int i = 0; i < count; ++i) {
            const QString title = typeTitle(types[i]);
            if (title.isNull())
                continue;
            // The table is indexed by item and not by `i`, because types without a title are
            // skipped. With the list 0, 12, 1 the type 12 has no row, so type 1 becomes item 1.
            const int item = mScanSheetKindPop->count();
            mKindPopIndex2ScanType[item] = types[i];
            mScanSheetKindPop->addItem(title);
            if (types[i] == current)
                mScanSheetKindPop->setCurrentIndex(item);
            if (types[i] == defaultType)
                mScanTypeStd = item;
        }
        mScanSheetKindPop->setEnabled(true);
    }

    // `update` is false: opening the dialog must show the record's choices and not the model's
    // defaults.
    mResetBySheetType(current, false);
    mScanResPopCurrent = mScanRezPop->currentIndex();
    mScanSheetKindPop->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_1")));

    const int result = runAndWriteBack(scanPref);
    // The dialog object outlives the run, so both flags are cleared here and do not carry over
    // into the next one.
    mPictLimit = false;
    mHiSpeedNetwork = false;
    return result;
}

void mfpScanDlog_ADFDelegate::updateParam(std::int32_t scanType, ScanPref* scanPref, FourCharCode scanInfoSig)
{
    if (!scanPref)
        return;
    mMode = scanType;
    mHasImage = false;
    mScanPrefNew = *scanPref;
    mScanPrefOld = *scanPref;
    mScanInfoSig = scanInfoSig;
    mOperationID = -1;
    mIsADFPushScanSetting = false;
    mResetBySheetType(mScanPrefNew.sheetType, false);
    *scanPref = mScanPrefNew;
    // The record always goes back to the caller, but it becomes the stored preference of the mode
    // only under kMSIT.
    if (mScanInfoSig == kMSIT)
        CoreAccess::current().mSetCurrentScanPref(mMode, *scanPref);
    mPictLimit = false;
    mHiSpeedNetwork = false;
}

void mfpScanDlog_ADFDelegate::ok()
{
    // The type is stored before the block is fetched, so that the choices below go into the block
    // of the selected type.
    mScanPrefNew.sheetType = selectedType();
    ScanTypeInfo& block = currentBlock();
    block.nowADFAuto = mAutoDuplexCB->isChecked() ? 1 : 0;
    // The flag set just above picks the field. With automatic duplex on, the size goes to
    // sheetSize_ADFAuto and sheetSize keeps its earlier value; with it off, the reverse.
    if (const int item = mScanSizePop->currentIndex(); item >= 0)
        (block.nowADFAuto ? block.sheetSize_ADFAuto : block.sheetSize) = mSizePopIndex2ScanSize[item];
    if (const int item = mScanRezPop->currentIndex(); item >= 0)
        block.resolution = mRezPopIndex2ScanRez[item];
    block.moire = mMoareCB->isChecked() ? 1 : 0;
    block.preview = mPreviewScanCB->isChecked() ? 1 : 0;
    block.directionDetection = mDirectionDetectCB->isChecked() ? 1 : 0;
    block.tiltCorrection = mTiltCorrectCB->isChecked() ? 1 : 0;
    block.autoColorCorrect = mAutoColorCorrectCB->isChecked() ? 1 : 0;
    mAct_DirectionDetect(Sender::Dialog);
    block.regCode = selectedRegionCode();
    // The push reads the block and not the controls, so it must come after all the lines above.
    ModifyScanObjData();
    done(1);
}

void mfpScanDlog_ADFDelegate::cancel()
{
    done(0);
}

void mfpScanDlog_ADFDelegate::ModifyScanObjData()
{
    CPlatenry* device = scanner();
    // Other records, such as one-click ones, are edited without touching the scanner, and without
    // a scanner object there is nothing to set.
    if (mScanInfoSig != kMSIT || !device)
        return;
    const ScanTypeInfo& block = currentBlock();
    pushSourceAndType(mScanPrefNew.sheetType);
    // A negative count means that no size list was obtained, and then no size is sent. With
    // automatic duplex on and numSizes_ADFAuto at -1, the normal size does not step in. The custom
    // area goes along only with the custom code.
    if (block.nowADFAuto && block.numSizes_ADFAuto >= 0)
        device->SetSize(static_cast<int>(block.sheetSize_ADFAuto), nullptr);
    else if (!block.nowADFAuto && block.numSizes >= 0)
        device->SetSize(
            static_cast<int>(block.sheetSize), block.sheetSize == kCustomSizeCode ? &block.sheetSizeCustom : nullptr);
    // A single-sided type keeps the automatic-duplex flag new records give
    // every type; only a two-sided type feeds and turns back sides.
    const bool duplex = block.nowADFAuto != 0 && isDoubleSided(mScanPrefNew.sheetType);
    device->SetDuplex(duplex ? 1 : 0);
    device->SetOrientation(block.feederDirection != 0 ? 3 : 0);
    // The rear image is turned only when both sides are scanned and bindDirection is 0. A
    // single-sided type gets 0 whatever its binding says.
    device->SetRotateRearImage(duplex && block.bindDirection == 0 ? 2 : 0);
    pushResolutionAndImageOptions(block);
    if (block.numPrevents >= 0) {
        device->SetCustomGamma(1);
        device->SetPLUV(block.prevent != 0 ? 2 : 4);
    }
    if (block.numShadows >= 0)
        device->SetCUBS(0);
}

void mfpScanDlog_ADFDelegate::mAct_ResetSetting()
{
    ModelDescription* database = model();
    if (!database)
        return;
    std::array<std::int32_t, 12> types {};
    std::int32_t defaultType = 0;
    const int count = database->getTypeList(mMode, mScanInfoSig, types, &defaultType, -1, mHiSpeedNetwork);
    // Without a type list nothing is reset, so the current choices survive.
    if (count <= 0)
        return;
    // A push-scan setting offers its own type alone, so just that type goes back to the defaults.
    if (mIsADFPushScanSetting) {
        mResetBySheetType(mScanPrefNew.sheetType, true);
        return;
    }
    resetListedTypes(firstOf(types, count), defaultType, [this](std::int64_t type) { mResetBySheetType(type, true); });
}

void mfpScanDlog_ADFDelegate::mSetAutoDuplexMode(bool show)
{
    // isHidden tells whether a widget was hidden itself, even while the dialog is not on screen.
    // isVisible would be false for both boxes before the dialog is shown.
    const bool outOfSight = mAutoDuplexCB->isHidden() && mDuprexWhenAutoDetectCB->isHidden();
    if (show && outOfSight) {
        // Just the automatic-duplex box returns here; setAutoMode shows the other one in its place
        // when needed.
        mAutoDuplexCB->show();
        mRejectionSettingButton->show();
        mDuplexRow->show();
    } else if (!show && !outOfSight) {
        mAutoDuplexCB->hide();
        mDuprexWhenAutoDetectCB->hide();
        mRejectionSettingButton->hide();
        mDuplexRow->hide();
    } else {
        // The row is already as asked for, so the layout is left alone.
        return;
    }
    if (mContent)
        mContent->activate();
}

void mfpScanDlog_ADFDelegate::setAutoMode(bool flag)
{
    // When both boxes are hidden the row is out of use and must stay so. Otherwise exactly one of
    // them is left showing, which keeps the test in mSetAutoDuplexMode valid.
    if (!(mAutoDuplexCB->isHidden() && mDuprexWhenAutoDetectCB->isHidden())) {
        mAutoDuplexCB->setVisible(flag);
        mDuprexWhenAutoDetectCB->setVisible(!flag);
    }
    const ScanTypeInfo& block = currentBlock();
    // The count must belong to the list in use: automatic duplex has sizes of its own.
    const std::int64_t sizeCount = block.nowADFAuto ? block.numSizes_ADFAuto : block.numSizes;
    const std::pair<QComboBox*, std::int64_t> pops[]
        = { { mScanSizePop, sizeCount }, { mScanRezPop, block.numResolusions } };
    for (const auto& [pop, count] : pops)
        pop->setEnabled(flag && count != 1 && pop->count() > 0);
    mScanSizePop_Title->setEnabled(flag);
    mScanRezPop_Title->setEnabled(flag);
}

DetailContext mfpScanDlog_ADFDelegate::detailContext() const
{
    const std::int64_t type = mScanPrefNew.sheetType;
    // The last value is true only for type 7 of a push-scan setting; the same type in the feeder's
    // own settings gives false.
    return { type, mHiSpeedNetwork, mIsADFPushScanSetting && type == 7 };
}

std::int64_t mfpScanDlog_ADFDelegate::currentSizeCode() const
{
    const ScanTypeInfo& block = currentBlock();
    // Picks between the two size fields by the same flag as ok(), so checks see the size that
    // would be stored.
    return block.nowADFAuto ? block.sheetSize_ADFAuto : block.sheetSize;
}

bool mfpScanDlog_ADFDelegate::isDoubleSided(std::int64_t sheetType) const
{
    // duprexAutoScan is read from the block of type 7, whichever type is asked about.
    return isDoubleSidedFeederType(mIsADFPushScanSetting, sheetType, mScanPrefNew.typeInfo[7].duprexAutoScan);
}

bool mfpScanDlog_ADFDelegate::autoDuplexOffered() const
{
    // Without a model the answer is no.
    return model() && model()->isADFAutoAvailable(mMode, mScanInfoSig);
}

// A null string means that the type is not offered; mStart tests for it and adds no item.
QString mfpScanDlog_ADFDelegate::typeTitle(std::int32_t sheetType) const
{
    for (const TypeTitle& row : kTypeTitles) {
        if (row.sheetType != sheetType)
            continue;
        // Asked for the platen's types, the dialog names them as the
        // platen's lists do.
        if (!mIsADFPushScanSetting && mMode == static_cast<std::int32_t>(ScanType::Platen))
            return LocalizedString(QLatin1String(platenSheetTypeTitleKey(sheetType)));
        if (!mIsADFPushScanSetting)
            return LocalizedString(QLatin1String(row.normal));
        if (!row.pushScan)
            return {};
        // Type 5 of a push-scan setting has a second title, used when the model offers no
        // automatic duplex.
        if (sheetType == 5 && !autoDuplexOffered())
            return LocalizedString(QStringLiteral("IDS_PREFERNCE_MSG_21"));
        return LocalizedString(QLatin1String(row.pushScan));
    }
    return {};
}

std::int64_t mfpScanDlog_ADFDelegate::selectedType() const
{
    const int item = mScanSheetKindPop->currentIndex();
    // An empty pop-up has no table entry to read, so the type already in the record is kept.
    return item >= 0 ? mKindPopIndex2ScanType[item] : mScanPrefNew.sheetType;
}

mfpScanDlog_ADFDelegate*& mfpScanDlog_ADFDelegate::registered()
{
    // The static pointer is returned by reference, so callers can both read and replace the entry.
    // It is set up on first use.
    static mfpScanDlog_ADFDelegate* slot = nullptr;
    return slot;
}
