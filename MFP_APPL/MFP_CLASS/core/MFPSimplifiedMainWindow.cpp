/*
 * Draws the compact launcher window and keeps one of its two button strips in step with the
 * buttons the application bridge reports. setupButtons() asks the bridge for the ids, picks the
 * strip page, has setNumOfMFPButton() or setNumOfSFSButton() empty the slots and fit frames and
 * window width, and then names the slots. Clicks from the slots and from the window's own buttons
 * all end in buttonAction(), which tells them apart by tag. The designed size of 640 by 150 is the
 * fixed base for each width and slot frame, so repeated layouts do not add up.
 */
#include "MFPSimplifiedMainWindow.h"

#include "AppDelegateBridge.h"
#include "BGView.h"
#include "CoreLog_p.h"
#include "ImageCustomButton.h"
#include "ImageNamed.h"
#include "MFPSFSLinkButton.h"
#include "MMButton.h"

#include "LocalizedString.h"
#include "PreferenceManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>

#include <algorithm>
#include <span>

namespace {

// Set by the constructor and cleared by QPointer itself when the window is destroyed, however that
// happens, so a stale window is not handed out.
QPointer<MFPSimplifiedMainWindow> gSharedMFPSimplifiedMainWindow;

// The window as designed: the row of setup, help and mode buttons above the
// strip. The strip's slots are placed from a baseline 18 points above the
// strip's bottom edge, upward, as the layouts give them.
constexpr QSize kDesignedSize(640, 150);
constexpr int kTopRowHeight = 32;
constexpr int kStripBaselineInset = 18;
constexpr QRectF kSetupTitleArea(23, 3, 96, 16);
constexpr QRect kSetupFrame(10, 4, 120, 24);
constexpr int kCornerButtonSide = 24;
constexpr int kCornerMargin = 10;
constexpr int kPDFLinkSide = 30;

// One arrangement of slots. `y` counts upward from the strip's baseline, `widthChange` is added to
// the designed width, and entries of `x` past `count` are zero and must not be read as positions.
struct StripLayout {
    std::int32_t count;
    int y;
    QSize size;
    int widthChange;
    std::array<int, 8> x;
};

// Slots are 85 points apart and the window grows by the same step: 640 - 220 = 420 for four
// buttons, 505 for five, 590 for six and 675 for seven. The last slot thus keeps 64 points to the
// right edge, as in 420 - (273 + 83) and 675 - (528 + 83).
constexpr StripLayout kMFPLayouts[] = {
    {4, 0, {83, 100}, -220, {18, 103, 188, 273}},
    {5, 0, {83, 100}, -135, {18, 103, 188, 273, 358}},
    {6, 0, {83, 100}, -50, {18, 103, 188, 273, 358, 443}},
    {7, 0, {83, 100}, 35, {18, 103, 188, 273, 358, 443, 528}},
};
// The negative `y` drops the slots below the baseline: with a strip 118 high they span 18 to 118,
// down to the strip's bottom edge.
constexpr StripLayout kSFSLayout {8, -18, {68, 100}, 0, {18, 88, 158, 228, 298, 368, 438, 508}};

// Layout codes from which the scanner-button strip has no PDF link button.
constexpr std::int32_t kNoPDFLinkFromLayout = 5;

// Gives a null string for an id outside 31 to 36 and 41 to 45.
QString launcherInfoName(std::int32_t id)
{
    switch (id) {
    case 31: return QStringLiteral("BInfo_MenuOneSave_TB");
    case 32: return QStringLiteral("BInfo_MenuOnePDF_TB");
    case 33: return QStringLiteral("BInfo_MenuOneMail_TB");
    case 34: return QStringLiteral("BInfo_MenuOneFilm_TB");
    case 35: return QStringLiteral("BInfo_MenuOneOCR_TB");
    case 36: return QStringLiteral("BInfo_MenuOneCustom_TB");
    case 41: return QStringLiteral("BInfo_MenuOneCopy_TB");
    case 42: return QStringLiteral("BInfo_MenuOnePhoto1_TB");
    case 43: return QStringLiteral("BInfo_MenuOnePhoto2_TB");
    case 44: return QStringLiteral("BInfo_MenuOnePrint_TB");
    case 45: return QStringLiteral("BInfo_MenuOneAuto_TB");
    default: return QString();
    }
}

// Ids 41 to 44 have an info name but do not belong on this strip; setupButtons() passes a null
// name for them.
bool onMFPStrip(std::int32_t id)
{
    return (id >= 31 && id <= 36) || id == 45;
}

// Turns the upward `y` of a layout into Qt's downward one. For a strip 118 high the baseline is
// 100, so a slot 100 high with `y` 0 starts at 0.
QRect slotFrame(const StripLayout& layout, std::size_t index, int stripHeight)
{
    const int baseline = stripHeight - kStripBaselineInset;
    return QRect(layout.x[index], baseline - layout.y - layout.size.height(), layout.size.width(),
                 layout.size.height());
}

} // namespace

