// The push-scan tab's file formats: the kinds an operation may save as,
// their settings sheets, the checks against the picture and application
// limits, and the tab's setting pop-ups.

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

// ---- Formats ----------------------------------------------------------------------------------

void mfpApplPrefDelegate::mGetSupportTypes()
{
    ScanActionInfo& record = currentAction();
    const std::int64_t sheetType = currentSheetType();
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const PushScanTabRules::Formats formats = PushScanTabRules::supportFiles(
        record, currentOperation(), sheetType, model && model->isMultipagePushScanEnable() != 0);
    // Signals stay blocked while the pop-up and its lists are rebuilt, so clearing and filling it
    // looks like no choice by the user. The pop-up, mExtPopList and mExtPopCode run in parallel:
    // item i has its kind and its code index at position i. They must be cleared and filled
    // together, because the other methods index both lists with the pop-up's current item.
    const QSignalBlocker block(w.formatPop);
    w.formatPop->clear();
    mExtPopList.clear();
    mExtPopCode.clear();
    for (const PushScanTabRules::FormatItem& item : formats.items) {
        w.formatPop->addItem(formatTitle(item.kind, sheetType));
        mExtPopList.push_back(item.kind);
        mExtPopCode.push_back(item.codeIndex);
    }
    w.formatPop->setCurrentIndex(formats.current);
    if (formats.current >= 0) {
        const int kind = mExtPopList[std::size_t(formats.current)];
        // Kinds 2 and 3 go without the mail size limit. When the operation saves automatically,
        // afterSaveTypeSelected sets these two controls again from the format code; otherwise it
        // returns early and this choice stands.
        const bool limit = kind != 2 && kind != 3;
        setGrey(w.saveLabels[4], !limit);
        w.mailLimitPop->setEnabled(limit);
    }
    afterSaveTypeSelected();
}

// Works from the format code stored in the record, not from the pop-up's item, so a new choice has
// to be written to the record before this is called. Without automatic saving the controls are
// left as they are.
void mfpApplPrefDelegate::afterSaveTypeSelected()
{
    if (!currentOperationIndexValid() || !currentAction().autoSave)
        return;
    // Undoes the lock that the 'FIRM' branch sets, so that moving on to another format frees the
    // pop-up again.
    setGrey(w.saveLabels[3], false);
    w.formatPop->setEnabled(true);
    const FourCharCode code = PushScanTabRules::currentFormatCode(currentAction(), currentSheetType());
    const auto mailLimit = [this](bool on) {
        setGrey(w.saveLabels[4], !on);
        w.mailLimitPop->setEnabled(on);
    };
    if (code == fourcc("AUTO")) {
        w.formatOptionsButton->setEnabled(true);
    } else if (code == fourcc("FIRM")) {
        // With 'FIRM' the format can't be picked from the pop-up; the options button stays on and
        // is the way into the settings sheet.
        setGrey(w.saveLabels[3], true);
        w.formatPop->setEnabled(false);
        w.formatOptionsButton->setEnabled(true);
        mailLimit(false);
    } else if (code == fourcc("PDF ") || code == fourcc("PDFM")) {
        mailLimit(false);
        w.formatOptionsButton->setEnabled(true);
    } else if (code == fourcc("JPEG")) {
        mailLimit(true);
        // JPEG quality is fixed while the printer sends compressed pages.
        w.formatOptionsButton->setEnabled(!highSpeedOn());
    } else {
        mailLimit(true);
        w.formatOptionsButton->setEnabled(false);
    }
}

