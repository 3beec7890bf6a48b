#include "SearchEngine.h"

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

constexpr std::int64_t kNoConditionEndMs = 100;
constexpr std::int64_t kPoolEndMs = 1000;
constexpr std::int64_t kEndCallbackMs = 500;
constexpr int kMaxWorkers = 5;

std::unique_ptr<SearchEngine> gSharedEngine;   // main thread only
SEARCH_PREDICATE* gCurrentRequest = nullptr;   // main thread only
bool gSpotlightSwitch = true;
std::atomic<int> gWorkerLimit { kMaxWorkers };
std::function<void()> gWalkEndedHook;   // main thread only
// How a worker thread is made; a test makes it fail.
std::function<void(std::function<void()>)> gStartThread;   // main thread only

bool hasText(const char* text)
{
    return text && *text;
}

std::string lastComponent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
    if (ext.size() != 3)
        return false;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    switch (type) {
    case SearchEngine::kPictures: return ext == "tif" || ext == "jpg";
    case SearchEngine::kPDF: return ext == "pdf";
    case SearchEngine::kPDFAndJPEG: return ext == "pdf" || ext == "jpg";
    default: return ext == "tif" || ext == "jpg" || ext == "pdf" || ext == "pct";
    }
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// ---- SearchEngine: life

SearchEngine::SearchEngine()
{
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

void SearchEngine::setWalkEndedHookForTest(std::function<void()> hook)
{
    gWalkEndedHook = std::move(hook);
}

void SearchEngine::setWorkerLimitForTest(int limit)
{
    gWorkerLimit = limit >= 1 && limit <= kMaxWorkers ? limit : kMaxWorkers;
}

void SearchEngine::setThreadStarterForTest(std::function<void(std::function<void()>)> start)
{
    gStartThread = std::move(start);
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
    _nameKeyword = predicate && predicate->nameKeyword ? QString::fromUtf8(predicate->nameKeyword) : QString();
    _contentKeyword = predicate && predicate->contentKeyword ? QString::fromUtf8(predicate->contentKeyword) : QString();
    _fileList.clear();
    _hasFileList = predicate && predicate->fileList;
    if (_hasFileList) {
        for (const char* const* p = predicate->fileList; *p; ++p)
            _fileList.emplace_back(*p);
    }
    if (!checkSearchParam()) {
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

// ---- Tests

bool SearchEngine::keyWordSearch(const QString& text, const QString& keyword, bool isDistinct)
{
    return text.contains(keyword, isDistinct ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool SearchEngine::fileModDateSearch(const std::string& path, const int64_t* from, const int64_t* to)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    const std::int64_t modified = st.st_mtim.tv_sec;
    if (from && modified < *from)
        return false;
    if (to && modified > *to)
        return false;
    return true;
}

bool SearchEngine::isAlias(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (S_ISLNK(st.st_mode))
        return true;
    // A mounted volume: another device than the folder holding it.
    struct stat parent {};
    if (::lstat(parentFolder(path).c_str(), &parent) != 0)
        return true;
    return parent.st_dev != st.st_dev;
}

SearchEngine::Entry SearchEngine::defaultFilter(const std::string& path, const std::string& name, std::int32_t type, bool fromFileList)
{
    if (name.empty() || name[0] == '.')
        return Entry::kSkip;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Entry::kSkip;
    if (S_ISDIR(st.st_mode)) {
        if (fromFileList || isAlias(path))
            return Entry::kSkip;
        return Entry::kSubFolder;
    }
    return extensionIn(name, type) ? Entry::kCandidate : Entry::kSkip;
}

bool SearchEngine::checkDuplicatePath(const std::string& path) const
{
    return std::find(_resultPoolArray.begin(), _resultPoolArray.end(), path) == _resultPoolArray.end();
}

void SearchEngine::exifSearch(const std::string& path, bool& outKeywordResult, bool& outTokenDateResult) const
{
    outKeywordResult = false;
    outTokenDateResult = false;
    // The analysis opens regular files only.
    if (path.empty())
        return;
    auto analysis = ExifAnalysis::startExifAnalysisAtPath(FileOps::pathFromNative(QByteArray::fromStdString(path)));
    if (!analysis)
        return;
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (isTokenDateSearch()) {
        if (const auto shot = parseShotDate(analysis->getExifInfo(36867))) {
            outTokenDateResult = !(p->shotFrom && *shot < *p->shotFrom) && !(p->shotTo && *shot > *p->shotTo);
        }
    }
    if (p->searchExif && !_contentKeyword.isEmpty()) {
        for (std::uint16_t tag : { 270, 271, 272, 37510 }) {
            const QString text = analysis->getExifInfo(tag);
            if (!text.isNull() && keyWordSearch(text, _contentKeyword, p->caseSensitive)) {
                outKeywordResult = true;
                break;
            }
        }
    }
    analysis->endExifAnalysis();
}

bool SearchEngine::PDFSearch(const std::string& path) const
{
    // Regular files only: a FIFO named like a PDF would hold the worker.
    if (_contentKeyword.isEmpty() || !isRegularFile(path))
        return false;
    CPDFFile file;
    return file.Open(path.c_str()) && file.FindText(_contentKeyword, _searchPredicate->caseSensitive, getSearchEncoding());
}

std::uint32_t SearchEngine::getSearchEncoding()
{
    return encodingForLocaleID(GetCurrentLocaleID());
}

// ---- The folder walk

void SearchEngine::manuallyFileSearch()
{
    _isSearching = true;
    _threadCount = 0;
    _dirPool.clear();
    const char* root = _searchPredicate->rootPath;
    if (_hasFileList || hasText(root))
        manualSearchPool(std::string(_hasFileList ? "" : root));
    else
        manualSearchPool(std::nullopt);
}

void SearchEngine::manualSearchPool(const std::optional<std::string>& folder)
{
    if (_hasFileList && _threadCount == 0 && folder) {
        if (startWorker(std::string(), false))
            _threadCount = 1;
        else
            poolStep(std::nullopt, false);
        return;
    }
    poolStep(folder, false);
}

// One step of a walk's pool, the folder walk's or the content walk's: a
// folder joins the pool (or a worker has ended), one waiting folder gets a
// worker, and when no worker runs any more the walk's end signal follows.
void SearchEngine::poolStep(const std::optional<std::string>& folder, bool contentWalk)
{
    if (folder)
        _dirPool.push_back(*folder);
    else if (_threadCount > 0)
        --_threadCount;
    if (!_dirPool.empty() && !_bCancel && _threadCount < gWorkerLimit.load()) {
        std::string next = std::move(_dirPool.front());
        _dirPool.pop_front();
        if (startWorker(next, contentWalk)) {
            ++_threadCount;
        } else if (_threadCount > 0) {
            // A running worker takes it when it ends.
            _dirPool.push_front(std::move(next));
        } else {
            _dirPool.clear();
        }
    }
    if (_threadCount < 1) {
        if (contentWalk)
            _isExifSearch = false;
        else if (gWalkEndedHook)
            gWalkEndedHook();
        SearchEngine* engine = this;
        Timer::singleShot(kPoolEndMs, [engine] { engine->searchResultDistribution(std::nullopt); });
    }
}

bool SearchEngine::startWorker(std::string folder, bool contentWalk)
{
    {
        std::scoped_lock lock(_workers->mutex);
        ++_workers->running;
    }
    auto work = [this, workers = _workers, folder = std::move(folder), contentWalk]() mutable {
        if (contentWalk)
            spotligtExifPDFSearchThread(std::move(folder));
        else
            manualSearchThread(std::move(folder));
        std::scoped_lock lock(workers->mutex);
        --workers->running;
        workers->done.notify_all();
    };
    try {
        if (gStartThread)
            gStartThread(std::move(work));
        else
            std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error& error) {
        // A worker that never ran is no worker to wait for.
        {
            std::scoped_lock lock(_workers->mutex);
            --_workers->running;
        }
        // Once a search: the next tries fail alike while the system is short.
        if (!_startFailed)
            qCWarning(lcSeekloom) << "search worker not started:" << error.what();
        _startFailed = true;
        return false;
    }
}

std::int32_t SearchEngine::walkType() const
{
    if (!_searchPredicate->matchAll)
        return kAll;
    const bool pictures = isExifSearch() || isTokenDateSearch();
    if (pictures && isPDFSearch())
        return kPDFAndJPEG;
    if (pictures)
        return kPictures;
    if (isPDFSearch())
        return kPDF;
    return kAll;
}

void SearchEngine::manualSearchThread(std::string folder)
{
    const std::int32_t type = walkType();
    HitTrips trips;
    for (bool more = true; more;) {
        std::vector<std::string> found;   // sub-folders, in the order found
        if (_hasFileList) {
            for (const std::string& path : _fileList) {
                if (_bCancel)
                    break;
                walkEntry(path, lastComponent(path), type, true, found, trips);
            }
        } else if (DIR* dir = ::opendir(folder.c_str())) {
            while (!_bCancel) {
                const dirent* entry = ::readdir(dir);
                if (!entry)
                    break;
                const std::string name = entry->d_name;
                if (name.empty() || name[0] == '.')
                    continue;
                const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
                // The listing already tells plain files apart: they need no
                // stat of their own unless they are candidates.
                if (entry->d_type == DT_REG) {
                    if (extensionIn(name, type))
                        testCandidate(path, name, trips);
                    continue;
                }
                walkEntry(path, name, type, false, found, trips);
            }
            ::closedir(dir);
        }
        // The folder's last hits and then its sub-folders, in the order
        // found, go in one trip to the main thread, queued behind any trip of
        // hits still waiting there; it ends the worker too unless a folder
        // waits, which this worker then takes instead of ending and a new one
        // starting.
        more = false;
        std::vector<std::string> hits = std::exchange(trips.waiting, {});
        MainThread::postAndWait([&] {
            distributeHits(hits);
            for (const std::string& sub : found)
                manualSearchPool(sub);
            if (!_hasFileList && !_dirPool.empty() && !_bCancel) {
                folder = std::move(_dirPool.front());
                _dirPool.pop_front();
                more = true;
                return;
            }
            manualSearchPool(std::nullopt);
        });
    }
}

void SearchEngine::walkEntry(const std::string& path, const std::string& name, std::int32_t type, bool fromFileList,
    std::vector<std::string>& subFolders, HitTrips& trips)
{
    switch (defaultFilter(path, name, type, fromFileList)) {
    case Entry::kSkip:
        return;
    case Entry::kSubFolder:
        if (_isCheckSubFolder)
            subFolders.push_back(path);
        return;
    case Entry::kCandidate:
        break;
    }
    testCandidate(path, name, trips);
}

void SearchEngine::testCandidate(const std::string& path, const std::string& name, HitTrips& trips)
{
    const bool hit = _searchPredicate->matchAll ? andSearch(path, name) : orSearch(path, name);
    if (!hit)
        return;
    trips.waiting.push_back(path);
    sendHits(trips);
}

// Waiting for the main thread at every hit held the walk for a wake of that
// thread per file, and for every turn it was busy with: the walk goes on
// while its hits are on their way.
void SearchEngine::sendHits(HitTrips& trips)
{
    if (trips.waiting.empty() || trips.queued->exchange(true))
        return;
    // The engine outlives the trip: its end waits for this worker, whose
    // last trip is queued behind this one.
    MainThread::post([this, queued = trips.queued, hits = std::exchange(trips.waiting, {})] {
        distributeHits(hits);
        queued->store(false);
    });
}

// Main thread. A cancel, also one from a hit's callback, stops the walk: the
// hits still on their way are not reported.
void SearchEngine::distributeHits(const std::vector<std::string>& hits)
{
    for (const std::string& path : hits) {
        if (_bCancel)
            return;
        ++_returnCount;
        searchResultDistribution(path);
    }
}

bool SearchEngine::andSearch(const std::string& path, const std::string& name)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (!_nameKeyword.isEmpty() && !keyWordSearch(QString::fromUtf8(name.c_str()), _nameKeyword, p->caseSensitive))
        return false;
    if (!fileModDateSearch(path, p->modifiedFrom, p->modifiedTo))
        return false;
    return contentTestsPass(path);
}

// The content conditions of the all-conditions mode.
bool SearchEngine::contentTestsPass(const std::string& path)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    const bool pictures = isExifSearch() || isTokenDateSearch();
    bool kw = false, sd = false;
    if (pictures)
        exifSearch(path, kw, sd);
    if (isPDFSearch() && isExifSearch()) {
        if (!PDFSearch(path) && !kw)
            return false;
        return !isTokenDateSearch() || sd;
    }
    if (p->searchPDF && !_contentKeyword.isEmpty() && !PDFSearch(path))
        return false;
    if (pictures) {
        if (p->searchExif && !_contentKeyword.isEmpty() && !kw)
            return false;
        if (isTokenDateSearch() && !sd)
            return false;
    }
    return true;
}

bool SearchEngine::orSearch(const std::string& path, const std::string& name)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (!_nameKeyword.isEmpty() && keyWordSearch(QString::fromUtf8(name.c_str()), _nameKeyword, p->caseSensitive))
        return true;
    if ((p->modifiedFrom || p->modifiedTo) && fileModDateSearch(path, p->modifiedFrom, p->modifiedTo))
        return true;
    if (isPDFSearch() && PDFSearch(path))
        return true;
    if (isExifSearch() || isTokenDateSearch()) {
        bool kw = false, sd = false;
        exifSearch(path, kw, sd);
        if ((p->searchExif && !_contentKeyword.isEmpty() && kw) || (isTokenDateSearch() && sd))
            return true;
    }
    return false;
}

// ---- The metadata query road (main thread)

bool SearchEngine::sideBySide() const
{
    return _isUseSpotlight && !_searchPredicate->matchAll && (isExifSearch() || isPDFSearch() || isTokenDateSearch());
}

void SearchEngine::spotlightSearch()
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (!hasText(p->rootPath)) {
        scheduleEnd(kNoConditionEndMs);
        return;
    }
    _defaultPath = p->rootPath;
    const bool content = isExifSearch() || isPDFSearch() || isTokenDateSearch();
    if (!p->matchAll && content) {
        _isSearching = true;
        _isExifSearch = true;
        _threadCount = 0;
        _dirPool.clear();
        spotligtExifPDFSearchPool(_defaultPath);
    }
    MetadataRequest request;
    request.root = QString::fromUtf8(p->rootPath).trimmed();
    const bool pictures = isExifSearch() || isTokenDateSearch();
    if (p->matchAll && (isPDFSearch() || pictures)) {
        if (isPDFSearch())
            request.suffixes << QStringLiteral("pdf");
        if (pictures)
            request.suffixes << QStringLiteral("jpg");
    } else {
        request.suffixes = { QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("pct") };
    }
    request.nameKeyword = _nameKeyword;
    request.caseSensitive = p->caseSensitive;
    const bool dates = p->modifiedFrom && p->modifiedTo;
    if (dates) {
        request.changedAfter = QDateTime::fromSecsSinceEpoch(*p->modifiedFrom);
        request.changedBefore = QDateTime::fromSecsSinceEpoch(*p->modifiedTo);
    }
    request.matchAll = p->matchAll;
    if (_nameKeyword.isEmpty() && !dates && !p->matchAll) {
        // Nothing for the index to look for.
        if (_isExifSearch) {
            ++_endCount;
        } else {
            _isSearching = true;
            searchResultDistribution(std::nullopt);
        }
        return;
    }
    const bool started = _metaQuery->start(request,
        [this](const QStringList& paths) { getSpotlightResult(paths); },
        [this] { stopSpotlight(); });
    if (!started) {
        _isSearching = true;
        searchResultDistribution(std::nullopt);
        return;
    }
    _isSearchSpotlight = true;
    _isSearching = true;
}