// Makes the window on the first call, and again on the first call after releaseSharedWindow().
MFPSimplifiedMainWindow* MFPSimplifiedMainWindow::sharedSimplifiedWindow()
{
    if (!gSharedMFPSimplifiedMainWindow)
        gSharedMFPSimplifiedMainWindow = new MFPSimplifiedMainWindow;
    return gSharedMFPSimplifiedMainWindow;
}

void MFPSimplifiedMainWindow::releaseSharedWindow()
{
    delete gSharedMFPSimplifiedMainWindow.data();
}

MFPSimplifiedMainWindow::MFPSimplifiedMainWindow() : MFPMainWindow(Kind::Simplified)
{
    // Registered before anything else is built, so a call of sharedSimplifiedWindow() during
    // construction gets this window and does not make a second one.
    gSharedMFPSimplifiedMainWindow = this;
    setWindowTitle(LocalizedString(QStringLiteral("IDS_TITLE_MSG")));
    mContent = new QWidget;
    setCentralWidget(mContent);

    oTabView = new QStackedWidget(mContent);
    oMFPView = new BGView;
    oSFSView = new BGView;
    oTabView->addWidget(oMFPView);
    oTabView->addWidget(oSFSView);
    const QImage left = imageNamed(QStringLiteral("MainLauncherBG_TB_Left.tif"));
    const QImage center = imageNamed(QStringLiteral("MainLauncherBG_TB_Center.tif"));
    const QImage right = imageNamed(QStringLiteral("MainLauncherBG_TB_Right.tif"));
    for (BGView* strip : {oMFPView.data(), oSFSView.data()})
        strip->setImageLeft(left, center, right);

    for (QPointer<MMButton>& slot : oMFPBtns)
        slot = new MMButton(QString(), oMFPView);
    for (QPointer<MMButton>& slot : oSFSBtns)
        slot = new MMButton(QString(), oSFSView);
    for (const auto& strip : {std::span<const QPointer<MMButton>>(oMFPBtns), std::span<const QPointer<MMButton>>(oSFSBtns)}) {
        for (const QPointer<MMButton>& entry : strip) {
            MMButton* slot = entry;
            // The tag is read at the click, not captured here, because the slots are refilled
            // whenever the strip is rebuilt.
            connect(slot, &QAbstractButton::clicked, this, [this, slot] { buttonAction(slot->tag()); });
        }
    }
    oPDFLinkButton = new MFPSFSLinkButton(std::int32_t(kSFSSlots), oSFSView);

    oSetupBtn = new ImageCustomButton(QStringLiteral("Main_Setup"), mContent);
    oHelpBtn = new ImageCustomButton(QStringLiteral("Main_Help"), mContent);
    oModeBtn = new ImageCustomButton(QStringLiteral("Main_Mode"), mContent);
    const std::pair<ImageCustomButton*, std::int32_t> own[] = {
        {oSetupBtn, kSetupTag}, {oHelpBtn, kHelpTag}, {oModeBtn, kModeTag}};
    for (const auto& [button, tag] : own) {
        button->setFillBGEnable(false);
        // The init-capture copies the tag; a structured binding cannot be captured by its plain
        // name before C++20.
        connect(button, &QAbstractButton::clicked, this, [this, tag = tag] { buttonAction(tag); });
    }
    oSetupBtn->setGeometry(kSetupFrame);
    oSetupBtn->setTitleAreaRect(kSetupTitleArea);
    oSetupBtn->setText(LocalizedString(QStringLiteral("IDS_SUB_MSG_3")));
    oSetupBtn->setToolTip(
        LocalizedString(QStringLiteral("IDS_START7_MSG_4")).arg(LocalizedString(QStringLiteral("IDS_TITLE_MSG"))));
    oHelpBtn->setToolTip(LocalizedString(QStringLiteral("IDS_START7_MSG_7")));
    oModeBtn->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_23")));

    _maxFrameSize = kDesignedSize;
    oTabView->setCurrentWidget(oMFPView);
    setWidth(_maxFrameSize.width());
    // Gives the eight slots their frames once, so they have a place even if a later list has
    // another length, for which setNumOfSFSButton() leaves the frames alone.
    setNumOfSFSButton(kSFSLayout.count);
    setupButtons();
}

