/*
 * Runs one search at a time over a folder or the recently viewed files and merges the library's
 * hits with the pictures of a chosen index category. The detail panel and the easy search both go
 * through requestStart and startSearch, which fills a Predicate and hands it to the library. Hits
 * return through a static callback, which finds the manager in gSearching, and leave as
 * notifications. A request during a running search cancels it and polls until _bSearching falls.
 * The record has to outlive the search, even when the manager does not.
 */
#include "SearchViewMgr.h"

#include "CalendarComboBox.h"
#include "CoreAccess.h"
#include "FileOps.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "MFPProgressPanel.h"
#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "mfpPicView.h"
#include "SharedSlot.h"
#include "Timer.h"
#include "mfpAlert.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

// The request record and everything it points to.
struct SearchViewMgr::Predicate {
    // The record holds bare pointers into the members below, so these must not change or go while
    // a search reads it. A field that is not filled stays zero or null from the empty braces.
    SEARCH_PREDICATE record {};
    QByteArray name, content, root;
    std::int64_t modifiedFrom = 0, modifiedTo = 0, shotFrom = 0, shotTo = 0;
    std::vector<QByteArray> files;
    std::vector<const char*> fileList;
};

namespace {

constinit SharedSlot<SearchViewMgr> sharedSearchViewMgrSlot;
// The manager whose search runs; the library's callback reaches it here.
SearchViewMgr* gSearching = nullptr;
// The record of a search whose manager went before its end.
std::shared_ptr<void> gOrphanedPredicate;

constexpr qint64 kCancelPollMs = 100;
constexpr qint64 kEndWaitMs = 500;

std::int64_t secondsAt(const QDateTime& day, int hour, int minute, int second)
{
    return QDateTime(day.date(), QTime(hour, minute, second)).toSecsSinceEpoch();
}

} // namespace

SearchViewMgr& SearchViewMgr::sharedSeachViewMgr()
{
    if (!sharedSearchViewMgrSlot.peek()) {
        sharedSearchViewMgrSlot.set(std::make_unique<SearchViewMgr>());
        // Goes with the application, not after it: it observes notifications
        // and may hold a running search.
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QObject::destroyed, [] { sharedSearchViewMgrSlot.reset(); });
    }
    return *sharedSearchViewMgrSlot.peek();
}

void SearchViewMgr::setSharedForTest(std::unique_ptr<SearchViewMgr> manager)
{
    sharedSearchViewMgrSlot.set(std::move(manager));
}

void SearchViewMgr::releaseShared()
{
    sharedSearchViewMgrSlot.reset();
}

SearchViewMgr::SearchViewMgr()
{
    _searchPredicate = std::make_shared<Predicate>();
    _searchFolderPath = QDir::homePath() + QStringLiteral("/Pictures");
    QDir().mkpath(_searchFolderPath);
    _searchDisplayFolderName = QFileInfo(_searchFolderPath).fileName();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QLatin1String(kMFPDoEasySearchNotification), nullptr, [this](const Notification& note) {
        // The sender is cast unchecked from a bare pointer, so whoever posts this has to pass a
        // QWidget or null. Words in userInfo win over the field's own text.
        auto* field = qobject_cast<MFPSearchTextField*>(
            const_cast<QWidget*>(static_cast<const QWidget*>(note.object)));
        const QVariant words = note.userInfo.value(QLatin1String(kEasySearchWordsKey));
        easySearchAction(words.isValid() ? words.toString() : field ? field->text() : QString(), field);
    });
    center.addObserver(this, QLatin1String(kMFPDoDetailSearchNoification), nullptr, [this](const Notification&) {
        const bool editing = (oFileNameKeyField && oFileNameKeyField->isEditing())
            || (oKeywordField && oKeywordField->isEditing());
        if (!editing)
            searchStartButton();
    });
}

SearchViewMgr::~SearchViewMgr()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // gSearching is cleared first, so a callback arriving during or after the cancel finds no
    // manager. The record is parked before the cancel, because the end status is what releases it
    // from there.
    if (gSearching == this) {
        gSearching = nullptr;
        // The library still reads the record until its end.
        gOrphanedPredicate = _searchPredicate;
        SS_SearchCancel();
    }
    delete mPanel.data();
}

const SEARCH_PREDICATE* SearchViewMgr::lastPredicate() const
{
    return &_searchPredicate->record;
}

