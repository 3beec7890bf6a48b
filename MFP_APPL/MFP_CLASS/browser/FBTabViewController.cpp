/*
 * Builds the file side's four pages in one stacked widget and gives each of the three trees its
 * own manager. Calls from outside are passed to the manager whose tree can show the item, or to
 * the one whose page is current. A finished search leaves a pending flag here; the next valid tab
 * selection, or a quick search at once, uses it up by adding the result rows to the trees.
 */
#include "FBTabViewController.h"

#include "FileListViewMgr.h"
#include "HistoryViewMgr.h"
#include "LocalizedString.h"
#include "MFPTreeView.h"
#include "MyBoxViewMgr.h"
#include "RetrievingView.h"
#include "SearchViewMgr.h"
#include "ThumbnailArea.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The first controller built. A later one does not replace it, and only the destruction of the one
// held here clears it.
FBTabViewController* gSharedFBTabViewController = nullptr;

} // namespace

FBTabViewController::FBTabViewController(QWidget* tabView, FolderTreeRules folderRules) : QObject(tabView)
{
    if (!gSharedFBTabViewController)
        gSharedFBTabViewController = this;
    auto* layout = tabView->layout() ? qobject_cast<QVBoxLayout*>(tabView->layout()) : new QVBoxLayout(tabView);
    layout->setContentsMargins(0, 0, 0, 0);
    mTabs = new QStackedWidget(tabView);
    mTabs->setObjectName(QStringLiteral("BrowserTabView"));
    layout->addWidget(mTabs);
    // Each call appends a page, so the call order fixes the tab numbers: My Box 0, Folder 1,
    // History 2, and the search scroll area added after them 3. The index switches below rely on
    // this order.
    auto tree = [this](const char* name) {
        auto* view = new MFPTreeView(mTabs);
        view->setObjectName(QString::fromLatin1(name));
        view->setIconSize(QSize(16, 16));
        mTabs->addWidget(view);
        return view;
    };
    mMyBoxView = tree("MyBoxOutlineView");
    mFolderView = tree("FileListOutlineView");
    mHistoryView = tree("HistoryOutlineView");
    // The search panel's boxes open taller than a small screen: they scroll
    // in the column instead of growing the window past the screen.
    auto* searchScroll = new QScrollArea(mTabs);
    searchScroll->setObjectName(QStringLiteral("SearchViewScroll"));
    searchScroll->setFrameShape(QFrame::NoFrame);
    searchScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the panel take the width of the column; with the horizontal bar off there is no other
    // way to reach content at the side.
    searchScroll->setWidgetResizable(true);
    mSearchView = new QWidget;
    mSearchView->setObjectName(QStringLiteral("SearchView"));
    searchScroll->setWidget(mSearchView);
    mTabs->addWidget(searchScroll);
    SearchViewMgr::sharedSeachViewMgr().buildPanel(mSearchView);
    mMyBox = new MyBoxViewMgr(mMyBoxView, this);
    mFolders = new FileListViewMgr(mFolderView, std::move(folderRules), this);
    mHistory = new HistoryViewMgr(mHistoryView, this);
    mRetrievingView = new RetrievingView(mMyBoxView, 0);
}

FBTabViewController::~FBTabViewController()
{
    if (gSharedFBTabViewController == this)
        gSharedFBTabViewController = nullptr;
}

FBTabViewController* FBTabViewController::sharedFBTabViewController()
{
    return gSharedFBTabViewController;
}

void FBTabViewController::selectBrowserTabViewItemAtIndex(int index)
{
    // A refused index also leaves a pending search result waiting for the next valid selection.
    if (!mTabs || index < 0 || index > 3)
        return;
    // The page is switched before the rows are added, because addSearchResultRows picks the tree
    // to select in from the current index.
    mTabs->setCurrentIndex(index);
    // After an easy search the tab shows its search-result row selected.
    if (mNeedsDisplaySearchResult)
        addSearchResultRows(SearchViewMgr::sharedSeachViewMgr().isEasySeach());
}

int FBTabViewController::selectedIndex() const
{
    return mTabs ? mTabs->currentIndex() : -1;
}

// Adds the row to all three trees, whichever is showing, but selects it only in the current one
// and only for a quick search. On the Search tab, index 3, nothing is selected.
void FBTabViewController::addSearchResultRows(bool quickSearch)
{
    mMyBox->addSearchResultRow();
    mFolders->addSearchResultRow();
    mHistory->addSearchResultRow();
    mNeedsDisplaySearchResult = false;
    if (!quickSearch)
        return;
    const QString search = QString::fromLatin1(kSearchResultPath);
    switch (selectedIndex()) {
    case 0:
        mMyBox->selectItemAtDate(search, QString(), QString());
        break;
    case 1:
        mFolders->selectPath(search);
        break;
    case 2:
        mHistory->selectItemAtType(search, QString(), QString());
        break;
    default:
        break;
    }
}

void FBTabViewController::setNeedsDisplaySearchResult(bool quickSearch)
{
    // For a quick search the flag is cleared again within this call; otherwise it stays set until
    // a tab is selected.
    mNeedsDisplaySearchResult = true;
    if (quickSearch)
        addSearchResultRows(true);
}

void FBTabViewController::selectThumbnailItem(const QVariantMap& item)
{
    // The first key present decides, so an item with both a category and a year is selected by
    // category. A missing month or day is passed on as an empty string, and an item with none of
    // the keys leaves the trees alone.
    if (item.contains(QStringLiteral("IDXCategoryID")))
        mMyBox->selectItemAtIDXCategoryID(item.value(QStringLiteral("IDXCategoryID")).toString());
    else if (item.contains(QLatin1String(historyDataSourceTypeKey)))
        mHistory->selectItemAtType(item.value(QLatin1String(historyDataSourceTypeKey)).toString(),
            item.value(QLatin1String(historyDataSourceSourceKey)).toString(), item.value(QStringLiteral("date")).toString());
    else if (item.contains(QStringLiteral("year")))
        mMyBox->selectItemAtDate(item.value(QStringLiteral("year")).toString(), item.value(QStringLiteral("month")).toString(),
            item.value(QStringLiteral("day")).toString());
}

void FBTabViewController::showRetrievingView()
{
    // Without a thumbnail area the overlay is still shown; only an area with a non-zero subtype
    // holds it back.
    ThumbnailArea* area = ThumbnailArea::sharedThumbnailArea();
    if (area && area->subType() != 0)
        return;
    mRetrievingView->showOver();
}

void FBTabViewController::hideRetrievingView()
{
    mRetrievingView->hide();
}

bool FBTabViewController::retrievingViewShown() const
{
    // isHidden looks at the overlay's own state, so this stays true while another tab covers the
    // My Box tree, where isVisible would say false.
    return !mRetrievingView->isHidden();
}