// Opens the settings sheet that fits the chosen format. The PDF and JPEG values are copied into
// the record only when the sheet returns 1, so any other result leaves them unchanged. Formats
// without a sheet fall through and do nothing.
void mfpApplPrefDelegate::mAct_OPChangeSetting()
{
    ScanActionInfo& record = currentAction();
    const FourCharCode code = PushScanTabRules::currentFormatCode(record, currentSheetType());
    const int item = w.formatPop->currentIndex();
    // With no item selected the kind is -1, which matches no branch below, so only a stored 'FIRM'
    // code can still open a sheet.
    const int kind = item >= 0 && std::size_t(item) < mExtPopList.size() ? mExtPopList[std::size_t(item)] : -1;
    if (code == fourcc("FIRM") || kind == 5) {
        MFPAutoSaveSettingDlog_forPushScan& dialog = MFPAutoSaveSettingDlog_forPushScan::shared();
        // One sheet serves both the 'FIRM' code and kind 5; the mode flag is false for 'FIRM' and
        // true otherwise.
        dialog.setDlgMode(code != fourcc("FIRM"));
        dialog.initDialog(&record, highSpeedOn());
        // The formats picked in this sheet may not go with automatic colour correction. Mode 4
        // settles such a clash by switching the correction off and keeping the formats.
        if (dialog.mStartDlog(mDialog) == 1)
            checkAutoCorrectSetting(4);
    } else if (kind >= 2 && kind <= 4) {
        mfpPDFSettingDlogDelegate& pdf = mfpPDFSettingDlogDelegate::shared();
        pdf.mSetNewOption(record.pdfQuality, record.pdfCorrection, true);
        if (pdf.mStartDlog(mDialog, record.pdfSearchable != 0, record.pdfRegCode) == 1) {
            record.pdfRegCode = std::int16_t(pdf.mGetPDFRegCode());
            record.pdfQuality = std::int16_t(pdf.mGetCompressType());
            record.pdfSearchable = pdf.mGetSearchable() ? 1 : 0;
            // Tilt correction and rotation are packed into one number: 2 for tilt, 4 for rotation,
            // 6 for both and 0 for neither. The sheet gets the same field back through
            // mSetNewOption the next time it opens.
            record.pdfCorrection = std::int16_t((pdf.mGetTiltCorrect() ? 2 : 0) + (pdf.mGetRotate() ? 4 : 0));
        }
    } else if (kind == 0) {
        mfpJPEGSettingDlogDelegate& jpeg = mfpJPEGSettingDlogDelegate::shared();
        if (jpeg.mStartDlog(mDialog, record.jpegQuality) == 1)
            record.jpegQuality = std::int16_t(jpeg.mGetQuality());
    }
}

// ---- Checks -------------------------------------------------------------------------------

bool mfpApplPrefDelegate::mCheckPictLimit(std::int64_t size, std::int64_t resolution, int formatItem) const
{
    // An invalid operation index falls back to operation 0, so the array is not read out of range.
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
    // Takes a pop-up item rather than a kind, so a caller can test a newly picked format before
    // storing it. Only kind 7 is limited; for other kinds, for no item, or without automatic
    // saving the answer is true.
    const bool pict = formatItem >= 0 && std::size_t(formatItem) < mExtPopList.size()
        && mExtPopList[std::size_t(formatItem)] == 7;
    if (!record.autoSave || !pict)
        return true;
    const std::int64_t sheetType = currentSheetType();
    const ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
    const bool film = isFilmSheet(sheetType) || currentOperation() == PushScanTabRules::kFilmOperation;
    // For film the resolution alone decides: 4799 passes and 4800 is refused. Other sheets are
    // judged by size and resolution together with the feeder direction and the direction
    // detection.
    const bool allowed = film
        ? resolution <= 4799
        : mfp_Util_AvailableToSelectPictWithFeederAndDetect(size, resolution, info.feederDirection,
                                                            info.directionDetection);
    // The alert is shown here, so a caller that gets false only has to put its own control or
    // value back.
    if (!allowed)
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR13_MSG_2"), {}, mDialog, nullptr);
    return allowed;
}

// Refuses to pair the JPEG-only application with a format other than kind 0. It expects a kind
// from mExtPopList, not a pop-up item. An index outside the application list counts as no link and
// passes.
bool mfpApplPrefDelegate::chkLinkJpeg(int applicationIndex, int kind) const
{
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
    if (kind == 0 || applicationIndex < 0 || applicationIndex >= kNumActionApplications
        || record.applicationList[applicationIndex] != PushScanTabRules::kJpegOnlyCreator)
        return true;
    AlertService::shared().beep();
    const QString name = jpegOnlyApplicationName();
    mfp_Alert_StdOkAlert_Filled(0, QStringLiteral("IDS_ERROR9_MSG_4"),
                                LocalizedString(QStringLiteral("IDS_ERROR9_MSG_4")).arg(name), nullptr);
    return false;
}

