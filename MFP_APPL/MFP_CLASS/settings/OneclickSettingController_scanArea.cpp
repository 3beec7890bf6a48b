// The one-click settings' scan box: the sheet types, colours, sizes and
// resolutions the model offers for the kind, and what choosing one changes
// in the kind's working record.

#include "OneclickSettingController.h"
#include "OneclickSettingController_p.h"

#include "CoreAccess.h"
#include "CPDFImport.h"
#include "DialogService.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "MailerSelectDlogDelegate.h"
#include "mfpAlert.h"
#include "MFPAutoSaveCaution.h"
#include "MFPAutoSaveSettingDlog.h"
#include "MFPCustomTabViewItem.h"
#include "mfpFile.h"
#include "MFPGlobalRecord.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "MFPPCInfoManager.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpSaveJob.h"
#include "mfpScanDlog_ADFDelegate.h"
#include "mfpScanDlog_FILMDelegate.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanUtil.h"
#include "mfpUtil.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "OneClickDDTextField.h"
#include "OneClickJobAccess.h"
#include "OneClickSettingRules.h"
#include "OneClickWindow.h"
#include "OneClickZoomPop.h"
#include "PreferenceManager.h"
#include "PrinterPrefCodec.h"
#include "SaveFolders.h"
#include "ScanSettingsRules.h"
#include "SFSTipsDialog.h"
#include "Startwick.h"
#include "Wiring.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSize>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace OneClickSettingsPrivate;

namespace {

// Fills the scan box from the model's lists and the kind's record, and writes the user's choices
// back. The lists depend on each other from top to bottom: the sheet type decides the colours, and
// the colour decides the sizes and resolutions. A setter therefore stores its value first and then
// refills what depends on it, including the save box's file kinds where colour or driver use may
// have changed. When the model is absent or offers nothing usable, the lists fall back on the
// record's values or on fixed choices.
constexpr const char* kColorTitles[] = {"IDS_ONECLICK_DLG_MSG_22", "IDS_ONECLICK_DLG_MSG_23", "IDS_ONECLICK_DLG_MSG_24"};

} // namespace

