// The push-scan tab's scan settings: the sheet type, size and resolution
// of the chosen operation, the resolution reset shared with the scan
// dialogs, automatic colour correction and the custom scan area.

#include "mfpApplPrefDelegate.h"
#include "mfpApplPrefDelegate_pushScan_p.h"

#include "AlertService.h"
#include "CoreAccess.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "MFP_PictCheck.h"
#include "mfpAlert.h"
#include "MFPAutoSaveCaution.h"
#include "MFPAutoSaveSettingDlog.h"
#include "mfpFile.h"
#include "MFPGlobalRecord.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpMessageDlgDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanDlog_PushScanADFDelegate.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanSizeDlogDelegate.h"
#include "mfpScanUtil.h"
#include "mfpSelectMailApplDlogDelegate.h"
#include "mfpUtil.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "OneClickSettingRules.h"
#include "OneClickStoredSettings.h"
#include "PreferenceManager.h"
#include "PushScanTabRules.h"
#include "ScanCodes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace PushScanTabPrivate;

// ---- Scan settings ----------------------------------------------------------------------

void mfpApplPrefDelegate::mInitScanSetting(int operationID)
{
    // The sheet type pop-up and mKindPopIndex2ScanType are rebuilt together, with signals blocked;
    // mAct_SCTypePop uses the pop-up's item as an index into that list. mCurrentSCPopIndex stays
    // -1 until the stored type turns up among the items.
    const QSignalBlocker block(w.scanTypePop);
    w.scanTypePop->clear();
    mKindPopIndex2ScanType.clear();
    mCurrentSCPopIndex = -1;
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const std::int64_t sheetType = currentSheetType();
    if (operationID == PushScanTabRules::kFilmOperation) {
        // The film operation's items stand for its sheet types 0 to 4, as
        // the film dialog numbers them (automatic first).
        w.scanTypeCaption->setText(pushText("IDS_SET1_MSG_36"));
        w.resCaption->setText(pushText("IDS_SET1_MSG_37"));
        w.sizeCaption->setText(pushText("IDS_SET1_MSG_27"));
        static const char* const filmKeys[] = {"IDS_FILM1_MSG_4", "IDS_FILM1_MSG_5", "IDS_FILM1_MSG_51",
                                               "IDS_FILM1_MSG_50", "IDS_FILM1_MSG_52"};
        for (int type = 0; type < int(std::size(filmKeys)); ++type) {
            w.scanTypePop->addItem(pushText(filmKeys[type]));
            mKindPopIndex2ScanType.push_back(type);
            // Here item and sheet type are the same number, so the type can serve as the index. A
            // stored type above 4 matches nothing, which leaves the pop-up without a choice and
            // the settings button off.
            if (type == sheetType)
                mCurrentSCPopIndex = type;
        }
        w.scanTypePop->setCurrentIndex(mCurrentSCPopIndex);
        w.scanSettingsButton->setEnabled(mCurrentSCPopIndex >= 0);
        // The film operation picks its film kind in the sheet type pop-up, so the size pop-up is
        // hidden and not refilled. The other operations show it again below.
        w.sizePop->hide();
        w.sizeCaption->hide();
        mSetResPop(sheetType);
        return;
    }
    w.scanTypeCaption->setText(pushText("IDS_READ1_MSG_2"));
    w.resCaption->setText(pushText("IDS_SET1_MSG_28"));
    w.sizePop->show();
    w.sizeCaption->show();
    std::array<std::int32_t, 16> buffer {};
    std::int32_t standard = 0;
    int count = 0;
    if (model) {
        // Operations 4 to 11 have their own type list in the model; the others share the general
        // one. Without a model the count stays 0, so the pop-up ends up empty and the settings
        // button off.
        count = operationID >= 4 && operationID <= 11
            ? model->getTypeListForADFPushScan(operationID, kPCIT, buffer, &standard)
            : model->getTypeList(0, kPCIT, buffer, &standard);
    }
    bool filmListed = false;
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        const int type = buffer[std::size_t(i)];
        QString title;
        if (type == 0) {
            title = pushText("IDS_ONECLICK_DLG_MSG_15");
        } else if (type == 1 && operationID != 1) {
            title = pushText("IDS_ONECLICK_DLG_MSG_13");
        } else if (isFilmSheet(type) && operationID != 1 && !filmListed) {
            title = pushText("IDS_PREFERNCE_MSG_16");
            // All film types share one item, and the first one in the model's list stands for
            // them. mAct_SCTypePop works out the real type from the stored film kind.
            filmListed = true;
        } else if (type == 5) {
            // The model can be used without a test here, because the loop runs only when it
            // supplied a count.
            const bool automatic = model->isADFAutoAvailable(operationID >= 4 && operationID <= 11 ? 1 : 0, kPCIT);
            title = automatic ? pushText("IDS_PREFERNCE_MSG_19") : pushText("IDS_PREFERNCE_MSG_21");
        } else if (type == 6) {
            title = pushText("IDS_PREFERNCE_MSG_20");
        } else if (type == 7 && operationID == 0) {
            title = pushText("IDS_ONECLICK_MSG_69");
        }
        // A type the operation does not offer has no title by now and gets no item, for example
        // type 1 for operation 1, or type 7 for anything but operation 0.
        if (title.isEmpty())
            continue;
        w.scanTypePop->addItem(title);
        mKindPopIndex2ScanType.push_back(type);
        // Any stored film type matches the single film item, so a stored type 4 selects it even if
        // the list entry behind it is type 2.
        if (type == sheetType || (isFilmSheet(type) && isFilmSheet(sheetType)))
            mCurrentSCPopIndex = w.scanTypePop->count() - 1;
    }
    w.scanTypePop->setCurrentIndex(mCurrentSCPopIndex);
    w.scanSettingsButton->setEnabled(mCurrentSCPopIndex >= 0);
    w.sizeCaption->setText(isFilmSheet(sheetType) ? pushText("IDS_SET1_MSG_27") : pushText("IDS_SET1_MSG_29"));
    // Both pop-ups depend on the sheet type and are refilled whenever the types are.
    mSetResPop(sheetType);
    mSetSizePop(sheetType);
}

