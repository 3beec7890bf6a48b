/*
 * Runs a file search from its start to its end notice, behind a small C interface. startFileSearch
 * resets the engine's state, refuses a request without conditions and picks either the metadata
 * query or the folder walk. Found paths come to searchResultDistribution on the main thread, which
 * reports them through the request's callback and works out when nothing more is due. The end is
 * then delivered by a timer: endSearchProcess destroys the shared engine and makes the final
 * callback. The engine keeps a pointer to the request, so the caller's record must stay valid
 * until that call.
 */
#include "SearchEngine.h"

#include "SearchEngine_p.h"

#include "ExifAnalysis.h"
#include "FileOps.h"
#include "FixedRecord.h"
#include "MainThread.h"
#include "PdfText.h"
#include "Timer.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcSeekloom, "tessaro.seekloom")

namespace {

constexpr std::int64_t kEndCallbackMs = 500;

std::unique_ptr<SearchEngine> gSharedEngine;   // main thread only
SEARCH_PREDICATE* gCurrentRequest = nullptr;   // main thread only
bool gSpotlightSwitch = true;

} // namespace

namespace SearchEngineParts {

bool hasText(const char* text)
{
    return text && *text;
}

// Trailing slashes are dropped first, but a lone "/" is kept and is its own parent. "/a/b/" gives
// "/a", "/b" gives "/", and a bare "b" gives ".".
std::string parentFolder(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

bool extensionIn(const std::string& name, std::int32_t type)
{
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    // Only three-character extensions can match, in either case: "x.JPG" passes as a picture,
    // "x.jpeg" does not.
    if (ext.size() != 3)
        return false;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    switch (type) {
    case SearchEngine::kPictures: return ext == "tif" || ext == "jpg";
    case SearchEngine::kPDF: return ext == "pdf";
    case SearchEngine::kPDFAndJPEG: return ext == "pdf" || ext == "jpg";
    default: return ext == "tif" || ext == "jpg" || ext == "pdf" || ext == "pct";
    }
}

} // namespace SearchEngineParts

using namespace SearchEngineParts;

// ---- SearchEngine: life

SearchEngine::SearchEngine()
{
    // Decided once per engine. If the switch is off now, turning it on later gives this engine no
    // query, and startFileSearch falls back to the walk.
    if (isAvailableSpotlight())
        _metaQuery = MetadataQuery::create();
}

SearchEngine::~SearchEngine()
{
    // Every worker has made its last call to the main thread by now; what is
    // left of each is its return.
    if (_metaQuery)
        _metaQuery->stop();
    std::unique_lock lock(_workers->mutex);
    _workers->done.wait(lock, [this] { return _workers->running == 0; });
}

SearchEngine& SearchEngine::sharedSearchEngine()
{
    if (!gSharedEngine)
        gSharedEngine = std::make_unique<SearchEngine>();
    return *gSharedEngine;
}

// Null before the first use and again after a search has ended; unlike sharedSearchEngine it never
// creates an engine.
SearchEngine* SearchEngine::sharedSearchEngineWithoutInit()
{
    return gSharedEngine.get();
}

void SearchEngine::releaseSharedSearchEngine()
{
    gSharedEngine.reset();
}

bool SearchEngine::isAvailableSpotlight()
{
    return gSpotlightSwitch && MetadataQuery::isAvailable();
}

void SearchEngine::setSpotlightSwitch(bool on)
{
    gSpotlightSwitch = on;
}

// ---- Start and cancel

void SearchEngine::startFileSearch(SEARCH_PREDICATE* predicate)
{
    // A running search (or one whose end is on its way) is only cancelled;
    // it keeps its own record and its end goes there.
    if (_isSearching || _endScheduled) {
        setSearchCancel(true);
        return;
    }
    _bCancel = false;
    _startFailed = false;
    _searchPredicate = predicate;
    _isCheckSubFolder = predicate && predicate->includeSubFolders;
    _isUseSpotlight = _metaQuery && isAvailableSpotlight();
    _isSearchSpotlight = _isStopSpotligth = _isExifSearch = false;
    _endCount = 0;
    _isEndWait = false;
    _returnCount = 0;
    _getCount = 0;
    _resultPoolArray.clear();
    // The keywords and the file list are copied here, while dates, flags and the callback are
    // still read through the predicate during the search.
    _nameKeyword = predicate && predicate->nameKeyword ? QString::fromUtf8(predicate->nameKeyword) : QString();
    _contentKeyword = predicate && predicate->contentKeyword ? QString::fromUtf8(predicate->contentKeyword) : QString();
    _fileList.clear();
    _hasFileList = predicate && predicate->fileList;
    if (_hasFileList) {
        // The list ends at a null pointer. An empty list still sets _hasFileList, so it does not
        // turn into a search by query.
        for (const char* const* p = predicate->fileList; *p; ++p)
            _fileList.emplace_back(*p);
    }
    if (!checkSearchParam()) {
        // The end is sent later by the timer, not from inside this call. Until then _endScheduled
        // makes another start act as a cancel.
        _endScheduled = true;
        SearchEngine* engine = this;
        Timer::singleShot(kNoConditionEndMs, [engine] { SearchController::endSearchProcess(engine); });
        return;
    }
    if (_hasFileList)
        _isUseSpotlight = false;
    if (_isUseSpotlight)
        spotlightSearch();
    else
        manuallyFileSearch();
}

void SearchEngine::setSearchCancel(bool cancel)
{
    _bCancel = cancel;
    if (cancel && _isSearchSpotlight)
        stopSpotlight();
}

// ---- Derived terms

bool SearchEngine::checkSearchParam() const
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (!p)
        return false;
    // A content keyword counts only with Exif or PDF search switched on. Dates count by pointer,
    // so a bound of 0 is still a condition.
    return hasText(p->nameKeyword) || (hasText(p->contentKeyword) && (p->searchExif || p->searchPDF))
        || p->modifiedFrom || p->modifiedTo || p->shotFrom || p->shotTo;
}

