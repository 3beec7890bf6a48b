/*
 * Lays out the scan settings panel and passes its button presses to callbacks that a controller
 * registers. The constructor makes its instance the shared one, and the static operations work on
 * that instance or do nothing while there is none. Presses of Clear, Setup and the pop-up go
 * through send(), as does Scan unless the driver box is ticked. openDriverAct() applies the state
 * of that box to the other controls and saves it. The film layout is a relative move of some
 * items, so each raise needs its matching lowering.
 */
#include "ScanViewMgr.h"

#include "BrowserController.h"
#include "BrowserWindow.h"
#include "ColorBox.h"
#include "ColorExt.h"
#include "ImageCustomButton.h"
#include "ImageNamed.h"
#include "StringExt.h"
#include "mfpPopUpButton.h"

#include "LocalizedString.h"
#include "PreferenceManager.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Set by the constructor and cleared by the destructor, so it is null before the panel exists and
// after it is gone.
ScanViewMgr* gSharedScanViewMgr = nullptr;
// The size text's font as the panel was built; each new text starts from it.
QFont gSizeFont;

// The film layout raises these items by this much above the document one.
constexpr int kFilmRaise = 54;
// The panel's width as laid out; it takes its view's width when that is wider.
constexpr int kPanelWidth = 220;
// Left and right margin of the rows: 220 - 2 * 14 gives the 192 used as their width below.
constexpr int kMargin = 14;

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// Measures the label's present text and width, so both must be set first. The size is cut down to
// a tenth of a point, 9.87 becoming 9.8, because rounding up could make the text too wide again;
// the floor of 1 keeps the size valid for Qt.
void shrinkToFit(QLabel* label)
{
    QFont font = label->font();
    const float size = StringExt::appropriateFontSize(label->text(), float(label->width()),
        float(font.pointSizeF()), font.bold());
    font.setPointSizeF(std::max(std::trunc(size * 10) / 10, 1.0f));
    label->setFont(font);
}

} // namespace

