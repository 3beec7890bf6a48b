#pragma once

// The search panel of the browser's search tab and its controller. It turns
// the panel's controls, or the disk panel's easy-search field, into one
// search request, runs the file search library, restricts the hits to a
// category of the image index when asked, and signals every accepted hit
// (fileSearched).
//
// A start while a search runs cancels that search and starts the new one
// once it has ended (polled every 0.1 s); for 0.5 s after an end, and while
// a cancel is pending, new requests are dropped. Main thread only; the
// library's callbacks arrive on the main thread too.

#include "MFPSearchTextField.h"
#include "Seekloom.h"
#include "ShelfwrightWrapper.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CalendarComboBox;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QWidget;
class TimerHandle;
class WDCDiscContainerView;
class WDCDiscView;

// userInfo kEasySearchWordsKey: the words of an easy search (else the
// field's text is read).
inline constexpr const char* kEasySearchWordsKey = "words";

class SearchViewMgr : public QObject {
    Q_OBJECT

public:
    // Place pop-up items.
    enum Place : int { kPlaceMyBox = 0, kPlaceChoose = 1, kPlaceRecent = 2, kPlaceFolder = 3 };
    // The browser's disk view modes.
    enum ViewMode : std::int32_t { kViewMyBox = 5, kViewFolder = 6, kViewHistory = 7 };

    static SearchViewMgr& sharedSeachViewMgr();
    static void setSharedForTest(std::unique_ptr<SearchViewMgr> manager);
    // Deletes the shared manager (the core's quit, while Qt still runs).
    static void releaseShared();

    SearchViewMgr();
    ~SearchViewMgr() override;

    // Builds the panel's controls in `host` (the browser's search tab) once.
    QWidget* buildPanel(QWidget* host);
    QWidget* panel() const { return mPanel; }

    // The search tab is shown: limits and the place from the browser's view.
    void setupSearchView();
    // Whether the last search came from the easy-search field.
    bool isEasySeach() const { return _isEasySearch; }
    // The categories changed: the pop-up is made again, keeping the choice
    // while it still exists under the same name.
    void updateIndexPopup();
    int popupBuilds() const { return mPopupBuilds; }

    // Panel actions.
    void searchStartButton();
    void easySearchAction(const QString& text, MFPSearchTextField* field = nullptr);
    void cancelSearch();
    void popupSelected(int item);
    void replaceSearchFolderIndexOfSearchPopUp(const QString& path);
    void modDateChk(bool on);
    void tokenDateChk(bool on);
    void categoryChk(bool on);
    void selectedMenuItem(IndexCode code, const QString& title);
    void setCanSubFolder();
    void setBlockEnter(bool block);

    // What the panel shows and holds, for its tests.
    IndexCode chosenCategory() const { return mChosenCode; }
    QString chosenCategoryTitle() const { return mChosenTitle; }
    bool isSearching() const { return _bSearching; }
    QStringList resultItems() const { return _resultItem; }
    QString searchFolderPath() const { return _searchFolderPath; }
    const SEARCH_PREDICATE* lastPredicate() const;

    // The library's result callback.
    static std::int32_t addListAndCheckStatus(const char* path, SEARCH_STATUS status);

    // Runs on each manager as it is made: the application connects its
    // signals there (tests install nothing). Applies at once to a shared
    // manager that exists.
    static void setWiring(std::function<void(SearchViewMgr&)> wiring);

signals:
    // A new search starts: the browser clears the old results and shows its
    // search results. Which place the search covers does not change the
    // pane: the results always show in the file side's search tab.
    void searchStarted();
    // One hit of the running search, `path` the file: the browser's search
    // results show it.
    void fileSearched(const QString& path);

private:
    struct Predicate;

    void startSearch(const std::optional<QString>& text);
    void checkSearchCancel();
    void reStartSearch();
    void endShearch();
    void createPredicate(Predicate& predicate);
    void createPredicateForEasySearch(Predicate& predicate, const QString& key);
    void makeIndexSearchList();
    bool checkSearchResultByShelfwright(const QString& path);
    void orSeachResultAtShelfwright();
    void releaseIndexSearchResult() { _indexResultItems.reset(); }
    void addResultData(const QString& path);
    bool checkValidateDate() const;
    void alert(const char* key);
    void setupSearchPopup();
    void setupIndexPopup();
    void selectSearchFolder();
    void requestStart(const std::optional<QString>& text);
    void setLabels();
    void handleStatus(const QString& path, SEARCH_STATUS status);

    QPointer<QWidget> mPanel;
    QPointer<MFPSearchTextField> oFileNameKeyField, oKeywordField;
    QPointer<QCheckBox> oModifiedChk, oTokenChk, oSearchExifChk, oSearchPdfChk, oSubFolderChk, oDistinctUpperChk;
    QPointer<QCheckBox> oIndexTitle;
    QPointer<QRadioButton> oAndSearchChk, oOrSearchChk;
    QPointer<WDCDiscContainerView> oContainerView;
    QPointer<WDCDiscView> oSearchPlaceBox, oIndexBox, oModDateBox, oTokenDateBox, oDetailsBox;
    QPointer<QComboBox> oFolderSelection;
    QPointer<CalendarComboBox> oModStartDate, oModEndDate, oTokenStartDate, oTokenEndDate;
    QPointer<QPushButton> oIndexPopUpButton, oSearchStartButton;

    // Kept until the library's end callback: it reads the record meanwhile.
    std::shared_ptr<Predicate> _searchPredicate;
    QStringList _resultItem;
    std::optional<QStringList> _indexResultItems;
    bool _isIndexSearch = false;
    bool _isIndexSearchOnly = false;
    IndexCode _indexNumber = 0;
    bool _bSearching = false;
    bool _isCancelWait = false;
    bool _isReserve = false;
    bool _endWait = false;
    std::optional<QString> _searchKey;
    bool _isEasySearch = false;
    QString _searchFolderPath;
    QString _searchDisplayFolderName;
    IndexCode mChosenCode = kUnclassifiedIndex;
    QString mChosenTitle;
    int mPopupBuilds = 0;
    std::unique_ptr<TimerHandle> mCancelPoll;
    std::unique_ptr<TimerHandle> mEndTimer;
};
