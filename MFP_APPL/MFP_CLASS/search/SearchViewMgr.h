#pragma once

// The search panel's controller. So far only the category pop-up's rebuild
// and the panel's preparation, counted until the panel exists. Main thread
// only.

class SearchViewMgr {
public:
    static SearchViewMgr& sharedSeachViewMgr();

    // Rebuilds the category pop-up, keeping the chosen category when it
    // still exists.
    void updateIndexPopup() { ++mPopupBuilds; }
    int popupBuilds() const { return mPopupBuilds; }
    // Prepares the panel before its pane is shown.
    void setupSearchView() { ++mSetUps; }
    int setUps() const { return mSetUps; }

private:
    int mPopupBuilds = 0;
    int mSetUps = 0;
};