void SearchViewMgr::setupSearchView()
{
    if (oFileNameKeyField)
        oFileNameKeyField->setCustomKeywordLimit(64);
    switch (mfpPicView::diskViewMode()) {
    case kViewMyBox:
        if (oFolderSelection)
            oFolderSelection->setCurrentIndex(kPlaceMyBox);
        break;
    case kViewFolder:
        if (!gMFPGlobal.picturesDir.pathNSStr.isEmpty())
            replaceSearchFolderIndexOfSearchPopUp(gMFPGlobal.picturesDir.pathNSStr);
        if (oFolderSelection)
            oFolderSelection->setCurrentIndex(kPlaceFolder);
        break;
    case kViewHistory:
        if (oFolderSelection)
            oFolderSelection->setCurrentIndex(kPlaceRecent);
        break;
    default:
        break;
    }
    setCanSubFolder();
}

void SearchViewMgr::setCanSubFolder()
{
    if (!oSubFolderChk || !oFolderSelection)
        return;
    const int item = oFolderSelection->currentIndex();
    oSubFolderChk->setEnabled(item == kPlaceChoose || item == kPlaceFolder);
}

// Disabled fields take no keys, so Enter in one of them cannot start another search while an alert
// is being raised.
void SearchViewMgr::setBlockEnter(bool block)
{
    for (MFPSearchTextField* field : {oFileNameKeyField.data(), oKeywordField.data()}) {
        if (field)
            field->setEnabled(!block);
    }
}

void SearchViewMgr::alert(const char* key)
{
    mfp_Alert_StdOkAlert_ResStr(2, QLatin1String(key), QString(), QApplication::activeWindow(), nullptr);
}

bool SearchViewMgr::checkValidateDate() const
{
    // A range passes when its box is off or a control is absent. Equal days pass too and make a
    // one-day range.
    const auto inOrder = [](QCheckBox* check, CalendarComboBox* from, CalendarComboBox* to) {
        return !check || !check->isChecked() || !from || !to || from->currentDate() <= to->currentDate();
    };
    return inOrder(oModifiedChk, oModStartDate, oModEndDate) && inOrder(oTokenChk, oTokenStartDate, oTokenEndDate);
}

void SearchViewMgr::searchStartButton()
{
    for (MFPSearchTextField* field : {oFileNameKeyField.data(), oKeywordField.data()}) {
        if (field)
            field->checkString();
    }
    _isIndexSearchOnly = false;
    const bool noWords = (!oFileNameKeyField || oFileNameKeyField->text().isEmpty())
        && (!oKeywordField || oKeywordField->text().isEmpty());
    const bool noDates = !(oModifiedChk && oModifiedChk->isChecked()) && !(oTokenChk && oTokenChk->isChecked());
    // With neither words nor dates, only a ticked category is left to search by, and the
    // candidates from the index then become the result in orSeachResultAtShelfwright. Without that
    // tick there is nothing to look for.
    if (noWords && noDates) {
        if (!oIndexTitle || !oIndexTitle->isChecked()) {
            setBlockEnter(true);
            alert("IDS_TESRX_MSG_12");
            setBlockEnter(false);
            return;
        }
        _isIndexSearchOnly = true;
    }
    if (!checkValidateDate()) {
        setBlockEnter(true);
        alert("IDS_TESRX_MSG_13");
        setBlockEnter(false);
        return;
    }
    requestStart(std::nullopt);
}

void SearchViewMgr::easySearchAction(const QString& text, MFPSearchTextField* field)
{
    const bool editing = (oFileNameKeyField && oFileNameKeyField->isEditing())
        || (oKeywordField && oKeywordField->isEditing());
    if (editing)
        return;
    if (text.isEmpty()) {
        setBlockEnter(true);
        if (field)
            field->setEnabled(false);
        alert("IDS_TESRX_MSG_12");
        setBlockEnter(false);
        if (field)
            field->setEnabled(true);
        return;
    }
    requestStart(text);
}

// A request made while a search runs is kept in _searchKey (nullopt for the detail panel) and
// started by checkSearchCancel once the old search has ended. Only one is kept: further requests
// during the cancel wait or the end wait are dropped.
void SearchViewMgr::requestStart(const std::optional<QString>& text)
{
    if (_endWait || _isCancelWait)
        return;
    if (_bSearching) {
        _isReserve = true;
        _isCancelWait = true;
        _searchKey = text;
        SS_SearchCancel();
        mCancelPoll = std::make_unique<TimerHandle>(Timer::singleShot(kCancelPollMs, this, [this] { checkSearchCancel(); }));
        return;
    }
    if (!_isReserve)
        startSearch(text);
}