// Runs in dependency order: type, colour, slider, then size and resolution, and last the enabling,
// which needs the driver box and the number of types. The blockers live until the method returns,
// so none of the steps re-enters a setter.
void OneclickSettingController::fillScanArea()
{
    ScanPref& pref = record(mKind).scanInfo;
    ModelDescription* model = gMFPGlobal.modelDescription;
    const QSignalBlocker blockType(w.typePop);
    const QSignalBlocker blockColour(w.colorPop);
    w.typePop->clear();
    std::array<std::int32_t, 16> types {};
    std::int32_t defaultType = 0;
    const int numTypes = model ? model->getTypeList(scanMode(), kOSIT, types, &defaultType, std::int32_t(mKind)) : 0;
    // The loop stops at the array's size even if the model reports more than 16 types. Types
    // without a title are left out.
    for (int i = 0; i < numTypes && i < int(types.size()); ++i) {
        if (const char* key = platenSheetTypeTitleKey(types[std::size_t(i)]))
            w.typePop->addItem(text(key), types[std::size_t(i)]);
    }
    if (w.typePop->count() == 0) {
        // Without the model's list the record's own type stays the one choice.
        const std::int64_t type = currentSheetType(pref);
        if (const char* key = platenSheetTypeTitleKey(type))
            w.typePop->addItem(text(key), int(type));
    }
    // findData answers -1 for a type that is not in the list; the lower bound then shows the first
    // item while the record keeps its own type.
    w.typePop->setCurrentIndex(std::max(0, w.typePop->findData(int(currentSheetType(pref)))));
    w.typePop->setEnabled(w.typePop->count() > 1);

    w.colorPop->clear();
    std::array<std::int32_t, 8> colours {};
    std::int32_t defaultColour = 0;
    const int numColours = model
        ? model->getColorModeList(scanMode(), kOSIT, std::int32_t(currentSheetType(pref)), colours, &defaultColour,
                                  std::int32_t(mKind))
        : 0;
    for (int i = 0; i < numColours && i < int(colours.size()); ++i) {
        const std::int32_t colour = colours[std::size_t(i)];
        // The code is used as an index into kColorTitles, which has entries for 0 to 2 only.
        if (colour >= 0 && colour <= 2)
            w.colorPop->addItem(text(kColorTitles[colour]), colour);
    }
    // With no model, or no colour it can name, all three colours are offered.
    if (w.colorPop->count() == 0) {
        for (int colour = 0; colour <= 2; ++colour)
            w.colorPop->addItem(text(kColorTitles[colour]), colour);
    }
    w.colorPop->setCurrentIndex(std::max(0, w.colorPop->findData(int(currentType().color))));

    markDetailAvailability(currentType(), currentSheetType(pref), CoreAccess::current().mGetCurrentJHST());
    const ScanTypeInfo& type = currentType();
    // An unblocked change here would call setUIScan, which clears the merge settings and calls
    // this method again.
    const QSignalBlocker blockDriver(w.driverCheck);
    w.driverCheck->setChecked(type.uiscan != 0);
    // A PDF job always scans with the settings above; there the box only
    // chooses whether a scanner button shows this window first.
    w.driverCheck->setToolTip(isPDF() ? QString() : text("IDS_TESRX_MSG_31"));
    w.driverNote->setVisible(isPDF());
    const QSignalBlocker blockBrightness(w.brightness);
    // One slider serves two values: the threshold for colour code 2 and the brightness for the
    // other colours.
    w.brightness->setValue(type.color == 2 ? positionForThreshold(type.threshold) : positionForBrightness(type.brightness));
    fillSizeAndResolution();
    // With the driver box on, a copy job has these controls disabled, while a PDF job keeps them
    // enabled.
    const bool settingsApply = !w.driverCheck->isChecked() || isPDF();
    // The type list keeps its extra condition here, otherwise this loop would re-enable a list
    // with a single choice.
    for (QWidget* control : {static_cast<QWidget*>(w.typePop), static_cast<QWidget*>(w.colorPop),
                             static_cast<QWidget*>(w.sizePop), static_cast<QWidget*>(w.resolutionPop),
                             static_cast<QWidget*>(w.detailsButton)})
        control->setEnabled(settingsApply && (control != w.typePop || w.typePop->count() > 1));
    const bool copyOrPrint = mKind == OneClickKind::Copy || mKind == OneClickKind::Print;
    w.zoomPop->showZoom(copyOrPrint ? &pref : nullptr);
    // Comes after showZoom so that this decides the control's final state.
    if (!settingsApply)
        w.zoomPop->setEnabled(false);
}

