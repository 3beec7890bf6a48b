// The document scan panel's side of the browser's scan-settings area: its
// actions, the sheet-type pop-up, the size and resolution texts and the
// settings dialogs.

#include "mfpPicViewControl_BOOK.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "ScanCodes.h"
#include "mfpPicViewManage.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanUtil.h"

#include "CPlatenry.h"
#include "LocalizedString.h"
#include "ModelDescription.h"

#include <QList>

#include <algorithm>
#include <array>

namespace {

// Fills the browser's scan-settings area for the document scan panel and answers the user's
// actions there. mShowInit prepares the panel through mPrepareContents, which hands the area its
// callbacks. fillScanKindPopup lists the sheet types of the current mode and keeps the table from
// list position to type that mAct_ScanSettingDlog searches later. The settings dialogs work on
// mScanPref through a pointer, and mSetScanInfo turns the current scan type into the size and
// resolution texts. The shared mAlive flag stops callbacks that outlive the panel.
constexpr std::int32_t kAutoMode = 3;
constexpr std::int32_t kFeederMode = 1;

struct PopupItem {
    const char* platenKey;
    const char* feederKey;
    const char* image;
};

// Pop-up item of sheet types 0..8: its text on the platen and the feeder, and its image.
constexpr std::array<PopupItem, 9> kPopupItems {{
    {"IDS_SCAN1_MSG_6", "IDS_ADF1_MSG_5", "Color_Book.tif"},
    {"IDS_SCAN1_MSG_4", "IDS_SCAN1_MSG_4", "Color_Photo.tif"},
    {"IDS_SCAN1_MSG_7", "IDS_ADF1_MSG_4", "BW_Book.tif"},
    {"IDS_SCAN1_MSG_5", "IDS_SCAN1_MSG_5", "BW_Photo.tif"},
    {"IDS_SCAN1_MSG_80", "IDS_SCAN1_MSG_80", "MagazineSheet.tif"},
    {"IDS_SCAN1_MSG_8", "IDS_ADF1_MSG_6", "TextSheet.tif"},
    {"IDS_ADF1_MSG_50", "IDS_ADF1_MSG_50", "Color_Book_Both_Sides.tif"},
    {"IDS_ADF1_MSG_40", "IDS_ADF1_MSG_40", "BW_Book_Both_Sides.tif"},
    {"IDS_ADF1_MSG_60", "IDS_ADF1_MSG_60", "TextSheet_Both_Sides.tif"},
}};

} // namespace

// Looks up the text key and image of a sheet type. An entry with an empty key means the type has
// no item, and fillScanKindPopup skips it.
mfpPicViewControl_BOOK::PopupEntry mfpPicViewControl_BOOK::popupEntry(std::int32_t mode, std::int64_t sheetType)
{
    // Auto mode has a single item, type 0, which has a text but no image.
    if (mode == kAutoMode)
        return sheetType == 0 ? PopupEntry {QStringLiteral("IDS_ONECLICK_DLG_MSG_12"), {}} : PopupEntry {};
    // The check comes before the cast to size_t, since a negative type would turn into a huge
    // index.
    if (sheetType < 0 || sheetType >= std::int64_t(kPopupItems.size()))
        return {};
    const PopupItem& item = kPopupItems[static_cast<std::size_t>(sheetType)];
    // Type 5 gives IDS_ADF1_MSG_6 in mode 1 and IDS_SCAN1_MSG_8 in mode 0, with TextSheet.tif for
    // both.
    return {QLatin1String(mode == kFeederMode ? item.feederKey : item.platenKey), QLatin1String(item.image)};
}

void mfpPicViewControl_BOOK::observeScanInfoChanges()
{
    // The lambda holds a weak pointer, so it does not keep the flag alive. An expired pointer and
    // a flag set to false both mean that the panel must not be touched.
    std::weak_ptr<bool> alive = mAlive;
    NotificationCenter::defaultCenter().addObserver(&mObserver, QStringLiteral("MFPScanInfoChangedNotification"), nullptr,
        [this, alive](const Notification&) {
            if (const auto live = alive.lock(); live && *live)
                mScanInfoChangedNotified();
        });
}

