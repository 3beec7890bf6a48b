// The search panel's controls: the five disclosure boxes, the place and
// category pop-ups, their labels and tooltips.

#include "SearchViewMgr.h"

#include "CalendarComboBox.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "MFPIndexManager.h"
#include "Timer.h"
#include "WDCDiscContainerView.h"
#include "WDCDiscView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A key without a localized string is returned as it stands, so a control still gets a visible
// label.
QString text(const char* key)
{
    const QString name = QLatin1String(key);
    return HasLocalizedString(name) ? LocalizedString(name) : name;
}

// A null image gives an empty icon instead of a scaled null pixmap. The aspect ratio is kept, so a
// 64 x 32 image becomes 16 x 8, not 16 x 16.
QIcon icon16(const QImage& image)
{
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio,
        Qt::SmoothTransformation)));
}

constexpr int kRowHeight = 32;

} // namespace

// A later call returns the existing panel and ignores `host`. mPanel is a QPointer, so it turns
// null when the panel is destroyed, for instance with its host, and the next call builds a new
// one. The pop-ups are filled before the signals are connected.
QWidget* SearchViewMgr::buildPanel(QWidget* host)
{
    if (mPanel)
        return mPanel;
    mPanel = new QWidget(host);
    mPanel->setObjectName(QStringLiteral("SearchPanel"));
    if (host) {
        // A widget can have only one layout, so one already on the host is reused, and its margins
        // are set to zero too.
        auto* hostLayout = host->layout() ? host->layout() : new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        hostLayout->addWidget(mPanel);
    }
    auto* layout = new QVBoxLayout(mPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto* fileNameTitle = new QLabel(text("IDS_SUB_MSG_17"), mPanel);
    oFileNameKeyField = new MFPSearchTextField(mPanel);
    named(oFileNameKeyField, "FileNameKeyField");
    auto* wordTitle = new QLabel(text("IDS_SUB_MSG_18"), mPanel);
    oKeywordField = new MFPSearchTextField(mPanel);
    named(oKeywordField, "KeywordField");
    for (MFPSearchTextField* field : {oFileNameKeyField.data(), oKeywordField.data()})
        field->setDetailSearch(true);
    layout->addWidget(fileNameTitle);
    layout->addWidget(oFileNameKeyField);
    layout->addWidget(wordTitle);
    layout->addWidget(oKeywordField);

    oContainerView = new WDCDiscContainerView(mPanel);
    named(oContainerView, "ContainerView");
    oContainerView->setMinimumWidth(220);
    const auto box = [this](const char* name, const char* title, int rows) {
        // The open height is the closed height plus 32 per row plus 4: the category box with two
        // rows gets kClosedHeight + 68. `rows` must match the rows put in the grid later, as
        // nothing here measures the content.
        auto* made = new WDCDiscView(WDCDiscView::kClosedHeight + rows * kRowHeight + 4, WDCDiscView::Closing::Allowed);
        made->setObjectName(QLatin1String(name));
        made->setTitle(text(title));
        oContainerView->addDisclosureView(made);
        auto* grid = new QGridLayout(made->contentView());
        grid->setContentsMargins(20, 0, 4, 2);
        grid->setVerticalSpacing(2);
        return made;
    };
    // The cast is unchecked. It holds because `box` installs a QGridLayout on every content view
    // it makes, so use this only with boxes from `box`.
    const auto grid = [](WDCDiscView* owner) { return static_cast<QGridLayout*>(owner->contentView()->layout()); };

    oSearchPlaceBox = box("SearchPlaceBox", "IDS_SUB_MSG_16", 1);
    oFolderSelection = new QComboBox(oSearchPlaceBox->contentView());
    named(oFolderSelection, "FolderSelection");
    grid(oSearchPlaceBox)->addWidget(oFolderSelection, 0, 0);

    oIndexBox = box("IndexBox", "IDS_CATEGORY_MSG_47", 2);
    oIndexTitle = new QCheckBox(text("IDS_CATEGORY_MSG_47"), oIndexBox->contentView());
    named(oIndexTitle, "IndexTitle");
    oIndexPopUpButton = new QPushButton(oIndexBox->contentView());
    named(oIndexPopUpButton, "IndexPopUpButton");
    // The button starts disabled to match the unchecked oIndexTitle; afterwards categoryChk keeps
    // the two in step.
    oIndexPopUpButton->setEnabled(false);
    grid(oIndexBox)->addWidget(oIndexTitle, 0, 0);
    grid(oIndexBox)->addWidget(oIndexPopUpButton, 1, 0);

    // The check and both date fields come back through the reference parameters, so one lambda
    // fills the members of either date box. The fields are named after the check: "ModifiedChk"
    // gives "ModifiedChkStart" and "ModifiedChkEnd".
    const auto dateBox = [&](const char* name, const char* checkTitle, const char* checkName, QPointer<QCheckBox>& check,
                             QPointer<CalendarComboBox>& from, QPointer<CalendarComboBox>& to) {
        WDCDiscView* made = box(name, checkTitle, 3);
        check = new QCheckBox(text(checkTitle), made->contentView());
        named(check, checkName);
        from = new CalendarComboBox(made->contentView());
        to = new CalendarComboBox(made->contentView());
        from->setObjectName(QLatin1String(checkName) + QStringLiteral("Start"));
        to->setObjectName(QLatin1String(checkName) + QStringLiteral("End"));
        // The check is made unchecked and its toggled signal is not connected yet, so the fields
        // have to be disabled by hand.
        from->setEnabled(false);
        to->setEnabled(false);
        grid(made)->addWidget(check, 0, 0, 1, 2);
        grid(made)->addWidget(new QLabel(text("IDS_SUB_MSG_20"), made->contentView()), 1, 0);
        grid(made)->addWidget(from, 1, 1);
        grid(made)->addWidget(new QLabel(text("IDS_SUB_MSG_21"), made->contentView()), 2, 0);
        grid(made)->addWidget(to, 2, 1);
        return made;
    };
    oModDateBox = dateBox("ModDateBox", "IDS_SUB_MSG_19", "ModifiedChk", oModifiedChk, oModStartDate, oModEndDate);
    oTokenDateBox = dateBox("TokenDateBox", "IDS_SUB_MSG_22", "TokenChk", oTokenChk, oTokenStartDate, oTokenEndDate);

    // Six rows: the four checks take rows 0 to 3, the two radio buttons rows 4 and 5.
    oDetailsBox = box("DetailsBox", "IDS_SUB_MSG_23", 6);
    const auto check = [&](const char* title, const char* name, int row) {
        auto* made = new QCheckBox(text(title), oDetailsBox->contentView());
        named(made, name);
        grid(oDetailsBox)->addWidget(made, row, 0, 1, 2);
        return made;
    };
    oSearchExifChk = check("IDS_SUB_MSG_24", "SearchExifChk", 0);
    oSearchPdfChk = check("IDS_SUB_MSG_25", "SearchPdfChk", 1);
    oSubFolderChk = check("IDS_SUB_MSG_26", "SubFolderChk", 2);
    oDistinctUpperChk = check("IDS_SUB_MSG_27", "DistinctUpperChk", 3);
    // Radio buttons with the same parent exclude each other in Qt, so sharing this content view
    // makes AND and OR a pair without a QButtonGroup.
    oAndSearchChk = new QRadioButton(text("IDS_SUB_MSG_28"), oDetailsBox->contentView());
    oOrSearchChk = new QRadioButton(text("IDS_SUB_MSG_29"), oDetailsBox->contentView());
    named(oAndSearchChk, "AndSearchChk");
    named(oOrSearchChk, "OrSearchChk");
    oAndSearchChk->setChecked(true);
    grid(oDetailsBox)->addWidget(oAndSearchChk, 4, 0);
    grid(oDetailsBox)->addWidget(oOrSearchChk, 5, 0);
    layout->addWidget(oContainerView);

    oSearchStartButton = new QPushButton(text("IDS_SUB_MSG_15"), mPanel);
    named(oSearchStartButton, "SearchStartButton");
    layout->addWidget(oSearchStartButton, 0, Qt::AlignRight);
    layout->addStretch(1);

    // The place box is left out of this list on purpose of order only: the other four get the
    // state that the check handlers later change to true.
    for (WDCDiscView* each : {oIndexBox.data(), oModDateBox.data(), oTokenDateBox.data(), oDetailsBox.data()})
        oContainerView->changeView(each, false);

    setupSearchPopup();
    setupIndexPopup();
    setLabels();
    // QComboBox::activated fires for the user's choices only, not for setCurrentIndex. Code that
    // moves the selection itself therefore has to call setCanSubFolder, as the end of this method
    // and selectSearchFolder do.
    connect(oFolderSelection, &QComboBox::activated, this, [this](int item) { popupSelected(item); });
    connect(oModifiedChk, &QCheckBox::toggled, this, [this](bool on) { modDateChk(on); });
    connect(oTokenChk, &QCheckBox::toggled, this, [this](bool on) { tokenDateChk(on); });
    connect(oIndexTitle, &QCheckBox::toggled, this, [this](bool on) { categoryChk(on); });
    connect(oSearchStartButton, &QPushButton::clicked, this, [this] { searchStartButton(); });
    setCanSubFolder();
    return mPanel;
}

void SearchViewMgr::setLabels()
{
    // A control that does not exist is skipped, so labels can be set whatever part of the panel is
    // there.
    const auto tip = [](QWidget* widget, const char* key) {
        if (widget)
            widget->setToolTip(text(key));
    };
    tip(oFolderSelection, "IDS_TESRX_MSG_39");
    tip(oModifiedChk, "IDS_TESRX_MSG_40");
    tip(oTokenChk, "IDS_TESRX_MSG_41");
    tip(oDetailsBox, "IDS_TESRX_MSG_42");
    tip(oSearchExifChk, "IDS_TESRX_MSG_43");
    tip(oSearchPdfChk, "IDS_TESRX_MSG_44");
    tip(oSubFolderChk, "IDS_TESRX_MSG_45");
    tip(oDistinctUpperChk, "IDS_TESRX_MSG_46");
    tip(oAndSearchChk, "IDS_TESRX_MSG_47");
    tip(oOrSearchChk, "IDS_TESRX_MSG_48");
    tip(oSearchStartButton, "IDS_TESRX_MSG_50");
    tip(oIndexTitle, "IDS_CATEGORY_MSG_42");
}

// The items must be added in the order of the Place enum, because popupSelected and the other
// methods compare plain item indexes. The folder item comes last, at index 3, and is added even
// while no folder path is set.
void SearchViewMgr::setupSearchPopup()
{
    oFolderSelection->clear();
    oFolderSelection->addItem(icon16(optionalImageNamed(QStringLiteral("TreeIconMybox"))), text("IDS_SUB_MSG_39"));
    oFolderSelection->addItem(icon16(optionalImageNamed(QStringLiteral("TreeIconFolder"))), text("IDS_SUB_MSG_40"));
    oFolderSelection->addItem(icon16(optionalImageNamed(QStringLiteral("TreeIconRecentFile"))), text("IDS_SUB_MSG_41"));
    replaceSearchFolderIndexOfSearchPopUp(_searchFolderPath);
    oFolderSelection->setCurrentIndex(kPlaceMyBox);
}

void SearchViewMgr::replaceSearchFolderIndexOfSearchPopUp(const QString& path)
{
    // The path is stored before the check for the pop-up, so a folder set before the panel is
    // built is kept, and setupSearchPopup shows it later.
    _searchFolderPath = path;
    _searchDisplayFolderName = QFileInfo(path).fileName();
    if (!oFolderSelection)
        return;
    // Everything from index 3 on is removed, which leaves a single folder item however often the
    // folder changes. Removing the current item makes the combo box select another, so
    // selectSearchFolder sets the index again afterwards.
    while (oFolderSelection->count() > kPlaceFolder)
        oFolderSelection->removeItem(kPlaceFolder);
    const QIcon folderIcon = QFileIconProvider().icon(QFileInfo(path));
    oFolderSelection->addItem(QIcon(folderIcon.pixmap(16, 16)), _searchDisplayFolderName);
}

void SearchViewMgr::popupSelected(int item)
{
    // The folder dialog opens from a timer, not inside the combo box's signal, so the handler
    // returns first. setCanSubFolder runs at once for the item just picked and again when the
    // dialog has ended.
    if (item == kPlaceChoose)
        Timer::singleShot(100, this, [this] { selectSearchFolder(); });
    setCanSubFolder();
}

void SearchViewMgr::selectSearchFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(mPanel, QString(), _searchFolderPath);
    // A cancelled dialog returns an empty string and the former folder stays. The pop-up still
    // moves to the folder item, so it does not remain on the "choose" entry, which names no place.
    if (!chosen.isEmpty())
        replaceSearchFolderIndexOfSearchPopUp(chosen);
    if (oFolderSelection)
        oFolderSelection->setCurrentIndex(kPlaceFolder);
    setCanSubFolder();
}