// Unlike chkLinkJpeg this one asks the user, and only the answer 1 lets the change go on. The
// question comes up for the JPEG-only application when the size is 0 or the sheet type is 5 or 6.
// On sheet type 1, for example, size 3 passes unasked and size 0 asks; on type 5 both ask. The
// type is read from the current operation, so a new type must be stored before the call.
bool mfpApplPrefDelegate::chkAppLink(int applicationIndex, std::int64_t size) const
{
    const ScanActionInfo& record = mPushScanPref->pushScanInfo[0][currentOperationIndexValid() ? currentOperation() : 0];
    const std::int64_t sheetType = currentSheetType();
    if (applicationIndex < 0 || applicationIndex >= kNumActionApplications
        || record.applicationList[applicationIndex] != PushScanTabRules::kJpegOnlyCreator
        || (size != 0 && sheetType != 5 && sheetType != 6))
        return true;
    AlertService::shared().beep();
    const QString name = jpegOnlyApplicationName();
    return mfpMessageDlgDelegate::sharedMessageDlg().mStart(
               nullptr, LocalizedString(QStringLiteral("IDS_ERROR12_MSG_8")).arg(name, name),
               pushText("IDS_READ1_MSG_41"), pushText("IDS_READ1_MSG_42"), nullptr, nullptr)
        == 1;
}

// ---- Pop-ups -------------------------------------------------------------------------------

void mfpApplPrefDelegate::mAct_SettingPopup(int tag, int item)
{
    // The tag tells which pop-up was used: 1 size, 2 resolution, 3 format, 4 mail size limit. For
    // the first three a new value is checked before it is stored, and a refused one is replaced on
    // screen by the value still in force.
    ScanActionInfo& record = currentAction();
    const std::int64_t sheetType = currentSheetType();
    ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
    switch (tag) {
    case 1: {
        // On a film sheet the size pop-up lists film kinds instead of sizes. Items 0 to 2 become
        // sheet types 2 to 4, so item 1 gives type 3. The limit check comes last because it reads
        // the resolution and the format item that the two calls before it have just rebuilt.
        if (isFilmSheet(sheetType)) {
            record.scanInfo.filmType = item;
            record.scanInfo.sheetType = 2 + std::clamp(item, 0, 2);
            mSetResPop(record.scanInfo.sheetType);
            mGetSupportTypes();
            checkFilmPictLimit();
            return;
        }
        if (item < 0 || std::size_t(item) >= mSizePopList.size())
            return;
        const int size = mSizePopList[std::size_t(item)];
        // The picture limit is tested first, so the application question is asked only for a size
        // that could be accepted. On refusal the pop-up returns to the last accepted item.
        if (!mCheckPictLimit(size, info.resolution, w.formatPop->currentIndex())
            || !chkAppLink(record.curApplicationID, size)) {
            const QSignalBlocker block(w.sizePop);
            w.sizePop->setCurrentIndex(mScanSizePopCurrent);
            return;
        }
        if (size == kCustomSizeCode) {
            {
                // The custom item has to be current before the window opens, because
                // customSizeWindow rewrites the title of the current item. If the user cancels,
                // that method puts the old item back and nothing is stored here.
                const QSignalBlocker block(w.sizePop);
                w.sizePop->setCurrentIndex(item);
            }
            if (!customSizeWindow())
                return;
        }
        // Bit 1 of the shadow value follows the size. Sizes 0 and 1 set it, turning 1 into 3.
        // Another size clears everything but bit 0 when the sheet has more than one shadow,
        // turning 3 into 1; with one or none the value stays.
        if (numShadowsAbove1(info) && size != 0 && size != 1)
            info.shadow &= 1;
        else if (size == 0 || size == 1)
            info.shadow |= 2;
        // The remembered item moves only once every check has passed, since it is what a later
        // refusal goes back to. The size is stored in the field for the mode in use, as nowADFAuto
        // tells.
        mScanSizePopCurrent = item;
        (info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize) = size;
        return;
    }
    case 2: {
        if (item < 0 || std::size_t(item) >= mRezPopList.size())
            return;
        const int resolution = mRezPopList[std::size_t(item)];
        const std::int64_t size = info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize;
        if (!mCheckPictLimit(size, resolution, w.formatPop->currentIndex())) {
            const QSignalBlocker block(w.resPop);
            w.resPop->setCurrentIndex(mScanResPopCurrent);
            return;
        }
        mScanResPopCurrent = item;
        info.resolution = resolution;
        return;
    }
    case 3: {
        if (item < 0 || std::size_t(item) >= mExtPopList.size())
            return;
        const std::int64_t size = info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize;
        // The picked item is passed here, because the record still holds the old format.
        if (!mCheckPictLimit(size, info.resolution, item)
            || !chkLinkJpeg(record.curApplicationID, mExtPopList[std::size_t(item)])) {
            // Rebuilding the pop-up from the unchanged record brings the previous format back on
            // screen.
            mGetSupportTypes();
            return;
        }
        // The item stands for the code that made it: 'AUTO' and 'FIRM'
        // share a title on type 7.
        PushScanTabRules::formatIndexField(record, sheetType) = std::int16_t(mExtPopCode[std::size_t(item)]);
        if (mExtPopList[std::size_t(item)] == 5)
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_AUTO_MSG_1"), {}, mDialog, nullptr);
        // Must follow the store above, as it reads the format code back from the record.
        afterSaveTypeSelected();
        // On type 7 the new format may clash with automatic colour correction; with mode 4 the
        // format stays and the correction gives way.
        if (sheetType == 7)
            checkAutoCorrectSetting(4);
        return;
    }
    case 4:
        // Item 3 is the choice that leaves the file size alone; items 0 to 2 set the flag. The
        // item itself is stored either way.
        record.changeSendFileSize = item != 3 ? 1 : 0;
        record.sendMailFileSize = std::int16_t(item);
        return;
    default:
        return;
    }
}