// Switches the operation to another sheet type and brings size, resolution and formats into line
// with it. The type is stored first and checked afterwards; if the linked application does not
// accept it, the old type is put back and the tab is shown again from the record.
void mfpApplPrefDelegate::mAct_SCTypePop(int item)
{
    const int operationID = currentOperation();
    if (item == mCurrentSCPopIndex || item < 0 || std::size_t(item) >= mKindPopIndex2ScanType.size())
        return;
    ScanActionInfo& record = currentAction();
    if (operationID == PushScanTabRules::kFilmOperation) {
        record.scanInfo.sheetType = mKindPopIndex2ScanType[std::size_t(item)];
        mCurrentSCPopIndex = item;
        // The resolution and the formats are refilled before the limit check, which reads both.
        mSetResPop(record.scanInfo.sheetType);
        mGetSupportTypes();
        checkFilmPictLimit();
        return;
    }
    const std::int64_t before = record.scanInfo.sheetType;
    std::int64_t type = mKindPopIndex2ScanType[std::size_t(item)];
    // The film item stands for the whole group, so the exact type comes from the film kind: kind 1
    // gives type 3.
    if (isFilmSheet(type))
        type = 2 + std::clamp<std::int64_t>(record.scanInfo.filmType, 0, 2);
    // Stored before the checks because they look up the current sheet type themselves. The old
    // value in before makes it possible to step back.
    record.scanInfo.sheetType = type;
    mSetResPop(type);
    mSetSizePop(type);
    mGetSupportTypes();
    ScanTypeInfo& info = record.scanInfo.typeInfo[type];
    // Read only after mGetSupportTypes has rebuilt the pop-up; an earlier index could point at a
    // different format.
    const int formatItem = w.formatPop->currentIndex();
    // Type 7 has no size or resolution to choose, so there is nothing to hold against the picture
    // limit.
    if (type != 7) {
        if (isFilmSheet(type))
            checkFilmPictLimit();
        else if (!mCheckPictLimit(info.sheetSize, info.resolution, formatItem))
            MFP_PictCheck::resetDefaultResolution(*this);
    }
    // With no format selected the kind counts as 0, which chkLinkJpeg accepts without an alert.
    const int kind = formatItem >= 0 && std::size_t(formatItem) < mExtPopList.size() ? mExtPopList[std::size_t(formatItem)]
                                                                                      : 0;
    // The operation's settings are shown again for the new type; the name
    // the user is typing stays, as it would on any other control.
    const QString typedName = w.nameCombo->currentText();
    // The JPEG check comes first, so the question in chkAppLink is not asked about a type that is
    // already refused. High-speed rules are applied only to a type that is kept.
    if (!chkLinkJpeg(record.curApplicationID, kind) || !chkAppLink(record.curApplicationID, info.sheetSize))
        record.scanInfo.sheetType = before;
    else if (highSpeedOn())
        revalidateForHighSpeed();
    // Runs for an accepted and for a refused type alike: it shows whatever the record now holds
    // and sets mCurrentSCPopIndex to match.
    mInitScanSetting(operationID);
    mInitOperationSetting(operationID);
    w.nameCombo->setEditText(typedName);
}

