#pragma once

// The search panel's controller. So far only the category pop-up's rebuild,
// counted until the panel exists. Main thread only.

class SearchViewMgr {
public:
    static SearchViewMgr& sharedSeachViewMgr();

    // Rebuilds the category pop-up, keeping the chosen category when it
    // still exists.
    void updateIndexPopup() { ++mPopupBuilds; }
    int popupBuilds() const { return mPopupBuilds; }

private:
    int mPopupBuilds = 0;
};