bool mfpApplPrefDelegate::numShadowsAbove1(const ScanTypeInfo& info)
{
    return info.numShadows > 1;
}

// Refills the size pop-up for one sheet type. mSizePopList is filled only for real sizes; it stays
// empty for type 7, where the pop-up is locked on a single item, and for film, where the items are
// film kinds.
void mfpApplPrefDelegate::mSetSizePop(std::int64_t sheetType)
{
    ScanActionInfo& record = currentAction();
    ScanTypeInfo& info = record.scanInfo.typeInfo[sheetType];
    const QSignalBlocker block(w.sizePop);
    w.sizePop->clear();
    mSizePopList.clear();
    mScanSizePopCurrent = -1;
    if (sheetType == 7) {
        w.sizePop->addItem(pushText("IDS_KEEP1_MSG_23"));
        w.sizePop->setEnabled(false);
        setGrey(w.sizeCaption, true);
        w.sizePop->setToolTip(pushText("IDS_TESRX_MSG_81"));
        return;
    }
    w.sizePop->setEnabled(true);
    setGrey(w.sizeCaption, false);
    if (isFilmSheet(sheetType)) {
        w.sizePop->setToolTip(pushText("IDS_READ2_MSG_8"));
        for (const char* key : {"IDS_ONECLICK_DLG_MSG_20", "IDS_ONECLICK_DLG_MSG_18", "IDS_ONECLICK_DLG_MSG_19"})
            w.sizePop->addItem(pushText(key));
        const int film = int(std::clamp<std::int64_t>(record.scanInfo.filmType, 0, 2));
        w.sizePop->setCurrentIndex(film);
        // Showing the pop-up also writes to the record: the sheet type is brought into line with
        // the film kind, so kind 2 gives type 4, and a kind outside 0 to 2 is clamped first.
        record.scanInfo.sheetType = 2 + film;
        return;
    }
    w.sizePop->setToolTip(pushText("IDS_TESRX_MSG_81"));
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model)
        return;
    std::array<std::int32_t, 32> buffer {};
    std::int32_t standard = 0;
    // The same flag picks both the model's list and the stored size compared with it, so the two
    // belong to the same mode.
    const int count = info.nowADFAuto
        ? model->getSizeList_ADFAuto(0, kPCIT, std::int32_t(sheetType), buffer, &standard, -1)
        : model->getSizeList(0, kPCIT, std::int32_t(sheetType), buffer, &standard, -1);
    const std::int64_t current = info.nowADFAuto ? info.sheetSize_ADFAuto : info.sheetSize;
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        const int code = buffer[std::size_t(i)];
        // Operation 1 is not offered size 0.
        if (code == 0 && currentOperation() == 1)
            continue;
        QString title;
        if (code == kCustomSizeCode)
            title = mfp_Util_MakeCustomScanSizeTitle(info.sheetSizeCustom, info.customScanSize_filler);
        else if (const QString key = PushScanTabRules::sizeTitleKey(code); !key.isEmpty())
            title = LocalizedString(key);
        if (title.isEmpty())
            continue;   // a code without a title gets no item
        w.sizePop->addItem(title);
        // Added only along with an item, so skipped codes don't shift the list against the pop-up.
        // If the stored size is not offered, mScanSizePopCurrent stays -1 and no item is shown as
        // chosen.
        mSizePopList.push_back(code);
        if (code == current)
            mScanSizePopCurrent = w.sizePop->count() - 1;
    }
    w.sizePop->setCurrentIndex(mScanSizePopCurrent);
    // With no size left to offer the pop-up would open empty.
    if (current == 25 || w.sizePop->count() == 0) {
        // A stored size of 25 locks the pop-up too, even when other sizes are listed.
        w.sizePop->setEnabled(false);
        setGrey(w.sizeCaption, true);
    }
}