// Opens one of three scan dialogs on the operation's own scan settings. Film goes to the film
// dialog, sheet types 0 and 7 to the feeder dialog if the model supports it, and everything else
// to the general dialog.
void mfpApplPrefDelegate::mAct_SCChangeSetting()
{
    ScanActionInfo& record = currentAction();
    const std::int64_t sheetType = currentSheetType();
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const int item = w.formatPop->currentIndex();
    const bool pict = record.autoSave && item >= 0 && std::size_t(item) < mExtPopList.size()
        && mExtPopList[std::size_t(item)] == 7;
    const bool highSpeed = highSpeedOn();
    int result = 0;
    const bool film = isFilmSheet(sheetType) || currentOperation() == PushScanTabRules::kFilmOperation;
    if (!film && (sheetType == 0 || sheetType == 7) && model && model->queryAvaliableForScan(1)) {
        mfpScanDlog_PushScanADFDelegate& dialog = mfpScanDlog_PushScanADFDelegate::getCurrentObject();
        dialog.mSetHiSpeed(highSpeed);
        // The picture limit is passed on only in high-speed mode here and in the general dialog,
        // while the film dialog gets it whenever the format is kind 7.
        dialog.mSetPictLimit(highSpeed && pict);
        result = dialog.mStart(0, &record.scanInfo, kPCIT, false, currentOperation());
    } else if (film) {
        mfpScanDlog_FILMDelegate& dialog = mfpScanDlog_FILMDelegate::shared();
        dialog.mSetPictLimit(pict);
        dialog.mSetFromPushScan(true);
        result = dialog.mStart(0, &record.scanInfo, kPCIT, false);
    } else {
        mfpScanDlogDelegate& dialog = mfpScanDlogDelegate::shared();
        dialog.mSetHiSpeed(highSpeed);
        dialog.mSetPictLimit(highSpeed && pict);
        dialog.mSetPushscanMode(currentOperation());
        const int application = record.curApplicationID;
        // The index is tested before it is used on the application list. Only operation 3 linked
        // to the JPEG-only application starts the dialog through mStartForPushScan.
        if (currentOperation() == 3 && application >= 0 && application < kNumActionApplications
            && record.applicationList[application] == PushScanTabRules::kJpegOnlyCreator) {
            result = dialog.mStartForPushScan(0, &record.scanInfo, kPCIT, true);
        } else {
            dialog.mSetShowPhotoType(currentOperation() == 1);
            result = dialog.mStart(0, &record.scanInfo, kPCIT, false);
        }
    }
    if (result == 1) {
        // If the correction is now on for type 7, a format that does not go with it has to give
        // way: mode 3 keeps the correction and resets the format.
        if (sheetType == 7 && (record.scanInfo.typeInfo[7].autoColorCorrect & 3) == 1)
            checkAutoCorrectSetting(3);
        // The dialog may have changed type, size or resolution, so the pop-ups are filled again
        // from the record.
        mInitScanSetting(currentOperation());
    }
}

