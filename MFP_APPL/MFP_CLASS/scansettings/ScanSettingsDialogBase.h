#pragma once

// What the platen and the feeder scan-settings dialogs share: the controls
// both show, the working copy and the copy taken at the start, the image
// option checks, the large-file confirmation, the skew and text-direction
// boxes with the language pop-up, the PICT refusal and the layout helpers.
// Each dialog fills its controls for a sheet type and runs its own protocol
// (mfpScanDlogDelegate, mfpScanDlog_ADFDelegate). Main thread only.

#include "MFP_PictCheck.h"
#include "ScanPref.h"
#include "ScanSettingsRules.h"
#include "mfpScanSizeDlogDelegate.h"

#include "MacTypes.h"

#include <QComboBox>
#include <QDialog>
#include <QSignalBlocker>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class CPlatenry;
class ModelDescription;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ScanSettingsDialogBase : public QDialog, public ScanImageSizeChecker, public PictCheckDialog {
public:
    // Who calls an action: a control the user worked, or the dialog itself
    // bringing the controls up to date.
    enum class Sender { Control, Dialog };

    ~ScanSettingsDialogBase() override;

    QWidget* mGetDialog() { return this; }
    // The custom area of the sheet type shown.
    void mGetCustomScanSize(Rect* rect) const;
    void mSetPictLimit(bool limit) { mPictLimit = limit; }
    void mSetHiSpeed(bool highSpeed) { mHiSpeedNetwork = highSpeed; }

    // ---- Availability of the image options --------------------------------
    // Each check may take values in place of the working copy's (the
    // dictionary of overrides); checkDetailParams runs them all on the
    // working copy alone, then brings the language controls up to date.
    virtual void checkDetailParams();
    void checkColorCorrectEnable(const DetailOverrides& overrides = {});
    void checkMoareEnable(const DetailOverrides& overrides = {});
    void checkSharpnessEnable(const DetailOverrides& overrides = {});
    void checkPriventEnable(const DetailOverrides& overrides = {});
    void checkShadowEnable(const DetailOverrides& overrides = {});
    void checkTiltEnable(const DetailOverrides& overrides = {});
    void checkDirectionEnable(const DetailOverrides& overrides = {});

    // The confirmation asked while skew or text-direction correction is on
    // and the page is estimated above 52,428,800 bytes; false when declined.
    bool mCheckScanImageSizeForCorrection(const Rect& customRect) override;

    // ---- Actions of the controls both dialogs have ---------------------------
    virtual void ok() = 0;
    virtual void cancel() = 0;
    void reject() override { cancel(); }
    virtual void mAct_ResetSetting() = 0;
    virtual void mAct_TypePop(int item) = 0;
    virtual void mAct_SizePop(int item) = 0;
    // Descreening, sharpening, gutter shadow, show-through, colour correction.
    void checkBoxAct(QCheckBox* box);
    virtual void mAct_TiltCorrect(Sender sender);
    virtual void mAct_DirectionDetect(Sender sender);
    virtual void mAct_ResPop(int item);

    // ---- For the PICT check's new resolution ---------------------------------
    std::int32_t getSheetTypeForResetRes() override;
    std::int32_t getSheetSizeForResetRes() override;
    std::int32_t getFeederTypeForResetRes() override;
    std::int32_t getDetectFlagForResetRes() override;
    bool isOneClickEvent() const override { return false; }
    void selectNewResolution(bool preferLarge) override;

    // ---- State -------------------------------------------------------------------
    ScanPref mScanPrefNew {}; // the working copy the controls edit
    ScanPref mScanPrefOld {}; // the copy taken at the start of a run
    FourCharCode mScanInfoSig = 0;
    std::int32_t mMode = 0; // ScanType of the record
    bool mHasImage = false;
    std::int32_t mOneClickKind = -1;
    bool mCalledOneClick = false;
    bool mHiSpeedNetwork = false;
    bool mPictLimit = false;

