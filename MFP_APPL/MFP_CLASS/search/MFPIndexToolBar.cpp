/*
 * Draws the category band above a picture grid and turns its four buttons into calls on that grid,
 * the user-category editor and the use counter. showToolBar puts the widget into a panel and
 * hideToolBar takes it out again, so its two modes live on between panels. The grid is held weakly
 * and told of a mode only when it is an MFPExtendedPicView; without one just the flags and
 * captions change. An accepted edit leaves through the categoriesChanged signal.
 */
#include "MFPIndexToolBar.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MFPExtendedPicView.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "UserCategoryManager.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

QPointer<MFPIndexToolBar>& lastMade()
{
    static QPointer<MFPIndexToolBar> bar;
    return bar;
}

// Empty until setCategoryEditor fills it; while it is empty, addDeleteBtnAction runs the shared
// editor instead.
MFPIndexToolBar::CategoryEditor& editorRunner()
{
    static MFPIndexToolBar::CategoryEditor editor;
    return editor;
}

constexpr int kBarHeight = 32;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 6;
constexpr int kLeftMargin = 8;
constexpr int kEditRightMargin = 20;

void setTexts(QPushButton* button, const char* title, const char* toolTip)
{
    button->setText(LocalizedString(QString::fromLatin1(title)));
    button->setToolTip(LocalizedString(QString::fromLatin1(toolTip)));
}

} // namespace

MFPIndexToolBar::MFPIndexToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IndexToolBar"));
    // As a row of a panel's layout the bar keeps its band's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto make = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    oOpenCategoryBtn = make("OpenCategoryButton");
    oCloseCategoryBtn = make("CloseCategoryButton");
    oChangeViewModeBtn = make("ChangeViewModeButton");
    oAddDeleteBtn = make("AddDeleteButton");
    connect(oAddDeleteBtn, &QPushButton::clicked, this, [this] { addDeleteBtnAction(); });
    connect(oOpenCategoryBtn, &QPushButton::clicked, this, [this] { openCategoryAction(true); });
    connect(oCloseCategoryBtn, &QPushButton::clicked, this, [this] { closeCategoryAction(); });
    connect(oChangeViewModeBtn, &QPushButton::clicked, this, [this] { changeCategoryViewModeAction(true); });
    setTexts(oAddDeleteBtn, "IDS_CATEGORY_MSG_17", "IDS_CATEGORY_MSG_40");
    setTexts(oCloseCategoryBtn, "IDS_CATEGORY_MSG_37", "IDS_CATEGORY_MSG_45");
    setOpenTexts();
    setViewModeTexts();
    // Has to follow the texts, since each button's width comes from its size hint.
    layOutButtons();
    lastMade() = this;
}

MFPIndexToolBar::~MFPIndexToolBar() = default;

MFPIndexToolBar* MFPIndexToolBar::sharedToolBar()
{
    return lastMade();
}

void MFPIndexToolBar::setCategoryEditor(CategoryEditor editor)
{
    editorRunner() = std::move(editor);
}

// The grid is taken over before the early return, so a bar already standing in this parent can
// still be pointed at another grid. For a new parent the bar first goes through hideToolBar, which
// frees its old layout row and remembers the old container.
void MFPIndexToolBar::showToolBar(QWidget* parent, PicView* grid)
{
    _picView = grid;
    if (_isVisible && parent && parentWidget() == parent)
        return;
    if (parentWidget() && parentWidget() != parent)
        hideToolBar();
    setParent(parent);
    takeRowAboveGrid(parent, grid);
    oAddDeleteBtn->setVisible(!_scanMode);
    // setParent leaves a widget hidden, so it has to be shown again; raise matters where no layout
    // gives the bar a row.
    show();
    raise();
    update();
    _isVisible = true;
}

// A container that lays its children out gets the bar as a row of its own
// right above the grid, so the grid gives up the room instead of lying
// under the bar.
void MFPIndexToolBar::takeRowAboveGrid(QWidget* parent, PicView* grid)
{
    auto* rows = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    if (!rows || !grid)
        return;
    // Climbs from the grid to the ancestor that is a direct child of the parent, since only that
    // one can be a row. For a grid inside a scroll area it stops at the scroll area, and the bar
    // takes that index, pushing it down by one. A grid outside the parent ends at null and nothing
    // is inserted.
    QWidget* gridRow = grid;
    while (gridRow && gridRow->parentWidget() != parent)
        gridRow = gridRow->parentWidget();
    const int at = gridRow ? rows->indexOf(gridRow) : -1;
    if (at >= 0)
        rows->insertWidget(at, this);
}

bool MFPIndexToolBar::isLaidOut() const
{
    return parentWidget() && parentWidget()->layout() && parentWidget()->layout()->indexOf(this) >= 0;
}

void MFPIndexToolBar::hideToolBar()
{
    // A widget without a parent is a window of its own, so the bar is hidden before it is
    // detached. A bar that has no parent keeps the container saved earlier.
    if (QWidget* container = parentWidget()) {
        if (container->layout())
            container->layout()->removeWidget(this);
        container->update();
        _SaveSuperView = container;
        hide();
        setParent(nullptr);
    }
    _isVisible = false;
}

void MFPIndexToolBar::setScanMode(bool scanMode)
{
    _scanMode = scanMode;
    oAddDeleteBtn->setVisible(!scanMode);
    oChangeViewModeBtn->setEnabled(!scanMode);
    oChangeViewModeBtn->setVisible(!scanMode);
    setViewModeTexts();
}