void mfpApplPrefDelegate::resetScanTypes()
{
    // Does nothing until both the model and the preferences are there. The pop-ups are not
    // refilled here.
    if (const ModelDescription* model = gMFPGlobal.modelDescription; model && mPushScanPref)
        PushScanTabRules::resetSheetTypes(*mPushScanPref, *model);
}

// Settles the stored settings for the current speed mode and then shows the result. It does
// nothing without a model, a valid operation or an enabled one.
void mfpApplPrefDelegate::revalidateForHighSpeed()
{
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model || !currentOperationIndexValid() || !currentAction().enable)
        return;
    // The rules get the whole preference record, not just the current operation, with the
    // signature taken from the check box: kPHIT when it is ticked and kPCIT when not.
    PushScanTabRules::settleForHighSpeed(*mPushScanPref, *model, currentSheetType(),
                                         w.highSpeedCheck->isChecked() ? kPHIT : kPCIT);
    // The sheet type is looked up again for these calls, so a type changed by the settling is the
    // one shown.
    mSetSizePop(currentSheetType());
    mSetResPop(currentSheetType());
}

// Shared by the places that change the film type. When the limit is broken mCheckPictLimit has
// already told the user, and the reset then moves the resolution to an allowed default.
void mfpApplPrefDelegate::checkFilmPictLimit()
{
    const ScanTypeInfo& info = currentAction().scanInfo.typeInfo[currentSheetType()];
    if (!mCheckPictLimit(info.sheetSize, info.resolution, w.formatPop->currentIndex()))
        MFP_PictCheck::resetDefaultResolution(*this);
}

// ---- The shared resolution reset ---------------------------------------------------------

std::int32_t mfpApplPrefDelegate::getSheetTypeForResetRes()
{
    // This and the next three getters describe the current sheet to the shared reset, which is
    // handed this object and so needs to know nothing of the tab's records.
    return std::int32_t(currentSheetType());
}

std::int32_t mfpApplPrefDelegate::getSheetSizeForResetRes()
{
    return std::int32_t(currentAction().scanInfo.typeInfo[currentSheetType()].sheetSize);
}

std::int32_t mfpApplPrefDelegate::getFeederTypeForResetRes()
{
    return std::int32_t(currentAction().scanInfo.typeInfo[currentSheetType()].feederDirection);
}

std::int32_t mfpApplPrefDelegate::getDetectFlagForResetRes()
{
    // Only the lowest bit is reported: a stored 3 gives 1 and a stored 2 gives 0.
    return currentAction().scanInfo.typeInfo[currentSheetType()].directionDetection & 1;
}

void mfpApplPrefDelegate::selectNewResolution(bool preferLarge)
{
    const std::int64_t sheetType = currentSheetType();
    const bool film = isFilmSheet(sheetType) || currentOperation() == PushScanTabRules::kFilmOperation;
    // Film falls back to 1200, well below the 4799 that mCheckPictLimit allows; other sheets get
    // 150 or 300. The refill below may still swap the value for the model's standard if the sheet
    // does not offer it.
    currentAction().scanInfo.typeInfo[sheetType].resolution = film ? 1200 : preferLarge ? 150 : 300;
    mSetResPop(sheetType);
}

// ---- Automatic colour correction ------------------------------------------------------------