// Asks again every 100 ms while the old search runs. A plain cancel by the user ends its wait
// here; only a reserved request goes on to a new search.
void SearchViewMgr::checkSearchCancel()
{
    if (_bSearching) {
        mCancelPoll = std::make_unique<TimerHandle>(Timer::singleShot(kCancelPollMs, this, [this] { checkSearchCancel(); }));
        return;
    }
    _isCancelWait = false;
    if (_isReserve)
        reStartSearch();
}

void SearchViewMgr::reStartSearch()
{
    const std::optional<QString> key = std::move(_searchKey);
    _searchKey.reset();
    startSearch(key);
}

void SearchViewMgr::cancelSearch()
{
    // A second cancel is ignored while the first is pending, so pressing Cancel then does not drop
    // a reserved request.
    if (!_bSearching || _isCancelWait)
        return;
    _isCancelWait = true;
    SS_SearchCancel();
    mCancelPoll = std::make_unique<TimerHandle>(Timer::singleShot(kCancelPollMs, this, [this] { checkSearchCancel(); }));
}

void SearchViewMgr::startSearch(const std::optional<QString>& text)
{
    MFPPCInfoManager::cuntUPPCInfo(QLatin1String(PCInfo::kToolSearch), 1);
    _resultItem.clear();
    releaseIndexSearchResult();
    // A fresh record each time: the last one may still be read by an
    // orphaned search.
    _searchPredicate = std::make_shared<Predicate>();
    std::int32_t viewMode = mfpPicView::diskViewMode();
    if (text) {
        _isEasySearch = true;
        createPredicateForEasySearch(*_searchPredicate, *text);
    } else {
        _isEasySearch = false;
        createPredicate(*_searchPredicate);
        const int item = oFolderSelection ? oFolderSelection->currentIndex() : kPlaceMyBox;
        viewMode = item == kPlaceMyBox ? kViewMyBox : item == kPlaceRecent ? kViewHistory : kViewFolder;
    }
    CoreAccess::current().setSearchedViewMode(viewMode);
    MFPProgressPanel::sharedProgressPanel().openProgressSheet(LocalizedString(QStringLiteral("IDS_DLG7_MSG2")), this,
        [this] { cancelSearch(); });
    _bSearching = true;
    // The candidates must be ready before the library starts, since the first hit is already
    // checked against them. gSearching must be set by then as well, because the callback has no
    // other way to the manager.
    if (_isIndexSearch)
        makeIndexSearchList();
    gSearching = this;
    SS_SearchStart(&_searchPredicate->record);
    _isReserve = false;
}

namespace {

// The bytes live in the storage because the field only points at them; empty text leaves the field
// null.
void setText(QByteArray& storage, const char*& field, const QString& text)
{
    if (text.isEmpty())
        return;
    storage = text.toUtf8();
    field = storage.constData();
}

// The pointers are taken in a second pass, once the vector of names has stopped growing. The
// closing null is where makeIndexSearchList stops, so an empty list is just that null.
void setFileList(std::vector<QByteArray>& files, std::vector<const char*>& list, const QStringList& paths)
{
    for (const QString& path : paths)
        files.push_back(FileOps::nativePath(path));
    for (const QByteArray& file : files)
        list.push_back(file.constData());
    list.push_back(nullptr);
}

} // namespace

// Takes the place from the main view's mode and sets no category, so every hit passes
// checkSearchResultByShelfwright. The same words go into both keyword fields, each with bytes of
// its own.
void SearchViewMgr::createPredicateForEasySearch(Predicate& predicate, const QString& key)
{
    SEARCH_PREDICATE& record = predicate.record;
    const std::int32_t mode = mfpPicView::diskViewMode();
    if (mode == kViewHistory) {
        setFileList(predicate.files, predicate.fileList, CoreAccess::current().recentViewFiles());
        record.fileList = predicate.fileList.data();
        record.placeKind = 3;
    } else {
        const QString root
            = mode == kViewMyBox ? gMFPGlobal.autoSaveDir.pathNSStr : gMFPGlobal.picturesDir.pathNSStr;
        predicate.root = FileOps::nativePath(root);
        record.rootPath = predicate.root.constData();
        record.placeKind = mode == kViewMyBox ? 1 : 2;
    }
    setText(predicate.name, record.nameKeyword, key);
    setText(predicate.content, record.contentKeyword, key);
    record.searchExif = 1;
    record.searchPDF = 1;
    record.includeSubFolders = 1;
    record.caseSensitive = 0;
    record.matchAll = 0;
    record.callback = &SearchViewMgr::addListAndCheckStatus;
    _isIndexSearch = false;
}