// Switching on also opens the box so that the date fields can be seen; switching off leaves the
// box as it is. The fields are used without a null check, so the panel must have been built.
void SearchViewMgr::modDateChk(bool on)
{
    if (on && oContainerView)
        oContainerView->changeView(oModDateBox, true);
    oModStartDate->setEnabled(on);
    oModEndDate->setEnabled(on);
}

void SearchViewMgr::tokenDateChk(bool on)
{
    if (on && oContainerView)
        oContainerView->changeView(oTokenDateBox, true);
    oTokenStartDate->setEnabled(on);
    oTokenEndDate->setEnabled(on);
}

void SearchViewMgr::categoryChk(bool on)
{
    if (on && oContainerView)
        oContainerView->changeView(oIndexBox, true);
    if (oIndexPopUpButton)
        oIndexPopUpButton->setEnabled(on);
}

// Builds a new menu and puts the choice back to unclassified; a caller that wants to keep the
// choice must save it first, as updateIndexPopup does. The build count rises even when no menu
// comes back.
void SearchViewMgr::setupIndexPopup()
{
    ++mPopupBuilds;
    QMenu* menu = MFPIndexManager::makeContextMenu(
        [this](IndexCode code) {
            QString title;
            // The title comes from one of three sources: these two codes ask categoryIndexName,
            // the unclassified code uses a localized string, and any other code is looked up with
            // easySearchIndex, which fills `title`.
            if (code == 1090000 || code == 2090000)
                title = ShelfwrightWrapper::sharedShelfwrightWrapper().categoryIndexName(code);
            else if (code == kUnclassifiedIndex)
                title = LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4"));
            else
                ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchIndex(code, &title);
            selectedMenuItem(code, title);
        },
        true, mPanel);
    if (!menu)
        return;   // the pop-up keeps its menu
    if (oIndexPopUpButton) {
        // QPushButton::setMenu does not take ownership, so without this delete each rebuild would
        // leave the old menu alive until the panel goes. On the first build menu() is null and the
        // delete does nothing.
        delete oIndexPopUpButton->menu();
        oIndexPopUpButton->setMenu(menu);
    } else {
        delete menu;
    }
    selectedMenuItem(kUnclassifiedIndex, LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4")));
}

void SearchViewMgr::selectedMenuItem(IndexCode code, const QString& title)
{
    mChosenCode = code;
    mChosenTitle = title;
    if (oIndexPopUpButton)
        oIndexPopUpButton->setText(title);
}

void SearchViewMgr::updateIndexPopup()
{
    // Code and title are copied first because setupIndexPopup overwrites both with the
    // unclassified entry.
    const IndexCode rememberedCode = mChosenCode;
    const QString rememberedTitle = mChosenTitle;
    if (!mPanel) {
        // With no panel there is no menu to build; only the count rises and the choice stays.
        ++mPopupBuilds;
        return;
    }
    setupIndexPopup();
    if (rememberedCode == 0 || rememberedCode == kUnclassifiedIndex)
        return;
    QString currentName;
    const bool exists
        = ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchIndex(rememberedCode, &currentName) == kIndexNoErr;
    // A user category has 9 in the millions and a remainder that is not zero: 9000003 gives 9 and
    // 3 and counts, 9000000 has remainder 0 and does not. Only these are tested for existence and
    // name; any other code, such as 1090000, is restored whatever the lookup says.
    const bool user = rememberedCode / 1000000 == 9 && rememberedCode % 1000000 != 0;
    if (user && (!exists || currentName != rememberedTitle))
        return;   // renamed or gone: unclassified
    selectedMenuItem(rememberedCode, rememberedTitle);
}