void mfpPicViewControl_BOOK::mShowInit(std::int32_t mode)
{
    PicViewNeighbours& area = PicViewNeighbours::current();
    area.changeScanViewMode(0);
    // With pages still on show the clearing status is left as it is.
    if (!mHasImage)
        mClearingScanningStatus = 0;
    mPrepareContents(mode);
    mUpdateTaskArea();
}

void mfpPicViewControl_BOOK::mPrepareContents(std::int32_t mode)
{
    mInitialySetUp(mode);
    PicViewNeighbours& area = PicViewNeighbours::current();
    std::weak_ptr<bool> alive = mAlive;
    // Wraps an action that takes the panel, so that the area can call it without arguments. The
    // flag is tested at the time of the call, not when the action is installed.
    const auto guarded = [this, alive](auto action) {
        return [this, alive, action] {
            if (const auto live = alive.lock(); live && *live)
                action(this);
        };
    };
    PicViewNeighbours::ScanAreaActions actions;
    actions.scan = guarded([](mfpPicViewControl_BOOK* panel) { panel->mAct_ScanStart(); });
    actions.clear = guarded([](mfpPicViewControl_BOOK* panel) { panel->mAct_ClearContent(); });
    actions.setup = guarded([](mfpPicViewControl_BOOK* panel) { panel->mAct_ScanSettingDlog(); });
    actions.openDriver = guarded([](mfpPicViewControl_BOOK* panel) { panel->mAct_ChangeScanMode(); });
    // This action gets the index of the chosen item, which guarded cannot pass on, so it makes the
    // same test itself.
    actions.popup = [this, alive](std::int32_t index) {
        if (const auto live = alive.lock(); live && *live)
            mAct_ScanKindPop(index);
    };
    area.setScanAreaActions(actions);
    area.setScanClearEnabled(mHasImage);
    // Without pages the layout follows the open-driver choice at once; with pages the present
    // layout stays.
    if (!mHasImage)
        mAct_ChangeScanMode();
}

// Rebuilds the pop-up for mMode from an empty list and selects the item that matches
// mScanPref.sheetType. If no type matches, mCrntScanKindPopIndex keeps its earlier value.
void mfpPicViewControl_BOOK::fillScanKindPopup()
{
    PicViewNeighbours& area = PicViewNeighbours::current();
    area.resetScanPopup();
    const Str255 source = dataSourceName(mMode);
    // Stays false in auto mode and when the data source has no information; otherwise a nonzero
    // curItem sets it.
    bool highSpeed = false;
    if (mMode != kAutoMode) {
        if (const auto info = CoreAccess::current().mGetJHSTInfoByDSName(source))
            highSpeed = info->value(QStringLiteral("curItem")).toInt() != 0;
    }
    std::array<std::int32_t, 12> list {};
    std::int32_t defaultType = 0;
    std::int32_t count = 0;
    // A sheetTypes question, when set, takes the place of the model's list. Types beyond the
    // twelfth are dropped.
    if (mQuestions.sheetTypes) {
        const QList<std::int32_t> types = mQuestions.sheetTypes(mMode);
        for (std::int32_t type : types) {
            if (count == std::int32_t(list.size()))
                break;
            list[static_cast<std::size_t>(count++)] = type;
        }
    } else if (gMFPGlobal.modelDescription) {
        count = gMFPGlobal.modelDescription->getTypeList(mMode, kMSIT, list, &defaultType, -1, highSpeed);
    }
    // Keeps the loop below inside the twelve slots, whatever count getTypeList returns.
    count = std::clamp<std::int32_t>(count, 0, std::int32_t(list.size()));
    mNumOfScanType = count;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t type = list[static_cast<std::size_t>(i)];
        mKindPopIndex2ScanType[static_cast<std::size_t>(i)] = type;
        // The open-driver check box is left alone during a scan, and also when the list is empty,
        // because this runs per type.
        if (!mNowScanning)
            area.setOpenDriverCBHidden(mMode == kAutoMode);
        const PopupEntry entry = popupEntry(mMode, type);
        if (entry.key.isEmpty())
            continue;
        area.addScanPopupItem(entry.key, entry.image);
        if (type == mScanPref.sheetType) {
            area.selectScanPopupItem(i);
            mCrntScanKindPopIndex = i;
        }
    }
}