void MFPIndexToolBar::setToolBarAddDeleteBtnEnabled(bool editEnabled, bool closeEnabled, bool openEnabled)
{
    oAddDeleteBtn->setEnabled(editEnabled);
    oCloseCategoryBtn->setEnabled(closeEnabled);
    oOpenCategoryBtn->setEnabled(openEnabled);
    // Scan mode wins: the view-mode button stays disabled then even with openEnabled true.
    oChangeViewModeBtn->setEnabled(openEnabled && !_scanMode);
}

bool MFPIndexToolBar::isEditButtonEnabled() const
{
    return oAddDeleteBtn->isEnabled();
}

bool MFPIndexToolBar::isCloseButtonEnabled() const
{
    return oCloseCategoryBtn->isEnabled();
}

bool MFPIndexToolBar::isOpenButtonEnabled() const
{
    return oOpenCategoryBtn->isEnabled();
}

// The flag is set to closed so that the toggle in openCategoryAction lands on open, whatever it
// was before.
void MFPIndexToolBar::forcedCategoryOpen()
{
    _isAllOpen = false;
    openCategoryAction(false);
}

void MFPIndexToolBar::addDeleteBtnAction()
{
    QVariantList updateFiles;
    if (editorRunner()) {
        if (editorRunner()(&updateFiles) != 1)
            return;
    } else {
        // The shared editor is set up anew for each run and hidden whatever the answer; its
        // changed pictures are read only after an answer of 1.
        UserCategoryManager& editor = UserCategoryManager::sharedUserCategoryManager();
        editor.initPanel();
        const int answer = DialogService::shared().runModal(editor);
        editor.hide();
        if (answer != 1)
            return;
        updateFiles = editor.updateFiles();
    }
    emit categoriesChanged(updateFiles);
}

void MFPIndexToolBar::openCategoryAction(bool fromUser)
{
    _isAllOpen = !_isAllOpen;
    if (auto* view = qobject_cast<MFPExtendedPicView*>(_picView.data()))
        view->mAllChangeExpandingIDXCategory(_isAllOpen);
    if (fromUser) {
        MFPPCInfoManager::cuntUPPCInfo(
            QString::fromLatin1(_isAllOpen ? PCInfo::kOpenAllCategories : PCInfo::kCloseAllCategories), 1);
    }
    setOpenTexts();
}

void MFPIndexToolBar::closeCategoryAction()
{
    if (auto* view = qobject_cast<MFPExtendedPicView*>(_picView.data()))
        view->mAllChangeExpandingIDXCategory(false);
}

void MFPIndexToolBar::changeCategoryViewModeAction(bool fromUser)
{
    // The flag has to change before the grid is told, since the category view reads the bar's mode
    // when it builds its groups.
    _isAllCategoryShow = !_isAllCategoryShow;
    if (fromUser) {
        MFPPCInfoManager::cuntUPPCInfo(
            QString::fromLatin1(_isAllCategoryShow ? PCInfo::kShowAllCategories : PCInfo::kShowSpecificlCategories), 1);
    }
    setViewModeTexts();
    if (auto* view = qobject_cast<MFPExtendedPicView*>(_picView.data()))
        view->changeCategoryViewMode(_isAllCategoryShow);
}

void MFPIndexToolBar::setOpenTexts()
{
    if (_isAllOpen)
        setTexts(oOpenCategoryBtn, "IDS_CATEGORY_MSG_14", "IDS_CATEGORY_MSG_39");
    else
        setTexts(oOpenCategoryBtn, "IDS_CATEGORY_MSG_13", "IDS_CATEGORY_MSG_38");
}

void MFPIndexToolBar::setViewModeTexts()
{
    if (_isAllCategoryShow || _scanMode)
        setTexts(oChangeViewModeBtn, "IDS_CATEGORY_MSG_51", "IDS_CATEGORY_MSG_53");
    else
        setTexts(oChangeViewModeBtn, "IDS_CATEGORY_MSG_52", "IDS_CATEGORY_MSG_54");
}

QSize MFPIndexToolBar::sizeHint() const
{
    // With hints of 80, 80 and 100 for the left buttons and 60 for the edit button this gives 8 +
    // 86 + 86 + 106 + 60 + 20 = 366.
    int width = kLeftMargin;
    for (QPushButton* button : { oOpenCategoryBtn, oCloseCategoryBtn, oChangeViewModeBtn })
        width += button->sizeHint().width() + kButtonGap;
    return { width + oAddDeleteBtn->sizeHint().width() + kEditRightMargin, kBarHeight };
}

void MFPIndexToolBar::layOutButtons()
{
    // At the band's height of 32 the buttons start at (32 - 20) / 2 = 6; a bar lower than a button
    // gives 0 instead of a negative offset.
    const int y = std::max(0, (height() - kButtonHeight) / 2);
    int x = kLeftMargin;
    for (QPushButton* button : { oOpenCategoryBtn, oCloseCategoryBtn, oChangeViewModeBtn }) {
        const int w = button->sizeHint().width();
        button->setGeometry(x, y, w, kButtonHeight);
        x += w + kButtonGap;
    }
    const int editWidth = oAddDeleteBtn->sizeHint().width();
    oAddDeleteBtn->setGeometry(width() - kEditRightMargin - editWidth, y, editWidth, kButtonHeight);
}

void MFPIndexToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutButtons();
}

void MFPIndexToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF1, 0xF2, 0xF6));
    painter.setPen(Qt::white);
    // The outline of drawRect reaches one pixel past the rectangle's width and height, so without
    // the -1 the right and bottom lines would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
