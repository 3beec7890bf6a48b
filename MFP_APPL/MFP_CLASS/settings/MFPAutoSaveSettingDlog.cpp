/*
 * Lets the user choose a file kind for each of two rows, and the options behind those kinds, on a
 * private copy of the caller's record. initDialog() fills the copy and the controls, mStartDlog()
 * runs the dialog, the pop-ups and setting buttons change the copy, and ok() carries chosen fields
 * back. The push-scan class reuses all of this, adds a second view for the device's own options,
 * and changes item mapping, button enabling and OK through virtual methods. initDialog() has to
 * come before mStartDlog(), or the dialog shows what the previous use left.
 */
#include "MFPAutoSaveSettingDlog.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "SharedSlot.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// In the base dialog these numbers are also the pop-up indexes, so they have to follow the order
// in which fillKindPop() adds its items.
constexpr int kJpeg = 0;
constexpr int kTiff = 1;
constexpr int kPdf = 2;
// Each class has its own slot, so the plain dialog and the push-scan one can exist side by side.
constinit SharedSlot<MFPAutoSaveSettingDlog> sharedDialog;
constinit SharedSlot<MFPAutoSaveSettingDlog_forPushScan> sharedPushScanDialog;

// Items of the push-scan variant's pop-ups, by the kind each stands for.
constexpr std::array<int, 3> kPushScanItemKinds = {kJpeg, kTiff, kPdf};

QString autoSaveText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

bool isRowKind(int kind)
{
    return kind == kJpeg || kind == kTiff || kind == kPdf;
}

void fillKindPop(QComboBox* pop)
{
    // The position in this list is the item index: first JPEG (0), then TIFF (1), then PDF (2).
    // Reordering it means changing kPushScanItemKinds and the base mapping as well.
    for (const char* key : {"IDS_DLG6_MSG_2", "IDS_KEEP1_MSG_10", "IDS_KEEP1_MSG_11"})
        pop->addItem(autoSaveText(key));
}

} // namespace

// Answers a reference to the pointer itself, so that the constructor and destructor can assign
// through it. Building the push-scan variant runs the base constructor too, so this pointer then
// names that variant.
MFPAutoSaveSettingDlog*& MFPAutoSaveSettingDlog::registered()
{
    static MFPAutoSaveSettingDlog* slot = nullptr;
    return slot;
}

MFPAutoSaveSettingDlog& MFPAutoSaveSettingDlog::shared()
{
    return sharedDialog.get();
}

void MFPAutoSaveSettingDlog::setSharedForTest(std::unique_ptr<MFPAutoSaveSettingDlog> dialog)
{
    sharedDialog.set(std::move(dialog));
}

void MFPAutoSaveSettingDlog::releaseShared()
{
    sharedDialog.reset();
}