MFPSimplifiedMainWindow::~MFPSimplifiedMainWindow() = default;

// Fixes content and window to the same size, so the user cannot resize the window; the height
// stays the designed one. The children must exist already, and the content is sized first because
// placeCornerButtons() measures it.
void MFPSimplifiedMainWindow::setWidth(int width)
{
    const QSize size(width, _maxFrameSize.height());
    mContent->setFixedSize(size);
    oTabView->setGeometry(0, kTopRowHeight, size.width(), size.height() - kTopRowHeight);
    setFixedSize(size);
    placeCornerButtons();
}

// Help and mode hang on the right edge and move with the width: at 640 mode starts at 606 and help
// at 576, with 6 points between them. The PDF link follows the last scanner slot instead, at 508 +
// 68 + 12 = 588, whatever the width.
void MFPSimplifiedMainWindow::placeCornerButtons()
{
    const int width = mContent->width();
    const int y = (kTopRowHeight - kCornerButtonSide) / 2;
    oModeBtn->setGeometry(width - kCornerMargin - kCornerButtonSide, y, kCornerButtonSide, kCornerButtonSide);
    oHelpBtn->setGeometry(width - kCornerMargin - 2 * kCornerButtonSide - 6, y, kCornerButtonSide, kCornerButtonSide);
    const int stripHeight = mContent->height() - kTopRowHeight;
    oPDFLinkButton->setGeometry(kSFSLayout.x[kSFSSlots - 1] + kSFSLayout.size.width() + 12,
        (stripHeight - kPDFLinkSide) / 2, kPDFLinkSide, kPDFLinkSide);
}

void MFPSimplifiedMainWindow::resizeEvent(QResizeEvent* event)
{
    MFPMainWindow::resizeEvent(event);
    placeCornerButtons();
}

bool MFPSimplifiedMainWindow::showsScannerButtonStrip() const
{
    return oTabView->currentWidget() == oSFSView;
}

MMButton* MFPSimplifiedMainWindow::mfpSlot(std::size_t index) const
{
    return oMFPBtns.at(index);
}

MMButton* MFPSimplifiedMainWindow::sfsSlot(std::size_t index) const
{
    return oSFSBtns.at(index);
}

MFPSFSLinkButton* MFPSimplifiedMainWindow::pdfLinkButton() const
{
    return oPDFLinkButton;
}

ImageCustomButton* MFPSimplifiedMainWindow::modeButton() const
{
    return oModeBtn;
}

QWidget* MFPSimplifiedMainWindow::helpButton() const
{
    return oHelpBtn;
}

// Can be called again whenever the printer changes. The number of ids, not their values, picks the
// layout, so an id without an info name still takes up a slot.
void MFPSimplifiedMainWindow::setupButtons()
{
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    const QVariantMap buttons = bridge.availableMainWindowButtons();
    const QVariantList ids = buttons.value(QLatin1String(kOneClickTabButtonsKey)).toList();
    if (buttons.value(QLatin1String(kIsSFSKey)).toInt() == 1) {
        oTabView->setCurrentWidget(oSFSView);
        // The link shows for button numbers up to 4 and is hidden from 5 on.
        oPDFLinkButton->setVisible(bridge.printerButtonNum() < kNoPDFLinkFromLayout);
        // Must come before the names are set, since it clears the info of every slot.
        setNumOfSFSButton(std::int32_t(ids.size()));
        for (std::size_t i = 0; i < oSFSBtns.size() && qsizetype(i) < ids.size(); ++i)
            oSFSBtns[i]->setInfoByName(launcherInfoName(ids.at(qsizetype(i)).toInt()));
    } else {
        oTabView->setCurrentWidget(oMFPView);
        setNumOfMFPButton(std::int32_t(ids.size()));
        // Bounded by both the slots and the list: ids past the seventh are dropped, and slots past
        // the list stay empty.
        for (std::size_t i = 0; i < oMFPBtns.size() && qsizetype(i) < ids.size(); ++i) {
            const std::int32_t id = ids.at(qsizetype(i)).toInt();
            oMFPBtns[i]->setInfoByName(onMFPStrip(id) ? launcherInfoName(id) : QString());
        }
    }
}

