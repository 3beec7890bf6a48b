#pragma once

// The navigation tabs of the browser's file side: My Box, Folder, History
// and Search. It holds the three trees and the search view, routes the
// grid's current picture to the matching tree row, adds the search-result
// row to the trees once a search has results, and lays the retrieving
// overlay over the My Box tree while the disk panel collects the dates.
// Main thread only.

#include "FolderTreeRules.h"

#include <QObject>
#include <QVariantMap>

class FileListViewMgr;
class HistoryViewMgr;
class MFPTreeView;
class MyBoxViewMgr;
class RetrievingView;
class QStackedWidget;
class QWidget;

class FBTabViewController : public QObject {
    Q_OBJECT
public:
    // Fills `tabView` (the browser's tab area) with the four tabs.
    FBTabViewController(QWidget* tabView, FolderTreeRules folderRules = FolderTreeRules::forThisSystem());
    ~FBTabViewController() override;

    static FBTabViewController* sharedFBTabViewController();

    QStackedWidget* tabs() const { return mTabs; }
    MFPTreeView* myBoxOutlineView() const { return mMyBoxView; }
    MFPTreeView* fileLlistOutlineView() const { return mFolderView; }
    MFPTreeView* historyOutlineView() const { return mHistoryView; }
    QWidget* searchView() const { return mSearchView; }
    MyBoxViewMgr* myBox() const { return mMyBox; }
    FileListViewMgr* folders() const { return mFolders; }
    HistoryViewMgr* history() const { return mHistory; }

    // Shows tab 0 My Box, 1 Folder, 2 History or 3 Search.
    void selectBrowserTabViewItemAtIndex(int index);
    int selectedIndex() const;
    // The grid's current picture: by category, history group or date.
    void selectThumbnailItem(const QVariantMap& item);
    void setIsLaunchedByPushScanModule(bool pushScan) { mIsLaunchedByPushScanModule = pushScan; }
    // A search has results: the trees get their search-result row when the
    // next tab is selected (at once with quick search).
    void setNeedsDisplaySearchResult(bool quickSearch = false);
    void showRetrievingView();
    void hideRetrievingView();
    bool retrievingViewShown() const;

private:
    void addSearchResultRows(bool quickSearch);

    QStackedWidget* mTabs = nullptr;
    MFPTreeView* mMyBoxView = nullptr;
    MFPTreeView* mFolderView = nullptr;
    MFPTreeView* mHistoryView = nullptr;
    QWidget* mSearchView = nullptr;
    RetrievingView* mRetrievingView = nullptr;
    MyBoxViewMgr* mMyBox = nullptr;
    FileListViewMgr* mFolders = nullptr;
    HistoryViewMgr* mHistory = nullptr;
    bool mIsLaunchedByPushScanModule = false;
    bool mNeedsDisplaySearchResult = false;
};