void SearchEngine::getSpotlightResult(const QStringList& paths)
{
    // The root as the index sees it: blanks trimmed, links resolved.
    const QString root = QString::fromUtf8(_defaultPath.c_str()).trimmed();
    char* resolved = ::realpath(QFile::encodeName(root).constData(), nullptr);
    const std::string resolvedRoot = resolved ? resolved : QFile::encodeName(root).toStdString();
    std::free(resolved);
    for (const QString& result : paths) {
        const std::string path = QFile::encodeName(result).toStdString();
        if (path.empty())
            continue;
        if (!_isCheckSubFolder && parentFolder(path) != resolvedRoot)
            continue;
        ++_returnCount;
        searchResultDistribution(path);
    }
}

void SearchEngine::stopSpotlight()
{
    if (_metaQuery)
        _metaQuery->stop();
    _isSearchSpotlight = false;
    if (!_isStopSpotligth) {
        _isStopSpotligth = true;
        searchResultDistribution(std::nullopt);
    }
}

void SearchEngine::spotligtExifPDFSearchPool(const std::optional<std::string>& folder)
{
    poolStep(folder, true);
}

void SearchEngine::spotligtExifPDFSearchThread(std::string folder)
{
    const bool pictures = isExifSearch() || isTokenDateSearch();
    const std::int32_t type = pictures ? (isPDFSearch() ? kAll : kPictures) : kPDF;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (!_bCancel) {
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
            switch (defaultFilter(path, name, type, false)) {
            case Entry::kSkip:
                break;
            case Entry::kSubFolder:
                if (_isCheckSubFolder)
                    MainThread::post([this, path] { spotligtExifPDFSearchPool(path); });
                break;
            case Entry::kCandidate:
                if (exifSearchWithSpotlight(path)) {
                    ++_returnCount;
                    MainThread::postAndWait([this, &path] { searchResultDistribution(path); });
                }
                break;
            }
        }
        ::closedir(dir);
    }
    MainThread::postAndWait([this] { spotligtExifPDFSearchPool(std::nullopt); });
}

bool SearchEngine::exifSearchWithSpotlight(const std::string& path)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (isPDFSearch() && PDFSearch(path))
        return true;
    if (isExifSearch() || isTokenDateSearch()) {
        bool kw = false, sd = false;
        exifSearch(path, kw, sd);
        return (p->searchExif && !_contentKeyword.isEmpty() && kw) || (isTokenDateSearch() && sd);
    }
    return false;
}

// ---- Distribution (main thread)

void SearchEngine::searchResultDistribution(const std::optional<std::string>& path)
{
    bool report = false;
    {
        std::scoped_lock lock(_lock);
        if (path) {
            ++_getCount;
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
    if (sideBySide()) {
        if (!path)
            ++_endCount;
        if (_endCount < 2)
            return;
    }
    if (path && !_isEndWait)
        return;
    if (_returnCount.load() == _getCount.load()) {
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
    _endScheduled = true;
    SearchEngine* engine = this;
    Timer::singleShot(delayMs, [engine] { SearchController::endSearchProcess(engine); });
}

// ---- SearchController

void SearchController::startUpSearchProcess(SEARCH_PREDICATE* predicate)
{
    SearchEngine& engine = SearchEngine::sharedSearchEngine();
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