void MFPSimplifiedMainWindow::setNumOfMFPButton(std::int32_t count)
{
    for (const QPointer<MMButton>& slot : oMFPBtns)
        slot->setInfo(std::nullopt);
    const auto layout = std::find_if(std::begin(kMFPLayouts), std::end(kMFPLayouts),
        [count](const StripLayout& row) { return row.count == count; });
    // A count outside four to seven, such as 0 or 8, leaves frames and width as they were, but the
    // slots have been emptied by then.
    if (layout == std::end(kMFPLayouts))
        return;
    const int stripHeight = _maxFrameSize.height() - kTopRowHeight;
    for (std::size_t i = 0; i < std::size_t(count); ++i)
        oMFPBtns[i]->setGeometry(slotFrame(*layout, i, stripHeight));
    setWidth(_maxFrameSize.width() + layout->widthChange);
}

void MFPSimplifiedMainWindow::setNumOfSFSButton(std::int32_t count)
{
    for (const QPointer<MMButton>& slot : oSFSBtns)
        slot->setInfo(std::nullopt);
    if (count == kSFSLayout.count) {
        const int stripHeight = _maxFrameSize.height() - kTopRowHeight;
        for (std::size_t i = 0; i < oSFSBtns.size(); ++i)
            oSFSBtns[i]->setGeometry(slotFrame(kSFSLayout, i, stripHeight));
    }
    // Runs for any count, so coming from a narrower or wider strip of the other page brings the
    // width back to 640.
    setWidth(_maxFrameSize.width());
}

void MFPSimplifiedMainWindow::buttonAction(std::int32_t tag)
{
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    if ((tag >= 31 && tag <= 36) || (tag >= 41 && tag <= 45)) {
        qCInfo(lcCore) << "launcher button" << tag << "opened its settings:" << bridge.openOneClickWindow(tag);
        return;
    }
    switch (tag) {
    case kHelpTag:
        bridge.helpAction();
        break;
    case kSetupTag:
        bridge.preferenceAction();
        break;
    case kModeTag:
        changeMode();
        break;
    // A tag that is neither a launcher id nor one of the window's own is ignored.
    default:
        break;
    }
}

// Stores pos(), which includes the window frame, to match move() in loadWindowPosition(); a
// position without the frame would shift the window at each restart.
void MFPSimplifiedMainWindow::saveWindowPosition()
{
    PreferenceManager& preferences = AppDelegateBridge::sharedAppDelegateBridge().preferenceManager();
    const QPoint origin = pos();
    preferences.setPrefObject(QVariantMap {{QStringLiteral("x"), float(origin.x())},
                                           {QStringLiteral("y"), float(origin.y())}},
                              QStringLiteral("SimpleWindowPos"));
}

// Uses the window's present size for centring and for the screen check, so the strip should be
// laid out before this is called.
void MFPSimplifiedMainWindow::loadWindowPosition()
{
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    const QVariant stored = bridge.preferenceManager().prefObjectForKey(QStringLiteral("SimpleWindowPos"));
    const QVariantMap origin = stored.toMap();
    // A missing or malformed preference gives an empty map and ends here too: the window is
    // centred on the primary screen, or left alone if there is none.
    if (!origin.contains(QStringLiteral("x")) || !origin.contains(QStringLiteral("y"))) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        return;
    }
    QRect frame(QPoint(int(origin.value(QStringLiteral("x")).toFloat()), int(origin.value(QStringLiteral("y")).toFloat())),
                size());
    // The stored place may lie on a screen that is gone or has changed, so the bridge checks the
    // whole frame and supplies a corrected one if needed.
    if (!bridge.mCheckMainWinFrameInScreen(frame))
        frame = bridge.mAdjustMainWinFrameInScreen(frame, true);
    move(frame.topLeft());
}