void mfpApplPrefDelegate::checkAutoCorrectSetting(int mode)
{
    // Looks for a clash between automatic colour correction and the save format. If there is one
    // the user is told, and the mode decides which side gives way: 4 switches the correction off,
    // 3 resets the format. Without automatic saving there is no format to clash with.
    if (!mPushScanPref || !currentOperationIndexValid())
        return;
    ScanActionInfo& record = currentAction();
    if (!record.autoSave)
        return;
    const std::int64_t sheetType = currentSheetType();
    // Bit 1 only marks a fixed value: the correction is on when the low
    // two bits read 1.
    const auto correcting = [&record](std::int64_t type) {
        // So 1 means on, while 0 is off and 3 does not count as on.
        return (record.scanInfo.typeInfo[type].autoColorCorrect & 3) == 1;
    };
    // Type 7 is looked at as well when it is enabled, even if another sheet type is current.
    if (!correcting(sheetType) && !(record.scanInfo.typeInfo[7].enable && correcting(7)))
        return;
    const FourCharCode code = PushScanTabRules::currentFormatCode(record, sheetType);
    // JPEG goes with the correction, so there is no clash to report.
    if (code == fourcc("JPEG"))
        return;
    const auto plain = [](std::int16_t id) { return id == 0 || id == 2; };
    // 'AUTO' and 'FIRM' each use two formats, one for pictures and one for text. They pass only if
    // both are 0 or 2; 0 for pictures with 1 for text still brings up the caution.
    if ((code == fourcc("AUTO") || code == fourcc("FIRM")) && plain(record.curAutoSaveID_Pict)
        && plain(record.curAutoSaveID_Text))
        return;
    MFPAutoSaveCaution& caution = MFPAutoSaveCaution::sharedController();
    caution.setMode(mode);
    caution.openDialog(mDialog);
    // Clears bit 0 only, so 1 becomes 0 and the other bits stay. Just the current sheet type is
    // changed.
    if (mode == 4)
        record.scanInfo.typeInfo[sheetType].autoColorCorrect &= std::uint8_t(~1u);
    else if (mode == 3)
        resetSaveType();
}

// Puts the format back to an automatic one that goes with colour correction. The first item of
// kind 5 or 6 among the first six is taken; if there is none, the format itself stays and only the
// two ids below are reset.
void mfpApplPrefDelegate::resetSaveType()
{
    ScanActionInfo& record = currentAction();
    for (std::size_t item = 0; item < mExtPopList.size() && item < 6; ++item) {
        if (mExtPopList[item] != 5 && mExtPopList[item] != 6)
            continue;
        {
            const QSignalBlocker block(w.formatPop);
            w.formatPop->setCurrentIndex(int(item));
        }
        // The pop-up's signals were blocked, so the matching code has to be stored by hand.
        PushScanTabRules::formatIndexField(record, currentSheetType()) = std::int16_t(mExtPopCode[item]);
        break;
    }
    // The ids 0 and 2 are both accepted by the test in checkAutoCorrectSetting, so this choice
    // does not raise the caution again.
    record.curAutoSaveID_Pict = 0;
    record.curAutoSaveID_Text = 2;
    afterSaveTypeSelected();
    // Set last, because afterSaveTypeSelected may just have switched the button off for the stored
    // code.
    w.formatOptionsButton->setEnabled(true);
}

// ---- Custom scan area ----------------------------------------------------------------------

bool mfpApplPrefDelegate::customSizeWindow()
{
    // Lets the user enter a custom scan area within the sheet type's smallest and largest sizes.
    // The caller must already have made the custom item current, and should store the size code
    // only if this returns true.
    ScanTypeInfo& info = currentAction().scanInfo.typeInfo[currentSheetType()];
    mfpScanSizeDlogDelegate& sheet = mfpScanSizeDlogDelegate::shared();
    sheet.setParentView(nullptr);
    if (sheet.mStartDlogR(mDialog, info.customScanSize_filler, &info.sheetSizeCustom, info.customScanSize_MaxWidth,
                          info.customScanSize_MaxHeight, info.customScanSize_MiniWidth,
                          info.customScanSize_MiniHeight)
        != 1) {
        // After a cancel the pop-up returns to the last accepted size.
        const QSignalBlocker block(w.sizePop);
        w.sizePop->setCurrentIndex(mScanSizePopCurrent);
        return false;
    }
    // Size and unit are both taken over before the title is made, since the title is built from
    // the two. The unit is kept as 1 for inches and 0 otherwise.
    sheet.mGetScanSize(&info.sheetSizeCustom);
    info.customScanSize_filler = sheet.mGetScanSizeIsInch() ? 1 : 0;
    if (const int item = w.sizePop->currentIndex(); item >= 0)
        w.sizePop->setItemText(item, mfp_Util_MakeCustomScanSizeTitle(info.sheetSizeCustom, info.customScanSize_filler));
    return true;
}