ScanViewMgr::ScanViewMgr(QWidget* parent)
    : QObject(parent)
{
    gSharedScanViewMgr = this;
    oLeftBox = new ColorBox(parent);
    // Laid out for documents. The film layout raises the scan-kind box, the
    // check box and the Scan row into the room left free below Return; the
    // size, resolution and Setup below stay where they are.
    oLeftBox->resize(kPanelWidth, 350);
    oReturnBtn = new ImageCustomButton(QString(), oLeftBox);
    oReturnBtn->setGeometry(14, 10, 192, 28);
    // The scan-kind title and pop-up sit on their box, so they move with it
    // and are drawn over it rather than beside it.
    oBox1 = new ColorBox(oLeftBox);
    // The box starts at 8 and its children at 6 inside it, which lines them up with the margin of
    // 14 used by the other rows.
    oBox1->setGeometry(8, 98, 204, 60);
    oPopupTitle = new QLabel(oBox1);
    oPopupTitle->setGeometry(6, 4, 192, 18);
    oMenu = new mfpPopUpButton(oBox1);
    oMenu->setGeometry(6, 26, 192, 24);
    // The pop-up keeps the panel's width instead of growing past the panel's
    // edge with its longest item; its list is widened to show every item whole.
    oMenu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    oMenu->setMinimumContentsLength(1);
    // The side may be no wider than its narrowest width with a scroll bar
    // beside it (the task drawer open): the longest kinds of the feeder then
    // show whole in a smaller font instead of being cut.
    oMenu->setFitsLongestItem(true);
    oOpenDriverCB = new QCheckBox(oLeftBox);
    oOpenDriverCB->setGeometry(14, 164, 192, 20);
    oClearButton = new ImageCustomButton(QString(), oLeftBox);
    oClearButton->setGeometry(14, 190, 90, 28);
    oScanButton = new ImageCustomButton(QString(), oLeftBox);
    oScanButton->setGeometry(116, 190, 90, 28);
    oSizeTitle = new QLabel(oLeftBox);
    oSizeTitle->setGeometry(14, 232, 192, 18);
    oSize = new QLabel(oLeftBox);
    oSize->setGeometry(14, 250, 192, 18);
    oResolutionTitle = new QLabel(oLeftBox);
    oResolutionTitle->setGeometry(14, 272, 192, 18);
    oResolution = new QLabel(oLeftBox);
    oResolution->setGeometry(14, 290, 192, 18);
    oSetupButton = new ImageCustomButton(QString(), oLeftBox);
    oSetupButton->setGeometry(14, 314, 192, 24);
    if (parent) {
        // The panel is not in a layout, so it learns of width changes by watching its parent's
        // resize events.
        parent->installEventFilter(this);
        fitWidth(parent->width());
    }

    oPopupTitle->setText(text("IDS_ADF1_MSG_3"));
    shrinkToFit(oPopupTitle);
    oSizeTitle->setText(text("IDS_ONECLICK_MSG_18"));
    oMenu->setToolTip(text("IDS_SCAN2_MSG_13"));
    oResolutionTitle->setText(text("IDS_ONECLICK_MSG_19"));
    oScanButton->setText(text("IDS_SUBSCAN_MSG_4"));
    oScanButton->setToolTip(text("IDS_SCAN2_MSG_12"));
    oClearButton->setText(text("IDS_ADF2_MSG_6"));
    oClearButton->setToolTip(text("IDS_SCAN2_MSG_17"));
    oSetupButton->setText(text("IDS_ONECLICK_MSG_20"));
    oSetupButton->setToolTip(text("IDS_SCAN2_MSG_10"));
    // The panels' light background shows where the pattern image is not shipped.
    oLeftBox->setFillColor(ColorExt::colorWithHtml(QStringLiteral("E7EAEF")));
    oLeftBox->setTileImage(optionalImageNamed(QStringLiteral("BackPattern1")));
    oBox1->setLineWidth(0);
    oBox1->setCorner(2.0f);
    oBox1->setFillColor(ColorExt::colorWithHtml(QStringLiteral("D6D6E3")));
    // Taken before any size text is fitted, so it holds the unshrunk font that later texts start
    // from.
    gSizeFont = oSize->font();

    oOpenDriverCB->setText(text("IDS_SUB_MSG_1"));
    oOpenDriverCB->setToolTip(text("IDS_TESRX_MSG_31"));
    // A preference that was never stored counts as off.
    const QVariant stored = PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(kUseScanDirver));
    oOpenDriverCB->setChecked(stored.isValid() && stored.toBool());
    // Brings the Scan text, Setup and the pop-up in line with the restored box. No action is
    // registered yet, so nothing is sent.
    openDriverAct();

    connect(oScanButton, &QAbstractButton::clicked, this, [this] { scan(oScanButton); });
    connect(oClearButton, &QAbstractButton::clicked, this, [this] { clear(oClearButton); });
    connect(oSetupButton, &QAbstractButton::clicked, this, [this] { setPref(oSetupButton); });
    // activated comes from the user's choice and not from setCurrentIndex(), so
    // selectItemInPopup() does not send the pop-up action.
    connect(oMenu, &QComboBox::activated, this, [this] { openColorPopup(oMenu); });
    // clicked is not emitted by setChecked(), so code that changes the box must call
    // openDriverAct() itself, as setAutoMode() does.
    connect(oOpenDriverCB, &QAbstractButton::clicked, this, [this] { openDriverAct(); });
}

ScanViewMgr::~ScanViewMgr()
{
    // A newer panel may have taken over the shared pointer; it must not be cleared by the older
    // one.
    if (gSharedScanViewMgr == this)
        gSharedScanViewMgr = nullptr;
}

ScanViewMgr* ScanViewMgr::sharedManager()
{
    return gSharedScanViewMgr;
}

QWidget* ScanViewMgr::view() const
{
    return oLeftBox;
}

bool ScanViewMgr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && oLeftBox && watched == oLeftBox->parent())
        fitWidth(static_cast<QWidget*>(watched)->width());
    // The event is only observed; the parent still has to handle its own resize.
    return false;
}

// Changes widths and the x of Scan but keeps heights and y positions, so it works in both the film
// and the document layout. For a view 300 wide, inner is 272 and half is 130: Clear spans 14 to
// 144 and Scan starts at 156, leaving a gap of 12. A view narrower than 220 is treated as 220,
// which gives the positions set in the constructor.
void ScanViewMgr::fitWidth(int viewWidth)
{
    const int width = std::max(viewWidth, kPanelWidth);
    const int inner = width - 2 * kMargin;
    oLeftBox->resize(width, oLeftBox->height());
    for (QWidget* item : std::initializer_list<QWidget*> { oReturnBtn, oOpenDriverCB, oSizeTitle, oSize,
             oResolutionTitle, oResolution, oSetupButton })
        item->resize(inner, item->height());
    oBox1->resize(width - 16, oBox1->height());
    oPopupTitle->resize(inner, oPopupTitle->height());
    oMenu->resize(inner, oMenu->height());
    const int half = (inner - 12) / 2;
    oClearButton->resize(half, oClearButton->height());
    oScanButton->setGeometry(width - kMargin - half, oScanButton->y(), half, oScanButton->height());
    // Fitting restarts from the unshrunk font; otherwise a text made small for a narrow panel
    // would stay small after widening.
    if (!oSize->text().isEmpty()) {
        oSize->setFont(gSizeFont);
        shrinkToFit(oSize);
    }
}