// Rebuilds both lists for the current colour without changing the record. It is called for a full
// refill and again when only the colour changes.
void OneclickSettingController::fillSizeAndResolution()
{
    const ScanPref& pref = record(mKind).scanInfo;
    const ScanTypeInfo& type = currentType();
    ModelDescription* model = gMFPGlobal.modelDescription;
    const QSignalBlocker blockSize(w.sizePop);
    const QSignalBlocker blockResolution(w.resolutionPop);
    w.sizePop->clear();
    w.resolutionPop->clear();
    // These two items carry no data. The handlers in buildScanBox test for that, so picking one
    // does not write to the record.
    if (currentSheetType(pref) == 8) {
        // The automatic type chooses both itself.
        w.sizePop->addItem(text("IDS_KEEP1_MSG_23"));
        w.resolutionPop->addItem(text("IDS_KEEP1_MSG_23"));
        return;
    }
    // nowADFAuto selects which of two size fields is in use. setSheetSize makes the same choice
    // when it stores, and the two must stay alike.
    const std::int64_t sizeNow = type.nowADFAuto ? type.sheetSize_ADFAuto : type.sheetSize;
    if (mKind == OneClickKind::Film) {
        // Film has one fixed title, but the item carries the recorded size, so choosing it stores
        // the same value again.
        w.sizePop->addItem(text("IDS_ONECLICK_DLG_MSG_36"), int(sizeNow));
    } else {
        std::array<std::int32_t, 32> sizes {};
        std::int32_t standard = 0;
        const int count = model ? model->getSizeList(scanMode(), kOSIT, std::int32_t(type.color), sizes, &standard,
                                                     std::int32_t(mKind))
                                : 0;
        for (int i = 0; i < count && i < int(sizes.size()); ++i) {
            const QString title = mfp_Util_MakeScanSizeTitle(sizes[std::size_t(i)], type.sheetSizeCustom,
                                                             type.customScanSize_filler);
            // A size without a title gets no item.
            if (!title.isEmpty())
                w.sizePop->addItem(title, sizes[std::size_t(i)]);
        }
        // A recorded size that the model does not list is appended, so that opening the window
        // does not seem to change it. If it has no title either, the first item is shown.
        if (w.sizePop->findData(int(sizeNow)) < 0) {
            const QString title = mfp_Util_MakeScanSizeTitle(sizeNow, type.sheetSizeCustom, type.customScanSize_filler);
            if (!title.isEmpty())
                w.sizePop->addItem(title, int(sizeNow));
        }
    }
    w.sizePop->setCurrentIndex(std::max(0, w.sizePop->findData(int(sizeNow))));

    std::array<std::int32_t, 32> resolutions {};
    std::int32_t standard = 0;
    const int count = model ? model->getResolusionList(scanMode(), kOSIT, std::int32_t(type.color), resolutions,
                                                       &standard, std::int32_t(mKind))
                            : 0;
    for (int i = 0; i < count && i < int(resolutions.size()); ++i)
        w.resolutionPop->addItem(mfp_Util_MakeResolutionTitle(resolutions[std::size_t(i)]), resolutions[std::size_t(i)]);
    // The same rule for resolutions: with 150 and 300 offered and 600 recorded, 600 becomes the
    // third item and is selected. A recorded value of 0 or less gets no item.
    if (w.resolutionPop->findData(int(type.resolution)) < 0 && type.resolution > 0)
        w.resolutionPop->addItem(mfp_Util_MakeResolutionTitle(type.resolution), int(type.resolution));
    w.resolutionPop->setCurrentIndex(std::max(0, w.resolutionPop->findData(int(type.resolution))));
}

// A type outside 0 to kNumSheetTypes - 1 is ignored. Otherwise the whole box is refilled, because
// the colours, sizes and resolutions on offer belong to the type.
void OneclickSettingController::setSheetType(std::int64_t type)
{
    if (type < 0 || type >= kNumSheetTypes)
        return;
    record(mKind).scanInfo.sheetType = type;
    fillScanArea();
    fillFileKindPop();
    setScanButtonText();
}

// The colour must be stored first: the size, resolution and file kind lists are all built from
// currentType().color.
void OneclickSettingController::setColorMode(std::int64_t color)
{
    currentType().color = color;
    markDetailAvailability(currentType(), currentSheetType(record(mKind).scanInfo), CoreAccess::current().mGetCurrentJHST());
    fillSizeAndResolution();
    fillFileKindPop();
}

void OneclickSettingController::setSheetSize(std::int64_t size)
{
    ScanTypeInfo& type = currentType();
    if (type.nowADFAuto)
        type.sheetSize_ADFAuto = size;
    else
        type.sheetSize = size;
    // Both merge fields are written for every size, so going from a size that merges to one that
    // does not clears the flag.
    const MergeChoice merge = mergeForSize(size);
    type.sheetSize_Merge = merge.partSize;
    type.nowMerge = merge.merge ? 1 : 0;
    markDetailAvailability(type, currentSheetType(record(mKind).scanInfo), CoreAccess::current().mGetCurrentJHST());
}

void OneclickSettingController::setRezType(std::int64_t resolution)
{
    currentType().resolution = resolution;
}

// Outside PDF jobs the settings above no longer apply once the driver box is on, so a merge
// derived from the chosen size is dropped. A PDF job keeps it because it still scans with those
// settings.
void OneclickSettingController::setUIScan(bool on)
{
    currentType().uiscan = on ? 1 : 0;
    if (on && !isPDF()) {
        currentType().nowMerge = 0;
        currentType().sheetSize_Merge = 0;
    }
    fillScanArea();
    fillFileKindPop();
    setScanButtonText();
}

// Moves only the slider, which holds the value to its range; the record is not touched here.
// buildScanBox connects no handler to the slider, so its value has to be fetched through
// brightnessPosition().
void OneclickSettingController::setBrightnessPosition(int position)
{
    w.brightness->setValue(position);
}

int OneclickSettingController::brightnessPosition() const
{
    return w.brightness->value();
}