    std::array<std::int32_t, 13> mKindPopIndex2ScanType {};
    std::array<std::int32_t, 31> mSizePopIndex2ScanSize {};
    std::array<std::int32_t, 24> mRezPopIndex2ScanRez {};
    std::int32_t mScanSizePopCurrent = -1;
    std::int32_t mScanResPopCurrent = -1;
    std::int32_t mScanTypeStd = -1;
    std::int32_t mScanSizeStd = -1;
    std::int32_t mScanRezStd = -1;
    std::int32_t mScanRezStd_Large = -1; // item of 150 dpi
    // The model's default of each option, written with its list.
    std::uint8_t mScanMoireStd = 0;
    std::uint8_t mScanSharpnessStd = 0;
    std::uint8_t mScanPreviewStd = 0;
    std::uint8_t mScanDirectionDetectionStd = 0;
    std::uint8_t mScanTiltCorrectionStd = 0;
    std::uint8_t mScanPreventShowStd = 0;
    std::uint8_t mScanShadowStd = 0;
    std::uint8_t mAutoColorCorrectStd = 0;
    // Height of the text-direction area, measured when the dialog is made.
    float mShrinkOffset = 0;

    // ---- Controls, named as the interface file names them ---------------------
    QLabel* mHeadInfo = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mReverseSetting = nullptr;
    QComboBox* mScanSheetKindPop = nullptr;
    QComboBox* mScanSizePop = nullptr;
    QComboBox* mScanRezPop = nullptr;
    QLabel* mScanSheetKindPop_Title = nullptr;
    QLabel* mScanSizePop_Title = nullptr;
    QLabel* mScanRezPop_Title = nullptr;
    QCheckBox* mMoareCB = nullptr;
    QCheckBox* mSharpnessCB = nullptr;
    QCheckBox* mPreviewScanCB = nullptr;
    QCheckBox* mTiltCorrectCB = nullptr;
    QCheckBox* mDirectionDetectCB = nullptr;
    QComboBox* mDetectLauguage_Pop = nullptr;
    QLabel* mDetectLauguage_Title = nullptr;
    QCheckBox* mPreventShowThroughCB = nullptr;
    QCheckBox* mRemoveShadowCB = nullptr;
    QCheckBox* mAutoColorCorrectCB = nullptr;
    QWidget* mUpperView = nullptr;
    QWidget* mMiddleView = nullptr;
    QWidget* mLowerView = nullptr;
    QLabel* mTitleImageView = nullptr;

protected:
    using IntList = int (ModelDescription::*)(
        std::int32_t, FourCharCode, std::int32_t, std::span<std::int32_t>, std::int32_t*, std::int32_t, bool) const;
    using OnOffList = int (ModelDescription::*)(
        std::int32_t, FourCharCode, std::int32_t, std::span<std::int32_t>, std::uint8_t*, std::int32_t, bool) const;

    explicit ScanSettingsDialogBase(QWidget* parent);

    // Makes the controls both dialogs have, with their texts; the dialog
    // places them. The panel keeps the size of its content.
    void makeCommonControls();
    // The heading and the three pop-ups in a new layout of the upper view;
    // the resolution takes row `resolutionRow`, rows between are the dialog's.
    QGridLayout* layOutUpperView(int resolutionRow);
    // The image-option boxes in the order the panels list them.
    std::array<QWidget*, 7> optionBoxes() const;
    // Puts the finished content in place and measures the text-direction area.
    void finishLayout(QVBoxLayout* content);
    // Lays the panel out again for what its pop-ups hold now, so the
    // longest item of each shows whole.
    void fitToContents();

    ScanTypeInfo& currentBlock();
    const ScanTypeInfo& currentBlock() const;
    static std::int64_t validSheetType(std::int64_t sheetType);

    // Takes `scanPref` of `scanType` without a run: the working copies take
    // it, `settle` settles the values of its sheet type as for no one-click
    // kind and the settled record goes back into `scanPref`.
    // The run's state: the one-click kind when `oneClickKind` is one (else
    // -1), the scan type, the picture flag, the signature and the working
    // and original copies of `scanPref`.
    void beginRun(std::int32_t scanType, const ScanPref& scanPref, FourCharCode scanInfoSig, bool hasImage,
        std::int32_t oneClickKind);
    void settleWithoutRun(std::int32_t scanType, ScanPref& scanPref, FourCharCode scanInfoSig,
                          const std::function<void(std::int64_t sheetType)>& settle);
    // What decides colour correction under high-speed transfer.
    virtual DetailContext detailContext() const = 0;
    // The size code the large-file estimate and the PICT check use.
    virtual std::int64_t currentSizeCode() const;
    // Whether a PICT file holds the size at the resolution.
    virtual bool pictAllows(std::int64_t sizeCode, std::int64_t dpi) const = 0;
    // Called after a click on the text-direction box was taken.
    virtual void afterDirectionClick() { }