void ScanViewMgr::send(const Action& action, QObject* sender)
{
    // A controller that is gone takes no more actions.
    if (action && _target)
        action(sender);
}

// With the driver box on, the registered scan action is skipped and listeners of the signal start
// the scan instead.
void ScanViewMgr::scan(QObject* sender)
{
    if (oOpenDriverCB->isChecked()) {
        emit driverScanRequested();
        return;
    }
    send(_scanAction, sender);
}

void ScanViewMgr::clear(QObject* sender)
{
    send(_clearAction, sender);
}

void ScanViewMgr::openColorPopup(QObject* sender)
{
    send(_popupAction, sender);
}

void ScanViewMgr::setPref(QObject* sender)
{
    send(_setPrefAction, sender);
}

// Shared by the user's click, the constructor, a mode change and auto mode. The preference is
// written before the action is sent, so a receiver that reads it finds the new state.
void ScanViewMgr::openDriverAct()
{
    const bool on = oOpenDriverCB->isChecked();
    oScanButton->setText(text(on ? "IDS_SUB_MSG_6" : "IDS_SUBSCAN_MSG_4"));
    oScanButton->setToolTip(text(on ? "IDS_TESRX_MSG_32" : "IDS_SCAN2_MSG_12"));
    oSetupButton->setEnabled(!on);
    oMenu->setEnabled(!on);
    PreferenceManager::sharedManager().setPrefObject(on, QLatin1String(kUseScanDirver));
    send(_openDriverAction, oOpenDriverCB);
}

// Moves relative to the present position. A raise of 54 takes the kind box from y 98 to 44, just
// below Return, which ends at 38, and the Scan row from 190 to 136.
void ScanViewMgr::moveFilmItems(int dy)
{
    for (QWidget* item : std::initializer_list<QWidget*> { oClearButton, oScanButton, oOpenDriverCB, oBox1 })
        item->move(item->x(), item->y() + dy);
}

// Call from the document layout only: a second raise without scootLowerItems() between would push
// the items over Return.
void ScanViewMgr::scootUpperItems()
{
    BrowserController::sharedBrowserController().updateScanTabView(2);
    oSizeTitle->setText(text("IDS_FILM1_MSG_3"));
    moveFilmItems(-kFilmRaise);
}

void ScanViewMgr::scootLowerItems()
{
    BrowserController::sharedBrowserController().updateScanTabView(0);
    oSizeTitle->setText(text("IDS_ONECLICK_MSG_18"));
    moveFilmItems(kFilmRaise);
}

// Records the mode and refreshes the driver controls without moving anything; changeScanViewMode()
// does the moving first.
void ScanViewMgr::setScanViewMode(std::int32_t mode)
{
    _scanViewMode = mode;
    openDriverAct();
}

void ScanViewMgr::refreshScanView()
{
    oOpenDriverCB->setToolTip(text("IDS_TESRX_MSG_31"));
}

// Remembers in mIsODBackUp that the box was on. Entering with the box on unticks it and sets the
// flag; entering again finds it off and leaves the flag alone; leaving ticks it again and clears
// the flag. If the box was off at the start, leaving changes nothing.
void ScanViewMgr::setAutoMode(bool autoMode)
{
    if (autoMode) {
        if (oOpenDriverCB->isChecked()) {
            mIsODBackUp = true;
            oOpenDriverCB->setChecked(false);
            openDriverAct();
        }
    } else if (mIsODBackUp) {
        oOpenDriverCB->setChecked(true);
        openDriverAct();
        mIsODBackUp = false;
    }
}

void ScanViewMgr::resetPopup()
{
    if (gSharedScanViewMgr)
        gSharedScanViewMgr->oMenu->clear();
}

void ScanViewMgr::addItemToPopup(const QString& key, const QString& imageName)
{
    if (!gSharedScanViewMgr)
        return;
    mfpPopUpButton* menu = gSharedScanViewMgr->oMenu;
    menu->addItem(LocalizedString(key));
    // The icon goes to the item just added, which is the last one.
    if (!imageName.isEmpty())
        menu->setItemIcon(menu->count() - 1, QPixmap::fromImage(optionalImageNamed(imageName)));
}