void SearchViewMgr::createPredicate(Predicate& predicate)
{
    SEARCH_PREDICATE& record = predicate.record;
    const int item = oFolderSelection ? oFolderSelection->currentIndex() : kPlaceMyBox;
    if (item == kPlaceRecent) {
        setFileList(predicate.files, predicate.fileList, CoreAccess::current().recentViewFiles());
        record.fileList = predicate.fileList.data();
        record.placeKind = 3;
    } else {
        predicate.root = FileOps::nativePath(item == kPlaceMyBox ? gMFPGlobal.autoSaveDir.pathNSStr : _searchFolderPath);
        record.rootPath = predicate.root.constData();
        record.placeKind = item == kPlaceMyBox ? 1 : 2;
    }
    if (oFileNameKeyField)
        setText(predicate.name, record.nameKeyword, oFileNameKeyField->text());
    if (oKeywordField)
        setText(predicate.content, record.contentKeyword, oKeywordField->text());
    if (oModifiedChk && oModifiedChk->isChecked()) {
        // Both days belong to the range, from 00:00:00 of the first to 23:59:59 of the last in
        // local time, so choosing one day twice spans 86,399 seconds on an ordinary day.
        predicate.modifiedFrom = secondsAt(oModStartDate->currentDate(), 0, 0, 0);
        predicate.modifiedTo = secondsAt(oModEndDate->currentDate(), 23, 59, 59);
        record.modifiedFrom = &predicate.modifiedFrom;
        record.modifiedTo = &predicate.modifiedTo;
    }
    if (oTokenChk && oTokenChk->isChecked()) {
        predicate.shotFrom = secondsAt(oTokenStartDate->currentDate(), 0, 0, 0);
        predicate.shotTo = secondsAt(oTokenEndDate->currentDate(), 23, 59, 59);
        record.shotFrom = &predicate.shotFrom;
        record.shotTo = &predicate.shotTo;
    }
    record.searchExif = oSearchExifChk && oSearchExifChk->isChecked();
    record.searchPDF = oSearchPdfChk && oSearchPdfChk->isChecked();
    // For kPlaceMyBox the subfolders are included whatever the box says, as setCanSubFolder
    // disables it there.
    record.includeSubFolders = item == kPlaceMyBox || (oSubFolderChk && oSubFolderChk->isChecked());
    record.caseSensitive = oDistinctUpperChk && oDistinctUpperChk->isChecked();
    record.matchAll = oAndSearchChk && oAndSearchChk->isChecked();
    record.callback = &SearchViewMgr::addListAndCheckStatus;
    _isIndexSearch = oIndexTitle && oIndexTitle->isChecked();
    _indexNumber = _isIndexSearch ? mChosenCode : kUnclassifiedIndex;
}

// Collects the candidates, the pictures of the chosen category at the place searched. In an OR
// search those the library did not hit are added at the end; in an AND search for a real category
// a hit has to be among them.
void SearchViewMgr::makeIndexSearchList()
{
    if (_indexResultItems)
        return;
    QStringList candidates;
    const ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    const SEARCH_PREDICATE& record = _searchPredicate->record;
    const IndexCode chosen = _indexNumber;
    if (record.fileList) {
        for (const char* const* file = record.fileList; *file; ++file) {
            const QString path = FileOps::pathFromNative(*file);
            IndexCode code = kUnclassifiedIndex;
            const std::int32_t answer = index.easySearchImage(path, &code);
            if (chosen == kUnclassifiedIndex) {
                if (answer == kIndexNotIndexedErr)
                    candidates << path;
            } else if (answer == kIndexNoErr
                && MFPIndexManager::nodeIDAtDepth(code, 0) == MFPIndexManager::nodeIDAtDepth(chosen, 0)
                && (chosen % 1000000 == 0 || code % 1000000 == chosen % 1000000)) {
                // A top-level code takes in everything below it, any other code only itself.
                // 2000000 accepts 2040000, since both have 2 at depth 0 and 2000000 % 1000000 is
                // 0; 2040000 refuses 2040100, since 40000 is not 40100.
                candidates << path;
            }
        }
    } else if (record.rootPath) {
        const QString root = FileOps::pathFromNative(record.rootPath);
        if (chosen == kUnclassifiedIndex) {
            // Depth 1 is the folder alone; with subfolders the walk covers four levels, the folder
            // and three below it.
            MFPIndexManager::getUnknownClassificationFileList(root, 0, record.includeSubFolders ? 4 : 1, &candidates);
        } else {
            QVariantList items;
            index.easyGetImages(root, chosen, &items);
            // cleanPath drops a trailing slash, which absolutePath does not return for a folder,
            // so the comparison also works for a root that ends in one.
            const QString folder = QDir::cleanPath(root);
            for (const QVariant& item : std::as_const(items)) {
                const QString path = item.toMap().value(QLatin1String(kFileNameOfIndexItem)).toString();
                if (record.includeSubFolders || QFileInfo(path).absolutePath() == folder)
                    candidates << path;
            }
        }
    }
    _indexResultItems = candidates;
}

