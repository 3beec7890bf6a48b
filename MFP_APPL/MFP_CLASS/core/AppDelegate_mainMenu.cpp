// The application delegate's main-menu window: the objects of its interface
// file, the buttons of the current printer, the one-click layouts, the tab
// titles, the scanner-button link buttons and the actions of the controls.

#include "AppDelegate.h"

#include "BrowserController.h"

#include "AppDelegateBridge.h"
#include "CoreLog_p.h"
#include "MFPGlobalRecord.h"
#include "MFPMainWindow.h"
#include "MFPSFSLinkButton.h"
#include "mfpAppDelegate.h"

#include "AnimButton.h"
#include "BGView.h"
#include "ColorBox.h"
#include "DissolveTabView.h"
#include "ImageCustomButton.h"
#include "ImageNamed.h"
#include "MFPSimplifiedMainWindow.h"
#include "MMButton.h"
#include "StringExt.h"

#include "LocalizedString.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenuBar>

#include <cmath>

namespace {

// The window's content: the tab view's pages over the full width, and a bar
// under them for the start-up box and the setup, help and mode buttons.
constexpr int kWidth = 614;
// Slot frames count upward from the bottom of this height, so changing it moves every slot placed
// through pageFrame. The bar's controls start from it as well.
constexpr int kPageHeight = 470;
constexpr int kBarHeight = 40;

// The tab buttons along the top of the pages, their titles in the buttons'
// lower band.
constexpr QSize kTabButtonSize(190, 120);
// Indexed by tab number. The buttons are 190 wide and 201 apart, which leaves 11 pixels between
// neighbours.
constexpr int kTabButtonX[] = {11, 212, 413};
constexpr int kTabButtonY = 6;
constexpr QPointF kTabTitleOffset(10, 0);
constexpr int kTabTitleHeight = 24;
constexpr int kTabTitleBottom = 6;

// Where a page's title and its immediate-scan box sit.
constexpr QRect kPageTitleFrame(24, 137, 380, 22);
constexpr int kPageTitleY = 137;
constexpr int kPageMargin = 24;

// Tab animations: 16 frames at 50 frames per second.
constexpr std::int32_t kTabFrames = 16;
constexpr std::int32_t kTabFps = 50;

// Where the setup button writes its title.
constexpr QRectF kSetupTitleArea(27, 6, 98, 16);

// A slot frame as the layouts give it: x and y from the page's bottom-left
// corner, upward.
struct SlotFrame {
    int x;
    int y;
};

// Only the first count entries of frames are meaningful; the remaining ones are zero-filled and
// must not be used for placing a button.
struct SlotLayout {
    std::int32_t count;
    QSize size;
    std::array<SlotFrame, 8> frames;
};

// One-click layouts, slots in the order oBtn_38, oBtn_31 .. oBtn_36.
constexpr SlotLayout kOneClickLayouts[] = {
    {7, {140, 130}, {{{12, 181}, {162, 181}, {312, 181}, {462, 181}, {87, 51}, {237, 51}, {387, 51}}}},
    {6, {171, 130}, {{{43, 181}, {221, 181}, {399, 181}, {43, 51}, {221, 51}, {399, 51}}}},
    {5, {171, 130}, {{{43, 181}, {221, 181}, {399, 181}, {132, 51}, {310, 51}}}},
    {4, {131, 130}, {{{36, 119}, {173, 119}, {310, 119}, {447, 119}}}},
};

// The scanner-button layout, slots oBtn_41 .. oBtn_48.
constexpr SlotLayout kSFSLayout {
    8, {120, 92}, {{{49, 177}, {181, 177}, {313, 177}, {445, 177}, {49, 30}, {181, 30}, {313, 30}, {445, 30}}}};

// The Scan page: the four source slots in a row, the driver and user buttons
// under them; the Browse page: its three buttons in one row.
constexpr QSize kSourceSize(131, 130);
// The row holds four slots, as many as the bridge can list sources, and the source buttons index
// this array directly.
constexpr SlotFrame kSourceFrames[] = {{36, 168}, {173, 168}, {310, 168}, {447, 168}};
constexpr SlotFrame kDriverFrame {173, 30};
constexpr SlotFrame kUserFrame {310, 30};
constexpr QSize kBrowseSize(171, 130);
constexpr SlotFrame kBrowseFrames[] = {{43, 119}, {221, 119}, {399, 119}};

// The panel of scanner-button link buttons above the scanner-button slots.
constexpr QRect kLinkPanelFrame(36, 166, 542, 34);
constexpr int kLinkSide = 30;

// Layout codes of models whose devices have seven scanner buttons: no eighth link.
constexpr std::int32_t kSevenButtonLayouts[] = {7, 5};

QRect pageFrame(const SlotFrame& frame, const QSize& size)
{
    // Turns the upward y of a layout into Qt's downward one, using the slot's top edge. Source
    // frame {36, 168} with a height of 130 gives y = 470 - 168 - 130 = 172.
    return QRect(frame.x, kPageHeight - frame.y - size.height(), size.width(), size.height());
}

// Two names per id, because the same job is drawn with different button info on the two One-Click
// pages. A null entry marks an id that has no button on that kind of page.
struct ButtonName {
    std::int32_t id;
    const char* plain;        // pages Scan and Browse, One-Click without scanner buttons
    const char* withButtons;  // One-Click with scanner buttons
};

constexpr ButtonName kButtonNames[] = {
    {11, "BInfo_Platen", nullptr},
    {12, "BInfo_Film", nullptr},
    {13, "BInfo_Card", nullptr},
    {15, "BInfo_ADF", nullptr},
    {16, "BInfo_Auto", nullptr},
    {14, "BInfo_Driver", nullptr},
    {21, "BInfo_MyBox", nullptr},
    {22, "BInfo_Folder", nullptr},
    {23, "BInfo_History", nullptr},
    {37, "BInfo_User", nullptr},
    {31, "BInfo_Save", "BInfo_MenuOneSave"},
    {32, "BInfo_PDF", "BInfo_MenuOnePDF"},
    {33, "BInfo_Mail", "BInfo_MenuOneMail"},
    {34, "BInfo_Film2", "BInfo_MenuOneFilm2"},
    {35, "BInfo_OCR", "BInfo_MenuOneOCR"},
    {36, "BInfo_Favorite", "BInfo_MenuOneFavorite"},
    {41, nullptr, "BInfo_MenuOneCopy"},
    {42, nullptr, "BInfo_MenuOnePhoto1"},
    {43, nullptr, "BInfo_MenuOnePhoto2"},
    {44, nullptr, "BInfo_MenuOnePrint"},
    {45, "BInfo_FullAuto", "BInfo_FullAuto"},
};

QString buttonInfoName(std::int32_t id, bool withScannerButtons)
{
    // An unknown id and an id without a name for this kind of page both give an empty string. Id
    // 41 gives BInfo_MenuOneCopy with scanner buttons and an empty string without them.
    for (const ButtonName& row : kButtonNames) {
        if (row.id != id)
            continue;
        const char* name = withScannerButtons ? row.withButtons : row.plain;
        return name ? QLatin1String(name) : QString();
    }
    return {};
}

QLabel* makeLabel(QWidget* parent, const QRect& frame, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Tab titles lie over their tab buttons, so clicks must pass through the label or the middle
    // of the title band would not switch tabs.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The main-menu window's menu bar: Quit, whose key works in the browser
// window too, and the manual; the bridge keeps the menus for later items.
void buildMainMenuBar(MFPMainWindow& window, QObject* context)
{
    // The menus belong to the window's menu bar; the bridge receives plain pointers that are good
    // only as long as that window exists. Passing context to the connections ends them when that
    // object is destroyed.
    MainMenuItems items;
    items.mainMenu = window.menuBar();
    items.main = items.mainMenu->addMenu(LocalizedString(QStringLiteral("Tessaro")));
    items.window = items.mainMenu->addMenu(LocalizedString(QStringLiteral("IDS_MENU_WINDOW")));
    items.help = items.mainMenu->addMenu(LocalizedString(QStringLiteral("IDS_MENU_HELP")));
    QAction* quit = items.main->addAction(LocalizedString(QStringLiteral("IDS_MENU_QUIT")));
    // Platforms without a quit key of their own (the generic one) get Ctrl+Q.
    const QKeySequence quitKey(QKeySequence::Quit);
    quit->setShortcut(quitKey.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quitKey);
    // The menu bar is the main-menu window's own, but Quit is the
    // application's: its key quits from the browser window too.
    BrowserController::sharedBrowserController().addWindowAction(quit);
    QObject::connect(quit, &QAction::triggered, context, [] {
        // The core is looked up when Quit is chosen, not when the menu is built, so the menu may
        // be made before there is a core.
        if (mfpAppDelegate* core = mfpAppDelegate::sharedDelegate())
            core->mApplClose();
    });
    QAction* manual = items.help->addAction(LocalizedString(QStringLiteral("IDS_MENU_HELP_MANUAL")));
    QObject::connect(
        manual, &QAction::triggered, context, [] { AppDelegateBridge::sharedAppDelegateBridge().helpAction(); });
    AppDelegateBridge::sharedAppDelegateBridge().setMainMenuItems(items);
}

} // namespace

// ---- The interface file ----------------------------------------------------

void AppDelegate::loadMainMenuWindow()
{
    // First of two steps: creates the widgets, places them and connects their signals, leaving the
    // slots empty. buildMainMenuWindow then adds images, texts and the printer's buttons, and
    // dereferences what is made here, so it has to run second. The window owns the content widget,
    // and through it the controls, by Qt parentage.
    oWindow = std::make_unique<MFPMainWindow>(MFPMainWindow::Kind::Full);
    auto* content = new QWidget;
    content->setFixedSize(kWidth, kPageHeight + kBarHeight);
    oWindow->setCentralWidget(content);

    oTabView = new DissolveTabView(content);
    oTabView->setGeometry(0, 0, kWidth, kPageHeight);
    for (std::size_t i = 0; i < oViews.size(); ++i) {
        // The pages are made without a parent; adding the first three to the tab view and the
        // setParent call for the fourth give them one.
        oViews[i] = new BGView;
        oViewTitles[i] = makeLabel(oViews[i], kPageTitleFrame, Qt::AlignLeft);
    }
    for (std::size_t i = 0; i < 3; ++i)
        oTabView->addTabViewItem(oViews[i]);
    // Page 4 waits outside the tab view until a printer with scanner buttons needs it.
    oViews[3]->setParent(oTabView);
    // Page 4 is not sized by being added as a tab, so it takes the content area explicitly, after
    // the tab view has its own geometry.
    oViews[3]->setGeometry(oTabView->contentRect());
    oViews[3]->hide();

    // The title is a sibling of its button, not a child, so the stacking order of the two has to
    // be set separately later. For tab 0 the label sits at x = 11 + 10 = 21, y = 6 + 120 - 6 - 24
    // = 96, and is 190 - 20 = 170 wide.
    const auto makeTabButton = [&](std::size_t index, QPointer<QLabel>& title) {
        auto* button = new AnimButton(content);
        button->setGeometry(QRect(QPoint(kTabButtonX[index], kTabButtonY), kTabButtonSize));
        button->setTitleOffset(kTabTitleOffset);
        title = makeLabel(content,
            QRect(kTabButtonX[index] + int(kTabTitleOffset.x()),
                kTabButtonY + kTabButtonSize.height() - kTabTitleBottom - kTabTitleHeight,
                kTabButtonSize.width() - 2 * int(kTabTitleOffset.x()), kTabTitleHeight),
            Qt::AlignHCenter);
        // A label draws with the window's text colour, so it is given the button's text colour to
        // look like part of the button.
        QPalette colours = title->palette();
        colours.setColor(QPalette::WindowText, button->palette().color(QPalette::ButtonText));
        title->setPalette(colours);
        return button;
    };
    oScanBtn = makeTabButton(0, oScanBtnTitle);
    oBrowseBtn = makeTabButton(1, oBrowseBtnTitle);
    oOneClickBtn = makeTabButton(2, oOneClickBtnTitle);

    // Slots start without info; the image name is only what the button is constructed with.
    // setupButtons later decides what each slot shows.
    const auto makeSlot = [](QWidget* page, const QString& firstImage) {
        auto* button = new MMButton(firstImage, page);
        button->setInfo(std::nullopt);
        return button;
    };
    for (std::size_t i = 0; i < oSourceBtns.size(); ++i) {
        oSourceBtns[i] = makeSlot(oViews[0], QStringLiteral("Auto-Off"));
        oSourceBtns[i]->setGeometry(pageFrame(kSourceFrames[i], kSourceSize));
    }
    oBtn_14 = makeSlot(oViews[0], QStringLiteral("Driver-Off"));
    oBtn_14->setGeometry(pageFrame(kDriverFrame, kSourceSize));
    oBtn_37 = makeSlot(oViews[0], QStringLiteral("User-Off"));
    oBtn_37->setGeometry(pageFrame(kUserFrame, kSourceSize));
    oBtn_21 = makeSlot(oViews[1], QStringLiteral("MyBox-Off"));
    oBtn_22 = makeSlot(oViews[1], QStringLiteral("Folder-Off"));
    oBtn_23 = makeSlot(oViews[1], QStringLiteral("History-Off"));
    oBtn_24 = makeSlot(oViews[1], QStringLiteral("History-Off"));
    const std::array<MMButton*, 3> browse {oBtn_21, oBtn_22, oBtn_23};
    for (std::size_t i = 0; i < browse.size(); ++i)
        browse[i]->setGeometry(pageFrame(kBrowseFrames[i], kBrowseSize));
    // One-click and scanner-button slots get no geometry here because their places depend on the
    // printer; setNumOfButton and setNumOfSFSButton supply it.
    for (QPointer<MMButton>& button : oOneClickBtns)
        button = makeSlot(oViews[2], QStringLiteral("Save-Off"));
    for (QPointer<MMButton>& button : oSFSBtns) {
        button = makeSlot(oViews[3], QStringLiteral("MenuOneSave-Off"));
        button->setOneLineText(true);
    }
    // Connected once, here. buttonAction reads the sender's tag when the click arrives, so the
    // connections need no change when a slot is given another button.
    for (MMButton* button : {oBtn_14.data(), oBtn_37.data(), oBtn_21.data(), oBtn_22.data(), oBtn_23.data(),
                             oBtn_24.data()})
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
    // The three arrays differ in length and so in type; viewing them as spans lets one loop
    // connect them all.
    for (const auto& group : {std::span<const QPointer<MMButton>>(oSourceBtns),
                              std::span<const QPointer<MMButton>>(oOneClickBtns),
                              std::span<const QPointer<MMButton>>(oSFSBtns)}) {
        for (const QPointer<MMButton>& entry : group) {
            // The lambda captures this plain pointer by value instead of the loop's reference to
            // the member.
            MMButton* button = entry;
            connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
        }
    }

    mLinkPanel = new ColorBox(oViews[3]);
    mLinkPanel->setGeometry(kLinkPanelFrame);
    mLinkPanel->setCorner(4);
    mLinkPanel->setFillColor(QColor(236, 239, 245));
    // Equal gaps before, between and after the links: (542 - 8 * 30) / 9 is about 33.56. Rounding
    // each complete offset keeps the error from adding up: the first link lands at 36 + 34 = 70,
    // the second at 36 + 97 = 133, and the last at 36 + 478 = 514.
    const qreal gap = qreal(kLinkPanelFrame.width() - int(kLinkButtons) * kLinkSide) / (kLinkButtons + 1);
    for (std::size_t i = 0; i < oLinkBtns.size(); ++i) {
        oLinkBtns[i] = new MFPSFSLinkButton(std::int32_t(i + 1), oViews[3]);
        oLinkBtns[i]->setGeometry(kLinkPanelFrame.x() + int(std::lround(gap + qreal(i) * (kLinkSide + gap))),
            kLinkPanelFrame.y() + (kLinkPanelFrame.height() - kLinkSide) / 2, kLinkSide, kLinkSide);
    }

    // The width is 0 until applyTexts has set the text, sized the box and moved it to the right
    // margin.
    oImmidiateScan = makeCheckBox(oViews[2], QRect(0, kPageTitleY, 0, 22));
    oImmidiateScan_SFS = makeCheckBox(oViews[3], QRect(0, kPageTitleY, 0, 22));
    // Both boxes report to the same handler, as they are two views of one setting; setupButtons
    // brings the box of the current page up to date.
    connect(oImmidiateScan, &QCheckBox::toggled, this, [this](bool on) { immidiateScanChk(on); });
    connect(oImmidiateScan_SFS, &QCheckBox::toggled, this, [this](bool on) { immidiateScanChk(on); });
    oStartUpOpenCB = makeCheckBox(content, QRect(12, kPageHeight + 9, 0, 22));
    connect(oStartUpOpenCB, &QCheckBox::toggled, this, [this](bool on) { openMainWindowBtnAction(on); });

    oMainSetupBtn = new ImageCustomButton(QStringLiteral("Main_Setup"), content);
    // The three bar buttons are placed from the right edge, 12 in and 6 apart: setup at 404 to
    // 534, help at 540 to 568, mode at 574 to 602 of the 614 pixels. Widening one means shifting
    // those to its left.
    oMainSetupBtn->setGeometry(kWidth - 12 - 28 - 6 - 28 - 6 - 130, kPageHeight + 6, 130, 28);
    oMainHelpBtn = new ImageCustomButton(QStringLiteral("Main_Help"), content);
    oMainHelpBtn->setGeometry(kWidth - 12 - 28 - 6 - 28, kPageHeight + 6, 28, 28);
    oChangeModeBtn = new ImageCustomButton(QStringLiteral("Main_Mode"), content);
    oChangeModeBtn->setGeometry(kWidth - 12 - 28, kPageHeight + 6, 28, 28);
    for (ImageCustomButton* button : {oMainSetupBtn.data(), oMainHelpBtn.data(), oChangeModeBtn.data()})
        button->setFillBGEnable(false);
    connect(oMainSetupBtn, &QAbstractButton::clicked, this,
        [] { AppDelegateBridge::sharedAppDelegateBridge().preferenceAction(); });
    connect(oMainHelpBtn, &QAbstractButton::clicked, this, [this] { helpButton(); });
    connect(oChangeModeBtn, &QAbstractButton::clicked, this, [this] { changeModeAction(); });

    // The menu bar is filled before adjustSize, so the window's size takes account of it.
    buildMainMenuBar(*oWindow, this);
    oWindow->setWindowTitle(LocalizedString(QStringLiteral("IDS_TITLE_MSG")));
    oWindow->adjustSize();
}

QCheckBox* AppDelegate::makeCheckBox(QWidget* parent, const QRect& frame)
{
    auto* box = new QCheckBox(parent);
    box->setGeometry(frame);
    return box;
}

void AppDelegate::buildMainMenuWindow()
{
    // Second step after loadMainMenuWindow. The order inside matters: setupButtons fills the
    // pages, applyTexts sets the titles that adjustTabButtonText measures, and the tab view's
    // image is cached last, once everything on it is final.
    const std::pair<AnimButton*, const char*> tabs[] = {
        {oScanBtn, "Scan"}, {oBrowseBtn, "Browse"}, {oOneClickBtn, "OneClick"}};
    const char* overlays[] = {"Main_To_Scan", "Main_to_Broese", "Main_to_OneClick"};
    for (std::size_t i = 0; i < std::size(tabs); ++i) {
        auto animator = std::make_unique<Animator>();
        // The base name is Anim- plus the tab's name, such as Anim-Browse. At 50 frames per second
        // the 16 frames run for 0.32 seconds.
        animator->setImage(QStringLiteral("Anim-") + QLatin1String(tabs[i].second), kTabFrames);
        animator->setFps(kTabFps);
        // The button takes ownership of its animator, so each tab needs one of its own.
        tabs[i].first->setAnimator(std::move(animator));
        tabs[i].first->setCustomButtonImageName(QLatin1String(overlays[i]));
        mTabGroup.addButton(tabs[i].first);
        // changeTab hangs on the button's own action signal, not on clicked as the slots do.
        connect(tabs[i].first, &AnimButton::action, this, [this](AnimButton* sender) { changeTab(sender); });
    }

    oViews[0]->setImageNamed(QStringLiteral("Back01.tif"));
    oViews[1]->setImageNamed(QStringLiteral("Back02.tif"));
    oViews[2]->setImageNamed(QStringLiteral("Back03.tif"));
    oViews[3]->setImageNamed(QStringLiteral("Back03.tif"));

    setupButtons();
    applyTexts();
    adjustTabButtonText();
    {
        // The box is only being shown the stored value; without the blocker, toggled would run
        // openMainWindowBtnAction and write it back.
        const QSignalBlocker quiet(oStartUpOpenCB);
        oStartUpOpenCB->setChecked(AppDelegateBridge::sharedAppDelegateBridge().isOpenMainWindow());
    }

    oMainSetupBtn->setTitleAreaRect(kSetupTitleArea);
    oMainSetupBtn->setText(LocalizedString(QStringLiteral("IDS_SUB_MSG_3")));
    oMainSetupBtn->setToolTip(
        LocalizedString(QStringLiteral("IDS_START7_MSG_4")).arg(LocalizedString(QStringLiteral("IDS_TITLE_MSG"))));
    oMainHelpBtn->setToolTip(LocalizedString(QStringLiteral("IDS_START7_MSG_7")));
    oStartUpOpenCB->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_20")));
    for (QCheckBox* box : {oImmidiateScan.data(), oImmidiateScan_SFS.data()})
        box->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_21")));
    oChangeModeBtn->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_22")));

    // The tab buttons lie over the tab view and are redrawn after each switch.
    for (AnimButton* button : {oScanBtn.data(), oBrowseBtn.data(), oOneClickBtn.data()}) {
        button->raise();
        oTabView->addOverlayView(button);
    }
    // Titles are raised after the buttons. Raised earlier, they would end up beneath the buttons
    // they label.
    for (QLabel* title : {oScanBtnTitle.data(), oBrowseBtnTitle.data(), oOneClickBtnTitle.data()})
        title->raise();
    oTabView->cacheImage();
}

// Also sizes the controls whose width follows their text, so it must run again if the texts
// change.
void AppDelegate::applyTexts()
{
    oScanBtnTitle->setText(LocalizedString(QStringLiteral("IDS_MAIN_MSG_1")));
    oBrowseBtnTitle->setText(LocalizedString(QStringLiteral("IDS_MAIN_MSG_2")));
    oOneClickBtnTitle->setText(LocalizedString(QStringLiteral("IDS_MAIN_MSG_3")));
    oStartUpOpenCB->setText(LocalizedString(QStringLiteral("IDS_MAIN_MSG_4")));
    oStartUpOpenCB->adjustSize();
    for (QCheckBox* box : {oImmidiateScan.data(), oImmidiateScan_SFS.data()}) {
        box->setText(LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_51")));
        box->adjustSize();
        // Anchors the right edge at 614 - 24 = 590, however long the translated text is. It relies
        // on the width adjustSize has just set.
        box->move(kWidth - kPageMargin - box->width(), kPageTitleY);
    }
    oViewTitles[0]->setText(LocalizedString(QStringLiteral("IDS_MAINTAB1_MSG_1")));
    oViewTitles[1]->setText(LocalizedString(QStringLiteral("IDS_MAINTAB2_MSG_1")));
    oViewTitles[2]->setText(LocalizedString(QStringLiteral("IDS_MAINTAB3_MSG_1")));
    oViewTitles[3]->setText(LocalizedString(QStringLiteral("IDS_MAINTAB3_MSG_1")));

    // The page titles share the size at which the second one fits its field.
    QFont base = oViewTitles[1]->font();
    base.setBold(true);
    base.setPointSizeF(base.pointSizeF() * 1.3);
    // Starts from 1.3 times the second title's font size and asks for a size that fits that
    // title's width; the other titles are not measured.
    const float size = getAppropriateFontSize(oViewTitles[1]->text(), float(oViewTitles[1]->width()),
        float(base.pointSizeF()));
    for (std::size_t i = 0; i < 3; ++i) {
        QFont font = oViewTitles[i]->font();
        font.setBold(true);
        // The lower bound of 1 keeps the size valid, as Qt refuses point sizes of zero or less.
        font.setPointSizeF(std::max(size, 1.0f));
        oViewTitles[i]->setFont(font);
    }
    oViewTitles[3]->setFont(oViewTitles[2]->font());
}

// ---- The printer's buttons --------------------------------------------------

void AppDelegate::setupButtons()
{
    // Rebuilds everything that depends on the current printer, both at start and from
    // updateTabView, so each branch must undo what the other kind of printer left behind. The
    // bridge supplies the lists; this method picks the page, places the slots and then names them.
    AppDelegateBridge& bridge = AppDelegateBridge::sharedAppDelegateBridge();
    _immediateScan = gMFPGlobal.immediateScan;
    const QVariantMap buttons = bridge.availableMainWindowButtons();

    const QVariantList sources = buttons.value(QLatin1String(kReadTabButtonsKey)).toList();
    for (std::size_t i = 0; i < oSourceBtns.size(); ++i) {
        const qsizetype index = qsizetype(i);
        // Slots beyond the end of the list get an empty name, which replaces a source left over
        // from the previous printer. With three sources the fourth slot is emptied this way.
        oSourceBtns[i]->setInfoByName(index < sources.size() ? buttonInfoName(sources.at(index).toInt(), false)
                                                             : QString());
    }

    oViews[0]->setImageNamed(bridge.isNetworkAvailable() ? QStringLiteral("Back01_network.tif")
                                                          : QStringLiteral("Back01.tif"));

    const QVariantList oneClick = buttons.value(QLatin1String(kOneClickTabButtonsKey)).toList();
    // A missing key reads as 0, so a printer without scanner buttons takes the else branch.
    mHasSFSLayout = buttons.value(QLatin1String(kIsSFSKey)).toInt() == 1;
    if (mHasSFSLayout) {
        // The One-Click tab keeps its index and only its page is exchanged; code that wants the
        // page must ask the tab view for it, as buttonWithId does.
        oTabView->setViewOfTabViewItem(kOneClickTab, oViews[3]);
        const std::int32_t layout = bridge.printerButtonNum();
        const bool sevenButtons = std::find(std::begin(kSevenButtonLayouts), std::end(kSevenButtonLayouts), layout)
            != std::end(kSevenButtonLayouts);
        // Set in both directions, so the eighth link comes back when an eight-button model follows
        // a seven-button one.
        oLinkBtns[kLinkButtons - 1]->setVisible(!sevenButtons);
        // Placing the slots also clears their info, so this has to come before nameSlots; the
        // other way round the page would end up empty.
        setNumOfSFSButton(std::int32_t(kSFSSlots));
        setupLinkButtns();
        nameSlots(oSFSBtns, oneClick, true);
        setImmediateScanCheckBox(oImmidiateScan_SFS);
    } else {
        oTabView->setViewOfTabViewItem(kOneClickTab, oViews[2]);
        // The count is six or seven here, depending on whether the film job is offered, and picks
        // the matching layout.
        setNumOfButton(std::int32_t(oneClick.size()));
        nameSlots(oOneClickBtns, oneClick, false);
        setImmediateScanCheckBox(oImmidiateScan);
    }

    oBtn_14->setInfoByName(QStringLiteral("BInfo_Driver"));
    oBtn_21->setInfoByName(QStringLiteral("BInfo_MyBox"));
    oBtn_22->setInfoByName(QStringLiteral("BInfo_Folder"));
    oBtn_23->setInfoByName(QStringLiteral("BInfo_History"));
    oBtn_24->setInfoByName({});
    oBtn_37->setInfoByName(QStringLiteral("BInfo_User"));
    // Keeps the boxes above the slots and other children of their pages, so that they stay visible
    // and clickable.
    oImmidiateScan->raise();
    oImmidiateScan_SFS->raise();
    // The cached picture of the page still shows the previous printer's buttons until it is taken
    // again, so this stays at the end.
    oTabView->cacheImage();
}

void AppDelegate::nameSlots(std::span<const QPointer<MMButton>> buttons, const QVariantList& ids,
    bool withScannerButtons)
{
    // Stops at the shorter of the two lists. Slots without an id keep the cleared state they got
    // when the layout was set.
    for (std::size_t i = 0; i < buttons.size() && qsizetype(i) < ids.size(); ++i)
        buttons[i]->setInfoByName(buttonInfoName(ids.at(qsizetype(i)).toInt(), withScannerButtons));
}

void AppDelegate::setImmediateScanCheckBox(QCheckBox* box)
{
    const bool immediate = _immediateScan;
    {
        // toggled would run immidiateScanChk and send the value back to the bridge, although here
        // it has just been read from there. clickScanStartBtnAction below updates the member
        // alone.
        const QSignalBlocker quiet(box);
        box->setChecked(immediate);
    }
    clickScanStartBtnAction(immediate);
}

void AppDelegate::setNumOfButton(std::int32_t count)
{
    // All slots are cleared first, including those past count, so going from seven buttons to six
    // leaves no seventh one filled.
    for (const QPointer<MMButton>& button : oOneClickBtns)
        button->setInfo(std::nullopt);
    for (const SlotLayout& layout : kOneClickLayouts) {
        // A count without a layout matches nothing, and the slots keep their old places.
        if (layout.count != count)
            continue;
        // With six buttons, slot 3 has frame {43, 51} and size 171 by 130, so it goes to x = 43, y
        // = 470 - 51 - 130 = 289, the start of the lower row.
        for (std::int32_t i = 0; i < count; ++i)
            oOneClickBtns[std::size_t(i)]->setGeometry(pageFrame(layout.frames[std::size_t(i)], layout.size));
    }
}

void AppDelegate::setNumOfSFSButton(std::int32_t count)
{
    for (const QPointer<MMButton>& button : oSFSBtns)
        button->setInfo(std::nullopt);
    // Only one arrangement exists; for another count the slots are left cleared and in their old
    // places.
    if (count != kSFSLayout.count)
        return;
    for (std::size_t i = 0; i < oSFSBtns.size(); ++i)
        oSFSBtns[i]->setGeometry(pageFrame(kSFSLayout.frames[i], kSFSLayout.size));
}

void AppDelegate::updateTabView()
{
    // Can be called before the window is loaded, in which case there is nothing to refresh and the
    // other two windows are skipped too.
    if (!oWindow)
        return;
    setupButtons();
    // qobject_cast gives null both when there is no simplified window and when it is of another
    // class, so one test covers the two cases.
    if (auto* simplified = qobject_cast<MFPSimplifiedMainWindow*>(MFPMainWindow::simplifiedWindow()))
        simplified->setupButtons();
    BrowserController::sharedBrowserController().updateBrowser();
}

// ---- Titles -----------------------------------------------------------------

float AppDelegate::getAppropriateFontSize(const QString& text, float limit, float fontSize)
{
    return StringExt::appropriateFontSize(text, limit, fontSize, true);
}

float AppDelegate::getAppropriateFontSizeFromAttrString(const QString& text, const QFont& font, float limit)
{
    // Shrinks in steps of 0.1 point until the text is strictly narrower than limit; a text exactly
    // as wide as the limit shrinks once more. If no size fits, the result is zero or slightly
    // below, so callers have to clamp it before using it in a font.
    QFont measured = font;
    float size = float(font.pointSizeF());
    while (size > 0) {
        // Repeated subtraction of 0.1 can leave a tiny positive remainder; the floor keeps the
        // measured font at a usable size.
        measured.setPointSizeF(std::max(size, 0.01f));
        if (QFontMetricsF(measured).horizontalAdvance(text) < limit)
            break;
        size -= 0.1f;
    }
    return size;
}

void AppDelegate::adjustTabButtonText()
{
    // Works in two passes: the first finds the largest size that fits each title and keeps the
    // smallest of them, the second gives that size to all three. If the titles fit at 14, 12.5 and
    // 13 points, all become 12.5, so the tabs look alike.
    const std::pair<AnimButton*, QLabel*> tabs[] = {
        {oScanBtn, oScanBtnTitle}, {oBrowseBtn, oBrowseBtnTitle}, {oOneClickBtn, oOneClickBtnTitle}};
    QFont start = oScanBtnTitle->font();
    start.setBold(true);
    const float startSize = float(start.pointSizeF() * 1.2);
    float smallest = startSize;
    for (const auto& [button, title] : tabs) {
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(startSize);
        // The offset counts on both sides, which gives 190 - 2 * 10 = 170, the width the title
        // label was created with.
        const float limit = float(button->width() - 2 * button->titleOffset().x());
        smallest = std::min(smallest, getAppropriateFontSizeFromAttrString(title->text(), font, limit));
    }
    for (const auto& [button, title] : tabs) {
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(std::max(smallest, 1.0f));
        title->setFont(font);
    }
}

// ---- Tabs -------------------------------------------------------------------

MFPMainWindow* AppDelegate::mainMenuWindow() const
{
    return oWindow.get();
}

DissolveTabView* AppDelegate::tabView() const
{
    return oTabView;
}

QCheckBox* AppDelegate::startUpCheckBox() const
{
    return oStartUpOpenCB;
}

AnimButton* AppDelegate::tabButton(std::int32_t tab) const
{
    // The array order is the tab numbering: Scan, Browse, One-Click. A number outside 0 to 2 gives
    // null, which callers must check.
    const std::array<AnimButton*, 3> buttons {oScanBtn, oBrowseBtn, oOneClickBtn};
    return tab >= 0 && tab < 3 ? buttons[std::size_t(tab)] : nullptr;
}

QLabel* AppDelegate::tabButtonTitle(std::int32_t tab) const
{
    const std::array<QLabel*, 3> titles {oScanBtnTitle, oBrowseBtnTitle, oOneClickBtnTitle};
    return tab >= 0 && tab < 3 ? titles[std::size_t(tab)] : nullptr;
}

std::int32_t AppDelegate::currentTabNo() const
{
    // The selection is kept in the button group, so the tab number is found by comparing buttons.
    // With nothing selected the answer is the Scan tab.
    RollOverButton* selected = mTabGroup.selectedButton();
    for (std::int32_t tab : {kScanTab, kBrowseTab, kOneClickTab}) {
        if (selected && selected == tabButton(tab))
            return tab;
    }
    return kScanTab;
}

void AppDelegate::selectMainMenuTab(std::int32_t tab)
{
    // A number outside the tabs, such as a damaged saved one, has no button and leaves the
    // selection as it is.
    if (AnimButton* button = tabButton(tab))
        mTabGroup.select(button);
}

void AppDelegate::changeTab(AnimButton* sender)
{
    // Marks the button as selected and then shows the page with the same index; the two must stay
    // in step, as currentTabNo looks at the button alone.
    mTabGroup.select(sender);
    for (std::int32_t tab : {kScanTab, kBrowseTab, kOneClickTab}) {
        if (tabButton(tab) == sender)
            oTabView->selectTabViewItemAtIndex(tab);
    }
}

void AppDelegate::helpButton()
{
    AppDelegateBridge::sharedAppDelegateBridge().helpAction();
}

QWidget* AppDelegate::helpButtonWidget() const
{
    return oMainHelpBtn;
}

MMButton* AppDelegate::buttonWithId(std::int32_t tab, std::int32_t buttonId) const
{
    // The One-Click page is asked of the tab view because it may be either of two pages. Other
    // numbers are clamped to the first two pages, so -1 searches Scan and 5 searches Browse.
    const QWidget* page = tab == kOneClickTab ? oTabView->tabViewItemAtIndex(kOneClickTab)
                                              : oViews[std::size_t(std::clamp(tab, 0, 1))].data();
    if (!page)
        return nullptr;
    for (MMButton* button : page->findChildren<MMButton*>(Qt::FindDirectChildrenOnly)) {
        // A slot that is not showing is passed over, so a tag it may still carry cannot be
        // mistaken for a button on offer.
        if (button->isButtonVisible() && button->tag() == buttonId)
            return button;
    }
    return nullptr;
}

QCheckBox* AppDelegate::immediateScanCheckBox(bool withScannerButtons) const
{
    return withScannerButtons ? oImmidiateScan_SFS : oImmidiateScan;
}

// ---- Scanner-button link buttons -------------------------------------------

void AppDelegate::setupLinkButtns()
{
    // Links are cleared first because the list may be empty for a printer without a record, and
    // the previous printer's links would stay visible.
    resetLinkButtonSetting();
    const QList<std::int32_t> links = AppDelegateBridge::sharedAppDelegateBridge().savedLinkSetting();
    for (qsizetype k = 0; k < links.size() && k < 4; ++k) {
        // A stored value names a scanner button, 0 to 7; anything else is
        // damaged and links nothing.
        const std::int32_t value = links.at(k);
        if (value < 0 || value >= std::int32_t(kLinkButtons)) {
            qCWarning(lcCore) << "stored link of task" << k + 1 << "names no scanner button:" << value;
            continue;
        }
        // The list index is the task and the value is the button. Links {2, 0, 5, 1} give task 1
        // to the third button, task 2 to the first, task 3 to the sixth and task 4 to the second.
        // If two tasks name one button, the later task replaces the earlier.
        oLinkBtns[std::size_t(value)]->setPushButtonEvent(std::int32_t(k + 1));
    }
}

MFPSFSLinkButton* AppDelegate::getLinkButtonID(std::int32_t number) const
{
    // Numbers start at 1 here, unlike the stored link values, which start at 0: number 3 is the
    // entry at index 2.
    if (number < 1 || number > std::int32_t(kLinkButtons))
        return nullptr;
    return oLinkBtns[std::size_t(number - 1)];
}

void AppDelegate::setLinkButtonSetting(std::int32_t number, std::int32_t setting)
{
    // A number outside the range is ignored without a message.
    if (MFPSFSLinkButton* button = getLinkButtonID(number))
        button->setPushButtonEvent(setting);
}

void AppDelegate::resetLinkButtonSetting()
{
    // Event 0 stands for no task, since tasks are numbered from 1.
    for (const QPointer<MFPSFSLinkButton>& button : oLinkBtns)
        button->setPushButtonEvent(0);
}

void AppDelegate::pushButtonTabUpdate()
{
    // The page and the tab button are created together with the tab view, so this one test covers
    // all three.
    if (!oTabView)
        return;
    // The picture is cached again before the repaints, so that a later tab switch starts from the
    // changed links.
    oTabView->cacheImage();
    oViews[3]->update();
    oOneClickBtn->update();
}

std::int32_t AppDelegate::linkButtonType(std::int32_t linkType) const
{
    for (const QPointer<MFPSFSLinkButton>& button : oLinkBtns) {
        // Returns the first button with this link type, or -1 if there is none. The null test lets
        // it be called before the buttons exist.
        if (button && button->linkType() == linkType)
            return button->buttonType();
    }
    return -1;
}

// ---- Actions ----------------------------------------------------------------

void AppDelegate::buttonAction(MMButton* sender)
{
    executeButtonAction(sender->tag());
}

void AppDelegate::immidiateScanChk(bool on)
{
    // The member serves this object, while the bridge's copy is the one openOneClickWindow and the
    // next setupButtons read; both must change together.
    _immediateScan = on;
    AppDelegateBridge::sharedAppDelegateBridge().setImmidiateScan(on);
}

void AppDelegate::clickScanStartBtnAction(bool on)
{
    // The one-click settings dialog takes the same value once it exists.
    _immediateScan = on;
}

void AppDelegate::openMainWindowBtnAction(bool on)
{
    AppDelegateBridge::sharedAppDelegateBridge().setOpenMainWindow(on);
}

void AppDelegate::changeModeAction()
{
    // Needs the window from loadMainMenuWindow; the mode button that leads here exists only inside
    // it.
    oWindow->changeMode();
}