// An index outside the list is ignored, so the present choice stays, and the list must be filled
// before selecting.
void ScanViewMgr::selectItemInPopup(std::int32_t index)
{
    if (gSharedScanViewMgr && index >= 0 && index < gSharedScanViewMgr->oMenu->count())
        gSharedScanViewMgr->oMenu->setCurrentIndex(index);
}

// Used to lock the panel and unlock it again. Unlocking with the driver box ticked leaves Setup
// and the pop-up off, matching openDriverAct(). The window's close button and the listeners of the
// signal follow the same state.
void ScanViewMgr::setEnableAllButtons(bool enable)
{
    if (!gSharedScanViewMgr)
        return;
    ScanViewMgr& panel = *gSharedScanViewMgr;
    panel.oOpenDriverCB->setEnabled(enable);
    // The driver's window replaces the settings: they stay off meanwhile.
    const bool settings = enable && !panel.oOpenDriverCB->isChecked();
    panel.oSetupButton->setEnabled(settings);
    panel.oMenu->setEnabled(settings);
    panel.oClearButton->setEnabled(enable);
    panel.oScanButton->setEnabled(enable);
    panel.oReturnBtn->setEnabled(enable);
    if (BrowserWindow* window = BrowserController::sharedBrowserController().browserWindow())
        window->setCloseButtonEnabled(enable);
    emit panel.mainMenuItemsEnableRequested(enable);
}

void ScanViewMgr::setEnableClearButton(bool enable)
{
    if (gSharedScanViewMgr)
        gSharedScanViewMgr->oClearButton->setEnabled(enable);
}

void ScanViewMgr::setSizeString(const QString& value)
{
    if (!gSharedScanViewMgr)
        return;
    QLabel* size = gSharedScanViewMgr->oSize;
    // Font first, then text, then fitting: the fit measures the new text from the full size, so a
    // short text after a long one is not left small.
    size->setFont(gSizeFont);
    size->setText(value);
    shrinkToFit(size);
}

void ScanViewMgr::setResoString(const QString& value)
{
    if (gSharedScanViewMgr)
        gSharedScanViewMgr->oResolution->setText(value);
}

// Replaces the target and four actions together. The target also guards the open-driver action,
// which is registered separately and stays as it was.
void ScanViewMgr::setActions(QObject* target, Action scan, Action clear, Action popup, Action setPref)
{
    if (!gSharedScanViewMgr)
        return;
    gSharedScanViewMgr->setTarget(target);
    gSharedScanViewMgr->setScanAction(std::move(scan));
    gSharedScanViewMgr->setClearAction(std::move(clear));
    gSharedScanViewMgr->setPopupAction(std::move(popup));
    gSharedScanViewMgr->setSetPrefAction(std::move(setPref));
}

// Shares the one target with setActions(), so passing a different object here also changes whose
// lifetime guards the other actions.
void ScanViewMgr::setOpenDriverAction(QObject* target, Action action)
{
    if (!gSharedScanViewMgr)
        return;
    gSharedScanViewMgr->setTarget(target);
    gSharedScanViewMgr->setOpenDriverAction(std::move(action));
}

// The early return on an unchanged mode keeps a repeated request from moving the items twice.
// Going from 0 to 1 raises them by 54 and back to 0 lowers them by 54; other values are recorded
// without a move.
void ScanViewMgr::changeScanViewMode(std::int32_t mode)
{
    if (!gSharedScanViewMgr || mode == gSharedScanViewMgr->_scanViewMode)
        return;
    if (mode == 1)
        gSharedScanViewMgr->scootUpperItems();
    else if (mode == 0)
        gSharedScanViewMgr->scootLowerItems();
    gSharedScanViewMgr->setScanViewMode(mode);
}

bool ScanViewMgr::isOpenDriver()
{
    return gSharedScanViewMgr && gSharedScanViewMgr->oOpenDriverCB->isChecked();
}

// Hiding the box also enters auto mode, so a hidden tick cannot keep sending Scan to the driver;
// showing it restores the earlier tick.
void ScanViewMgr::setOpenDriverCBHidden(bool hidden)
{
    if (!gSharedScanViewMgr)
        return;
    gSharedScanViewMgr->oOpenDriverCB->setHidden(hidden);
    gSharedScanViewMgr->setAutoMode(hidden);
}

void ScanViewMgr::scan_class(QObject* sender)
{
    if (gSharedScanViewMgr)
        gSharedScanViewMgr->scan(sender);
}
