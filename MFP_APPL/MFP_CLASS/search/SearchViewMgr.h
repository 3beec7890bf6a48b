#pragma once

// The search panel's controller. So far only the category pop-up's rebuild
// and the panel's preparation, counted until the panel exists. Main thread
// only.

// The easy-search field asks for a search: object the field, userInfo
// kEasySearchWordsKey the words.
inline constexpr const char* kMFPDoEasySearchNotification = "MFPDoEasySearchNotification";
inline constexpr const char* kEasySearchWordsKey = "words";
// One hit of the running search: userInfo kSearchedPathKey the file.
inline constexpr const char* kMFPFileSearchedNotification = "MFPFileSearchedNotification";
inline constexpr const char* kSearchedPathKey = "path";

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