// Decides whether a hit goes into the result. With candidates B and C and hits A and B, an OR
// search keeps both hits and strikes B from the candidates, so only C is added at the end and B is
// not listed twice. An AND search keeps B alone.
bool SearchViewMgr::checkSearchResultByShelfwright(const QString& path)
{
    if (!_isIndexSearch || _indexNumber == 0)
        return true;
    if (!_searchPredicate->record.matchAll) {
        if (_indexResultItems)
            _indexResultItems->removeAll(path);
        return true;
    }
    if (_indexNumber == kUnclassifiedIndex) {
        IndexCode code = kUnclassifiedIndex;
        // Asks the index itself and not the candidates, because the folder walk that gathers them
        // stops at a set depth and lists only certain kinds of file.
        return ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(path, &code) != kIndexNoErr;
    }
    return _indexResultItems && _indexResultItems->contains(path);
}

void SearchViewMgr::orSeachResultAtShelfwright()
{
    // An AND search has already filtered its hits, so leftover candidates are dropped. A search by
    // category alone has no words or dates to combine with, so its candidates are added even with
    // matchAll set.
    if (_searchPredicate->record.matchAll && !_isIndexSearchOnly) {
        releaseIndexSearchResult();
        return;
    }
    if (_isIndexSearch && _indexResultItems) {
        const QStringList remaining = *_indexResultItems;
        for (const QString& path : remaining)
            addResultData(path);
    }
    releaseIndexSearchResult();
}

void SearchViewMgr::addResultData(const QString& path)
{
    _resultItem << path;
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPFileSearchedNotification), nullptr,
        {{QLatin1String(kSearchedPathKey), path}});
}

// _bSearching stays true for another 500 ms, and requestStart refuses new requests during that
// time. A reserved one starts at the first 100 ms poll after it.
void SearchViewMgr::endShearch()
{
    _endWait = true;
    mEndTimer = std::make_unique<TimerHandle>(Timer::singleShot(kEndWaitMs, this, [this] {
        _bSearching = false;
        _endWait = false;
    }));
}

std::int32_t SearchViewMgr::addListAndCheckStatus(const char* path, SEARCH_STATUS status)
{
    // The parked record is released even when no manager is left, which is the very case it is
    // kept for.
    if (status == SEARCH_STATUS_END)
        gOrphanedPredicate.reset();
    if (SearchViewMgr* manager = gSearching)
        // Names are bytes: a hit whose name is not UTF-8 keeps every one of them.
        manager->handleStatus(path ? FileOps::pathFromNative(path) : QString(), status);
    return 1;
}

void SearchViewMgr::handleStatus(const QString& path, SEARCH_STATUS status)
{
    switch (status) {
    case SEARCH_STATUS_HIT:
        if (checkSearchResultByShelfwright(path))
            addResultData(path);
        break;
    case SEARCH_STATUS_END:
        // Cleared first, so a status arriving after the end no longer reaches this manager.
        gSearching = nullptr;
        orSeachResultAtShelfwright();
        endShearch();
        MFPProgressPanel::sharedProgressPanel().closeProgressSheet();
        break;
    case SEARCH_STATUS_END_DROP_CANDIDATES:
        gSearching = nullptr;
        // The candidates are thrown away here without being added, so the result keeps only the
        // hits reported so far.
        releaseIndexSearchResult();
        endShearch();
        MFPProgressPanel::sharedProgressPanel().closeProgressSheet();
        break;
    default:
        break;
    }
}