void mfpApplPrefDelegate::mSetResPop(std::int64_t sheetType)
{
    ScanTypeInfo& info = currentAction().scanInfo.typeInfo[sheetType];
    const QSignalBlocker block(w.resPop);
    if (sheetType == 7) {
        w.resPop->clear();
        mRezPopList.clear();
        w.resPop->addItem(pushText("IDS_KEEP1_MSG_23"));
        w.resPop->setEnabled(false);
        return;
    }
    w.resPop->setEnabled(true);
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model)
        return;
    std::array<std::int32_t, 24> buffer {};
    std::int32_t standard = 0;
    // High-speed mode asks the model for a different resolution list, so this method has to run
    // again when that mode changes.
    const FourCharCode signature = highSpeedOn() ? kPHIT : kPCIT;
    const int count = model->getResolusionList(0, signature, std::int32_t(sheetType), buffer, &standard, -1);
    if (count <= 0)
        return;   // the previous items stay
    // Clearing waits until a new list has arrived, which keeps the old items and mRezPopList
    // matched on the early return above.
    w.resPop->clear();
    mRezPopList.clear();
    mScanResPopCurrent = -1;
    w.resPop->setToolTip(pushText("IDS_TESRX_MSG_82"));
    int standardItem = -1;
    for (int i = 0; i < count && i < int(buffer.size()); ++i) {
        const int value = buffer[std::size_t(i)];
        // The value -1 is no number to show and gets a title of its own.
        w.resPop->addItem(value == -1 ? pushText("IDS_KEEP6_MSG_1")
                                      : LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(value));
        mRezPopList.push_back(value);
        if (value == info.resolution)
            mScanResPopCurrent = i;
        if (value == standard)
            standardItem = i;
    }
    // A stored resolution the sheet does not offer is replaced by the model's standard one, in the
    // record as well. With 150 and 300 listed, 300 as standard and 600 stored, the record becomes
    // 300. If the standard is not listed either, nothing is selected and the stored value stays.
    if (mScanResPopCurrent < 0 && standardItem >= 0) {
        mScanResPopCurrent = standardItem;
        info.resolution = standard;
    }
    w.resPop->setCurrentIndex(mScanResPopCurrent);
    // With -1 stored there is nothing for the user to choose, so the pop-up is locked.
    if (info.resolution == -1)
        w.resPop->setEnabled(false);
}