// Builds both texts, keeps them in the panel and shows them in the area. Auto mode has no fixed
// size or resolution to name, so one text serves for both.
void mfpPicViewControl_BOOK::mSetScanInfo()
{
    QString size;
    QString resolution;
    if (mMode == kAutoMode) {
        size = resolution = LocalizedString(QStringLiteral("IDS_KEEP1_MSG_23"));
    } else {
        const ScanTypeInfo& type = currentType();
        // With nowADFAuto set, the size comes from a field of its own, so sheetSize is not
        // consulted.
        std::int64_t code = type.nowADFAuto ? type.sheetSize_ADFAuto : type.sheetSize;
        size = mfp_Util_MakeScanSizeTitle(code, type.sheetSizeCustom, type.customScanSize_filler);
        resolution = mfp_Util_MakeResolutionTitle(type.resolution);
    }
    mSizeText = size;
    mResolutionText = resolution;
    PicViewNeighbours::current().setScanSizeTexts(size, resolution);
}

void mfpPicViewControl_BOOK::mAct_ScanSettingDlog()
{
    // The scanner is told the driver and the scan type before a dialog opens.
    if (Str255 name = dataSourceName(mMode); gMFPGlobal.scanner) {
        gMFPGlobal.scanner->SetDriverName(name);
        gMFPGlobal.scanner->SetScanType(mMode);
    }
    int changed = 0;
    // A settingsDialog question, when set, replaces both dialogs. Otherwise mode 1 opens the
    // feeder dialog and the other modes the platen one.
    if (mQuestions.settingsDialog)
        changed = mQuestions.settingsDialog(mMode, &mScanPref);
    else if (mMode == kFeederMode)
        changed = mfpScanDlog_ADFDelegate::shared().mStart(1, &mScanPref, kMSIT, mHasImage, -1);
    else
        changed = mfpScanDlogDelegate::shared().mStart(mMode, &mScanPref, kMSIT, mHasImage);
    if (changed == 1) {
        // The dialog may have chosen another sheet type, so the pop-up is moved to the first entry
        // with that type.
        for (std::int32_t i = 0; i < mNumOfScanType && i < 13; ++i) {
            if (mKindPopIndex2ScanType[static_cast<std::size_t>(i)] == mScanPref.sheetType) {
                PicViewNeighbours::current().selectScanPopupItem(i);
                mCrntScanKindPopIndex = i;
                break;
            }
        }
    }
    // Runs for a cancelled dialog too, which simply writes the texts of the unchanged settings
    // again.
    mSetScanInfo();
}

// Sets the panel up again for its current mode. The notice is ignored before the first set-up,
// during a scan, whose settings must not change under it, and while another panel is the current
// one.
void mfpPicViewControl_BOOK::mScanInfoChangedNotified()
{
    if (!mHasInitialized || mNowScanning)
        return;
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // Without a registered manager there is no other panel to compare with, so the set-up goes
    // ahead.
    if (manager && manager->mGetCurrentViewController() != this)
        return;
    mInitialySetUp(mMode);
}

void mfpPicViewControl_BOOK::mAct_ChangeScanMode()
{
    mUseDriverLayout = PicViewNeighbours::current().isOpenDriver();
    applyLayout();
}