bool SearchEngine::isExifSearch() const
{
    return _searchPredicate && _searchPredicate->searchExif && hasText(_searchPredicate->contentKeyword);
}

bool SearchEngine::isPDFSearch() const
{
    return _searchPredicate && _searchPredicate->searchPDF && hasText(_searchPredicate->contentKeyword);
}

bool SearchEngine::isTokenDateSearch() const
{
    return _searchPredicate && (_searchPredicate->shotFrom || _searchPredicate->shotTo);
}

// ---- Distribution (main thread)

void SearchEngine::searchResultDistribution(const std::optional<std::string>& path)
{
    bool report = false;
    {
        std::scoped_lock lock(_lock);
        if (path) {
            ++_getCount;
            // With matchAll the path must still pass the content tests here, under the lock.
            // Otherwise it is dropped only when sideBySide() holds and the same path was already
            // reported.
            if (_searchPredicate->matchAll)
                report = contentTestsPass(*path);
            else
                report = !(sideBySide() && !checkDuplicatePath(*path));
            if (report)
                _resultPoolArray.push_back(*path);
        }
    }
    // Reported without the lock: the callback may cancel or start again.
    if (report && _searchPredicate->callback)
        _searchPredicate->callback(path->c_str(), SEARCH_STATUS_HIT);
    // With two sources, the end needs an empty path from both; the first alone leaves _endCount at
    // 1.
    if (sideBySide()) {
        if (!path)
            ++_endCount;
        if (_endCount < 2)
            return;
    }
    if (path && !_isEndWait)
        return;
    // The end may arrive ahead of hits still under way. With _returnCount at 3 and _getCount at 2
    // it is put on hold, and _isEndWait lets the next path repeat this check and finish the
    // search.
    if (_returnCount.load() == _getCount.load()) {
        // Clearing _isSearching keeps a later call from scheduling a second end.
        if (!_isSearching)
            return;
        _isSearching = false;
        scheduleEnd(kEndCallbackMs);
    } else {
        _isEndWait = true;
    }
}

void SearchEngine::scheduleEnd(std::int64_t delayMs)
{
    // _isSearching is already false during the delay, so this flag alone keeps a new start from
    // resetting the engine before its end is delivered.
    _endScheduled = true;
    SearchEngine* engine = this;
    Timer::singleShot(delayMs, [engine] { SearchController::endSearchProcess(engine); });
}

// ---- SearchController

void SearchController::startUpSearchProcess(SEARCH_PREDICATE* predicate)
{
    SearchEngine& engine = SearchEngine::sharedSearchEngine();
    // Used when endSearchProcess gets no engine. It is replaced even if the start only cancels a
    // running search, whose own record stays in its engine.
    gCurrentRequest = predicate;
    engine.startFileSearch(predicate);
}

void SearchController::CancelSearchProcess()
{
    SearchEngine::sharedSearchEngine().setSearchCancel(true);
}

void SearchController::endSearchProcess(SearchEngine* engine)
{
    // The end goes to the record of the search that ends, which its owner
    // keeps until this call.
    SEARCH_PREDICATE* record = engine ? engine->searchPredicate() : gCurrentRequest;
    // The record was fetched above because engine is gone after this release. Releasing before the
    // callback lets the callback start a new search on a fresh engine. An engine other than the
    // shared one is left alone.
    if (engine && engine == SearchEngine::sharedSearchEngineWithoutInit())
        SearchEngine::releaseSharedSearchEngine();
    if (record && record->callback)
        record->callback(nullptr, SEARCH_STATUS_END);
}

// ---- C interface

extern "C" int32_t SS_SearchStart(SEARCH_PREDICATE* predicate)
{
    return guarded<int32_t>(SS_ANSWER_START_FAILED, [predicate]() -> int32_t {
        SearchController::startUpSearchProcess(predicate);
        // Looks without creating. A request without conditions still answers SS_ANSWER_DONE, and
        // its end follows through the callback.
        const SearchEngine* engine = SearchEngine::sharedSearchEngineWithoutInit();
        return engine && engine->startFailed() ? SS_ANSWER_START_FAILED : SS_ANSWER_DONE;
    });
}

extern "C" int32_t SS_SearchCancel(void)
{
    return guarded<int32_t>(SS_ANSWER_DONE, []() -> int32_t {
        SearchController::CancelSearchProcess();
        return SS_ANSWER_DONE;
    });
}

extern "C" void useSpotlight(int32_t on)
{
    SearchEngine::setSpotlightSwitch(on != 0);
}

// These pin the record's layout for C callers, so moving or resizing a field stops the build. The
// callback at 80 plus its 8 bytes makes 88.
static_assert(sizeof(SEARCH_PREDICATE) == 88);
static_assert(offsetof(SEARCH_PREDICATE, contentKeyword) == 8);
static_assert(offsetof(SEARCH_PREDICATE, shotTo) == 40);
static_assert(offsetof(SEARCH_PREDICATE, searchExif) == 48);
static_assert(offsetof(SEARCH_PREDICATE, matchAll) == 52);
static_assert(offsetof(SEARCH_PREDICATE, fileList) == 56);
static_assert(offsetof(SEARCH_PREDICATE, placeKind) == 64);
static_assert(offsetof(SEARCH_PREDICATE, rootPath) == 72);
static_assert(offsetof(SEARCH_PREDICATE, callback) == 80);
static_assert(std::is_trivially_copyable_v<SEARCH_PREDICATE>);