    ModelDescription* model() const;
    CPlatenry* scanner() const;
    int askList(IntList list, FourCharCode signature, std::int64_t sheetType, std::span<std::int32_t> buffer,
        std::int32_t* defaultValue, std::int32_t oneClickKind, bool highSpeed) const;
    int askOnOff(OnOffList list, FourCharCode signature, std::int64_t sheetType, std::uint8_t* defaultValue,
        std::int32_t oneClickKind, bool highSpeed = false) const;
    // The first `count` entries of a list buffer (none for a negative count),
    // and whether a value is among them.
    static std::span<const std::int32_t> firstOf(std::span<const std::int32_t> buffer, int count);
    static bool listed(std::int64_t value, std::span<const std::int32_t> list);
    // Asks an on/off list: stores its count, remembers the model's default in
    // `standard` and, with `update`, makes the default the option's byte.
    int askOption(OnOffList list, FourCharCode signature, std::int64_t sheetType, std::int32_t oneClickKind,
        bool update, std::int64_t* count, std::uint8_t* byte, std::uint8_t* standard) const;
    // The model's default custom area (tenths of a millimetre) and its unit.
    void resetCustomArea(ScanTypeInfo& block) const;

    // Runs the panel on the working copy; on OK with a change the caller's
    // record takes the copy, which is stored for the printer for 'MSIT'.
    // 1 when the record was written back.
    int runAndWriteBack(ScanPref* scanPref);
    // Fills every listed type other than the default with its defaults, then
    // selects the default type and fills it last, so that it is shown.
    void resetListedTypes(
        std::span<const std::int32_t> types, std::int32_t defaultType, const std::function<void(std::int64_t)>& reset);
    // The end of a sheet-type change: a declined large-file question brings
    // the default resolution, then the scanner object learns the new type.
    void finishTypeChange(std::int64_t sheetType);
    // The range and PICT checks of a chosen size item; false when the choice
    // is refused (the previous item is selected again).
    bool acceptSizeItem(int item, std::int32_t* code);

    // SetDriverName with the source's data-source name, SetScanType with
    // mMode and SetManuscriptType with the sheet type.
    void pushSourceAndType(std::int64_t sheetType);
    // The resolution and the descreening, sharpening and preview choices,
    // each only when its list applies.
    void pushResolutionAndImageOptions(const ScanTypeInfo& block);

    QCheckBox* boxOf(DetailOption which) const;
    void checkOption(DetailOption which, const DetailOverrides& overrides);
    static void showOptionBox(QCheckBox* box, bool hasList, bool fixed, bool on);

    // Fills a pop-up from its items and the index map.
    template <std::size_t N>
    void fillPop(QComboBox* pop, const PopItems& items, std::array<std::int32_t, N>& map,
        const std::function<QString(std::int32_t)>& title);
    void fillResolutionPop(const PopItems& items);
    // The one item that stands for the first listed value in automatic modes.
    void fillAutomaticItem(QComboBox* pop);

    // The language pop-up for the system region, the item of `regionCode` selected.
    void fillLanguagePop(std::int64_t regionCode);
    std::int64_t selectedRegionCode() const;

    // Runs the custom-size sheet on the shown type's area; on OK stores the
    // area and its unit and retitles the size item `item`.
    bool runCustomSizeSheet(int item);

    // Hides a control while keeping its place; shows it again.
    static void mHideObject(QWidget* control);
    static void mShowObject(QWidget* control);
    void mShowDirectionDetectionView(bool show);
    // Shows the PICT alert on the dialog.
    void pictAlert();

    QVBoxLayout* mContent = nullptr;
};

template <std::size_t N>
void ScanSettingsDialogBase::fillPop(QComboBox* pop, const PopItems& items, std::array<std::int32_t, N>& map,
    const std::function<QString(std::int32_t)>& title)
{
    map.fill(0);
    const QSignalBlocker blocker(pop);
    pop->clear();
    for (std::size_t i = 0; i < items.values.size() && i < N; ++i) {
        map[i] = items.values[i];
        pop->addItem(title(items.values[i]));
    }
    pop->setCurrentIndex(items.current >= 0 ? items.current : (items.standard >= 0 ? items.standard : 0));
}