// The working copy is made here, not in initDialog(), because the handlers and newInfo()
// dereference it without a test.
MFPAutoSaveSettingDlog::MFPAutoSaveSettingDlog()
    : mNewInfo(std::make_unique<ScanActionInfo>())
{
    setObjectName(QStringLiteral("MFPAutoSaveSettingDlog"));
    setWindowTitle(autoSaveText("IDS_KEEP4_MSG_1"));
    auto* layout = new QVBoxLayout(this);
    w.autoSaveView = new QWidget(this);
    auto* grid = new QGridLayout(w.autoSaveView);
    grid->setContentsMargins(0, 0, 0, 0);
    w.pictureTitle = new QLabel(autoSaveText("IDS_KEEP4_MSG_16"), w.autoSaveView);
    w.textTitle = new QLabel(autoSaveText("IDS_KEEP4_MSG_15"), w.autoSaveView);
    w.picturePop = new QComboBox(w.autoSaveView);
    w.textPop = new QComboBox(w.autoSaveView);
    fillKindPop(w.picturePop);
    fillKindPop(w.textPop);
    w.picturePop->setToolTip(autoSaveText("IDS_KEEP4_MSG_18"));
    w.textPop->setToolTip(autoSaveText("IDS_KEEP4_MSG_17"));
    w.pictureSettingButton = new QPushButton(autoSaveText("IDS_KEEP4_MSG_5"), w.autoSaveView);
    w.textSettingButton = new QPushButton(autoSaveText("IDS_KEEP4_MSG_4"), w.autoSaveView);
    w.pictureSettingButton->setToolTip(autoSaveText("IDS_KEEP4_MSG_20"));
    w.textSettingButton->setToolTip(autoSaveText("IDS_KEEP4_MSG_19"));
    grid->addWidget(w.pictureTitle, 0, 0);
    grid->addWidget(w.picturePop, 0, 1);
    grid->addWidget(w.pictureSettingButton, 0, 2);
    grid->addWidget(w.textTitle, 1, 0);
    grid->addWidget(w.textPop, 1, 1);
    grid->addWidget(w.textSettingButton, 1, 2);
    layout->addWidget(w.autoSaveView);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    w.cancelButton = new QPushButton(autoSaveText("IDS_COMMON_CANCEL"), this);
    w.okButton = new QPushButton(autoSaveText("IDS_COMMON_OK"), this);
    w.okButton->setDefault(true);
    buttons->addWidget(w.cancelButton);
    buttons->addWidget(w.okButton);
    layout->addLayout(buttons);

    // activated is emitted for a user's choice only. The setCurrentIndex() calls in setRowKinds()
    // therefore do not come back through mAct_Popup().
    QObject::connect(w.picturePop, &QComboBox::activated, this, [this](int item) { mAct_Popup(true, item); });
    QObject::connect(w.textPop, &QComboBox::activated, this, [this](int item) { mAct_Popup(false, item); });
    QObject::connect(w.pictureSettingButton, &QPushButton::clicked, this, [this] { mAct_SettingButton(true); });
    QObject::connect(w.textSettingButton, &QPushButton::clicked, this, [this] { mAct_SettingButton(false); });
    // The lambda calls ok() virtually, so in the push-scan variant this same button runs the
    // override.
    QObject::connect(w.okButton, &QPushButton::clicked, this, [this] { ok(); });
    QObject::connect(w.cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    registered() = this;
}

MFPAutoSaveSettingDlog::~MFPAutoSaveSettingDlog()
{
    // A dialog made later may have taken the registration over; clearing it without this test
    // would lose the newer one.
    if (registered() == this)
        registered() = nullptr;
}

int MFPAutoSaveSettingDlog::itemForKind(int kind) const
{
    return isRowKind(kind) ? kind : -1;
}

int MFPAutoSaveSettingDlog::kindForItem(int item) const
{
    return isRowKind(item) ? item : -1;
}

void MFPAutoSaveSettingDlog::initDialog(ScanActionInfo* info, bool curHighSpeedTransfer)
{
    // Stored before setRowKinds() below, which reads it to decide whether a JPEG row gets its
    // setting button.
    mCurHighSpeedTransfer = curHighSpeedTransfer;
    // Only borrowed: the record has to stay alive until OK or the next initDialog(). With null,
    // the controls keep their state and ok() has nothing to write to.
    mCurrentInfo = info;
    if (!info)
        return;
    *mNewInfo = *info;
    // The stored kinds are outside input: one no pop-up item stands for
    // would otherwise go back unchanged at OK.
    if (!isRowKind(mNewInfo->curAutoSaveID_Pict))
        mNewInfo->curAutoSaveID_Pict = kJpeg;
    // The correction is made in the copy, so the caller's record keeps its odd value after Cancel
    // and gets the replacement after OK.
    if (!isRowKind(mNewInfo->curAutoSaveID_Text))
        mNewInfo->curAutoSaveID_Text = kPdf;
    setRowKinds();
}

void MFPAutoSaveSettingDlog::setRowKinds()
{
    w.picturePop->setCurrentIndex(itemForKind(mNewInfo->curAutoSaveID_Pict));
    w.textPop->setCurrentIndex(itemForKind(mNewInfo->curAutoSaveID_Text));
    mSetSettinButtonEnebled(mNewInfo->curAutoSaveID_Pict, w.pictureSettingButton);
    mSetSettinButtonEnebled(mNewInfo->curAutoSaveID_Text, w.textSettingButton);
}

int MFPAutoSaveSettingDlog::mStartDlog(QWidget* caller)
{
    QWidget* window = caller ? caller->window() : nullptr;
    // A caller inside this dialog would make it its own parent, so it runs without one instead.
    if (window == this)
        window = nullptr;
    // Parented only for the run, to stay above the caller's window.
    setParent(window, Qt::Dialog);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = DialogService::shared().runModal(*this);
    // Detached again because a parent deletes its children: if the caller's window were destroyed
    // later, it would take along a dialog that the shared slot owns.
    setParent(nullptr, Qt::Dialog);
    return result == 1 ? 1 : 0;
}

void MFPAutoSaveSettingDlog::mAct_Popup(bool pictureRow, int item)
{
    // An index that stands for no kind, such as -1, leaves the row and its button as they were.
    const int kind = kindForItem(item);
    if (kind < 0)
        return;
    (pictureRow ? mNewInfo->curAutoSaveID_Pict : mNewInfo->curAutoSaveID_Text) = std::int16_t(kind);
    mSetSettinButtonEnebled(kind, pictureRow ? w.pictureSettingButton : w.textSettingButton);
}

void MFPAutoSaveSettingDlog::mSetSettinButtonEnebled(int kind, QPushButton* button)
{
    // TIFF has no options here, so its button is off. PDF is always on; JPEG is on only outside
    // high-speed mode, so kind 0 gives true normally and false with mCurHighSpeedTransfer set.
    button->setEnabled(kind == kPdf || (kind == kJpeg && !mCurHighSpeedTransfer));
}

// Both rows open the sheets on the same fields, so a JPEG quality set from the picture row also
// holds for the text row. TIFF falls through and opens nothing.
void MFPAutoSaveSettingDlog::mAct_SettingButton(bool pictureRow)
{
    const int kind = pictureRow ? mNewInfo->curAutoSaveID_Pict : mNewInfo->curAutoSaveID_Text;
    if (kind == kJpeg)
        jpegSettingDialog(&mNewInfo->jpegQuality);
    else if (kind == kPdf)
        pdfSettingDialog(&mNewInfo->pdfQuality, &mNewInfo->pdfCorrection, &mNewInfo->pdfSearchable,
                         &mNewInfo->pdfRegCode, true);
}

void MFPAutoSaveSettingDlog::jpegSettingDialog(std::int16_t* quality)
{
    // `quality` is both the starting value and the result; it is left alone unless the sheet
    // answers 1.
    mfpJPEGSettingDlogDelegate& sheet = mfpJPEGSettingDlogDelegate::shared();
    if (sheet.mStartDlog(this, *quality) == 1)
        *quality = std::int16_t(sheet.mGetQuality());
}

void MFPAutoSaveSettingDlog::pdfSettingDialog(std::int16_t* quality, std::int16_t* correction,
                                              std::uint8_t* searchable, std::int16_t* regCode, bool qualityAvailable)
{
    // The sheet is one shared object, so its options are loaded before every run and cannot linger
    // from the other set of fields. The pointers are written only after it answers 1.
    mfpPDFSettingDlogDelegate& sheet = mfpPDFSettingDlogDelegate::shared();
    sheet.mSetNewOption(*quality, *correction, qualityAvailable);
    if (sheet.mStartDlog(this, *searchable != 0, *regCode) != 1)
        return;
    *regCode = std::int16_t(sheet.mGetPDFRegCode());
    // When the quality is not on offer, the caller's value stays as it was. The correction written
    // below is a sum of flags: tilt alone gives 2, rotation alone 4, both 6 and neither 0.
    if (qualityAvailable)
        *quality = std::int16_t(sheet.mGetCompressType());
    *searchable = sheet.mGetSearchable() ? 1 : 0;
    *correction = std::int16_t((sheet.mGetTiltCorrect() ? 2 : 0) + (sheet.mGetRotate() ? 4 : 0));
}

void MFPAutoSaveSettingDlog::ok()
{
    if (ScanActionInfo* info = mCurrentInfo) {
        // Copied field by field, not as a whole record, so anything else in the caller's record
        // keeps its current value, even if it changed while the dialog was open.
        info->curAutoSaveID_Pict = mNewInfo->curAutoSaveID_Pict;
        info->curAutoSaveID_Text = mNewInfo->curAutoSaveID_Text;
        info->jpegQuality = mNewInfo->jpegQuality;
        info->pdfQuality = mNewInfo->pdfQuality;
        info->pdfRegCode = mNewInfo->pdfRegCode;
        info->pdfCorrection = mNewInfo->pdfCorrection;
        info->pdfSearchable = mNewInfo->pdfSearchable;
    }
    done(1);
}

void MFPAutoSaveSettingDlog::cancel()
{
    // The edits stay in mNewInfo but reach no one; the next initDialog() with a record overwrites
    // them.
    done(0);
}

// ---- The push-scan variant ------------------------------------------------------

MFPAutoSaveSettingDlog_forPushScan*& MFPAutoSaveSettingDlog_forPushScan::registered()
{
    static MFPAutoSaveSettingDlog_forPushScan* slot = nullptr;
    return slot;
}

MFPAutoSaveSettingDlog_forPushScan& MFPAutoSaveSettingDlog_forPushScan::shared()
{
    return sharedPushScanDialog.get();
}

void MFPAutoSaveSettingDlog_forPushScan::releaseShared()
{
    sharedPushScanDialog.reset();
}

// The base constructor has already built the rows, the buttons and the vertical layout; this one
// relabels them and adds the second view.
MFPAutoSaveSettingDlog_forPushScan::MFPAutoSaveSettingDlog_forPushScan()
{
    setObjectName(QStringLiteral("MFPAutoSaveSettingDlog_forPushScan"));
    setWindowTitle(autoSaveText("IDS_ONECLICK_MSG_21"));
    for (QPushButton* button : {w.pictureSettingButton, w.textSettingButton})
        button->setText(autoSaveText("IDS_KEEP4_MSG_11"));

    d.firmSaveView = new QWidget(this);
    auto* grid = new QGridLayout(d.firmSaveView);
    grid->setContentsMargins(0, 0, 0, 0);
    d.dialogTitle = new QLabel(autoSaveText("IDS_KEEP4_MSG_6"), d.firmSaveView);
    d.jpegSettingTitle = new QLabel(autoSaveText("IDS_KEEP4_MSG_12"), d.firmSaveView);
    d.pdfSettingTitle = new QLabel(autoSaveText("IDS_KEEP4_MSG_13"), d.firmSaveView);
    d.jpegSettingButton = new QPushButton(autoSaveText("IDS_KEEP4_MSG_11"), d.firmSaveView);
    d.pdfSettingButton = new QPushButton(autoSaveText("IDS_KEEP4_MSG_11"), d.firmSaveView);
    d.jpegSettingButton->setToolTip(autoSaveText("IDS_KEEP4_MSG_14"));
    d.pdfSettingButton->setToolTip(autoSaveText("IDS_KEEP4_MSG_8"));
    grid->addWidget(d.dialogTitle, 0, 0, 1, 2);
    grid->addWidget(d.jpegSettingTitle, 1, 0);
    grid->addWidget(d.jpegSettingButton, 1, 1);
    grid->addWidget(d.pdfSettingTitle, 2, 0);
    grid->addWidget(d.pdfSettingButton, 2, 1);
    // Index 1 lies between the automatic-save view and the button row. The cast relies on the base
    // constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, d.firmSaveView);
    QObject::connect(d.jpegSettingButton, &QPushButton::clicked, this, [this] { mAct_JpegSettingButton(); });
    QObject::connect(d.pdfSettingButton, &QPushButton::clicked, this, [this] { mAct_PDFSettingButton(); });
    // Comes after both views exist, since it shows one and hides the other.
    setDlgMode(true);
    registered() = this;
}

MFPAutoSaveSettingDlog_forPushScan::~MFPAutoSaveSettingDlog_forPushScan()
{
    if (registered() == this)
        registered() = nullptr;
}

int MFPAutoSaveSettingDlog_forPushScan::itemForKind(int kind) const
{
    for (std::size_t item = 0; item < kPushScanItemKinds.size(); ++item) {
        // The mapping comes from the table, so items could be reordered there without touching the
        // stored kinds. A kind that is not listed ends as -1, which selects no item.
        if (kPushScanItemKinds[item] == kind)
            return int(item);
    }
    return -1;
}

int MFPAutoSaveSettingDlog_forPushScan::kindForItem(int item) const
{
    // The sign is tested before the cast; -1 would otherwise turn into a huge index.
    return item >= 0 && std::size_t(item) < kPushScanItemKinds.size() ? kPushScanItemKinds[std::size_t(item)] : -1;
}

void MFPAutoSaveSettingDlog_forPushScan::setDlgMode(bool autoMode)
{
    mAutoMode = autoMode;
    w.autoSaveView->setVisible(autoMode);
    d.firmSaveView->setVisible(!autoMode);
    setWindowTitle(autoSaveText(autoMode ? "IDS_KEEP4_MSG_1" : "IDS_ONECLICK_MSG_21"));
    // Has to follow the visibility changes: a hidden view takes no room in the layout, so the
    // window can shrink to the one shown.
    adjustSize();
}

void MFPAutoSaveSettingDlog_forPushScan::setEnableAutoSetting(bool enable)
{
    mIsEnableAutoSetting = enable;
    // Each control is switched directly, whatever the row's kind. A later initDialog(info, ...)
    // sets the two setting buttons by kind again when `enable` is true.
    for (QWidget* control : {static_cast<QWidget*>(w.pictureTitle), static_cast<QWidget*>(w.textTitle),
                             static_cast<QWidget*>(w.picturePop), static_cast<QWidget*>(w.textPop),
                             static_cast<QWidget*>(w.pictureSettingButton),
                             static_cast<QWidget*>(w.textSettingButton)})
        control->setEnabled(enable);
}

void MFPAutoSaveSettingDlog_forPushScan::mSetSettinButtonEnebled(int kind, QPushButton* button)
{
    // While the rows are locked the base rule is skipped; it would switch the button of a PDF row
    // back on during initDialog().
    if (mIsEnableAutoSetting)
        MFPAutoSaveSettingDlog::mSetSettinButtonEnebled(kind, button);
}

void MFPAutoSaveSettingDlog_forPushScan::initDialog(ScanActionInfo* info, bool curHighSpeedTransfer)
{
    // Not virtual: this version runs only when called on the push-scan type. The line after it
    // applies even when `info` is null, because the base returns early but the device button still
    // follows the transfer mode.
    MFPAutoSaveSettingDlog::initDialog(info, curHighSpeedTransfer);
    d.jpegSettingButton->setEnabled(!curHighSpeedTransfer);
}

void MFPAutoSaveSettingDlog_forPushScan::mAct_JpegSettingButton()
{
    // Works on the device's own field, so the quality shared by the two automatic-save rows is not
    // affected.
    jpegSettingDialog(&mNewInfo->jpegQuality_device);
}

void MFPAutoSaveSettingDlog_forPushScan::mAct_PDFSettingButton()
{
    // The last argument withholds the quality choice: pdfQuality_device is shown to the sheet but
    // not changed by it.
    pdfSettingDialog(&mNewInfo->pdfQuality_device, &mNewInfo->pdfCorrection_device,
                     &mNewInfo->pdfSearchable_device, &mNewInfo->pdfRegCode_device, false);
}

void MFPAutoSaveSettingDlog_forPushScan::ok()
{
    // The device fields go first because the base ok() closes the dialog after copying the rest.
    // Both sets are written whichever layout is showing.
    if (ScanActionInfo* info = mCurrentInfo) {
        info->jpegQuality_device = mNewInfo->jpegQuality_device;
        info->pdfQuality_device = mNewInfo->pdfQuality_device;
        info->pdfRegCode_device = mNewInfo->pdfRegCode_device;
        info->pdfCorrection_device = mNewInfo->pdfCorrection_device;
        info->pdfSearchable_device = mNewInfo->pdfSearchable_device;
    }
    MFPAutoSaveSettingDlog::ok();
}
